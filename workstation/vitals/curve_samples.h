// The sample ring of one curve panel. The monitor link adds samples on its
// thread while the user-interface thread draws the ring and changes its
// window, so every access takes the ring's lock; drawing reads under it.
#pragma once
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

// The sample that marks a gap: samples were lost there, and the trace is
// not joined across it.
constexpr int kCurveGap = std::numeric_limits<int>::min();

class CurveSamples {
public:
    // A new ring of max(100, n) zero samples; the window is kept within
    // 1 and that capacity.
    void SetSize(int n, int window);
    // No ring: capacity, count, position and window 0.
    void Free();

    // Stores the sample after the newest one, wrapping at the window, unless
    // the ring is frozen. The first sample of a new ring lands at index 1.
    // The lowest int, the gap's value, is stored as the one above it.
    void AddValue(int sample);

    int Capacity() const;
    int Count() const;
    int Position() const;
    int Window() const;
    // Takes effect with the next sample; kept within 1 and the capacity.
    void SetWindow(int window);

    // Where the ring stands: the samples held, the newest one's index, the
    // window, and how many samples were ever stored.
    struct Progress {
        int count = 0;
        int position = 0;
        int window = 0;
        uint64_t stored = 0;
        friend bool operator==(const Progress&, const Progress&) = default;
    };
    Progress CurrentProgress() const;

    // Stores a gap after the newest sample, unless the ring is frozen,
    // empty, or ends in a gap already. True when it stored one.
    bool AddGap();

    // Forgets every sample unless the ring is frozen: the ring is as new,
    // count and position 0, its samples 0, and the next sample lands at
    // index 1. True when it held samples that are gone now.
    bool ForgetSamples();

    bool Frozen() const { return frozen_.load(); }
    void SetFrozen(bool frozen) { frozen_.store(frozen); }

    // Calls read(samples, count, window) holding the lock; samples is null
    // when there is no ring.
    template <class Reader>
    void Read(Reader&& read) const {
        std::lock_guard<std::mutex> lock(mutex_);
        read(static_cast<const int*>(samples_.get()), count_, window_);
    }

private:
    int ClampWindow(int window) const;

    mutable std::mutex mutex_;
    std::unique_ptr<int[]> samples_;
    int capacity_ = 0;
    int count_ = 0;
    int position_ = 0;
    int window_ = 0;
    uint64_t stored_ = 0;
    std::atomic<bool> frozen_{false};
};
