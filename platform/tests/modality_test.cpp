// The windows' modality, through real input: the main window beside dialogs
// of other threads, a command's dialog modal to its window only, and boxes
// asked for by worker threads, several at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <thread>

#include "platform/message_box.h"
#include "platform/qt/modality.h"
#include "platform/qt/qt_text.h"
#include "platform/testing/real_input.h"

namespace {

// A window with a text field and a button that counts its clicks.
struct TestWindow {
    explicit TestWindow(QWidget* parent = nullptr, const char* title = "window")
        : dialog(parent), edit(&dialog), button(QStringLiteral("count"), &dialog) {
        dialog.setWindowTitle(QString::fromLatin1(title));
        dialog.resize(300, 120);
        edit.setGeometry(10, 10, 200, 24);
        button.setGeometry(10, 50, 100, 30);
        button.setAutoDefault(false);
        QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
    }
    QDialog dialog;
    QLineEdit edit;
    QPushButton button;
    int clicks = 0;
};

QMessageBox* VisibleBox(const QString& text) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && box->text() == text)
            return box;
    return nullptr;
}

TEST(Modality, MainWindowAndADialogBesideItBothTakeInput) {
    TestWindow main(nullptr, "main");
    TestWindow beside(nullptr, "beside");
    int result = -1;
    QTimer::singleShot(0, [&] {
        platform::ShowAndActivate(beside.dialog);
        EXPECT_TRUE(real_input::WaitForFocus(&beside.dialog));
        real_input::Type(&beside.edit, QStringLiteral("72"));
        real_input::Click(&main.button);
        real_input::Type(&main.edit, QStringLiteral("ok"));
        real_input::Click(&beside.button);
        main.dialog.done(5);
    });
    result = platform::RunMainWindow(main.dialog);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(beside.edit.text(), QStringLiteral("72"));
    EXPECT_EQ(main.edit.text(), QStringLiteral("ok"));
    EXPECT_EQ(main.clicks, 1);
    EXPECT_EQ(beside.clicks, 1);
}

// The fault this model mends: an application-modal main window takes every
// other window's input away.
TEST(Modality, AnApplicationModalMainWindowWouldBlockTheDialogBesideIt) {
    TestWindow main(nullptr, "main");
    TestWindow beside(nullptr, "beside");
    QTimer::singleShot(0, [&] {
        platform::ShowAndActivate(beside.dialog);
        real_input::Type(&beside.edit, QStringLiteral("72"));
        main.dialog.reject();
    });
    main.dialog.exec();
    EXPECT_EQ(beside.edit.text(), QString());
}

TEST(Modality, CommandDialogIsModalToItsWindowOnlyAndAWorkersBoxStillTakesInput) {
    TestWindow main(nullptr, "main");
    platform::ShowAndActivate(main.dialog);
    ASSERT_TRUE(real_input::WaitForFocus(&main.dialog));
    TestWindow command(&main.dialog, "command");
    std::atomic<int> answer{0};
    std::thread worker;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(real_input::WaitForFocus(&command.dialog));
        // The window under the command's dialog takes no clicks meanwhile.
        real_input::Click(&main.button);
        EXPECT_EQ(main.clicks, 0);
        real_input::Type(&command.edit, QStringLiteral("36.6"));

        worker = std::thread([&] {
            answer = platform::ShowMessageBox("Ошибка блока", "", platform::MB_OKCANCEL);
        });
        QMessageBox* box = nullptr;
        if (!real_input::WaitUntil([&] { return (box = VisibleBox(platform::ToQString("Ошибка блока"))); })) {
            ADD_FAILURE() << "no box";
            command.dialog.reject();
            return;
        }
        EXPECT_TRUE(real_input::WaitForFocus(box));
        EXPECT_EQ(box->parentWidget(), nullptr);
        real_input::Press(Qt::Key_Escape);
        EXPECT_TRUE(real_input::WaitUntil([&] { return answer.load() != 0; }));
        // The command's dialog is still there and still takes input.
        real_input::Type(&command.edit, QStringLiteral("5"));
        command.dialog.accept();
    });
    EXPECT_EQ(platform::ExecWindowModal(command.dialog), QDialog::Accepted);
    worker.join();
    EXPECT_EQ(answer.load(), platform::IDCANCEL);
    EXPECT_EQ(command.edit.text(), QStringLiteral("36.65"));
    EXPECT_EQ(command.dialog.windowModality(), Qt::WindowModal);
    real_input::Click(&main.button);
    EXPECT_EQ(main.clicks, 1);
}

