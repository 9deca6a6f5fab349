// The shown-string list: the staff's message lines, newest first in the main
// window. Any thread may add a line; the painter reads the ring under the same
// mutex.
#pragma once
#include <string>

#include "platform/clock.h"
#include "platform/sync.h"

constexpr int kShowStrSlots = 1000;   // the ring holds at most 999 lines
constexpr int kShowStrWaitMs = 2000;  // how long writers wait for the mutex

// A leading marker byte draws the line in red: on an opaque cell (1) or on
// the region's own background (2).
constexpr char kRedOpaqueMarker = 1;
constexpr char kRedTransparentMarker = 2;

// The ring: lines from ShowStrStart up to, not including, ShowStrEnd,
// wrapping at kShowStrSlots. Guarded by ShowStrMutex.
extern std::string ShowStrList[kShowStrSlots];
extern int ShowStrStart;
extern int ShowStrEnd;
extern platform::Mutex ShowStrMutex;

// Stores "[hh:mm:ss]" + text (the marker byte, when there is one, stays in
// front), dropping the oldest line of a full ring, and asks for a repaint.
// Host service 1 of the protocol library; callable from any thread; a null
// text is an empty text.
void AddShowStr(const char* text);

// Empties the list.
void CleanShowStr();

// Called, from the adding thread, after every change of the list. The main
// window installs a queued repaint of itself; null installs none.
void SetShowStrRepaint(void (*repaint)());

// The clock whose local time stamps the lines.
platform::ClockHook& ShowStrClock();
