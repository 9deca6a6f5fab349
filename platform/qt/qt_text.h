// The one pair of converters between the system's code page 1251 text and
// QString.
#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace platform {

QString ToQString(std::string_view cp1251);
std::string FromQString(const QString& text);

}  // namespace platform
