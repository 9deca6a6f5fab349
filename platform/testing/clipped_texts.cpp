/*
 * Collects, for each visible control in a dialog that has text, an entry of its object name and
 * quoted text when that text does not fit. Labels, check boxes and radio buttons are rendered into
 * an image pre-filled with kUnpainted, and drawn pixels in an edge column count as overflow.
 * Wrapped labels compare their height with the height their lines need. Push buttons, read-only
 * line edits and group box titles compare the text's advance width with the control's width less
 * margins. Entries come out grouped by kind of control, in findChildren order.
 */
#include "platform/testing/clipped_texts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace platform {
namespace {

// The image's fill value; any pixel still equal to it after rendering counts as undrawn.
constexpr QRgb kUnpainted = 0xFFFF00FF;

// The columns and rows at the edges of `widget` that its own drawing (not
// its background) reaches.
struct Reach {
    bool right = false, bottom = false, left = false;
};
Reach InkAtEdges(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(kUnpainted);
    // Only DrawChildren is passed, without DrawWindowBackground, so the background is not drawn
    // and the fill shows through.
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

// Removes the '&' mnemonic markers, which are not drawn, so "&Open" is measured as "Open".
QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

}  // namespace

std::vector<std::string> ClippedTexts(QWidget& dialog) {
    std::vector<std::string> clipped;
    auto name = [](QWidget* w, const QString& text) {
        return w->objectName().toStdString() + " \"" + text.toStdString() + "\"";
    };
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        // Labels that show a pixmap are skipped.
        if (!label->isVisible() || label->text().isEmpty() || label->pixmap().isNull() == false) continue;
        // A wrapped label needs the height of its wrapped lines; any other
        // runs into its right edge (both edges when centred) when cut off.
        if (label->wordWrap()) {
            if (label->height() < label->heightForWidth(label->width())) clipped.push_back(name(label, label->text()));
            continue;
        }
        const Reach reach = InkAtEdges(label);
        const bool centred = label->alignment() & Qt::AlignHCenter;
        // Centred text that overflows spills over both edges, so ink on the left edge also counts.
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
        // The frame is allowed for on each side, plus 4 pixels.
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

}  // namespace platform
