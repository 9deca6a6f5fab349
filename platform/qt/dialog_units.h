// Dialog units, in which the system's dialog templates give sizes and
// positions, converted to pixels from the metrics of the dialog's font:
// horizontally a quarter, vertically an eighth of the font's base unit.
#pragma once
#include <QFont>
#include <QRect>
#include <QSize>

namespace platform {

QSize DialogUnitsToPixels(const QFont& dialog_font, int width_units, int height_units);
QRect DialogRectToPixels(const QFont& dialog_font, int x, int y, int width_units, int height_units);

}  // namespace platform
