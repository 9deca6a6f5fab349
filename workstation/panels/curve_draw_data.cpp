/*
 * Keeps a curve panel's state: its sample ring, its scale and its nine buttons. The constructor
 * clears everything, creates the buttons, then sizes the ring and takes the scale from the
 * display; LayoutButtons must run once rect is set, or clicks find no button. OnLButtonDown
 * presses a hit button and captures the mouse through the parent, and OnLButtonUp acts on the
 * pressed button still under the pointer. TakeChangedArea compares the trace with what it recorded
 * in shown_ at its previous call, so that the painter redraws only the strip the new samples
 * changed.
 */
#include "workstation/panels/curve_draw_data.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Doubles v unless that leaves the int range.
int Doubled(int v) {
    // Widened to 64 bits so the product cannot overflow: 2^30 gives 2^31, above INT_MAX, so v
    // stays; -2^30 gives INT_MIN, which fits.
    int64_t d = 2 * static_cast<int64_t>(v);
    return d >= INT_MIN && d <= INT_MAX ? static_cast<int>(d) : v;
}

}  // namespace

CurveDrawData::CurveDrawData() { Init(); }

platform::Rect CurveDrawData::TakeChangedArea() {
    const CurveSamples::Progress now = samples.CurrentProgress();
    const Shown before = shown_;
    // Recorded before any return, so the next call measures against this call's state whatever
    // this one returns.
    shown_ = {true, now, rect, scaleMin, scaleMax};
    const platform::Rect whole = RaisedPanelExtent(rect);
    if (!before.valid || before.rect != rect || before.scaleMin != scaleMin || before.scaleMax != scaleMax ||
        before.progress.count != now.count || before.progress.window != now.window)
        return whole;
    // stored is a running count, so the difference is the number of samples stored since the last
    // call.
    const uint64_t added = now.stored - before.progress.stored;
    if (added == 0) return {};
    // The columns of a full ring stay where they are; a ring that is still
    // filling, or that the new samples went round, is drawn anew.
    const int window = now.window;
    if (now.count < window || window < 3 || added >= static_cast<uint64_t>(window)) return whole;
    // Example: window 512, previous position 510, so the first new slot is 511; a newest position
    // of 3 is below it, meaning the writes wrapped past the ring's end, so the whole panel is
    // returned.
    const int first_new = (before.progress.position + 1) % window;
    if (now.position < first_new) return whole;
    // Sample j's point joins its neighbours' points: the columns from the
    // sample before the first new one to the sample after the newest, and
    // one point spacing more on either side for columns that hold several
    // samples.
    const int last = now.count - 1;
    const int x1 = rect.right;
    // The clamp keeps the neighbours of the first and newest samples inside 0 to last.
    auto column = [&](int j) { return TraceColumn(std::clamp(j, 0, last), 0, last, x1, rect.left); };
    // A rounded-up width per sample plus one: width 286 with last 511 gives (286 + 510) / 511 + 1
    // = 2 pixels.
    const int spacing = (rect.Width() + last - 1) / last + 1;
    platform::Rect strip{column(first_new - 1) - spacing, whole.top, column(now.position + 1) + spacing + 1,
                         whole.bottom};
    // The widened strip is clipped to the panel's extent.
    strip.left = std::max(strip.left, whole.left);
    strip.right = std::min(strip.right, whole.right);
    return strip;
}

CurveDrawData::CurveDrawData(const char* new_name, DataTypeDisplay* new_display, int n, int window,
                             PanelHost* new_parent) {
    Init();
    intervalMode = 0;
    CreateButtons();
    display = new_display;
    // SetSize runs FreeSamples and so Init, which clears name and parent; they are set only
    // afterwards, while display is set before so ScaleFromDisplay reads it.
    SetSize(n, window);
    defaultWindow = window;
    name = new_name ? new_name : "";
    parent = new_parent;
}

void CurveDrawData::Init() {
    parent = nullptr;
    name.clear();
    visible = 0;
    rect = {};
    samples.SetFrozen(false);
    samples.Free();
    scaleMin = scaleMax = 0;
}

void CurveDrawData::FreeSamples() {
    samples.Free();
    Init();
}

void CurveDrawData::SetSize(int n, int window) {
    FreeSamples();
    samples.SetSize(n, window);
    ScaleFromDisplay();
}

void CurveDrawData::ScaleFromDisplay() {
    scaleMin = display ? display->scaleMin : -100;
    scaleMax = display ? display->scaleMax : 100;
}

