/*
 * Tests text layout and a device context that records its drawing instead of drawing.
 * LayoutTextLines breaks text into lines by a width, given a measure function. AlignedLineLeft
 * places a line inside a rectangle. RecordingDeviceContext measures text with a fixed metric set
 * by the selected font, and stores each drawing call with the text colour, background mode,
 * alignment, clip and pen in force when it was made.
 */
#include <gtest/gtest.h>

#include "platform/recording_device_context.h"

using namespace platform;

namespace {

// One unit per byte, so widths in the cases count bytes; each Cyrillic letter is two bytes in
// UTF-8.
int OnePerByte(std::string_view s) { return static_cast<int>(s.size()); }

}  // namespace

TEST(TextLayout, BreaksLinesAsDrawTextDoes) {
    struct Case {
        const char* text;
        int width;
        unsigned format;
        std::vector<std::string> lines;
    };
    // "one two" is exactly 7, so it fits at 7 but not at 6. A word wider than the line stays whole
    // on its own line, and spaces at a break vanish. CR LF and LF both end a line, but a final
    // newline adds no empty line. Without DT_WORDBREAK nothing is broken, and DT_SINGLELINE keeps
    // the newline.
    const Case cases[] = {
        {"", 10, DT_WORDBREAK, {}},
        {"short", 10, DT_WORDBREAK, {"short"}},
        {"one two three", 7, DT_WORDBREAK, {"one two", "three"}},
        {"one two three", 6, DT_WORDBREAK, {"one", "two", "three"}},
        {"exactly ten", 11, DT_WORDBREAK, {"exactly ten"}},
        {"a verylongword b", 5, DT_WORDBREAK, {"a", "verylongword", "b"}},
        {"a   b", 3, DT_WORDBREAK, {"a", "b"}},
        {"first\r\nsecond\nthird", 80, DT_WORDBREAK, {"first", "second", "third"}},
        {"a\n\nb", 80, DT_WORDBREAK, {"a", "", "b"}},
        {"ends with newline\n", 80, DT_WORDBREAK, {"ends with newline"}},
        {"one two three", 3, DT_LEFT, {"one two three"}},
        {"one\ntwo", 3, DT_SINGLELINE, {"one\ntwo"}},
        {"[10:20:30]Остановлен блок 'Б1'", 16, DT_WORDBREAK, {"[10:20:30]Остановлен", "блок 'Б1'"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutTextLines(c.text, c.width, c.format, OnePerByte), c.lines) << c.text;
}

TEST(TextLayout, AlignsLinesInsideTheRectangle) {
    Rect r{10, 0, 30, 10};
    EXPECT_EQ(AlignedLineLeft(r, 6, DT_LEFT), 10);
    // The rectangle spans 10 to 30, 20 wide; a line of 6 centred starts at 10 + (20 − 6) / 2 = 17,
    // and right-aligned at 30 − 6 = 24.
    EXPECT_EQ(AlignedLineLeft(r, 6, DT_CENTER), 17);
    EXPECT_EQ(AlignedLineLeft(r, 6, DT_RIGHT), 24);
}

TEST(RecordingDeviceContext, MeasuresWithItsFixedMetric) {
    RecordingDeviceContext dc;
    // The default metric is 8 pixels a byte and 16 high; a font with lfHeight −20 gives 10 a byte
    // and 20 high, so "abc" measures 30 by 20, and DrawText returns the height drawn.
    EXPECT_EQ(dc.GetTextExtent("abcd"), (Size{32, 16}));
    Font font{LOGFONT{}, true};
    font.description.lfHeight = -20;
    dc.SelectFont(font);
    EXPECT_EQ(dc.GetTextExtent("abc"), (Size{30, 20}));
    // Eight bytes a line of 80 pixels: three lines of 20.
    EXPECT_EQ(dc.DrawText("aaaa bbbb cccc", Rect{0, 0, 80, 100}, DT_WORDBREAK), 60);
}

TEST(RecordingDeviceContext, RecordsCallsWithTheStateTheyWereMadeIn) {
    RecordingDeviceContext dc;
    dc.SetTextColor(0x0000FF);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_BOTTOM | TA_LEFT);
    dc.SetClipRect(Rect{0, 0, 50, 50});
    dc.TextOut(5, 40, "---");
    dc.RemoveClip();
    dc.SelectPen(Pen{PS_SOLID, 2, 0xFFFFFF});
    dc.MoveTo(1, 2);
    dc.LineTo(30, 2);
    dc.LineTo(30, 9);
    Point points[] = {{0, 0}, {5, 5}, {9, 0}};
    dc.Polyline(points, 3);
    dc.FillSolidRect(Rect{1, 1, 4, 4}, 0x123456);

    // Five calls are recorded: text, two lines, polyline and fill. The setters, clip, pen
    // selection and MoveTo record nothing themselves but set the state stored with later calls.
    ASSERT_EQ(dc.Calls().size(), 5u);
    const DrawCall& text = dc.Calls()[0];
    EXPECT_EQ(text.kind, DrawCall::Text);
    EXPECT_EQ(text.points[0], (Point{5, 40}));
    EXPECT_EQ(text.text, "---");
    EXPECT_EQ(text.textColour, 0x0000FFu);
    EXPECT_EQ(text.bkMode, TRANSPARENT);
    EXPECT_EQ(text.textAlign, TA_BOTTOM | TA_LEFT);
    EXPECT_EQ(text.clip, (Rect{0, 0, 50, 50}));

    auto lines = dc.CallsOf(DrawCall::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, (std::vector<Point>{{1, 2}, {30, 2}}));
    EXPECT_EQ(lines[1].points, (std::vector<Point>{{30, 2}, {30, 9}}));
    EXPECT_EQ(lines[1].pen.width, 2);
    // RemoveClip ran before the lines were drawn, so they carry no clip.
    EXPECT_FALSE(lines[1].clip.has_value());
    // Each LineTo starts at the current position and moves it to its end point, so the second line
    // starts where the first ended.
    EXPECT_EQ(dc.CurrentPosition(), (Point{30, 9}));
    EXPECT_EQ(dc.CallsOf(DrawCall::Polyline)[0].points.size(), 3u);
    EXPECT_EQ(dc.CallsOf(DrawCall::Fill)[0].colour, 0x123456u);
    EXPECT_EQ(dc.Texts(), std::vector<std::string>{"---"});
}
