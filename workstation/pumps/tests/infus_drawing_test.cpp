// A pump panel's drawing: where its texts and buttons go (with the recording
// device context's fixed metrics), that measuring gives the size drawing
// gives, and a fresh panel's pixels in real fonts.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <map>

#include "platform/qt/qt_device_context.h"
#include "platform/recording_device_context.h"
#include "workstation/display/data_type_display.h"
#include "workstation/pumps/infus_draw_data.h"

using platform::COLORREF;
using platform::DrawCall;
using platform::Point;
using platform::Rect;

namespace {

class Owner : public InfusPanelOwner {
public:
    void Repaint() override {}
    void CaptureMouse() override {}
    void ReleaseMouse() override {}
    bool ExpertMode() const override { return expert; }
    int StopPump(int) override { return 0; }
    void OpenControlWindow(InfusDrawData&) override {}
    void CloseControlWindow(InfusDrawData&) override {}
    bool expert = false;
};

class PumpPanelDrawing : public testing::Test {
protected:
    void SetUp() override {
        InitDisplayRecords(platform::SystemMessageFont());
        panel.owner = &owner;
        panel.number = 1;
        panel.rect = {10, 20, 400, 300};
    }
    // Fixed heights, so that the recording context's metrics (a byte is
    // half the height wide) give known places.
    static void FixedFonts() {
        PumpHeaderDisplay.labelFont.lfHeight = -20;
        ButtonTextDisplay.labelFont.lfHeight = -10;
        PumpTextDisplay.labelFont.lfHeight = -12;
    }
    static std::vector<std::pair<std::string, Point>> Texts(const platform::RecordingDeviceContext& dc) {
        std::vector<std::pair<std::string, Point>> texts;
        for (const DrawCall& call : dc.CallsOf(DrawCall::Text)) texts.emplace_back(call.text, call.points[0]);
        return texts;
    }

    Owner owner;
    InfusDrawData panel;
};

TEST_F(PumpPanelDrawing, TextsAndButtonsGoWhereTheirFontsPutThem) {
    FixedFonts();
    platform::RecordingDeviceContext dc;
    const platform::Size size = panel.Draw(dc, true);

    using T = std::pair<std::string, Point>;
    const std::vector<T> texts = Texts(dc);
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[0], (T{"Инфузионный насос №1", {14, 44}}));  // title height 20 + 4
    EXPECT_EQ(texts[1], (T{"Статус: неизвестно", {70, 58}}));    // right of the buttons
    EXPECT_EQ(texts[2], (T{"Тревога: -----", {70, 73}}));
    EXPECT_EQ(texts[3], (T{"-----", {70, 88}}));
    EXPECT_EQ(texts[4], (T{"---", {15, 105}}));                  // the value row
    EXPECT_EQ(texts[5], (T{"---", {15 + 90, 105}}));             // "9999.99мл/час  " is 15 bytes
    EXPECT_EQ(texts[6], (T{"---", {15 + 90 + 72, 105}}));        // "9999.99мл   " is 12
    EXPECT_EQ(texts[7], (T{"Отправлено: ничего", {15, 120}}));  // what was sent, a line below
    EXPECT_EQ(texts[8].first, "  Стоп  ");                       // outside expert mode only the stop button
    // Caption size + 8 each way, 5 pixels apart.
    EXPECT_EQ(panel.stopButton.rect, (Rect{14, 47, 14 + 40 + 8, 47 + 18}));
    EXPECT_EQ(panel.controlButton.rect, (Rect{14, 70, 14 + 45 + 8, 70 + 18}));
    // The value row's three columns and 15 pixels are the widest part; the
    // height runs to 10 pixels below the sent line.
    EXPECT_EQ(size.cx, 90 + 72 + 108 + 15);
    EXPECT_EQ(size.cy, 120 - 20 + 10);
    // White on the transparent background, aligned to their bottom edges,
    // and the context's alignment given back.
    for (const DrawCall& call : dc.CallsOf(DrawCall::Text)) {
        EXPECT_EQ(call.textColour, 0xFFFFFFu) << call.text;
        EXPECT_EQ(call.bkMode, platform::TRANSPARENT) << call.text;
        EXPECT_NE(call.textAlign & platform::TA_BOTTOM, 0u) << call.text;
    }
    EXPECT_EQ(dc.GetTextAlign(), 0u);
    // The raised panel fills the rect first.
    ASSERT_FALSE(dc.Calls().empty());
    EXPECT_EQ(dc.Calls()[0].kind, DrawCall::Fill);
    EXPECT_EQ(dc.Calls()[0].rect, panel.rect);
}

