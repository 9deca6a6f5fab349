#include "workstation/main_window/global_parameters_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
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
#include "platform/message_box.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/modality.h"
#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_text.h"
#include "workstation/display/data_type_display.h"
#include "workstation/globals.h"
#include "workstation/display/qsetfont2.h"
#include "workstation/settings_files.h"

namespace {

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

// The font a font dialog chose, over the description it started from (which
// keeps the fields the dialog does not choose, such as the character set).
LOGFONT LogFontFromQFont(const QFont& font, LOGFONT description) {
    QFontInfo info(font);
    description.lfHeight = -info.pixelSize();
    description.lfWeight = info.weight();
    description.lfItalic = info.italic() ? 1 : 0;
    description.lfUnderline = font.underline() ? 1 : 0;
    description.lfStrikeOut = font.strikeOut() ? 1 : 0;
    platform::SetFaceName(description, platform::FromQString(info.family()).c_str());
    return description;
}

COLORREF ToColorRef(const QColor& colour) {
    return platform::RGB(colour.red(), colour.green(), colour.blue());
}

void ShowNotAvailable(const char* what) {
    platform::ShowMessageBox(std::string(what) + ": пока не доступно в этой версии программы",
                             AppName, platform::MB_OK);
}

}  // namespace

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
    for (int kind = 0; kind < 3; ++kind) {
        auto* radio = new QRadioButton(platform::ToQString(kinds[kind]), pumps);
        radio->setObjectName(QString::number(1007 + kind));
        pump_kinds_->addButton(radio, kind);
        pumps_layout->addWidget(radio);
    }

    k_edit_ = new QLineEdit(this);
    k_edit_->setObjectName(QStringLiteral("135"));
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
    resize(platform::DialogUnitsToPixels(font(), 477, 279));

    for (const ComboRow& row : kFontRows)
        fonts_combo_->addItem(platform::ToQString(row.text), row.data);
    fonts_combo_->setCurrentIndex(0);
    FillBoundsRows();
    char k[64];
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
    struct Row {
        const char* format;
        const DataTypeDisplay& record;
    };
    const Row rows[] = {
        {"ЧСС [%g/%g]", HeartRateDisplay},
        {"ЧДД [%g/%g]", RespirationDisplay},
        {"SpO2 [%g/%g]", SpO2Display},
        {"Давление [%g/%g;%g/%g;%g/%g]", PressureDisplay},
        {"Темп. [%g/%g]", TemperatureDisplay},
    };
    for (int i = 0; i < 5; ++i) {
        const float* b = rows[i].record.bounds;
        char text[128];
        std::snprintf(text, sizeof text, rows[i].format, b[0], b[1], b[2], b[3], b[4], b[5]);
        bounds_combo_->addItem(platform::ToQString(text), i + 1);
    }
    bounds_combo_->setCurrentIndex(0);
}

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

void QCDGlobalParameters::OnFontsSelectionChanged() {
    if (busy_) return;
    busy_ = 1;
    UpdateData(true);
    switch (fonts_combo_->currentData().toInt()) {
        case 0: break;
        case 3: ChooseFontFor(ButtonTextDisplay, 2); break;
        case 4: ChooseFontFor(PumpHeaderDisplay, 2); break;
        case 5: ChooseFontFor(PumpTextDisplay, 2); break;
        default: ShowNotAvailable("Настройка шрифтов и цветов"); break;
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
    if (bounds_combo_->currentData().toInt() != 0) ShowNotAvailable("Граничные значения");
    bounds_combo_->setCurrentIndex(0);
    UpdateData(false);
    update();
    busy_ = 0;
}

void QCDGlobalParameters::ChooseFontFor(DataTypeDisplay& record, int mode) {
    LOGFONT& font = mode == 0 ? record.labelFont : record.valueFont;
    const COLORREF start_colour = mode == 0 ? record.alarmLabelColour : record.alarmValueColour;
    QFontDialog font_dialog(platform::LogFontToQFont(font), this);
    if (platform::ExecWindowModal(font_dialog) != QDialog::Accepted) return;
    // The font dialog has no colour of its own: the colour follows.
    QColorDialog colour_dialog(platform::ToQColor(start_colour), this);
    if (platform::ExecWindowModal(colour_dialog) != QDialog::Accepted) return;
    font = LogFontFromQFont(font_dialog.selectedFont(), font);
    const COLORREF colour = ToColorRef(colour_dialog.selectedColor());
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
    // K divides the pump rate: only a positive finite number is taken.
    double k = 0;
    char rest = 0;
    if (std::sscanf(k_text.c_str(), "%lg %c", &k, &rest) == 1 && std::isfinite(k) && k > 0)
        SpeedFactorK = k;
    if (pump_kind_radio >= 0 && pump_kind_radio <= 2) PumpKind = pump_kind_radio;
    WriteGlobalParams();
    ReplayFromFile.store(replay_check);
    QDialog::accept();
}
