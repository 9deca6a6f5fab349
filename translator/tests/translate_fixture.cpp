/*
 * Each test gets a fresh temporary folder holding root/, out/ and Brevix/, with root/ as the data
 * root and the folder itself entered. SetUp and TearDown bracket the test. Between them, Translate
 * writes protocol.txt and runs the translator into out/lib.cpp, and Code, Body and Header read the
 * results back. Diagnostics land in messages_ through the hook.
 */
#include "translator/tests/translate_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "translator/expressions.h"
#include "translator/testing/message_hook.h"
#include "translator/translate_protocol.h"

namespace translator::testing {

void TranslateTest::SetUp() {
    folder_ = std::make_unique<platform::test::TempFolder>("translate_test");
    ASSERT_TRUE(folder_->Ok());
    dir_ = folder_->Path();
    std::filesystem::create_directories(dir_ / "root");
    std::filesystem::create_directories(dir_ / "out");
    std::filesystem::create_directories(dir_ / "Brevix");
    folder_->UseAsDataRoot("root");
    folder_->Enter();
    source_path_ = dir_ / "protocol.txt";
    output_path_ = dir_ / "out" / "lib.cpp";
    SetMessageHookForTests([this](const std::string& text) { messages_.push_back(text); });
    // The drug file changes the process-wide table; each test starts afresh.
    saved_drug_names_ = DrugNames;
}

// The hook captures this, so it is cleared first; the drug table is put back before the folder is
// removed.
void TranslateTest::TearDown() {
    SetMessageHookForTests({});
    DrugNames = saved_drug_names_;
    folder_.reset();
}

int TranslateTest::Translate(const std::string& source) {
    WriteFile(source_path_, source);
    return TranslateProtocol(source_path_.string(), output_path_.string());
}

std::string TranslateTest::Code() const { return ReadFile(output_path_); }

std::string TranslateTest::Body() const {
    std::string code = Code();
    const std::string includes = "#include \"stdafx.h\"\n#include \"TranslateQ.h\"\n";
    EXPECT_EQ(code.substr(0, includes.size()), includes);
    code.erase(0, includes.size());
    // With no newline in the code, find returns npos and npos + 1 wraps to 0, so nothing more is
    // erased.
    if (code.starts_with("extern \"C\" const char* PASCAL EXPORT GetAlgName()")) {
        code.erase(0, code.find('\n') + 1);
    }
    return code;
}

std::string TranslateTest::Header() const { return ReadFile(dir_ / "out" / "TranslateQ.h"); }

// A file that cannot be opened reads as an empty string.
std::string TranslateTest::ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TranslateTest::WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace translator::testing