TEST(Modality, BoxesOfTwoWorkersAreOpenTogetherAndEachClosesOnItsOwn) {
    TestWindow main(nullptr, "main");
    platform::ShowAndActivate(main.dialog);
    std::atomic<int> first{0}, second{0};
    std::thread a([&] { first = platform::ShowMessageBox("первый", "", platform::MB_YESNO); });
    QMessageBox* box_a = nullptr;
    ASSERT_TRUE(real_input::WaitUntil([&] { return (box_a = VisibleBox(platform::ToQString("первый"))); }));
    std::thread b([&] { second = platform::ShowMessageBox("второй", "", platform::MB_OKCANCEL); });
    QMessageBox* box_b = nullptr;
    ASSERT_TRUE(real_input::WaitUntil([&] { return (box_b = VisibleBox(platform::ToQString("второй"))); }));
    EXPECT_TRUE(box_a->isVisible());

    // The main window is usable while both are open.
    real_input::Type(&main.edit, QStringLiteral("x"));
    EXPECT_EQ(main.edit.text(), QStringLiteral("x"));

    // The first box answers first, although the second opened after it.
    real_input::Click(box_a->button(QMessageBox::No));
    EXPECT_TRUE(real_input::WaitUntil([&] { return first.load() != 0; }));
    EXPECT_EQ(first.load(), platform::IDNO);
    EXPECT_EQ(second.load(), 0);
    real_input::Click(box_b);
    real_input::Press(Qt::Key_Return);
    EXPECT_TRUE(real_input::WaitUntil([&] { return second.load() != 0; }));
    EXPECT_EQ(second.load(), platform::IDOK);
    a.join();
    b.join();
}

TEST(Modality, ABoxOfTheGuiThreadIsModalToTheActiveWindowOnly) {
    TestWindow main(nullptr, "main");
    TestWindow beside(nullptr, "beside");
    platform::ShowAndActivate(beside.dialog);
    platform::ShowAndActivate(main.dialog);
    ASSERT_TRUE(real_input::WaitForFocus(&main.dialog));
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        if (!real_input::WaitUntil([&] { return (box = VisibleBox(QStringLiteral("?"))); })) return;
        EXPECT_EQ(box->parentWidget(), &main.dialog);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        real_input::Type(&beside.edit, QStringLiteral("7"));
        real_input::Click(box->button(QMessageBox::Yes));
    });
    EXPECT_EQ(platform::ShowMessageBox("?", "", platform::MB_YESNO), platform::IDYES);
    EXPECT_EQ(beside.edit.text(), QStringLiteral("7"));
}

// Without a window manager nothing gives the keyboard to another window when
// the focused one closes: a worker's box that closes by Enter hands it to
// the window that had it before, so the staff can type on at once.
TEST(Modality, AWorkersBoxThatClosesGivesTheKeyboardBackToTheWindowBefore) {
    TestWindow main(nullptr, "main");
    platform::ShowAndActivate(main.dialog);
    ASSERT_TRUE(real_input::WaitForFocus(&main.dialog));
    std::atomic<int> first{0}, second{0};
    std::thread a([&] { first = platform::ShowMessageBox("первый", "", platform::MB_OK); });
    QMessageBox* box_a = nullptr;
    ASSERT_TRUE(real_input::WaitUntil([&] { return (box_a = VisibleBox(platform::ToQString("первый"))); }));
    ASSERT_TRUE(real_input::WaitForFocus(box_a));
    std::thread b([&] { second = platform::ShowMessageBox("второй", "", platform::MB_OK); });
    QMessageBox* box_b = nullptr;
    ASSERT_TRUE(real_input::WaitUntil([&] { return (box_b = VisibleBox(platform::ToQString("второй"))); }));
    ASSERT_TRUE(real_input::WaitForFocus(box_b));

    real_input::Press(Qt::Key_Return);
    EXPECT_TRUE(real_input::WaitUntil([&] { return second.load() != 0; }));
    EXPECT_TRUE(real_input::WaitForFocus(box_a));
    real_input::Press(Qt::Key_Return);
    EXPECT_TRUE(real_input::WaitUntil([&] { return first.load() != 0; }));
    EXPECT_TRUE(real_input::WaitForFocus(&main.dialog));
    a.join();
    b.join();
}

