// The fonts-and-colours dialog of one vital sign, used through its window:
// buttons clicked, edits typed into, Enter and Esc pressed.
#include "workstation/display/font_set_dlg.h"

#include <QApplication>
#include <QImage>
#include <cmath>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "workstation/display/tests/dialog_input.h"
#include "workstation/display/tests/display_dialog_fixture.h"

namespace {

using FontSetDialog = DisplayDialogTest;
using dialog_input::Click;
using dialog_input::Press;

QPushButton* Button(QWidget& dlg, int id) { return dlg.findChild<QPushButton*>(QString::number(id)); }
QLineEdit* Edit(QWidget& dlg, int id) { return dlg.findChild<QLineEdit*>(QString::number(id)); }
QWidget* Control(QWidget& dlg, int id) { return dlg.findChild<QWidget*>(QString::number(id)); }

TEST_F(FontSetDialog, OpensWithTitlePeriodAndTheScaleOnlyWhenAsked) {
    for (int scale : {0, 1}) {
        HeartRateDisplay.scaleMin = -20;
        HeartRateDisplay.scaleMax = 250;
        HeartRateDisplay.manualPeriod = 3725;
        QCD_FontSetForSpecificDataType dlg(&HeartRateDisplay, "ЧСС/ЭКГ");
        dlg.scale_flag = scale;
        dlg.OnInitDialog();
        ASSERT_TRUE(dialog_input::ShowActive(&dlg));
        EXPECT_EQ(platform::FromQString(dlg.windowTitle()), "(ID=IDD_FONT_SET) Задание фонтов и цветов для ЧСС/ЭКГ");
        EXPECT_EQ(platform::FromQString(Edit(dlg, 137)->text()), "1ч 2мин 5сек ");
        for (int id : {1004, 1000, 135, 136}) EXPECT_EQ(Control(dlg, id)->isVisible(), scale == 1) << id;
        EXPECT_FALSE(Control(dlg, 146)->isVisible());
        EXPECT_FALSE(Control(dlg, 147)->isVisible());
        if (scale) {
            EXPECT_EQ(Edit(dlg, 135)->text(), QStringLiteral("-20"));
            EXPECT_EQ(Edit(dlg, 136)->text(), QStringLiteral("250"));
        }
    }
}

TEST_F(FontSetDialog, NormalFontsAlsoSetTheOutOfBoundsOnesNotTheOtherWayRound) {
    const DataTypeDisplay before = DataTypeDisplay().CopyFrom(TemperatureDisplay);
    QCD_FontSetForSpecificDataType dlg(&TemperatureDisplay, "T");
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    const DataTypeDisplay& copy = dlg.WorkingCopy();

    next_font_ = Face("DejaVu Serif", -17);
    next_colour_ = 0x00FF00;
    Click(Button(dlg, 142));
    EXPECT_EQ(copy.labelFont, next_font_);
    EXPECT_EQ(copy.alarmLabelFont, next_font_);
    EXPECT_EQ(copy.labelColour, 0x00FF00u);
    EXPECT_EQ(copy.alarmLabelColour, before.alarmLabelColour);

    next_font_ = Face("DejaVu Sans Mono", -31);
    next_colour_ = 0xFF0000;
    Click(Button(dlg, 143));
    EXPECT_EQ(copy.valueFont, next_font_);
    EXPECT_EQ(copy.alarmValueFont, next_font_);
    EXPECT_EQ(copy.valueColour, 0xFF0000u);

    // An out-of-bounds font afterwards keeps the normal one.
    const LOGFONT label = copy.labelFont;
    const LOGFONT value = copy.valueFont;
    next_font_ = Face("DejaVu Sans", -9, 700);
    next_colour_ = 0x00FFFF;
    Click(Button(dlg, 144));
    EXPECT_EQ(copy.alarmLabelFont, next_font_);
    EXPECT_EQ(copy.alarmLabelColour, 0x00FFFFu);
    EXPECT_EQ(copy.labelFont, label);
    next_colour_ = 0xFF00FF;
    Click(Button(dlg, 145));
    EXPECT_EQ(copy.alarmValueFont, next_font_);
    EXPECT_EQ(copy.alarmValueColour, 0xFF00FFu);
    EXPECT_EQ(copy.valueFont, value);
    EXPECT_EQ(font_choices_, 4);
    EXPECT_EQ(colour_choices_, 0);

    // The colour buttons each change their own colour only.
    const std::pair<int, COLORREF DataTypeDisplay::*> colours[] = {
        {149, &DataTypeDisplay::labelColour},
        {150, &DataTypeDisplay::valueColour},
        {151, &DataTypeDisplay::alarmLabelColour},
        {152, &DataTypeDisplay::alarmValueColour},
    };
    COLORREF colour = 0x101010;
    for (const auto& [id, field] : colours) {
        next_colour_ = ++colour;
        const std::string others = [&] {
            DataTypeDisplay rest = DataTypeDisplay().CopyFrom(copy);
            rest.*field = 0;
            return rest.SettingsBytes();
        }();
        Click(Button(dlg, id));
        EXPECT_EQ(copy.*field, colour) << id;
        DataTypeDisplay rest = DataTypeDisplay().CopyFrom(copy);
        rest.*field = 0;
        EXPECT_EQ(rest.SettingsBytes(), others) << id;
    }
    EXPECT_EQ(colour_choices_, 4);
    // Only the working copy changed.
    EXPECT_EQ(TemperatureDisplay.SettingsBytes(), before.SettingsBytes());
    EXPECT_FALSE(Exists("FontTemp.bin"));
}

TEST_F(FontSetDialog, CancelInTheChooserOrTheDialogChangesNothing) {
    const std::string before = SpO2Display.SettingsBytes();
    QCD_FontSetForSpecificDataType dlg(&SpO2Display, "SpO2");
    dlg.scale_flag = 1;
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    choose_ = false;
    for (int id : {142, 143, 144, 145, 149, 150, 151, 152}) Click(Button(dlg, id));
    EXPECT_EQ(font_choices_, 4);
    EXPECT_EQ(colour_choices_, 4);
    EXPECT_EQ(dlg.WorkingCopy().SettingsBytes(), before);

    // Choices made, a scale typed, then Esc: the record and its file stay.
    choose_ = true;
    next_font_ = Face("DejaVu Serif", -40);
    next_colour_ = 0x00FF00;
    Click(Button(dlg, 143));
    dialog_input::Retype(Edit(dlg, 135), "5");
    Press(Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(SpO2Display.SettingsBytes(), before);
    EXPECT_FALSE(Exists("FontSpO2.bin"));
}

TEST_F(FontSetDialog, OkTakesTheCopyAndTheScaleAndSavesTheRecord) {
    HeartRateDisplay.boxRect = {10, 20, 30, 40};
    QCD_FontSetForSpecificDataType dlg(&HeartRateDisplay, "ЧСС/ЭКГ");
    dlg.scale_flag = 1;
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    next_font_ = Face("DejaVu Serif", -22);
    next_colour_ = 0x00FF00;
    Click(Button(dlg, 143));
    // A typed period is shown only, never taken.
    dialog_input::Retype(Edit(dlg, 137), "5мин");
    dialog_input::Retype(Edit(dlg, 135), "-40");
    dialog_input::Retype(Edit(dlg, 136), "");  // an empty field: the end stays
    Press(Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(HeartRateDisplay.valueFont, next_font_);
    EXPECT_EQ(HeartRateDisplay.alarmValueFont, next_font_);
    EXPECT_EQ(HeartRateDisplay.valueColour, 0x00FF00u);
    EXPECT_EQ(HeartRateDisplay.scaleMin, -40);
    EXPECT_EQ(HeartRateDisplay.scaleMax, 100);
    EXPECT_EQ(HeartRateDisplay.manualPeriod, 60);
    EXPECT_EQ(HeartRateDisplay.boxRect, (platform::Rect{10, 20, 30, 40}));
    EXPECT_EQ(HeartRateDisplay.fileName, "FontChSS.bin");
    EXPECT_EQ(Slurp("FontChSS.bin"), HeartRateDisplay.SettingsBytes());
    EXPECT_TRUE(boxes_.empty());
}

// A scale whose minimum is not below its maximum would blank the curves,
// and an end that is no whole number cannot be taken: each is refused with
// a box naming it, the dialog stays open with the refused text selected for
// retyping, and neither the record nor its file changes; typing over it
// then takes the scale. An empty end keeps its value.
TEST_F(FontSetDialog, AScaleWithoutRangeOrWithAnEndThatIsNoWholeNumberIsRefused) {
    const char* const order = "Минимальное значение шкалы не меньше максимального";
    const char* const min_unreadable = "Минимальное значение шкалы должно быть целым числом";
    const char* const max_unreadable = "Максимальное значение шкалы должно быть целым числом";
    struct Case {
        const char* min;
        const char* max;
        const char* message;  // none: taken
        int refused_edit;
    } cases[] = {{"50", "50", order, 135},           {"60", "-60", order, 135},
                 {"250", "", order, 135},            // an empty maximum keeps 200
                 {"-1", "0", nullptr, 0},            {"0x48", "100", min_unreadable, 135},
                 {"-10", "12,5", max_unreadable, 136}, {"-10abc", "90", min_unreadable, 135}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.min) + " " + c.max);
        boxes_.clear();
        SpO2Display.scaleMin = -100;
        SpO2Display.scaleMax = 200;
        SpO2Display.Save();
        const std::string file = Slurp("FontSpO2.bin");
        QCD_FontSetForSpecificDataType dlg(&SpO2Display, "SpO2");
        dlg.scale_flag = 1;
        dlg.OnInitDialog();
        ASSERT_TRUE(dialog_input::ShowActive(&dlg));
        dialog_input::Retype(Edit(dlg, 136), c.max);
        dialog_input::Retype(Edit(dlg, 135), c.min);
        Press(Qt::Key_Return);
        if (!c.message) {
            EXPECT_TRUE(boxes_.empty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(SpO2Display.scaleMin, -1);
            EXPECT_EQ(SpO2Display.scaleMax, 0);
            continue;
        }
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].text, c.message);
        EXPECT_TRUE(dlg.isVisible());
        QLineEdit* refused = Edit(dlg, c.refused_edit);
        EXPECT_EQ(QApplication::focusWidget(), refused);
        EXPECT_FALSE(refused->text().isEmpty());
        EXPECT_EQ(refused->selectedText(), refused->text());
        EXPECT_EQ(SpO2Display.scaleMin, -100);
        EXPECT_EQ(SpO2Display.scaleMax, 200);
        EXPECT_EQ(Slurp("FontSpO2.bin"), file);
        // Typed over, as the selection lets the staff do.
        dialog_input::TypeText(c.refused_edit == 135 ? "-70" : "150");
        Press(Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(c.refused_edit == 135 ? SpO2Display.scaleMin : SpO2Display.scaleMax,
                  c.refused_edit == 135 ? -70 : 150);
    }
}

// The keyboard opens in the first entry field, its text selected: the
// scale's low end with the scale, else the manual period. Typed over and
// confirmed by Enter at once, the dialog closes with OK and opens no font
// dialog.
TEST_F(FontSetDialog, KeyboardOpensInTheFirstEntryFieldAndEnterIsOk) {
    struct Case {
        int scale;
        int first;
        const char* typed;
        int scale_min;  // after OK
    } cases[] = {{1, 135, "-30", -30}, {0, 137, "2мин", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        HeartRateDisplay.scaleMin = 0;
        HeartRateDisplay.manualPeriod = 60;
        QCD_FontSetForSpecificDataType dlg(&HeartRateDisplay, "ЧСС/ЭКГ");
        dlg.scale_flag = c.scale;
        dlg.OnInitDialog();
        ASSERT_TRUE(dialog_input::ShowActive(&dlg));
        QLineEdit* first = Edit(dlg, c.first);
        EXPECT_EQ(QApplication::focusWidget(), first);
        EXPECT_EQ(first->selectedText(), first->text());
        dialog_input::TypeText(c.typed);
        EXPECT_EQ(platform::FromQString(first->text()), c.typed);
        Press(Qt::Key_Return);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(font_choices_ + colour_choices_, 0);
        EXPECT_EQ(HeartRateDisplay.scaleMin, c.scale_min);
        EXPECT_EQ(HeartRateDisplay.manualPeriod, 60);  // a typed period is not taken
        EXPECT_EQ(Slurp("FontChSS.bin"), HeartRateDisplay.SettingsBytes());
    }
}

TEST_F(FontSetDialog, ScaleEditsAreReadOnlyWithTheScaleFlag) {
    TemperatureDisplay.scaleMin = -3;
    QCD_FontSetForSpecificDataType dlg(&TemperatureDisplay, "T");
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    Edit(dlg, 135)->setText(QStringLiteral("77"));  // hidden: no one can type there
    Click(Button(dlg, 1));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(TemperatureDisplay.scaleMin, -3);
    EXPECT_EQ(Slurp("FontTemp.bin"), TemperatureDisplay.SettingsBytes());
}

// The five vital signs' records as apply-to-all leaves them: the dialog's
// fonts and colours, each record's own texts, scale and bounds.
TEST_F(FontSetDialog, ApplyToAllFromTheTemperatureWritesAllFiveRecords) {
    struct Record {
        DataTypeDisplay* display;
        const char* file;
    };
    const Record records[] = {{&HeartRateDisplay, "FontChSS.bin"}, {&SpO2Display, "FontSpO2.bin"},
                              {&TemperatureDisplay, "FontTemp.bin"}, {&RespirationDisplay, "FontChDD.bin"},
                              {&PressureDisplay, "FontP.bin"}};
    TemperatureDisplay.scaleMin = -5;
    TemperatureDisplay.scaleMax = 45;
    HeartRateDisplay.scaleMin = 30;
    std::vector<DataTypeDisplay> expected(5);
    for (int i = 0; i < 5; ++i) expected[i].CopyFrom(*records[i].display);
    const std::string buttons_before = ButtonTextDisplay.SettingsBytes();

    QCD_FontSetForSpecificDataType dlg(&TemperatureDisplay, "T");
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    const LOGFONT label = Face("DejaVu Serif", -15), value = Face("DejaVu Serif", -35, 700),
                  alarmLabel = Face("DejaVu Sans Mono", -14), alarmValue = Face("DejaVu Sans Mono", -33);
    next_font_ = label, next_colour_ = 0x00FF00, Click(Button(dlg, 142));
    next_font_ = value, next_colour_ = 0xFF0000, Click(Button(dlg, 143));
    next_font_ = alarmLabel, next_colour_ = 0x00FFFF, Click(Button(dlg, 144));
    next_font_ = alarmValue, next_colour_ = 0xFF00FF, Click(Button(dlg, 145));

    // Cancel in the question leaves everything and the dialog open.
    box_answer_ = platform::IDCANCEL;
    Click(Button(dlg, 148));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Задать шрифты и цвета всех данных аналогично текущим");
    EXPECT_EQ(boxes_[0].caption, "");
    EXPECT_EQ(boxes_[0].type, platform::MB_OKCANCEL);
    EXPECT_TRUE(dlg.isVisible());
    for (const Record& r : records) EXPECT_FALSE(Exists(r.file)) << r.file;

    box_answer_ = platform::IDOK;
    Click(Button(dlg, 148));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    for (int i = 0; i < 5; ++i) {
        DataTypeDisplay& e = expected[i];
        e.labelFont = label, e.valueFont = value, e.alarmLabelFont = alarmLabel, e.alarmValueFont = alarmValue;
        e.labelColour = 0x00FF00, e.valueColour = 0xFF0000, e.alarmLabelColour = 0x00FFFF,
        e.alarmValueColour = 0xFF00FF;
        EXPECT_EQ(records[i].display->SettingsBytes(), e.SettingsBytes()) << records[i].file;
        EXPECT_EQ(Slurp(records[i].file), e.SettingsBytes()) << records[i].file;
        EXPECT_EQ(records[i].display->label, e.label);
    }
    EXPECT_EQ(TemperatureDisplay.scaleMin, -5);
    EXPECT_EQ(TemperatureDisplay.scaleMax, 45);
    EXPECT_EQ(HeartRateDisplay.scaleMin, 30);
    EXPECT_EQ(ButtonTextDisplay.SettingsBytes(), buttons_before);
    EXPECT_FALSE(Exists("FontButtons.bin"));
}

TEST_F(FontSetDialog, ApplyToAllDoesNotTakeATypedScale) {
    QCD_FontSetForSpecificDataType dlg(&HeartRateDisplay, "ЧСС/ЭКГ");
    dlg.scale_flag = 1;
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    dialog_input::Retype(Edit(dlg, 135), "-7");
    dialog_input::Retype(Edit(dlg, 136), "7");
    Click(Button(dlg, 148));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(HeartRateDisplay.scaleMin, -100);
    EXPECT_EQ(HeartRateDisplay.scaleMax, 100);
    EXPECT_EQ(Slurp("FontChSS.bin"), HeartRateDisplay.SettingsBytes());
}

// The pixels of one preview area in the dialog's image.
struct PreviewPixels {
    int labelLeft = INT32_MAX;    // leftmost pixel in the label colour
    int valueLeft = INT32_MAX;    // leftmost pixel in the value colour
    int valueRight = -1;          // rightmost one
    int tallestValueColumn = 0;   // most value-colour pixels in one column (the sample's strokes)
    int curveColumns = 0;         // columns of the right third (the curve only) in the value colour
    int curveStart = -1;          // the pen's x for which the curve's formula meets every such column
    int black = 0;
};

PreviewPixels Scan(const QImage& image, const platform::Rect& area, COLORREF label, COLORREF value) {
    PreviewPixels p;
    const QColor labelColour = platform::ToQColor(label), valueColour = platform::ToQColor(value);
    const int third = area.right - area.Width() / 3;
    for (int x = area.left; x < area.right; ++x) {
        int column = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c == labelColour) p.labelLeft = std::min(p.labelLeft, x);
            if (c == QColor(Qt::black)) ++p.black;
            if (c != valueColour) continue;
            ++column;
            p.valueLeft = std::min(p.valueLeft, x);
            p.valueRight = x;
        }
        p.tallestValueColumn = std::max(p.tallestValueColumn, column);
        if (x >= third && column > 0) ++p.curveColumns;
    }
    // y = middle + floor(sin(10 i / span) * h / 2 + 0.5) at the i-th pixel
    // from the pen, span being the width from the pen to 2 pixels before the
    // right edge.
    const int middle = (area.top + area.bottom) / 2;
    for (int start = area.left; start < third && p.curveStart < 0; ++start) {
        const int span = area.right - start - 2;
        bool meets = true;
        for (int x = third; x < area.right - 2 && meets; ++x) {
            const int y = middle + static_cast<int>(std::floor(std::sin(10.0 * (x - start) / span) * area.Height() / 2.0 + 0.5));
            // The lowest points fall on the area's bottom edge, outside it.
            meets = y == area.bottom || image.pixelColor(x, y) == valueColour;
        }
        if (meets) p.curveStart = start;
    }
    return p;
}

