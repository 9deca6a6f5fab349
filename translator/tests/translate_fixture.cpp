#include "translator/tests/translate_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "translator/expressions.h"
#include "translator/translate_protocol.h"
#include "translator/work_state.h"

namespace translator::testing {

void TranslateTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "translate_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::create_directories(dir_ / "root");
    std::filesystem::create_directories(dir_ / "out");
    std::filesystem::create_directories(dir_ / "Brevix");
    setenv("KAVREL_DATA_ROOT", (dir_ / "root").string().append("/").c_str(), 1);
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    source_path_ = dir_ / "protocol.txt";
    output_path_ = dir_ / "out" / "lib.cpp";
    SetMessageHookForTests([this](const std::string& text) { messages_.push_back(text); });
    // The drug file changes the process-wide table; each test starts afresh.
    saved_drug_names_ = DrugNames;
}

void TranslateTest::TearDown() {
    SetMessageHookForTests({});
    DrugNames = saved_drug_names_;
    std::filesystem::current_path(previous_dir_);
    std::filesystem::remove_all(dir_);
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
    if (code.starts_with("extern \"C\" const char* PASCAL EXPORT GetAlgName()")) {
        code.erase(0, code.find('\n') + 1);
    }
    return code;
}

std::string TranslateTest::Header() const { return ReadFile(dir_ / "out" / "TranslateQ.h"); }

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
