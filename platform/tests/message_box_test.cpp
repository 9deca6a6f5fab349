/*
 * Checks ShowMessageBox without a GUI. A test hook receives the request and answers it on the
 * calling thread. When no hook is set and standard input is not a terminal, a console fallback
 * prints the message to standard error and returns a non-confirming answer.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/message_box.h"
#include "platform/testing/message_box_hook.h"

#include <unistd.h>

namespace {

TEST(MessageBox, HookAnswersFromAnyThread) {
    std::string seen_text, seen_caption;
    int seen_type = -1;
    // The hook gets the text, caption and type unchanged, and its return value becomes
    // ShowMessageBox's answer.
    platform::SetMessageBoxTestHook([&](const std::string& text, const std::string& caption, int type) {
        seen_text = text;
        seen_caption = caption;
        seen_type = type;
        return platform::IDCANCEL;
    });
    int answer = 0;
    std::thread worker([&] { answer = platform::ShowMessageBox("Запустить?", "Kavrel", platform::MB_OKCANCEL); });
    worker.join();
    platform::SetMessageBoxTestHook({});
    EXPECT_EQ(answer, platform::IDCANCEL);
    EXPECT_EQ(seen_text, "Запустить?");
    EXPECT_EQ(seen_caption, "Kavrel");
    EXPECT_EQ(seen_type, platform::MB_OKCANCEL);
}

// Without a terminal, OK boxes return IDOK, OK/Cancel returns IDCANCEL, and Yes/No returns IDNO,
// so nothing is ever confirmed.
TEST(MessageBox, ConsoleFallbackNeverConfirmsWithoutATerminal) {
    if (isatty(0)) GTEST_SKIP() << "standard input is a terminal";
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ShowMessageBox("(183334)Can't lock ", "", platform::MB_OK), platform::IDOK);
    EXPECT_EQ(platform::ShowMessageBox("Start?", "Cap", platform::MB_OKCANCEL), platform::IDCANCEL);
    EXPECT_EQ(platform::ShowMessageBox("Start?", "Cap", platform::MB_YESNO), platform::IDNO);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("(183334)Can't lock"), std::string::npos);
    // A non-empty caption is printed in brackets before the text.
    EXPECT_NE(err.find("[Cap] Start?"), std::string::npos);
}

}  // namespace
