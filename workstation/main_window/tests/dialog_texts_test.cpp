// Every dialog of the workstation as it opens, at the sizes its template
// gives in dialog units: no text of a label, check box, radio button, group
// box or button is cut off. Labels, check boxes and radio buttons are
// checked on their rendered image (a text that does not fit runs into the
// control's edge), wrapped labels by the height of their lines, buttons,
// read-only fields and group box titles by the width of their text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/qt_text.h"
#include "workstation/display/data_type_display.h"
#include "workstation/display/font_set_dlg.h"
#include "workstation/display/set_bnd_values_dlg.h"
#include "workstation/host/protocol_dialogs.h"
#include "workstation/main_window/about_dlg.h"
#include "workstation/main_window/global_parameters_dlg.h"
#include "workstation/main_window/patient_info_dlg.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/panels/qcd_segment_time_set.h"
#include "workstation/vitals/set_value_by_hands_dlg.h"

namespace {

using DialogTexts = WindowFixture;

constexpr QRgb kUnpainted = 0xFFFF00FF;

// The columns and rows at the edges of `widget` that its own drawing (not
// its background) reaches.
struct Reach {
    bool right = false, bottom = false, left = false;
};
Reach InkAtEdges(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(kUnpainted);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    Reach reach;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(image.width() - 1, y) != kUnpainted) reach.right = true;
        if (image.pixel(0, y) != kUnpainted) reach.left = true;
    }
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, image.height() - 1) != kUnpainted) reach.bottom = true;
    return reach;
}

QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

// Every text of the shown dialog that is cut off, named by control.
std::vector<std::string> ClippedTexts(QWidget& dialog) {
    std::vector<std::string> clipped;
    auto name = [](QWidget* w, const QString& text) {
        return w->objectName().toStdString() + " \"" + text.toStdString() + "\"";
    };
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->pixmap().isNull() == false) continue;
        // A wrapped label needs the height of its wrapped lines; any other
        // runs into its right edge (both edges when centred) when cut off.
        if (label->wordWrap()) {
            if (label->height() < label->heightForWidth(label->width())) clipped.push_back(name(label, label->text()));
            continue;
        }
        const Reach reach = InkAtEdges(label);
        const bool centred = label->alignment() & Qt::AlignHCenter;
        if (reach.right || (centred && reach.left)) clipped.push_back(name(label, label->text()));
    }
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
            if (InkAtEdges(button).right) clipped.push_back(name(button, button->text()));
        } else if (qobject_cast<QPushButton*>(button)) {
            // The style's own frame and margins stay clear of the text.
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) / 2 +
                               button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
            if (button->fontMetrics().horizontalAdvance(Plain(button->text())) > button->width() - 2 * margin)
                clipped.push_back(name(button, button->text()));
        }
    }
    // Read-only fields that stand as labels.
    for (QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
        if (!field->isVisible() || !field->isReadOnly() || field->text().isEmpty()) continue;
        const int frame = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        if (field->fontMetrics().horizontalAdvance(field->text()) > field->width() - 2 * frame - 4)
            clipped.push_back(name(field, field->text()));
    }
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
        if (!group->isVisible() || group->title().isEmpty()) continue;
        if (group->fontMetrics().horizontalAdvance(Plain(group->title())) > group->width() - 8)
            clipped.push_back(name(group, group->title()));
    }
    return clipped;
}

TEST_F(DialogTexts, NoTextOfAnyDialogIsCutOff) {
    std::string lines[10];
    const char* labels[11] = {"Муж", "Жен", "", "", "", "", "", "", "", "", ""};
    const double values[11] = {0, 1};
    struct Dialog {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> make;
    };
    const Dialog dialogs[] = {
        {"about", [] { return std::make_unique<CAboutDlg>(); }},
        {"parameters", [] { return std::make_unique<QCDGlobalParameters>(); }},
        {"patient information", [&] { return std::make_unique<QCD_CommonPatientInfoSet>(lines, 10); }},
        {"fonts and colours",
         [] {
             auto dialog = std::make_unique<QCD_FontSetForSpecificDataType>(&HeartRateDisplay, "ЧСС/ЭКГ");
             dialog->scale_flag = 1;
             dialog->OnInitDialog();
             return dialog;
         }},
        {"bounds",
         [] {
             float* b = PressureDisplay.bounds;
             auto dialog = std::make_unique<QCSetBndValues>("НД min", &b[0], "НД max", &b[1], "ВД min", &b[2],
                                                            "ВД max", &b[3], "СД min", &b[4], "СД max", &b[5],
                                                            "Пороговые значения для давления");
             dialog->OnInitDialog();
             return dialog;
         }},
        {"manual entry",
         [] {
             auto dialog = std::make_unique<QCD_SetValueByHands>("значение температуры (в ручном режиме)", 36.6f,
                                                                 1.0f, 300.0f);
             dialog->OnInitDialog();
             return dialog;
         }},
        {"manual entry of the pressure",
         [] {
             auto dialog = std::make_unique<QCD_SetValueByHands>(
                 "значение давления (в ручном режиме)/верхнее давление/нижнее давление",
                 std::pair<float, float>(120, 80), 1.0f, 300.0f);
             dialog->OnInitDialog();
             return dialog;
         }},
        {"trend interval", [] { return std::make_unique<QCD_SegmentTimeSet>(); }},
        {"number entry",
         [] {
             auto dialog = std::make_unique<QCD_InputDoubleValue>("Введите массу пациента", 10, 250);
             dialog->OnInitDialog();
             return dialog;
         }},
        {"choice",
         [&] {
             auto dialog = std::make_unique<QCD_FSelect>("Пол", labels, values);
             dialog->OnInitDialog();
             return dialog;
         }},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        std::unique_ptr<QDialog> dialog = d.make();
        dialog->show();
        QApplication::processEvents();
        EXPECT_EQ(ClippedTexts(*dialog), std::vector<std::string>{});
        dialog->hide();
    }
}

}  // namespace
