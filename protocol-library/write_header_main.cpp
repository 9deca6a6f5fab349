// Writes TranslateQ.h for a list of periodic blocks, as the build needs it
// for the run-time and for the example protocol.
// Usage: nuvor_write_header <output> [<export name> <block name (UTF-8)>]...
#include <cstdio>
#include <vector>

#include "platform/text.h"
#include "protocol-library/header_text.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s <output> [<export name> <block name>]...\n", argv[0]);
        return 2;
    }
    std::vector<nuvor::HeaderBlock> blocks;
    for (int i = 2; i + 1 < argc; i += 2) blocks.push_back({argv[i], platform::Utf8ToCp1251(argv[i + 1])});
    const std::string text = nuvor::TranslateQHeaderText(blocks);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
