/*
 * Checks DrawShowStrings against a recording context that logs each DrawText call and against real
 * pixels drawn by a Qt context, then checks PaintShowStrings on the shared global ring. The Ring
 * helper fills a local ring the way AddShowStr does, without stamps or the mutex.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/qt/qt_device_context.h"
#include "platform/recording_device_context.h"
#include "workstation/shown/show_strings.h"
#include "workstation/shown/show_strings_drawing.h"

using platform::DrawCall;

namespace {

// The recording context measures text at 16 pixels a row, 8 per byte.
struct Ring {
    std::string lines[kShowStrSlots];
    int start = 0, end = 0;
    // Add never moves start, so the tests put fewer lines into a Ring than it has slots.
    void Add(const std::string& line) {
        lines[end] = line;
        end = (end + 1) % kShowStrSlots;
    }
};

std::vector<DrawCall> Draw(const Ring& ring, platform::Rect rect) {
    platform::RecordingDeviceContext dc;
    // The context's own colour is cyan on a transparent background, so red lines can be told apart
    // by both colour and background mode.
    dc.SetTextColor(0x00FFFF);
    dc.SetBkMode(platform::TRANSPARENT);
    DrawShowStrings(dc, rect, ring.lines, ring.start, ring.end);
    // Drawing must leave no clip behind.
    EXPECT_FALSE(dc.ClipRect().has_value());
    return dc.CallsOf(DrawCall::DrawText);
}

TEST(DrawShowStrings, NewestFirstWithRedLinesWithoutTheirMarker) {
    Ring ring;
    ring.Add("[10:00:00]a");
    ring.Add("\x01[10:00:01]b");
    ring.Add("\x02[10:00:02]c");
    ring.Add("\x03[10:00:03]d");
    // Each row is 16 pixels plus 2 of spacing, so the tops are 20, 38, 56 and 74, and the 3-pixel
    // insets make each box run from 13 to 207.
    auto calls = Draw(ring, {10, 20, 210, 200});
    ASSERT_EQ(calls.size(), 4u);
    // Only bytes 1 and 2 are markers, so the line starting with 3 keeps that byte and is drawn in
    // the normal colour.
    struct Expected {
        std::string text;
        int top;
        platform::COLORREF colour;
        int bk_mode;
    } expected[] = {
        {"\x03[10:00:03]d", 20, 0x00FFFF, platform::TRANSPARENT},
        {"[10:00:02]c", 38, 0x0000FF, platform::TRANSPARENT},
        {"[10:00:01]b", 56, 0x0000FF, platform::OPAQUE},
        {"[10:00:00]a", 74, 0x00FFFF, platform::TRANSPARENT},
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].text, expected[i].text);
        EXPECT_EQ(calls[i].rect, (platform::Rect{13, expected[i].top, 207, 200}));
        EXPECT_EQ(calls[i].textColour, expected[i].colour);
        EXPECT_EQ(calls[i].bkMode, expected[i].bk_mode);
        EXPECT_TRUE(calls[i].format & platform::DT_WORDBREAK);
    }
}

TEST(DrawShowStrings, WrappedLinePushesTheNextOlderOneDown) {
    Ring ring;
    ring.Add("old");
    ring.Add("aaaa bbbb cccc dddd");  // 152 pixels in a 100 pixel box
    // Inside the 3-pixel insets the box is 100 pixels wide, so 19 bytes at 8 pixels each wrap into
    // two rows and the older line starts at 34.
    auto calls = Draw(ring, {0, 0, 106, 200});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].rect.top, 2 * 16 + 2);
}

TEST(DrawShowStrings, StopsWhenTheRegionIsFull) {
    Ring ring;
    for (char c = 'a'; c <= 'e'; ++c) ring.Add(std::string(1, c));
    // The third row starts at 36, still above 40, so it is drawn and clipped; the next row would
    // start at 54.
    auto calls = Draw(ring, {0, 0, 100, 40});  // rows at 0, 18, 36
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "e");
    EXPECT_EQ(calls[2].text, "c");

    EXPECT_TRUE(Draw(Ring{}, {0, 0, 100, 40}).empty()) << "an empty list draws nothing";
}

TEST(DrawShowStrings, FollowsTheRingAcrossItsEnd) {
    Ring ring;
    // Starting at 998 makes the three adds fill slots 998, 999 and 0, so end wraps round to 1.
    ring.start = 998;
    ring.end = 998;
    for (const char* line : {"998", "999", "0"}) ring.Add(line);
    ASSERT_EQ(ring.end, 1);
    auto calls = Draw(ring, {0, 0, 100, 400});
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "0");
    EXPECT_EQ(calls[1].text, "999");
    EXPECT_EQ(calls[2].text, "998");
}

// The thresholds accept antialiased edge pixels as red.
bool Reddish(const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }

// Marker 1: red on a white cell; marker 2: red on the region's own ground.
TEST(DrawShowStrings, RedLinesOnAWhiteCellOrOnTheGround) {
    Ring ring;
    // Marker 2 is added first, so the marker 1 line is the newest and is drawn at the top.
    ring.Add("\x02WWWW");
    ring.Add("\x01WWWW");
    // On a black image with white text colour, white pixels can come only from the opaque cell
    // behind the marker 1 line.
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    int opaque_bottom = 0;
    {
        platform::QtDeviceContext dc(&image);
        dc.SetTextColor(0xFFFFFF);
        dc.SetBkMode(platform::TRANSPARENT);
        DrawShowStrings(dc, {0, 0, 200, 100}, ring.lines, ring.start, ring.end);
        // The text extent is measured after drawing, in the context's restored font, and marks the
        // boundary between the first row and the second.
        opaque_bottom = dc.GetTextExtent("W").cy;
    }
    int white_first = 0, red_first = 0, white_second = 0, red_second = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            QColor c = image.pixelColor(x, y);
            bool first = y < opaque_bottom;
            (first ? white_first : white_second) += c == QColor(255, 255, 255);
            (first ? red_first : red_second) += Reddish(c);
        }
    EXPECT_GT(white_first, 20);
    EXPECT_GT(red_first, 5);
    EXPECT_EQ(white_second, 0);
    EXPECT_GT(red_second, 5);
}

TEST(PaintShowStrings, DrawsTheListUnderItsMutexOrNotAtAll) {
    // The list is global, so it is emptied first.
    CleanShowStr();
    AddShowStr("first");
    AddShowStr("second");
    {
        platform::RecordingDeviceContext dc;
        PaintShowStrings(dc, {0, 0, 300, 300});
        ASSERT_EQ(dc.Texts().size(), 2u);
        EXPECT_NE(dc.Texts()[0].find("second"), std::string::npos);
    }

    std::atomic<bool> held{false}, release{false};
    std::thread writer([&] {
        platform::SingleLock lock(ShowStrMutex);
        // Lock(0) succeeds because nothing else holds the mutex at this point.
        ASSERT_TRUE(lock.Lock(0));
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    platform::RecordingDeviceContext dc;
    auto start = std::chrono::steady_clock::now();
    PaintShowStrings(dc, {0, 0, 300, 300});
    // The painter gives up after its short wait instead of blocking until the mutex is released,
    // and it draws nothing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(dc.Texts().empty());
    release = true;
    writer.join();
}

}  // namespace