// Values longer than the column samples take the room they need: no value
// runs into the next, and the panel is as wide as its texts, the status and
// sent lines included.
TEST_F(PumpPanelDrawing, LongValuesAndLinesWidenTheirColumnsAndThePanel) {
    FixedFonts();
    panel.rateText = "123456.78мг/мин";  // longer than the samples
    panel.doseText = "177776619.44мг";
    panel.timeText = "2399:59:59";
    panel.statusText = "обратный ход";
    panel.sentText = "Отправлено: пуск 1234.56мг/мин в 13:05:12, стоп в 13:35:12";
    platform::RecordingDeviceContext dc;
    const platform::Size size = panel.Draw(dc, true);
    std::map<std::string, Point> at;
    for (const auto& [text, point] : Texts(dc)) at[text] = point;
    const int byte = 6;  // the pump texts' font: 12 high, 6 wide a byte
    ASSERT_TRUE(at.count(panel.rateText) && at.count(panel.doseText) && at.count(panel.timeText));
    EXPECT_LT(at[panel.rateText].x + byte * static_cast<int>(panel.rateText.size()), at[panel.doseText].x);
    EXPECT_LT(at[panel.doseText].x + byte * static_cast<int>(panel.doseText.size()), at[panel.timeText].x);
    const std::string status = "Статус (шина CAN, насос не указан): обратный ход";
    for (const std::string& line : {panel.timeText, status, panel.sentText}) {
        ASSERT_TRUE(at.count(line)) << line;
        EXPECT_LE(at[line].x + byte * static_cast<int>(line.size()), panel.rect.left + size.cx) << line;
    }
}

TEST_F(PumpPanelDrawing, WideButtonsWidenItByTheAlarmSampleAndTheTitleNever) {
    FixedFonts();
    PumpHeaderDisplay.labelFont.lfHeight = -100;  // a title 1000 pixels wide
    ButtonTextDisplay.labelFont.lfHeight = -40;   // the texts start at x = 14 + 188 + 3
    platform::RecordingDeviceContext dc;
    const platform::Size size = panel.Draw(dc, false);
    EXPECT_EQ(panel.controlButton.rect.right, 14 + 9 * 20 + 8);
    // "Тревога: неизвестноооо" is 22 bytes of 6 pixels, and 10 pixels more,
    // measured from the panel's left edge.
    EXPECT_EQ(size.cx, 205 + 22 * 6 - 10 + 10);
}

TEST_F(PumpPanelDrawing, MeasuringGivesTheSizeAndButtonsOfDrawing) {
    for (bool expert : {false, true}) {
        owner.expert = expert;
        platform::RecordingDeviceContext measuring;
        const platform::Size measured = panel.Draw(measuring, false);
        const Rect stop = panel.stopButton.rect, control = panel.controlButton.rect;
        // Nothing but the raised panel while measuring.
        EXPECT_TRUE(measuring.CallsOf(DrawCall::Text).empty());
        platform::RecordingDeviceContext drawing;
        EXPECT_EQ(panel.Draw(drawing, true), measured);
        EXPECT_EQ(panel.stopButton.rect, stop);
        EXPECT_EQ(panel.controlButton.rect, control);
        const auto texts = Texts(drawing);
        const bool controlDrawn = std::any_of(texts.begin(), texts.end(),
                                              [](const auto& t) { return t.first == " Управл. "; });
        EXPECT_EQ(controlDrawn, expert);
    }
    // An empty rect, as before the first layout, is measured without a mark.
    panel.rect = {};
    platform::RecordingDeviceContext dc;
    EXPECT_EQ(panel.Draw(dc, false).cx > 50, true);
    EXPECT_TRUE(dc.Calls().empty());
}

COLORREF At(const QImage& image, int x, int y) { return platform::FromQColor(image.pixelColor(x, y)); }

bool AnyPixel(const QImage& image, const Rect& r, COLORREF colour) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, image.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, image.width()); ++x)
            if (At(image, x, y) == colour) return true;
    return false;
}

TEST_F(PumpPanelDrawing, AFreshPanelsPixels) {
    QImage image(420, 320, QImage::Format_RGB32);
    image.fill(Qt::blue);
    platform::Size size;
    {
        platform::QtDeviceContext dc(&image);
        size = panel.Draw(dc, false);
        panel.rect = {10, 20, 10 + size.cx, 20 + size.cy};
        EXPECT_EQ(panel.Draw(dc, true), size);
    }
    const Rect r = panel.rect;
    EXPECT_EQ(At(image, r.left, r.top + 10), kBevelLight);
    EXPECT_EQ(At(image, r.right, r.top + 10), kBevelDark);
    EXPECT_EQ(At(image, r.left - 1, r.top + 10), 0xFF0000u);  // blue outside
    // The stop button's face and white caption; the control button is not
    // drawn outside expert mode, so its place shows the panel's black.
    const Rect stop = panel.stopButton.rect;
    EXPECT_EQ(At(image, stop.left + 3, stop.top + 3), kButtonFace);
    EXPECT_TRUE(AnyPixel(image, stop, 0xFFFFFF));
    const Rect control = panel.controlButton.rect;
    EXPECT_EQ(At(image, control.left + 3, control.top + 3), 0x000000u);
    EXPECT_FALSE(AnyPixel(image, control, 0xFFFFFF));
    // White text in the title band and in the value row.
    EXPECT_TRUE(AnyPixel(image, {r.left + 4, r.top + 3, r.right - 3, stop.top}, 0xFFFFFF));
    EXPECT_TRUE(AnyPixel(image, {r.left + 5, control.bottom, r.left + 60, r.bottom - 3}, 0xFFFFFF));

    owner.expert = true;
    {
        platform::QtDeviceContext dc(&image);
        panel.Draw(dc, true);
    }
    EXPECT_EQ(At(image, control.left + 3, control.top + 3), kButtonFace);
    EXPECT_TRUE(AnyPixel(image, control, 0xFFFFFF));
}

}  // namespace
