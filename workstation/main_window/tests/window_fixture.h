// A scratch current directory and data root for the main window and its
// dialogs, the settings globals at their values at load, and every message
// box answered and recorded.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "workstation/globals.h"

struct RecordedBox {
    std::string text;
    std::string caption;
};

class WindowFixture : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kavrel-window-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::filesystem::create_directory(dir_ + "/pars");
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        DataRoot = dir_ + "/";
        PumpKind = 0;
        SpeedFactorK = 3600;
        ReplayFromFile = 0;
        MonitorLinkOn = 0;
        CommandLineExpertFlag = 0;
        platform::SetMessageBoxTestHook([this](const std::string& text, const std::string& caption, int) {
            boxes_.push_back({text, caption});
            return platform::IDOK;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxTestHook({});
        std::filesystem::current_path(old_cwd_);
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Spit(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Golden(const std::string& name) {
        return Slurp(std::string(KAVREL_SOURCE_DIR) + "/workstation/tests/data/" + name);
    }

    std::string dir_;
    std::filesystem::path old_cwd_;
    std::vector<RecordedBox> boxes_;
};
