// The console lines of the workstation are written in code page 866, the
// console's code page; the system's texts are code page 1251.
#pragma once
#include <string>
#include <string_view>

namespace charclass {

// The text up to its first '\n' or zero byte, with the 64 letters а..я and
// А..Я turned into code page 866; every other byte, ё and Ё included, stays
// as it is. Any length is taken; safe to call from any thread.
std::string Win2AltCopy(std::string_view text);

}  // namespace charclass
