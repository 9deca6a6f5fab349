// A data root of its own for each test: a fresh temporary folder that
// KAVREL_DATA_ROOT points to while the test runs.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempDataRoot : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kavrel-translator-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        root_ = base_ + "/root/";
        setenv("KAVREL_DATA_ROOT", root_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("KAVREL_DATA_ROOT");
        std::filesystem::remove_all(base_);
    }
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
};