void CurveDrawData::CreateButtons() {
    static const int kBitmaps[kButtons] = {175, 174, 176, 179, 178, 180, 177, 173, 0};
    for (int i = 0; i < kButtons; ++i) {
        int id = kNarrowWindowButton + i;
        buttons[i].Set(id, kBitmaps[i], 0, 0, 0, 0, id == kTrendWindowButton ? "интервал" : "",
                       parent);
    }
}

void CurveDrawData::LayoutButtons() {
    constexpr int kSize = 16, kStep = 16 + 5;
    const platform::Rect& r = rect;
    // A 16-pixel square 5 pixels inside the bottom-right corner; for rect right 286 and bottom 103
    // it is {265, 82, 281, 98}, and the other buttons step 21 pixels left or up from it.
    platform::Rect corner{r.right - kStep, r.bottom - kStep, r.right - 5, r.bottom - 5};
    auto place = [&](int id, int dx, int dy) {
        platform::Rect b = corner;
        b.OffsetRect(dx, dy);
        Button(id).rect = b;
    };
    place(kDefaultViewButton, 0, 0);
    place(kDefaultWindowButton, -kStep, 0);
    place(kNarrowWindowButton, -2 * kStep, 0);
    place(kWidenWindowButton, -3 * kStep, 0);
    place(kDisplayScaleButton, 0, -kStep);
    place(kEnlargeTraceButton, 0, -2 * kStep);
    place(kShrinkTraceButton, 0, -3 * kStep);
    Button(kFreezeButton).rect = {r.left + 5, r.bottom - kStep, r.left + 5 + kSize, r.bottom - 5};
}

template <class F>
void CurveDrawData::ForEachCandidate(F&& f) {
    for (int id = kNarrowWindowButton; id <= kDefaultViewButton; ++id)
        if (f(Button(id))) return;
    // Only one of the last two ids can take a click, chosen by intervalMode; the return of f is
    // ignored here.
    f(Button(intervalMode ? kTrendWindowButton : kFreezeButton));
}

int CurveDrawData::OnLButtonDown(platform::Point point) {
    PanelButton* hit = nullptr;
    ForEachCandidate([&](PanelButton& b) {
        if (b.rect.PtInRect(point)) hit = &b;
        return hit != nullptr;
    });
    if (!hit) return 0;
    hit->pressed = 1;
    if (parent) {
        parent->Repaint();
        parent->CaptureMouse();
    }
    return 1;
}

int CurveDrawData::OnLButtonUp(platform::Point point) {
    PanelButton* released = nullptr;
    bool any_pressed = false;
    // Never stops early, so every pressed button is seen and any_pressed is set even when the
    // pointer left the button.
    ForEachCandidate([&](PanelButton& b) {
        if (!b.pressed) return false;
        any_pressed = true;
        if (!released && b.rect.PtInRect(point)) released = &b;
        return false;
    });
    if (released) {
        if (released->id == kTrendWindowButton) {
            if (parent) parent->OpenTrendWindowDialog();
        } else if (released->id == kFreezeButton) {
            samples.SetFrozen(!samples.Frozen());
        } else {
            DoButtonAction(released->id);
        }
    }
    if (any_pressed) {
        for (PanelButton& b : buttons) b.pressed = 0;
        if (parent) {
            parent->Repaint();
            parent->ReleaseMouse();
        }
    }
    return 0;
}

void CurveDrawData::DoButtonAction(int id) {
    switch (id) {
        case kNarrowWindowButton:
            // Halves the window, at least 10: 512 gives 256, 15 gives 10.
            samples.SetWindow(std::max(10, samples.Window() / 2));
            break;
        case kWidenWindowButton:
            // Doubled in 64 bits and capped at the ring's capacity.
            samples.SetWindow(static_cast<int>(
                std::min<int64_t>(samples.Capacity(), 2 * static_cast<int64_t>(samples.Window()))));
            break;
        case kDefaultWindowButton:
            samples.SetWindow(defaultWindow);
            break;
        case kEnlargeTraceButton:
            // Integer halving: -100 and 100 become -50 and 50; -1 and 1 stay, since -1 / 2 is 0
            // and the min and max keep the range at least -1 to 1.
            scaleMin = std::min(-1, scaleMin / 2);
            scaleMax = std::max(1, scaleMax / 2);
            break;
        case kShrinkTraceButton:
            scaleMin = Doubled(scaleMin);
            scaleMax = Doubled(scaleMax);
            break;
        case kDisplayScaleButton:
            ScaleFromDisplay();
            break;
        case kDefaultViewButton:
            samples.SetWindow(defaultWindow);
            ScaleFromDisplay();
            break;
    }
}
