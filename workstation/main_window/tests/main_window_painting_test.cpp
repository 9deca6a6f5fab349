/*
 * Tests the main window's painting routines by drawing either into a recording device context,
 * whose draw calls are read back with their text, colours, rectangles and pens, or into a QImage
 * through the Qt device context, whose pixels are then checked. DrawValueBoxes and DrawInfoRegion
 * read shared state: the display records, the protocol flags, the blink phase and the shown
 * strings. So the fixture sets every record to known fonts, colours and bounds before each test.
 * It also clears the flags, blink phase and shown strings before and after each test, so no case
 * leaks into the next.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

#include "platform/qt/qt_device_context.h"
#include "platform/recording_device_context.h"
#include "workstation/main_window/main_window_painting.h"
#include "workstation/panels/panel_button.h"
#include "workstation/host/protocol_host.h"
#include "workstation/host/protocol_run_state.h"
#include "workstation/shown/show_strings.h"

using platform::DrawCall;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
// COLORREF keeps red in its low byte, so this is pure red; every record here gets it for both its
// alarm label and its alarm value.
constexpr COLORREF kAlarm = 0x0000FF;
// The colour the tests expect for a label and its dashes when the value is negative, as the
// temperature's -1 below.
constexpr COLORREF kGrey = DataTypeDisplay::kNoValueColour;

// The display records as the main window starts them, without settings
// files, with bounds that keep the test values below normal.
class PaintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        LOGFONT label = platform::SystemMessageFont();
        LOGFONT value = label;
        // Doubling lfHeight keeps its sign, so the value font is twice the label font's height
        // whether the system font gives it as a cell or a character height.
        value.lfHeight = label.lfHeight * 2;
        // Heart rate 40..110 makes the test's 80 normal; SpO2 5..20 makes its 3 below normal.
        HeartRateDisplay.Init(label, value, kAlarm, kAlarm, "ЧСС:", "999", "60", 40, 110, nullptr);
        SpO2Display.Init(label, value, kAlarm, kAlarm, "SpO2:", "999", "10", 5, 20, nullptr);
        TemperatureDisplay.Init(label, value, kAlarm, kAlarm, "T:", "99", "36.6", 35, 37, nullptr);
        // Three pairs of bounds, one for each part; the first test's 70, 120 and 86.6667 each lie
        // inside the pair in the same position, so the pressure stays white.
        PressureDisplay.InitWithBounds(label, value, kAlarm, kAlarm, "Давл.:", "999/999 (999)", "", 40,
                                       100, 80, 160, 50, 130, nullptr);
        RespirationDisplay.Init(label, value, kAlarm, kAlarm, "ЧДД:", "999", "30", 5, 60, nullptr);
        PumpTextDisplay.Init(label, label, kAlarm, kAlarm, "", "999", "", 0, 0, nullptr);
        ResetProtocolState();
        CleanShowStr();
    }
    void TearDown() override {
        ResetProtocolState();
        CleanShowStr();
    }
    static void ResetProtocolState() {
        // StoreShared is used because the painting reads these flags as shared values.
        StoreShared(ProtocolRunning, 0);
        for (int& flag : ProtocolNeedValueFlags) StoreShared(flag, 0);
        SetBlinkPhase(0);
    }

    // A black start lets a pixel the painting never touched be told from the black it paints.
    static QImage Black(int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::black);
        return image;
    }
    static COLORREF At(const QImage& image, int x, int y) {
        return platform::FromQColor(image.pixelColor(x, y));
    }
};

struct BoxText {
    std::string text;
    COLORREF colour;
};

TEST_F(PaintingTest, ValuesInTheirColoursAndDashesForMissingOnes) {
    VitalValueSet values;
    values.heartRate = 80;   // within 40..110
    values.spo2 = 3;         // below 5
    values.temperature = -1;
    values.diastolic = 70;
    values.systolic = 120;
    values.mean = 86.6667f;
    values.respiration = 0;  // no value, but not below 0: the bounds decide the colour

    platform::RecordingDeviceContext dc;
    // One row of boxes; row count 0 is the measuring mode tested below.
    DrawValueBoxes(dc, {100, 0, 900, 60}, 1, values);
    std::vector<BoxText> drawn;
    for (const DrawCall& call : dc.CallsOf(DrawCall::Text)) {
        drawn.push_back({call.text, call.textColour});
        EXPECT_EQ(call.bkMode, platform::TRANSPARENT);
        EXPECT_EQ(call.textAlign, platform::TA_LEFT | platform::TA_BOTTOM);
    }
    // Each box draws its label and then its value, in the order heart rate, SpO2, temperature,
    // pressure, respiration; the colour comes from the value against its bounds.
    const std::vector<BoxText> expected = {
        {"ЧСС:", kWhite}, {"80", kWhite},     {"SpO2:", kAlarm},
        {"3", kAlarm},    {"T:", kGrey},      {"---", kGrey},
        {"Давл.:", kWhite}, {"70/120 (86.6667)", kWhite},
        {"ЧДД:", kAlarm}, {"---", kAlarm},
    };
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(drawn[i].text, expected[i].text) << i;
        EXPECT_EQ(drawn[i].colour, expected[i].colour) << expected[i].text;
    }
    // No protocol runs: the only fill is the value panel's own.
    ASSERT_EQ(dc.CallsOf(DrawCall::Fill).size(), 1u);
    EXPECT_EQ(dc.CallsOf(DrawCall::Fill)[0].rect, (Rect{100, 0, 900, 60}));
    // Each record keeps where its box went.
    EXPECT_LT(HeartRateDisplay.boxRect.right, SpO2Display.boxRect.left + 1);
    EXPECT_FALSE(RespirationDisplay.boxRect.IsRectEmpty());
}

// A part that has no value shows dashes, never the -1 that marks it: the
// mean goes at once when a new cuff measurement starts, the pair stays.
TEST_F(PaintingTest, PressureWithAnyValueShowsAllThreeAndWithNoneDashes) {
    // -1 marks a missing part; with both diastolic and systolic missing the text is dashes only,
    // whatever the mean is, 0 included.
    struct Case {
        float diastolic, systolic, mean;
        const char* text;
    } cases[] = {
        {-1, -1, -1, "---"},
        {-1, -1, 0, "---"},
        {-1, 120, -1, "---/120 (---)"},
        {80, 120, -1, "80/120 (---)"},
        {80, -1, 0, "80/--- (---)"},
        {80, 120, 93, "80/120 (93)"},
    };
    for (const Case& c : cases) {
        VitalValueSet values;
        values.diastolic = c.diastolic;
        values.systolic = c.systolic;
        values.mean = c.mean;
        platform::RecordingDeviceContext dc;
        DrawValueBoxes(dc, {0, 0, 900, 60}, 1, values);
        // The eighth text is the pressure value: three label and value pairs and the pressure
        // label come before it.
        EXPECT_EQ(dc.Texts()[7], c.text);
    }
}

TEST_F(PaintingTest, MeasuringModeDrawsNothing) {
    platform::RecordingDeviceContext dc;
    // With no rows the function returns the width the boxes need and makes no draw call at all.
    const int width = DrawValueBoxes(dc, {0, 0, 900, 60}, 0, VitalValues);
    EXPECT_GT(width, 0);
    EXPECT_TRUE(dc.Calls().empty());
}

// While a protocol runs, the box of a missing value is raised; it is light
// red only in the blink's on phase and only when a block waits for it.
TEST_F(PaintingTest, NeededMissingValueBlinksLightRedOnlyWhileAProtocolRuns) {
    // Only the last case has all three conditions, so only it fills the box with the blink colour;
    // the box is raised whenever a protocol runs.
    struct Case {
        bool running, blink, needed;
        bool raised;
        COLORREF inside;
    } cases[] = {
        {false, true, true, false, kMainWindowBackground},
        {true, false, true, true, kMainWindowBackground},
        {true, true, false, true, kMainWindowBackground},
        {true, true, true, true, kNeededValueBlink},
    };
    VitalValueSet values;  // SpO2 is missing
    values.heartRate = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << c.blink << c.needed);
        StoreShared(ProtocolRunning, c.running);
        SetBlinkPhase(c.blink);
        StoreShared(ProtocolNeedValueFlags[4], c.needed);  // SpO2
        QImage image = Black(900, 80);
        {
            platform::QtDeviceContext dc(&image);
            DrawValueBoxes(dc, {0, 0, 900, 80}, 1, values);
        }
        const Rect box = SpO2Display.boxRect;
        // A raised box shows a light bevel on its left edge and a dark one on its right.
        EXPECT_EQ(At(image, box.left + 1, box.top + box.Height() / 2), c.raised ? kBevelLight : kMainWindowBackground);
        EXPECT_EQ(At(image, box.right - 2, box.top + box.Height() / 2), c.raised ? kBevelDark : kMainWindowBackground);
        EXPECT_EQ(At(image, box.left + 4, box.top + 3), c.inside);
        // The heart rate has a value: never raised.
        EXPECT_EQ(At(image, HeartRateDisplay.boxRect.left + 1, HeartRateDisplay.boxRect.top + 3),
                  kMainWindowBackground);
    }
}

TEST_F(PaintingTest, InfoRegionWithSeparatorAndShownMessagesNewestFirst) {
    AddShowStr("first");
    // The \x01 byte selects the alarm colour and is left out of the drawn text.
    AddShowStr("\x01" "alarm");
    AddShowStr("last");
    std::string lines[kPatientLineCount];
    lines[0] = "Иванов И.И.";

    platform::RecordingDeviceContext dc;
    const InfoRegionGeometry g = DrawInfoRegion(dc, {10, 10, 400, 300}, lines);
    const std::vector<DrawCall> texts = dc.CallsOf(DrawCall::Text);
    // Only one text call is made, since the empty patient lines are not drawn.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, lines[0]);
    EXPECT_EQ(texts[0].textColour, kWhite);
    EXPECT_EQ(texts[0].points[0], g.lineAt[0]);

    // Shown messages are drawn with DrawText into rectangles, the newest first.
    const std::vector<DrawCall> shown = dc.CallsOf(DrawCall::DrawText);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].text.find("last"), std::string::npos);
    EXPECT_NE(shown[1].text.find("alarm"), std::string::npos);
    EXPECT_EQ(shown[1].text[0], '[');  // drawn without its marker
    EXPECT_EQ(shown[1].textColour, kAlarm);
    EXPECT_EQ(shown[2].textColour, kWhite);
    EXPECT_NE(shown[2].text.find("first"), std::string::npos);
    EXPECT_GE(shown[0].rect.top, g.separatorY + 2);

    const std::vector<DrawCall> lines_drawn = dc.CallsOf(DrawCall::Line);
    ASSERT_FALSE(lines_drawn.empty());
    const DrawCall& separator = lines_drawn.back();
    // The separator runs from one pixel inside the region's left edge to three pixels before its
    // right edge: 11 and 397 for 10..400.
    EXPECT_EQ(separator.points[0], (Point{11, g.separatorY}));
    EXPECT_EQ(separator.points[1], (Point{397, g.separatorY}));
    EXPECT_EQ(separator.pen.width, 2);
    EXPECT_EQ(separator.pen.colour, kWhite);
}

TEST_F(PaintingTest, InfoRegionPixels) {
    QImage image = Black(420, 320);
    image.fill(Qt::darkBlue);
    std::string lines[kPatientLineCount];
    InfoRegionGeometry g;
    {
        platform::QtDeviceContext dc(&image);
        g = DrawInfoRegion(dc, {10, 10, 400, 300}, lines);
    }
    // With no patient lines the separator sits 8 pixels below the region's top: 10 + 8.
    EXPECT_EQ(g.separatorY, 18);
    EXPECT_EQ(At(image, 10, 100), kBevelLight);
    EXPECT_EQ(At(image, 200, 100), kMainWindowBackground);  // the region's black inside
    // The separator, 2 pixels wide, centred on its line.
    EXPECT_EQ(At(image, 200, 17), kWhite);
    EXPECT_EQ(At(image, 200, 18), kWhite);
    EXPECT_EQ(At(image, 200, 16), kMainWindowBackground);
    EXPECT_EQ(At(image, 200, 19), kMainWindowBackground);
    // The image was filled dark blue first, so this pixel proves the painting stays inside the
    // region.
    EXPECT_EQ(At(image, 5, 5), platform::FromQColor(Qt::darkBlue));  // outside: untouched
}

// A patient line too long for the region is drawn up to its edge and ends
// in the mark that it goes on; nothing of it is drawn beyond the region.
TEST_F(PaintingTest, APatientLineTooLongForTheRegionEndsInTheMark) {
    std::string lines[kPatientLineCount];
    lines[0] = "Иванов Иван Иванович, палата 3";
    for (int i = 0; i < 8; ++i) lines[1] += "Аллергия на пенициллин. ";
    const Rect region{10, 10, 400, 300};
    platform::RecordingDeviceContext recorded;
    DrawInfoRegion(recorded, region, lines);
    const std::vector<DrawCall> texts = recorded.CallsOf(DrawCall::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, lines[0]);
    const std::string& cut = texts[1].text;
    ASSERT_GT(cut.size(), std::string(kLineGoesOn).size());
    EXPECT_EQ(cut.substr(cut.size() - std::string(kLineGoesOn).size()), kLineGoesOn);
    // rfind at position 0 returns 0 only when the kept text is a prefix of the line.
    EXPECT_EQ(lines[1].rfind(cut.substr(0, cut.size() - std::string(kLineGoesOn).size()), 0), 0u);

    // In pixels: the text reaches close to the region's edge and stops
    // before it.
    QImage image = Black(420, 320);
    InfoRegionGeometry g;
    {
        platform::QtDeviceContext dc(&image);
        g = DrawInfoRegion(dc, region, lines);
    }
    int rightmostWhite = -1;
    // Text is aligned to its bottom, so the glyphs lie in the 20 rows above the line's point.
    for (int y = g.lineAt[1].y - 20; y < g.lineAt[1].y; ++y)
        for (int x = region.left + 2; x < region.right - 2; ++x)
            if (At(image, x, y) == kWhite) rightmostWhite = std::max(rightmostWhite, x);
    // The cut line must reach within 60 pixels of the edge, yet stop short of the 3-pixel margin.
    EXPECT_GT(rightmostWhite, region.right - 60);
    EXPECT_LT(rightmostWhite, region.right - 3);
}

}  // namespace