// The staff went back to the main window while one box stood open, and a
// second box came: when the second closes, the keyboard goes to the first,
// the question still waiting, not back to the main window; only when none
// is left does the main window get it again.
TEST(Modality, AClosingBoxGivesTheKeyboardToTheLastOneStillOpen) {
    TestWindow main(nullptr, "main");
    platform::ShowAndActivate(main.dialog);
    ASSERT_TRUE(real_input::WaitForFocus(&main.dialog));
    std::atomic<int> first{0}, second{0};
    std::thread a([&] { first = platform::ShowMessageBox("первый", "", platform::MB_OK); });
    QMessageBox* box_a = nullptr;
    ASSERT_TRUE(real_input::WaitUntil([&] { return (box_a = VisibleBox(platform::ToQString("первый"))); }));
    ASSERT_TRUE(real_input::WaitForFocus(box_a));
    real_input::Click(&main.edit);
    ASSERT_TRUE(real_input::WaitForFocus(&main.dialog));
    std::thread b([&] { second = platform::ShowMessageBox("второй", "", platform::MB_OK); });
    QMessageBox* box_b = nullptr;
    ASSERT_TRUE(real_input::WaitUntil([&] { return (box_b = VisibleBox(platform::ToQString("второй"))); }));
    ASSERT_TRUE(real_input::WaitForFocus(box_b));

    real_input::Press(Qt::Key_Return);
    EXPECT_TRUE(real_input::WaitUntil([&] { return second.load() != 0; }));
    EXPECT_TRUE(real_input::WaitForFocus(box_a));
    EXPECT_EQ(real_input::FocusedWindow(), box_a);
    real_input::Press(Qt::Key_Return);
    EXPECT_TRUE(real_input::WaitUntil([&] { return first.load() != 0; }));
    EXPECT_TRUE(real_input::WaitForFocus(&main.dialog));
    real_input::Type(&main.edit, QStringLiteral("7"));
    EXPECT_EQ(main.edit.text(), QStringLiteral("7"));
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) box->done(0);
    a.join();
    b.join();
}

// The staff were answering an older question while a newer one stood open,
// and a third box came and was closed: the keyboard goes back to the
// question they were at, not to the newer one, where the next number typed
// would answer what they were not asked.
TEST(Modality, AClosingBoxGivesTheKeyboardBackToTheQuestionThatHadIt) {
    TestWindow main(nullptr, "main");
    platform::ShowAndActivate(main.dialog);
    ASSERT_TRUE(real_input::WaitForFocus(&main.dialog));
    std::atomic<int> first{0}, second{0}, third{0};
    std::thread a([&] { first = platform::ShowMessageBox("первый", "", platform::MB_OK); });
    QMessageBox* box_a = nullptr;
    ASSERT_TRUE(real_input::WaitUntil([&] { return (box_a = VisibleBox(platform::ToQString("первый"))); }));
    ASSERT_TRUE(real_input::WaitForFocus(box_a));
    std::thread b([&] { second = platform::ShowMessageBox("второй", "", platform::MB_OK); });
    QMessageBox* box_b = nullptr;
    ASSERT_TRUE(real_input::WaitUntil([&] { return (box_b = VisibleBox(platform::ToQString("второй"))); }));
    ASSERT_TRUE(real_input::WaitForFocus(box_b));
    // Back to the first, by a click on its text.
    auto* label_a = box_a->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label_a, nullptr);
    real_input::Click(label_a);
    ASSERT_TRUE(real_input::WaitForFocus(box_a));
    std::thread c([&] { third = platform::ShowMessageBox("третий", "", platform::MB_OK); });
    QMessageBox* box_c = nullptr;
    ASSERT_TRUE(real_input::WaitUntil([&] { return (box_c = VisibleBox(platform::ToQString("третий"))); }));
    ASSERT_TRUE(real_input::WaitForFocus(box_c));

    real_input::Press(Qt::Key_Return);
    EXPECT_TRUE(real_input::WaitUntil([&] { return third.load() != 0; }));
    EXPECT_TRUE(real_input::WaitForFocus(box_a));
    EXPECT_EQ(real_input::FocusedWindow(), box_a);
    EXPECT_EQ(second.load(), 0);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) box->done(0);
    a.join();
    b.join();
    c.join();
}

