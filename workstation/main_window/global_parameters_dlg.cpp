/*
 * Dialog for the program's global parameters. Its two combo boxes work as menus: picking a row
 * opens a font or bounds dialog for one vital sign, and the selection then returns to the heading
 * row. UpdateData moves values between the widgets and the fields replay_check, k_text and
 * pump_kind_radio. accept writes them to the globals only after the pump kind refusal hook and the
 * K check both pass. busy_ keeps a handler from running again while it resets its own combo box.
 * paintEvent draws a heart rate and SpO2 sample in their current fonts beside the fonts combo.
 */
#include "workstation/main_window/global_parameters_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/device_context.h"
#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/entry_field.h"
#include "platform/qt/modality.h"
#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_text.h"
#include "workstation/display/data_type_display.h"
#include "workstation/display/font_colour_choice.h"
#include "workstation/display/font_set_dlg.h"
#include "workstation/display/set_bnd_values_dlg.h"
#include "workstation/globals.h"
#include "workstation/display/qsetfont2.h"
#include "workstation/settings_files.h"

namespace {

// `data` is the id the fonts handler switches on; row 0, with data 0, is the heading and does
// nothing.
struct ComboRow {
    const char* text;
    int data;
};
constexpr ComboRow kFontRows[] = {
    {"Шрифты, цвета, min/max для отображения", 0},
    {"ЧСС/ЭКГ", 1},
    {"ЧДД", 7},
    {"SpO2", 8},
    {"T", 9},
    {"Давление", 10},
    {"Текст кнопок", 3},
    {"Текст заголовка блока инфузомата", 4},
    {"Текст информации инфузомата", 5},
};

// The rows of combo box 1004 after its heading: the format of each row's
// text, its record and the bounds dialog's texts.
struct BoundsRow {
    // The format has one %g per bound: two for most signs, six for pressure, to match `labels`.
    const char* format;
    DataTypeDisplay& record;
    const char* title;
    const char* labels[6];
};

// Data 1 to 5 maps to index data-1. Both callers pass only 1 to 5: the loop in FillBoundsRows and
// the range check in OnBoundsSelectionChanged.
const BoundsRow& BoundsRowOf(int data) {
    static const BoundsRow kRows[5] = {
        {"ЧСС [%g/%g]", HeartRateDisplay, "Пороговые значения для ЧСС", {"ЧСС min", "ЧСС max"}},
        {"ЧДД [%g/%g]", RespirationDisplay, "Пороговые значения для ЧДД", {"ЧДД min", "ЧДД max"}},
        {"SpO2 [%g/%g]", SpO2Display, "Пороговые значения для SpO2", {"SpO2 min", "SpO2 max"}},
        {"Давление [%g/%g;%g/%g;%g/%g]", PressureDisplay, "Пороговые значения для давления",
         {"НД min", "НД max", "ВД min", "ВД max", "СД min", "СД max"}},
        {"Темп. [%g/%g]", TemperatureDisplay, "Пороговые значения для температуры", {"T min", "T max"}},
    };
    return kRows[data - 1];
}

QString BoundsRowText(const BoundsRow& row) {
    const float* b = row.record.bounds;
    char text[160];
    // All six bounds are always passed, promoted to double, and a two-%g format uses only the
    // first two. For example, bounds 40 and 120 give "ЧСС [40/120]".
    std::snprintf(text, sizeof text, row.format, b[0], b[1], b[2], b[3], b[4], b[5]);
    return platform::ToQString(text);
}

}  // namespace

// Gives one of two messages, depending on whether the text reads as a number; in accept a number
// that reads is one not above zero. For example, "-5" takes the first and "abc" the second, and
// both end with the same advice.
std::string KRefusalText(const std::string& typed) {
    double k = 0;
    const std::string what = platform::ReadWholeNumber(typed, k)
                                 ? "Коэффициент K = " + typed + " не больше нуля."
                                 : "Коэффициент K не задан: \"" + typed + "\" - не число.";
    return what + "\nK должен быть положительным числом, например 3600. Прежнее значение K не изменено.";
}

