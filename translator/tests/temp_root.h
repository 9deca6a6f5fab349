// A data root of its own for each test: a fresh temporary folder that
// KAVREL_DATA_ROOT points to while the test runs.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/testing/temp_folder.h"

class TempDataRoot : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<platform::test::TempFolder>("kavrel-translator");
        ASSERT_TRUE(folder_->Ok());
        base_ = folder_->Path();
        root_ = folder_->UseAsDataRoot("root");
    }
    void TearDown() override { folder_.reset(); }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::string& contents) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }

    std::string base_;
    std::string root_;  // ends in "/"; not made until the code under test makes it

private:
    std::unique_ptr<platform::test::TempFolder> folder_;
};
