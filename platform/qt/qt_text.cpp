/*
 * Converts between code page 1251 strings and QString, going through UTF-8 both ways with
 * Cp1251ToUtf8 and Utf8ToCp1251.
 */
#include "platform/qt/qt_text.h"

#include "platform/text.h"

namespace platform {

QString ToQString(std::string_view cp1251) {
    std::string utf8 = Cp1251ToUtf8(cp1251);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQString(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    return Utf8ToCp1251(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

}  // namespace platform