QCDGlobalParameters::QCDGlobalParameters(QWidget* parent) : QDialog(parent) {
    replay_check = ReplayFromFile.load();
    pump_kind_radio = PumpKind;
    setWindowTitle(platform::ToQString("Установка параметров"));

    fonts_combo_ = new QComboBox(this);
    fonts_combo_->setObjectName(QStringLiteral("1003"));
    bounds_combo_ = new QComboBox(this);
    bounds_combo_->setObjectName(QStringLiteral("1004"));

    auto* pumps = new QGroupBox(platform::ToQString("Вид ифузоматов"), this);
    pump_kinds_ = new QButtonGroup(this);
    auto* pumps_layout = new QVBoxLayout(pumps);
    const char* const kinds[] = {"команды на ввод задаются вручную",
                                 "инфузомаьы от мобильного комплекса", "AITECS"};
    // Radio ids 0 to 2 are the PumpKind values, and the object names run 1007 to 1009.
    for (int kind = 0; kind < 3; ++kind) {
        auto* radio = new QRadioButton(platform::ToQString(kinds[kind]), pumps);
        radio->setObjectName(QString::number(1007 + kind));
        pump_kinds_->addButton(radio, kind);
        pumps_layout->addWidget(radio);
    }

    k_edit_ = new QLineEdit(this);
    k_edit_->setObjectName(QStringLiteral("135"));
    // The keyboard is in the speed factor, the dialog's entry field, when it opens.
    k_edit_->setFocus();
    auto* k_label = new QLabel(platform::ToQString(
        "=K, где внутренняя скорость инфузомата= X мл/сек  / K, т.е. для скорости 10мл/ч и "
        "K=3600 внутр.скорость=10"), this);
    k_label->setWordWrap(true);
    replay_box_ = new QCheckBox(platform::ToQString("читать данные из файла r.bin"), this);
    replay_box_->setObjectName(QStringLiteral("139"));

    auto* exit_button = new QPushButton(platform::ToQString("Выйти"), this);
    exit_button->setObjectName(QStringLiteral("1"));
    exit_button->setDefault(true);
    auto* cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_button->setObjectName(QStringLiteral("2"));
    cancel_button->hide();
    connect(exit_button, &QPushButton::clicked, this, &QCDGlobalParameters::accept);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(fonts_combo_, 0, 0);
    layout->addWidget(bounds_combo_, 1, 0);
    layout->addWidget(pumps, 2, 0, 1, 2);
    layout->addWidget(k_edit_, 3, 0);
    layout->addWidget(k_label, 3, 1);
    layout->addWidget(replay_box_, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit_button);
    buttons->addWidget(cancel_button);
    layout->addLayout(buttons, 5, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(6, 1);
    // The size is given in dialog units, 477 by 279, and converted with the dialog's font.
    resize(platform::DialogUnitsToPixels(font(), 477, 279));

    for (const ComboRow& row : kFontRows)
        fonts_combo_->addItem(platform::ToQString(row.text), row.data);
    fonts_combo_->setCurrentIndex(0);
    FillBoundsRows();
    char k[64];
    // %lg writes K in its shortest form, for example 3600 as "3600".
    std::snprintf(k, sizeof k, "%lg", SpeedFactorK);
    k_text = k;
    UpdateData(false);

    connect(fonts_combo_, &QComboBox::currentIndexChanged, this,
            [this] { OnFontsSelectionChanged(); });
    connect(bounds_combo_, &QComboBox::currentIndexChanged, this,
            [this] { OnBoundsSelectionChanged(); });
}

// Row 0 heads the list; the others show the first bound pair of their record,
// the pressure all three pairs.
void QCDGlobalParameters::FillBoundsRows() {
    bounds_combo_->clear();
    bounds_combo_->addItem(platform::ToQString("Граничные значения показателей"), 0);
    for (int data = 1; data <= 5; ++data) bounds_combo_->addItem(BoundsRowText(BoundsRowOf(data)), data);
    bounds_combo_->setCurrentIndex(0);
}

// All four text extents are measured first, each in its own font scope. The black strip is then
// drawn, with the heart rate label and "80" in white and the SpO2 label and "15" in its alarm
// colours. x advances by the measured widths, the heart rate value taking twice its width sample.
// Text is bottom-aligned at y, the taller of the heart rate extents, and the strip reaches 10 px
// below it. Alignment, background mode and colour are restored at the end.
void QCDGlobalParameters::paintEvent(QPaintEvent*) {
    platform::PaintDeviceContext dc(this);
    const QRect combo = fonts_combo_->geometry();
    platform::Size value_size, label_size, spo2_label_size, spo2_value_size;
    {
        SelectFontScope font(HeartRateDisplay.valueFont, dc, 0);
        value_size = dc.GetTextExtent(HeartRateDisplay.widthSample);
    }
    {
        SelectFontScope font(HeartRateDisplay.labelFont, dc, 0);
        label_size = dc.GetTextExtent(HeartRateDisplay.label);
    }
    {
        SelectFontScope font(SpO2Display.labelFont, dc, 0);
        spo2_label_size = dc.GetTextExtent(SpO2Display.label);
    }
    {
        SelectFontScope font(SpO2Display.valueFont, dc, 0);
        spo2_value_size = dc.GetTextExtent(SpO2Display.widthSample);
    }
    const unsigned old_align = dc.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
    const int old_mode = dc.SetBkMode(platform::TRANSPARENT);
    const COLORREF old_colour = dc.GetTextColor();
    int x = combo.x() + combo.width() + 5;
    const int y = std::max(value_size.cy, label_size.cy);
    dc.FillSolidRect({x - 2, 0, width(), y + 10}, 0x000000);
    {
        SelectFontScope font(HeartRateDisplay.labelFont, 0xFFFFFF, dc, 0, -1);
        dc.TextOut(x, y, HeartRateDisplay.label + " ");
    }
    x += label_size.cx;
    {
        SelectFontScope font(HeartRateDisplay.valueFont, 0xFFFFFF, dc, 0, -1);
        dc.TextOut(x, y, "80");
    }
    x += 2 * value_size.cx;
    {
        SelectFontScope font(SpO2Display.labelFont, SpO2Display.alarmLabelColour, dc, 0, -1);
        dc.TextOut(x, y, SpO2Display.label + " ");
    }
    x += spo2_label_size.cx;
    {
        SelectFontScope font(SpO2Display.valueFont, SpO2Display.alarmValueColour, dc, 0, -1);
        dc.TextOut(x, y, "15");
    }
    dc.SetTextColor(old_colour);
    dc.SetBkMode(old_mode);
    dc.SetTextAlign(old_align);
}

// true reads the widgets into the fields and returns; false writes the fields into the widgets.
// When no radio is checked checkedId is -1, and button(-1) then finds nothing to check.
void QCDGlobalParameters::UpdateData(bool save_and_validate) {
    if (save_and_validate) {
        replay_check = replay_box_->isChecked() ? 1 : 0;
        k_text = platform::FromQString(k_edit_->text());
        pump_kind_radio = pump_kinds_->checkedId();
        return;
    }
    replay_box_->setChecked(replay_check != 0);
    k_edit_->setText(platform::ToQString(k_text));
    if (QAbstractButton* radio = pump_kinds_->button(pump_kind_radio)) radio->setChecked(true);
}

// Fields are read first, so anything typed before the font dialog opens survives UpdateData(false)
// afterwards. setCurrentIndex(0) emits currentIndexChanged again, and busy_ makes that nested call
// return.
void QCDGlobalParameters::OnFontsSelectionChanged() {
    if (busy_) return;
    busy_ = 1;
    UpdateData(true);
    switch (const int data = fonts_combo_->currentData().toInt()) {
        // Ids 1 and 7 to 10 open the per-sign font dialog; ids 3 to 5 choose one font and colour
        // in mode 2.
        case 1: case 7: case 8: case 9: case 10: RunFontSet(data); break;
        case 3: ChooseFontFor(ButtonTextDisplay, 2); break;
        case 4: ChooseFontFor(PumpHeaderDisplay, 2); break;
        case 5: ChooseFontFor(PumpTextDisplay, 2); break;
        default: break;
    }
    fonts_combo_->setCurrentIndex(0);
    UpdateData(false);
    update();
    busy_ = 0;
}

void QCDGlobalParameters::OnBoundsSelectionChanged() {
    if (busy_) return;
    busy_ = 1;
    UpdateData(true);
    const int row = bounds_combo_->currentIndex();
    // Only rows 1 to 5 open the bounds dialog. The row's text is then rebuilt to show the new
    // bounds.
    if (const int data = bounds_combo_->currentData().toInt(); data >= 1 && data <= 5) {
        RunBounds(data);
        bounds_combo_->setItemText(row, BoundsRowText(BoundsRowOf(data)));
    }
    bounds_combo_->setCurrentIndex(0);
    UpdateData(false);
    update();
    busy_ = 0;
}

// The fonts and colours of a vital sign; the heart rate and SpO2 also
// have their curve scale.
void QCDGlobalParameters::RunFontSet(int data) {
    // The scale bounds are saved before the dialog opens. onCurveScaleChanged is called only when
    // min or max differs afterwards and a handler is set. scale_flag is 1 just for the heart rate
    // and SpO2.
    struct Row {
        int data;
        DataTypeDisplay& record;
        const char* name;
        int scale;
    };
    const Row rows[] = {
        {1, HeartRateDisplay, "ЧСС/ЭКГ", 1}, {7, RespirationDisplay, "ЧДД", 0},
        {8, SpO2Display, "SpO2", 1},         {9, TemperatureDisplay, "T", 0},
        {10, PressureDisplay, "давления", 0},
    };
    for (const Row& row : rows) {
        if (row.data != data) continue;
        QCD_FontSetForSpecificDataType dialog(&row.record, row.name, this);
        dialog.scale_flag = row.scale;
        const int scaleMin = row.record.scaleMin, scaleMax = row.record.scaleMax;
        dialog.DoModal();
        if ((row.record.scaleMin != scaleMin || row.record.scaleMax != scaleMax) && onCurveScaleChanged)
            onCurveScaleChanged(row.record);
    }
}

// The bounds of a vital sign; its record is saved whatever the dialog's end.
void QCDGlobalParameters::RunBounds(int data) {
    const BoundsRow& row = BoundsRowOf(data);
    float* b = row.record.bounds;
    const char* const* l = row.labels;
    // Pressure has six bound fields; every other sign has two.
    if (&row.record == &PressureDisplay) {
        QCSetBndValues dialog(l[0], &b[0], l[1], &b[1], l[2], &b[2], l[3], &b[3], l[4], &b[4], l[5], &b[5],
                              row.title, this);
        dialog.DoModal();
    } else {
        QCSetBndValues dialog(l[0], &b[0], l[1], &b[1], row.title, this);
        dialog.DoModal();
    }
    // The record is saved even if the dialog was closed without changes.
    row.record.Save();
}

// Mode 0 edits the label font with the alarm label colour; any other mode edits the value font
// with the alarm value colour. A cancelled choice returns with nothing changed. Mode 2 then copies
// the value font to the label font and saves the chosen colour as both alarm colours. The save
// takes the value colour first and the label colour second.
void QCDGlobalParameters::ChooseFontFor(DataTypeDisplay& record, int mode) {
    LOGFONT font = mode == 0 ? record.labelFont : record.valueFont;
    COLORREF colour = mode == 0 ? record.alarmLabelColour : record.alarmValueColour;
    if (!ChooseFontAndColour(this, font, colour)) return;
    (mode == 0 ? record.labelFont : record.valueFont) = font;
    if (mode == 2) {
        record.labelFont = record.valueFont;
        record.SaveWithAlarmColours(colour, colour);
    } else if (mode == 1) {
        record.SaveWithAlarmColours(colour, record.alarmLabelColour);
    } else {
        record.SaveWithAlarmColours(record.alarmValueColour, colour);
    }
}

void QCDGlobalParameters::accept() {
    UpdateData(true);
    // A changed pump kind is offered to the refusal hook first. A non-empty refusal is shown, the
    // radio is put back to the current kind, and the dialog stays open.
    if (pump_kind_radio != PumpKind && pumpKindChangeRefusal) {
        const std::string refusal = pumpKindChangeRefusal(pump_kind_radio);
        if (!refusal.empty()) {
            platform::ShowMessageBox(refusal, AppName, platform::MB_OK);
            pump_kind_radio = PumpKind;
            UpdateData(false);
            return;
        }
    }
    // K divides the pump rate: only a positive number is taken, written with
    // a decimal point or comma. Any other text is refused and the dialog
    // stays open with it selected, so that the staff type K again.
    double k = 0;
    // !(k > 0) also refuses a NaN. On refusal no global has been written yet.
    if (!platform::ReadWholeNumber(k_text, k) || !(k > 0)) {
        platform::ShowMessageBox(KRefusalText(k_text), AppName, platform::MB_OK);
        platform::SelectForRetyping(*k_edit_);
        return;
    }
    SpeedFactorK = k;
    // Only kinds 0 to 2 are stored, so an unchecked group (-1) leaves PumpKind as it was.
    if (pump_kind_radio >= 0 && pump_kind_radio <= 2) PumpKind = pump_kind_radio;
    WriteGlobalParams();
    ReplayFromFile.store(replay_check);
    QDialog::accept();
}
