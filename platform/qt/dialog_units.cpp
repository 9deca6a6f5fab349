#include "platform/qt/dialog_units.h"

#include <QFontMetrics>
#include <QString>

namespace platform {
namespace {

// The base units: the average width of the Latin letters and the line
// height of the dialog font.
QSize BaseUnits(const QFont& font) {
    QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int width = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return QSize(width, metrics.height());
}

}  // namespace

QSize DialogUnitsToPixels(const QFont& dialog_font, int width_units, int height_units) {
    QSize base = BaseUnits(dialog_font);
    return QSize(width_units * base.width() / 4, height_units * base.height() / 8);
}

QRect DialogRectToPixels(const QFont& dialog_font, int x, int y, int width_units, int height_units) {
    QSize origin = DialogUnitsToPixels(dialog_font, x, y);
    return QRect(QPoint(origin.width(), origin.height()),
                 DialogUnitsToPixels(dialog_font, width_units, height_units));
}

}  // namespace platform
