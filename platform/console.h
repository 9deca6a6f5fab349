// The console layer: the system writes its low-level diagnostics as bytes of
// one of its code pages; the terminal gets UTF-8.
#pragma once
#include <string_view>

namespace platform {

enum class Codepage { Cp1251, Cp866 };
enum class ConsoleStream { Out, Err };

// Writes `text` (in `codepage`) to stdout or stderr, converted to UTF-8, and
// flushes it. Safe to call from any thread; lines do not interleave.
void ConsoleWrite(std::string_view text, Codepage codepage = Codepage::Cp1251,
                  ConsoleStream stream = ConsoleStream::Err);

}  // namespace platform
