#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>

#include "workstation/command_line.h"

namespace {

// Qt's own options reach the program as its arguments, where they are
// refused like any switch it does not know, and Qt acts on none of them.
TEST(ProgramCommandLine, QtSeesNoneOfTheArguments) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        char program[] = "kavrel", reverse[] = "-reverse", style[] = "-style", windows[] = "windows",
             debug[] = "/debug",
             name[] = "\xD0\x9F\xD0\xB0\xD1\x86\xD0\xB8\xD0\xB5\xD0\xBD\xD1\x82.txt";  // UTF-8, as the terminal passes it
        char* argv[] = {program, reverse, style, windows, debug, name, nullptr};
        ProgramCommandLine split;
        SplitProgramCommandLine(6, argv, split);
        int code = 0;
        if (split.arguments !=
            std::vector<std::string>{"-reverse", "-style", "windows", "/debug", "Пациент.txt"})
            code |= 1;
        {
            QApplication application(split.qt_argc, split.qt_argv);
            if (QApplication::layoutDirection() != Qt::LeftToRight) code |= 2;
            if (QApplication::arguments() != QStringList{QStringLiteral("kavrel")}) code |= 4;
        }
        ArgumentVerdict verdict = ClassifyArgument(split.arguments[0].substr(1), true);
        if (verdict.action != SwitchAction::Unknown || verdict.text != "reverse") code |= 16;
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 arguments, 2 mirrored, 4 Qt's arguments, 16 refusal";
}

}  // namespace
