// A temporary working folder in which protocol texts are translated: the
// data root, the current folder (with its Brevix/ copy of the header) and
// the collected diagnostics all belong to one test.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"

namespace translator::testing {

class TranslateTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `source` as the protocol text and translates it into
    // out/lib.cpp; the result code of the translation.
    int Translate(const std::string& source);
    // The code file as written, and its lines after the two include lines
    // (and the GetAlgName line, when there is one).
    std::string Code() const;
    std::string Body() const;
    std::string Header() const;

    static std::string ReadFile(const std::filesystem::path& path);
    static void WriteFile(const std::filesystem::path& path, const std::string& text);

    std::filesystem::path dir_;
    std::filesystem::path source_path_;
    std::filesystem::path output_path_;
    std::vector<std::string> messages_;

private:
    std::unique_ptr<platform::test::TempFolder> folder_;
    std::array<std::string, 1000> saved_drug_names_;
};

}  // namespace translator::testing
