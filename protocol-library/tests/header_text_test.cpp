/*
 * Renders the TranslateQ header with TranslateQHeaderText and compares it with a golden text file
 * kept in UTF-8. The header comes out in code page 1251, so two tests convert it with Cp1251ToUtf8
 * before splitting it into lines, and the third checks the raw bytes of a block's line. The golden
 * file holds the two-block header, and the header with no blocks must equal that file without its
 * last two lines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "protocol-library/header_text.h"

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The expected header for a protocol with two periodic blocks, one line per
// line, transcribed (UTF-8) from the header's documented tables.
std::vector<std::string> GoldenLines() {
    // KAVREL_SOURCE_DIR is a string literal joined to the path; a file that cannot be opened
    // yields no lines, which the count check in the first test reports.
    std::ifstream in(KAVREL_SOURCE_DIR "/protocol-library/tests/golden/TranslateQ_two_blocks.h.txt");
    std::stringstream text;
    text << in.rdbuf();
    return SplitLines(text.str());
}

const std::vector<nuvor::HeaderBlock> kTwoBlocks = {
    {"kontroljl_spo2", "контроль_спо2"},
    {"kontroljl_pplato", "контроль_пплато"},
};

TEST(NuvorHeaderText, MatchesTheGoldenHeaderLineByLine) {
    const std::string text = nuvor::TranslateQHeaderText(kTwoBlocks);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> got = SplitLines(platform::Cp1251ToUtf8(text));
    const std::vector<std::string> want = GoldenLines();
    // 57 + 160 + 2 + 2 gives 221 lines; any other count means the golden file was not read as
    // expected.
    ASSERT_EQ(want.size(), 57u + 16u * 10u + 2u + 2u) << "golden file unreadable";
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

TEST(NuvorHeaderText, WithoutPeriodicBlocksEndsWithSeparatorAndEmptyLine) {
    const std::string text = nuvor::TranslateQHeaderText({});
    const std::vector<std::string> want = GoldenLines();
    std::string expected;
    // The two dropped lines are the declarations of the two blocks, which end the golden file.
    for (size_t i = 0; i + 2 < want.size(); ++i) expected += want[i] + "\n";
    EXPECT_EQ(platform::Cp1251ToUtf8(text), expected);
    ASSERT_GE(text.size(), 6u);
    EXPECT_EQ(text.substr(text.size() - 6), "//--\n\n");
}

TEST(NuvorHeaderText, BlockLinesAreCodePage1251Bytes) {
    const std::string text = nuvor::TranslateQHeaderText({{"kontroljl", "контроль"}});
    // "блок контроль" in code page 1251, one byte per letter.
    const std::string line =
        "extern \"C\" int PASCAL EXPORT kontroljl(); // \xE1\xEB\xEE\xEA "
        "\xEA\xEE\xED\xF2\xF0\xEE\xEB\xFC\n";
    ASSERT_GE(text.size(), line.size());
    EXPECT_EQ(text.substr(text.size() - line.size()), line);
}

}  // namespace
