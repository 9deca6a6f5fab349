// A curve panel of the main window: a ring of integer samples drawn as a
// sweeping trace scaled to the panel, with nine buttons for the time window,
// the amplitude scale, freezing, and on trend panels the trend window.
#pragma once
#include <cmath>
#include <string>

#include "platform/device_context.h"
#include "workstation/vitals/curve_samples.h"
#include "workstation/display/data_type_display.h"
#include "workstation/panels/panel_button.h"

// The panel's fill: the main window's background.
constexpr COLORREF kCurvePanelFill = 0x000000;

// Button ids, in the order of CurveDrawData::buttons.
enum CurveButton {
    kNarrowWindowButton = 201,  // fewer samples across the width
    kWidenWindowButton = 202,
    kDefaultWindowButton = 203,
    kEnlargeTraceButton = 204,  // halves the scale range
    kShrinkTraceButton = 205,   // doubles it
    kDisplayScaleButton = 206,
    kDefaultViewButton = 207,   // default window and the display's scale
    kFreezeButton = 208,        // panels outside interval mode
    kTrendWindowButton = 209,   // trend panels: opens the trend window dialog
};

class CurveDrawData {
public:
    static constexpr int kButtons = 9;
    static constexpr int kMaxTracePoints = 3000;
    // Buttons are shown while the mouse moved within this time.
    static constexpr int kButtonsShownMs = 5000;

    CurveDrawData();
    CurveDrawData(const char* name, DataTypeDisplay* display, int n, int window, PanelHost* parent);
    CurveDrawData(const CurveDrawData&) = delete;
    CurveDrawData& operator=(const CurveDrawData&) = delete;

    // Parent, name, visibility, rect, scale and ring back to none.
    void Init();
    // A new ring of max(100, n) samples (after FreeSamples), the scale from
    // the display (-100 to 100 without one).
    void SetSize(int n, int window);
    // The scale from the display (-100 to 100 without one).
    void ScaleFromDisplay();
    void FreeSamples();
    void CreateButtons();
    // From the monitor link's thread.
    void AddValue(int sample) { samples.AddValue(sample); }

    // The panel in its rect, into the main window's back buffer. Defined with
    // the window-side drawing (curve_drawing.cpp).
    void Draw(platform::DeviceContext& dc);
    void DrawCurve(platform::DeviceContext& dc, platform::Rect r);

    // Places the buttons for the current rect.
    void LayoutButtons();
    // 1 when the point hit one of the panel's buttons, which is then pressed.
    int OnLButtonDown(platform::Point point);
    // Does the action of a pressed button under the point; returns 0.
    int OnLButtonUp(platform::Point point);

    // The part of the panel that changed on the screen since the last call
    // (on the GUI thread): the columns around the samples stored since, the
    // whole panel (RaisedPanelExtent) when the trace moved as a whole (the
    // ring still filling, its window, the scale or the panel changed, the
    // samples came round the ring's end or more than a window of them came),
    // or nothing.
    platform::Rect TakeChangedArea();

    // The column of sample j of the trace from `first` to `last`, whose last
    // sample sits at x1, in a panel whose left edge is `left`.
    static int TraceColumn(int j, int first, int last, int x1, int left) {
        return left + static_cast<int>(std::floor(double(j - first) / (last - first) * (x1 - left) + 0.5));
    }

    PanelButton& Button(int id) { return buttons[id - kNarrowWindowButton]; }
    bool Frozen() const { return samples.Frozen(); }

    PanelHost* parent = nullptr;
    int intervalMode = 0;
    DataTypeDisplay* display = nullptr;
    std::string name;
    int visible = 0;
    platform::Rect rect;
    CurveSamples samples;
    int scaleMin = 0;
    int scaleMax = 0;
    int defaultWindow = 0;
    PanelButton buttons[kButtons];

private:
    // The buttons a click may hit: 201 to 207, then 209 or 208.
    template <class F>
    void ForEachCandidate(F&& f);
    void DoButtonAction(int id);

    // The trace as TakeChangedArea last saw it.
    struct Shown {
        bool valid = false;
        CurveSamples::Progress progress;
        platform::Rect rect;
        int scaleMin = 0;
        int scaleMax = 0;
    };
    Shown shown_;
};
