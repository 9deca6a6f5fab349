#include "platform/console.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/text.h"

namespace platform {

void ConsoleWrite(std::string_view text, Codepage codepage, ConsoleStream stream) {
    static std::mutex console_mutex;
    std::string utf8 = codepage == Codepage::Cp866 ? Cp866ToUtf8(text) : Cp1251ToUtf8(text);
    FILE* f = stream == ConsoleStream::Out ? stdout : stderr;
    std::lock_guard<std::mutex> lock(console_mutex);
    std::fwrite(utf8.data(), 1, utf8.size(), f);
    std::fflush(f);
}

}  // namespace platform
