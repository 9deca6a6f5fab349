// Code-page conversions at the edges of the system. Inside the programs and
// the protocol library text is code page 1251 bytes; the file system, Qt and
// the terminal speak UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The two single-byte code pages go to UTF-8 through a table that iconv
// fills once, byte by byte.
// A byte that code page 1251 leaves undefined becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view cp1251);
// A character that code page 1251 cannot hold, or a broken UTF-8 sequence,
// becomes '?'.
std::string Utf8ToCp1251(std::string_view utf8);
// Code page 866 is what the system's console lines are written in.
std::string Cp866ToUtf8(std::string_view cp866);

}  // namespace platform