// Without a window manager the window system gives a clicked window the
// keyboard even while a modal dialog blocks it (Qt's X11 layer asks for
// it), where keys and Escape then do nothing: the keyboard goes on to the
// dialog that blocks it, or to the one over that dialog in turn.
TEST(Modality, ABlockedWindowGivenTheKeyboardPassesItToTheDialogThatBlocksIt) {
    TestWindow main(nullptr, "main");
    platform::ShowAndActivate(main.dialog);
    ASSERT_TRUE(real_input::WaitForFocus(&main.dialog));
    TestWindow command(&main.dialog, "command");
    TestWindow chooser(&command.dialog, "chooser");
    // What the window system does on a click on the window.
    auto given_the_keyboard = [](TestWindow& window) {
        window.dialog.windowHandle()->requestActivate();
        QCoreApplication::processEvents();
    };
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(real_input::WaitForFocus(&command.dialog));
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(real_input::WaitForFocus(&chooser.dialog));
            given_the_keyboard(command);
            EXPECT_TRUE(real_input::WaitForFocus(&chooser.dialog));
            given_the_keyboard(main);
            EXPECT_TRUE(real_input::WaitForFocus(&chooser.dialog));
            real_input::Press(Qt::Key_Escape);
            if (chooser.dialog.isVisible()) {
                ADD_FAILURE() << "Escape did not reach the chooser";
                chooser.dialog.reject();
            }
        });
        EXPECT_EQ(platform::ExecWindowModal(chooser.dialog), QDialog::Rejected);
        EXPECT_TRUE(real_input::WaitForFocus(&command.dialog));
        given_the_keyboard(main);
        EXPECT_TRUE(real_input::WaitForFocus(&command.dialog));
        real_input::Type(&command.edit, QStringLiteral("5"));
        real_input::Press(Qt::Key_Escape);
        if (command.dialog.isVisible()) {
            ADD_FAILURE() << "Escape did not reach the command's dialog";
            command.dialog.reject();
        }
    });
    EXPECT_EQ(platform::ExecWindowModal(command.dialog), QDialog::Rejected);
    EXPECT_EQ(command.edit.text(), QStringLiteral("5"));
    EXPECT_TRUE(real_input::WaitForFocus(&main.dialog));
}

// A question of another thread waits while the staff work in the main
// window; a box of the main window's own comes and is answered: the
// keyboard goes to the waiting question, as when a box of its own closes,
// not back to the main window.
TEST(Modality, ABoxOverTheMainWindowGivesTheKeyboardToAQuestionStillWaiting) {
    TestWindow main(nullptr, "main");
    platform::ShowAndActivate(main.dialog);
    ASSERT_TRUE(real_input::WaitForFocus(&main.dialog));
    std::atomic<int> waiting{0};
    std::thread worker([&] { waiting = platform::ShowMessageBox("вопрос блока", "", platform::MB_OK); });
    QMessageBox* question = nullptr;
    ASSERT_TRUE(real_input::WaitUntil([&] { return (question = VisibleBox(platform::ToQString("вопрос блока"))); }));
    ASSERT_TRUE(real_input::WaitForFocus(question));
    real_input::Click(&main.edit);
    ASSERT_TRUE(real_input::WaitForFocus(&main.dialog));
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        if (!real_input::WaitUntil([&] { return (box = VisibleBox(platform::ToQString("Закрыть?"))); })) return;
        EXPECT_TRUE(real_input::WaitForFocus(box));
        real_input::Press(Qt::Key_Return);
    });
    EXPECT_EQ(platform::ShowMessageBox("Закрыть?", "", platform::MB_YESNO | platform::MB_DEFBUTTON2), platform::IDNO);
    EXPECT_TRUE(real_input::WaitForFocus(question));
    EXPECT_EQ(real_input::FocusedWindow(), question);
    real_input::Press(Qt::Key_Return);
    EXPECT_TRUE(real_input::WaitUntil([&] { return waiting.load() != 0; }));
    EXPECT_TRUE(real_input::WaitForFocus(&main.dialog));
    worker.join();
}

}  // namespace
