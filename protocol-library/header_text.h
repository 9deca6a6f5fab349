// The text of TranslateQ.h, the header from which a protocol library's
// generated code and its run-time are both compiled. It is held here once:
// the translator writes it for every protocol, and the build compiles the
// run-time against it.
#pragma once
#include <string>
#include <vector>

namespace nuvor {

// One periodic block of a protocol, as its declaration line names it:
// the exported (transliterated) function name and the block's name as
// written in the protocol text. Both are code page 1251.
struct HeaderBlock {
    std::string export_name;
    std::string name;
};

// The whole header, code page 1251, lines ended by "\n": the fixed part, the
// host-pointer declarations, "//--", an empty line and one declaration line
// per periodic block in the order given. The text is final (a single "%" in
// ToString's format): write it as it stands, not as a printf format.
std::string TranslateQHeaderText(const std::vector<HeaderBlock>& blocks);

}  // namespace nuvor
