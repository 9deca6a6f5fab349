// Any bytes as a protocol line: the splitter must neither overrun nor lose
// characters it keeps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "translator/word_splitter/split_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    std::string problem;
    int result = word_splitter::SplitLine(line, words, &problem);
    size_t total = 0;
    for (const std::string& w : words) {
        if (w.empty()) __builtin_trap();
        total += w.size();
    }
    // Merged units ("мг/час") are the only words not cut from the line.
    if (total > line.size()) __builtin_trap();
    if ((result == 0) != problem.empty()) __builtin_trap();
    return 0;
}