TEST_F(FontSetDialog, PreviewsDrawLabelSampleAndSineInTheirColours) {
    QCD_FontSetForSpecificDataType dlg(&TemperatureDisplay, "T");
    dlg.OnInitDialog();
    ASSERT_TRUE(dialog_input::ShowActive(&dlg));
    // Colours chosen through the buttons; the previews repaint with them.
    const std::pair<int, COLORREF> choices[] = {{149, 0x00FF00}, {150, 0xFF0000}, {151, 0x00FFFF}, {152, 0xFF00FF}};
    for (const auto& [id, colour] : choices) {
        next_colour_ = colour;
        Click(Button(dlg, id));
    }
    const QImage image = dlg.grab().toImage();
    const struct {
        bool outOfBounds;
        COLORREF label, value;
    } cases[] = {{false, 0x00FF00, 0xFF0000}, {true, 0x00FFFF, 0xFF00FF}};
    for (const auto& c : cases) {
        const platform::Rect area = dlg.PreviewArea(c.outOfBounds);
        ASSERT_GT(area.Width(), 100);
        const PreviewPixels p = Scan(image, area, c.label, c.value);
        SCOPED_TRACE(c.outOfBounds ? "out of bounds" : "normal");
        EXPECT_GT(p.black, area.Width() * area.Height() / 2);
        EXPECT_LT(p.labelLeft, area.left + 20) << "the label starts at the left";
        EXPECT_LT(p.labelLeft, p.valueLeft) << "the sample follows the label";
        EXPECT_GE(p.tallestValueColumn, 6) << "the sample's strokes";
        // The curve runs to 2 pixels before the right edge, by its formula,
        // from a pen that stands after the sample.
        EXPECT_GT(p.curveColumns, area.Width() / 3 * 9 / 10);
        EXPECT_EQ(p.valueRight, area.right - 3);
        EXPECT_GT(p.curveStart, p.valueLeft);
    }
    // The other case's colours stay out of each preview.
    EXPECT_EQ(Scan(image, dlg.PreviewArea(false), 0x00FFFF, 0xFF00FF).valueLeft, INT32_MAX);
    EXPECT_EQ(Scan(image, dlg.PreviewArea(true), 0x00FF00, 0xFF0000).valueLeft, INT32_MAX);
}

}  // namespace
