// A scratch current directory and data root for the main window and its
// dialogs, the settings globals at their values at load, and every message
// box answered and recorded.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/testing/message_box_hook.h"
#include "platform/testing/temp_folder.h"
#include "workstation/globals.h"

struct RecordedBox {
    std::string text;
    std::string caption;
    int type = 0;
};

class WindowFixture : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<platform::test::TempFolder>("kavrel-window");
        ASSERT_TRUE(folder_->Ok());
        dir_ = folder_->Path();
        std::filesystem::create_directory(dir_ + "/pars");
        folder_->Enter();
        DataRoot = dir_ + "/";
        PumpKind = 0;
        SpeedFactorK = 3600;
        ReplayFromFile = 0;
        MonitorLinkOn = 0;
        CommandLineExpertFlag = 0;
        platform::SetMessageBoxTestHook([this](const std::string& text, const std::string& caption, int type) {
            boxes_.push_back({text, caption, type});
            if (answers_.empty()) return static_cast<int>(platform::IDOK);
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxTestHook({});
        folder_.reset();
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

    std::unique_ptr<platform::test::TempFolder> folder_;
    std::string dir_;
    std::vector<RecordedBox> boxes_;
    // The answers of the next boxes, in turn; IDOK once they are used up.
    std::deque<int> answers_;
};
