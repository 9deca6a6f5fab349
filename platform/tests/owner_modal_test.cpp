// A dialog modal to its owner alone: the owner drops the input the window
// system delivers to it, its own owner and the windows beside it take
// theirs, and the dialog may go away, with or without its owner, while it
// runs. Input goes through the QWindow of each window, as the window system
// delivers it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "platform/qt/owner_modal.h"

namespace {

void ClickThroughWindow(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
}

// A window with one button that counts its clicks and one entry.
struct CountingWindow {
    explicit CountingWindow(QWidget* parent) : window(new QDialog(parent)) {
        auto* layout = new QVBoxLayout(window);
        button = new QPushButton(QStringLiteral("count"), window);
        entry = new QLineEdit(window);
        layout->addWidget(button);
        layout->addWidget(entry);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window->resize(200, 100);
    }
    void Show() {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    QPointer<QDialog> window;
    QPushButton* button;
    QLineEdit* entry;
    int clicks = 0;
};

// Runs `script` once, from the event loop that the dialog's run serves.
void WhileRunning(std::function<void()> script) {
    QTimer::singleShot(0, qApp, std::move(script));
}

TEST(OwnerModal, OnlyTheOwnerWaitsForTheDialog) {
    CountingWindow main(nullptr);   // the owner's owner
    CountingWindow owner(main.window);
    CountingWindow beside(main.window);  // another window of the same owner
    main.Show();
    owner.Show();
    beside.Show();
    auto* dialog = new QDialog(owner.window);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);

    bool ownerStayed = false;
    WhileRunning([&] {
        ClickThroughWindow(owner.button);
        owner.entry->setFocus();
        QTest::keyClick(owner.window->windowHandle(), Qt::Key_A);
        owner.window->windowHandle()->close();  // the close box
        ownerStayed = owner.window->isVisible();
        ClickThroughWindow(main.button);
        ClickThroughWindow(beside.button);
        ClickThroughWindow(ok);
    });
    EXPECT_EQ(platform::ExecOverOwner(*dialog), QDialog::Accepted);
    EXPECT_EQ(owner.clicks, 0);
    EXPECT_TRUE(owner.entry->text().isEmpty());
    EXPECT_TRUE(ownerStayed);
    EXPECT_EQ(main.clicks, 1);
    EXPECT_EQ(beside.clicks, 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);

    // Once the dialog is done the owner takes input again.
    ClickThroughWindow(owner.button);
    EXPECT_EQ(owner.clicks, 1);
    delete main.window;
}

TEST(OwnerModal, ADialogDeletedWhileItRunsIsRejected) {
    CountingWindow owner(nullptr);
    owner.Show();
    auto* dialog = new QDialog(owner.window);
    WhileRunning([dialog] { delete dialog; });
    EXPECT_EQ(platform::ExecOverOwner(*dialog), QDialog::Rejected);
    ClickThroughWindow(owner.button);
    EXPECT_EQ(owner.clicks, 1);
    delete owner.window;
}

TEST(OwnerModal, TheOwnerMayGoWhileItsDialogRuns) {
    CountingWindow main(nullptr);
    CountingWindow owner(main.window);
    main.Show();
    owner.Show();
    auto* dialog = new QDialog(owner.window);
    // Deleting the owner deletes its dialog with it.
    WhileRunning([&] { delete owner.window; });
    EXPECT_EQ(platform::ExecOverOwner(*dialog), QDialog::Rejected);
    EXPECT_TRUE(owner.window.isNull());
    ClickThroughWindow(main.button);
    EXPECT_EQ(main.clicks, 1);
    delete main.window;
}

TEST(OwnerModal, ARejectedDialogGivesRejected) {
    CountingWindow owner(nullptr);
    owner.Show();
    auto* dialog = new QDialog(owner.window);
    WhileRunning([dialog] { QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape); });
    EXPECT_EQ(platform::ExecOverOwner(*dialog), QDialog::Rejected);
    delete owner.window;
}

}  // namespace
