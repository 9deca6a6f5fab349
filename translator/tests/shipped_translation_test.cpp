// The shipped protocol's translation, byte for byte: the code file and
// TranslateQ.h as the translator writes them for
// protocol-library/protocols/rdsv.txt, against the golden copies in
// translator/tests/golden/ (kept in UTF-8, so that every change of the
// generated code shows as a readable difference in review).
//
// A change to the translator or the header text that changes the generated
// code makes this test fail. When the change is meant, write the golden files
// anew from the current build and review the difference before committing:
//
//   KAVREL_UPDATE_GOLDEN=1 build/bin/shipped_translation_tests
//   git diff translator/tests/golden/
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/process.h"
#include "platform/text.h"
#include "translator/tests/translate_fixture.h"
#include "translator/translate_protocol.h"

namespace translator::testing {
namespace {

const std::string kGoldenFolder = KAVREL_SOURCE_DIR "/translator/tests/golden/";

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares `generated` (code page 1251) with the golden file, or writes the
// file when asked to.
void CheckAgainstGolden(const std::string& generated, const std::string& name) {
    const std::string utf8 = platform::Cp1251ToUtf8(generated);
    const std::string path = kGoldenFolder + name;
    if (platform::EnvironmentValue("KAVREL_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << utf8;
        return;
    }
    const std::string golden = Slurp(path);
    ASSERT_FALSE(golden.empty()) << path << " is missing";
    if (utf8 == golden) return;
    // The first line that differs, to start the review from.
    std::istringstream got(utf8), want(golden);
    std::string got_line, want_line;
    int line = 0;
    while (true) {
        const bool more_got = static_cast<bool>(std::getline(got, got_line));
        const bool more_want = static_cast<bool>(std::getline(want, want_line));
        ++line;
        if (!more_got && !more_want) break;
        if (!more_got || !more_want || got_line != want_line) break;
    }
    ADD_FAILURE() << name << " differs from the translation, first at line " << line << ":\n  golden:    "
                  << want_line << "\n  generated: " << got_line
                  << "\n(see the top of this test for how to write the golden files anew)";
}

using ShippedTranslation = TranslateTest;

TEST_F(ShippedTranslation, CodeFileAndHeaderMatchTheGoldenFiles) {
    const std::string source = Slurp(KAVREL_SOURCE_DIR "/protocol-library/protocols/rdsv.txt");
    ASSERT_FALSE(source.empty());
    ASSERT_EQ(Translate(source), kTranslated) << ::testing::PrintToString(messages_);
    CheckAgainstGolden(Code(), "rdsv_lib.cpp.txt");
    CheckAgainstGolden(Header(), "rdsv_TranslateQ.h.txt");
}

}  // namespace
}  // namespace translator::testing
