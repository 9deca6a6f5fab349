// Drawing the shown-string list into the information region.
#pragma once
#include <string>

#include "platform/device_context.h"

// Draws the lines of the ring from `start` up to `end`, newest first at the
// top, word-wrapped, 2 pixels apart, until the rectangle is full. Lines with
// a red marker are drawn without it in the label font of PumpTextDisplay, red;
// others in the context's font and colour. The caller holds ShowStrMutex.
void DrawShowStrings(platform::DeviceContext& dc, platform::Rect rect, const std::string* ring,
                     int start, int end);

// The main window's painter: draws ShowStrList under ShowStrMutex. When a
// writer keeps the mutex longer than a moment, this paint leaves the list
// out; the writer's own repaint request brings it back.
void PaintShowStrings(platform::DeviceContext& dc, platform::Rect rect);
