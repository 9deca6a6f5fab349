/*
 * Implements the lock-guarded sample ring. SetSize allocates the buffer and has to come first,
 * because AddValue, AddGap and ForgetSamples do nothing without it. Free drops the buffer. Each
 * writer advances the position before storing, wrapping at the window rather than the capacity.
 * Position therefore always indexes the newest sample, and count grows up to the window. stored_
 * counts every write and is reset by none of these methods.
 */
#include "workstation/vitals/curve_samples.h"

#include <algorithm>

void CurveSamples::SetSize(int n, int window) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The ring never holds fewer than 100 samples: SetSize(20, 50) gives capacity 100 and window
    // 50.
    capacity_ = std::max(100, n);
    samples_ = std::make_unique<int[]>(capacity_);  // zeroed
    count_ = 0;
    position_ = 0;
    window_ = ClampWindow(window);
}

void CurveSamples::Free() {
    std::lock_guard<std::mutex> lock(mutex_);
    samples_.reset();
    capacity_ = count_ = position_ = window_ = 0;
}

void CurveSamples::AddValue(int sample) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A negative count is treated as empty before it is used in the min below.
    if (count_ < 0) count_ = 0;
    // Frozen is checked under the lock, so a frozen ring keeps exactly the picture being drawn.
    if (frozen_.load() || !samples_) return;
    // The position advances before the write, so on a fresh ring the first sample lands at index
    // 1. With window 5 the indices run 1, 2, 3, 4, 0, 1 and so on.
    position_ += 1;
    // The min also pulls count back down when SetWindow has shrunk the window below it.
    count_ = std::min(count_ + 1, window_);
    // Wrapping at the window leaves any slots from the window up to the capacity untouched.
    if (position_ >= window_) position_ = 0;
    // The gap's value is never a sample: the lowest int is taken as the one above it.
    samples_[position_] = sample == kCurveGap ? kCurveGap + 1 : sample;
    ++stored_;
}

bool CurveSamples::AddGap() {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty ring, or one whose newest slot is already a gap, gets no gap. Several losses in a
    // row therefore leave a single gap mark.
    if (frozen_.load() || !samples_ || count_ <= 0 || samples_[position_] == kCurveGap) return false;
    position_ += 1;
    count_ = std::min(count_ + 1, window_);
    if (position_ >= window_) position_ = 0;
    samples_[position_] = kCurveGap;
    ++stored_;
    return true;
}

bool CurveSamples::ForgetSamples() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (frozen_.load() || !samples_ || count_ <= 0) return false;
    // The whole capacity is zeroed, not only the window, so a later larger window shows no old
    // samples.
    std::fill(samples_.get(), samples_.get() + capacity_, 0);
    count_ = 0;
    position_ = 0;
    return true;
}

CurveSamples::Progress CurveSamples::CurrentProgress() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // All four values are taken under one lock, so they describe the same moment.
    return {count_, position_, window_, stored_};
}

int CurveSamples::Capacity() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return capacity_;
}

int CurveSamples::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

int CurveSamples::Position() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return position_;
}

int CurveSamples::Window() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return window_;
}

void CurveSamples::SetWindow(int window) {
    std::lock_guard<std::mutex> lock(mutex_);
    window_ = ClampWindow(window);
}

// The max keeps clamp's upper bound at least 1 when there is no ring, since std::clamp needs low
// not above high. With capacity 100, window 250 gives 100 and window 0 gives 1.
int CurveSamples::ClampWindow(int window) const { return std::clamp(window, 1, std::max(1, capacity_)); }
