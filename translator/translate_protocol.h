// Translation of one protocol text into the two files from which the build
// step makes a protocol library: the code file and the header TranslateQ.h
// beside it (also copied to ./Brevix/TranslateQ.h).
#pragma once
#include <string>
#include <string_view>

namespace translator {

// Result codes of TranslateProtocol.
enum : int {
    kTranslated = 0,
    kCannotRead = -1,          // source unreadable or with a line too long, a block name twice, a block without period
    kCannotWrite = -2,         // header or code file cannot be written
    kCannotSplit = -3,         // a line cannot be split into words
    kBadVariables = -4,        // переменные refused
    kBadStatement = -5,        // declarations, blocks, conditions, loops, injections, sleeps; a comment that ends in a backslash
    kBadClosing = -6,          // a closing statement without its opening one, or left open
    kBadRuntimeStatement = -7, // diuresis, activation, doctor call, output, exits, multiple choice
    kBadAssignment = -8,       // assignments
};

// Translates the protocol text at `source_path` into the code file
// `output_path` (system paths, code page 1251). Every failure is reported
// once through the translator's messages; 0 means both files were written.
// The old code file is removed before the header is written and the new
// one is put in its place last, so a run that ends early never leaves a new
// header beside an old code file. None of the files written may be the
// protocol text itself (by file, not by spelling of the path): such a
// translation is refused with kCannotWrite before anything is written.
int TranslateProtocol(const std::string& source_path, const std::string& output_path);

// The same translation of a protocol text held in memory, with no file read
// or written (the drug file is not read either): `code` receives the code
// file as far as it was written, `header` the header once the first pass
// has passed. Same result codes and messages.
int TranslateProtocolText(std::string_view text, std::string& code, std::string& header);

// The text's line that line `code_line` (from 1) of the code file of the
// last translation came from, as its messages name it ("Строка #N:
// <words>"); empty for the include lines and past the end.
std::string CodeLineOrigin(int code_line);

// A line of the build report with the text's line appended where the line
// names a line of the code file built as lib.cpp ("lib.cpp:25:16: error:
// ..."), so that the author finds the line written; other lines unchanged.
std::string WithTextLine(const std::string& report_line);

}  // namespace translator
