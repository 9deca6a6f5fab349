/*
 * Tests the CurveSamples ring: SetSize gives a capacity and a window, AddValue writes at the next
 * position and wraps at the window, and Count stops growing at the window. The tests also cover
 * window changes, clamping, freezing, freeing, a concurrent writer and reader, and gap markers.
 * Contents copies the whole capacity, not only the counted samples, so the tests can check slots
 * beyond the window.
 */
#include "workstation/vitals/curve_samples.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::vector<int> Contents(const CurveSamples& ring) {
    std::vector<int> samples;
    int capacity = ring.Capacity();
    // The lambda ignores the count and window that Read passes and copies all `capacity` slots.
    ring.Read([&](const int* s, int, int) { samples.assign(s, s + capacity); });
    return samples;
}

// The first sample lands at index 1. The 511 samples after it reach position 511, and the 512th
// wraps to 0 because the window is 512.
TEST(CurveSamples, NewRingStartsAtIndexOneAndWrapsAtTheWindow) {
    CurveSamples ring;
    ring.SetSize(1000, 512);
    EXPECT_EQ(ring.Capacity(), 1000);
    ring.AddValue(7);
    EXPECT_EQ(ring.Position(), 1);
    EXPECT_EQ(ring.Count(), 1);
    EXPECT_EQ(Contents(ring)[1], 7);
    for (int k = 2; k <= 511; ++k) ring.AddValue(k);
    EXPECT_EQ(ring.Position(), 511);
    ring.AddValue(512);  // the 512th sample
    EXPECT_EQ(ring.Position(), 0);
    EXPECT_EQ(ring.Count(), 512);
    EXPECT_EQ(Contents(ring)[0], 512);
    ring.AddValue(513);
    EXPECT_EQ(ring.Count(), 512);
    // Index 512 lies beyond the window, so it still holds its initial zero after 513 samples.
    EXPECT_EQ(Contents(ring)[512], 0) << "samples beyond the window stay untouched";
}

TEST(CurveSamples, WindowChangesTakeEffectWithTheNextSample) {
    CurveSamples ring;
    ring.SetSize(1000, 512);
    for (int k = 1; k <= 300; ++k) ring.AddValue(k);
    // Shrinking the window leaves Count at 300 until the next sample. That sample's position, 301,
    // lies at or past 256, so it wraps to 0 and Count drops to 256.
    ring.SetWindow(256);
    EXPECT_EQ(ring.Count(), 300);
    ring.AddValue(-1);  // position 301 is beyond the smaller window
    EXPECT_EQ(ring.Position(), 0);
    EXPECT_EQ(ring.Count(), 256);

    ring.SetWindow(1000);
    // Starting from position 0, 999 more samples reach position 999, filling all 1000 slots.
    for (int k = 1; k <= 999; ++k) ring.AddValue(k);
    EXPECT_EQ(ring.Position(), 999);
    EXPECT_EQ(ring.Count(), 1000);
}

TEST(CurveSamples, WindowStaysWithinTheCapacity) {
    CurveSamples ring;
    // A requested capacity of 50 is raised to 100, and the window of 512 is cut down to that
    // capacity.
    ring.SetSize(50, 512);  // capacity is at least 100
    EXPECT_EQ(ring.Capacity(), 100);
    EXPECT_EQ(ring.Window(), 100);
    ring.SetWindow(5000);
    EXPECT_EQ(ring.Window(), 100);
    ring.SetWindow(0);
    // SetWindow clamps to between 1 and the capacity.
    EXPECT_EQ(ring.Window(), 1);
    // Starting at position 0, 1000 samples with a window of 100 end at 1000 mod 100 = 0.
    for (int k = 0; k < 1000; ++k) ring.AddValue(k);  // stays inside the ring
    EXPECT_EQ(ring.Position(), 0);
}

TEST(CurveSamples, FrozenRingDropsSamplesAndUnfreezingContinues) {
    CurveSamples ring;
    ring.SetSize(1000, 512);
    ring.AddValue(1);
    ring.SetFrozen(true);
    ring.AddValue(2);
    EXPECT_EQ(ring.Count(), 1);
    EXPECT_EQ(ring.Position(), 1);
    ring.SetFrozen(false);
    ring.AddValue(3);
    EXPECT_EQ(ring.Position(), 2);
    EXPECT_EQ(Contents(ring)[2], 3);
}

TEST(CurveSamples, FreedRingIgnoresSamples) {
    CurveSamples ring;
    ring.SetSize(1000, 512);
    ring.Free();
    ring.AddValue(1);
    EXPECT_EQ(ring.Capacity(), 0);
    EXPECT_EQ(ring.Count(), 0);
    ring.Read([](const int* s, int count, int) {
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(count, 0);
    });
}

// The link adds samples while the painter reads and changes the window; a
// reader always sees a count within the window and the ring.
TEST(CurveSamples, ConcurrentSamplesAndWindowChangesStayInsideTheRing) {
    CurveSamples ring;
    ring.SetSize(1000, 512);
    std::atomic<bool> running{true};
    // The writer thread runs until `running` is cleared. Its values cycle from -100 to 99, while
    // the main thread keeps switching the window between 10 and 1000.
    std::thread link([&] {
        for (int k = 0; running; ++k) ring.AddValue(k % 200 - 100);
    });
    for (int round = 0; round < 2000; ++round) {
        ring.SetWindow(round % 2 ? 10 : 1000);
        ring.Read([&](const int* s, int count, int window) {
            ASSERT_NE(s, nullptr);
            ASSERT_LE(count, 1000);
            ASSERT_LE(window, 1000);
            long sum = 0;
            for (int j = 0; j < count; ++j) sum += s[j];
            (void)sum;
        });
    }
    running = false;
    link.join();
}

}  // namespace

// AddGap needs at least one sample, and it refuses a second gap in a row or a frozen ring. After
// 5, a gap and 6, the gap sits at index 2 between them, and it counts as a sample.
TEST(CurveSamples, AGapIsOneSampleAfterTheNewestAndNeverTwoInARow) {
    CurveSamples ring;
    ring.SetSize(100, 10);
    EXPECT_FALSE(ring.AddGap()) << "an empty ring has nothing to part";
    ring.AddValue(5);
    EXPECT_TRUE(ring.AddGap());
    EXPECT_FALSE(ring.AddGap());
    ring.AddValue(6);
    EXPECT_EQ(ring.Count(), 3);
    EXPECT_EQ(Contents(ring)[2], kCurveGap);
    ring.SetFrozen(true);
    EXPECT_FALSE(ring.AddGap());
}
