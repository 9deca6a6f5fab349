/*
 * Checks how work and message boxes cross from worker threads to the Qt GUI thread. The test
 * thread is the GUI thread. It pumps events with ProcessEventsUntil while workers block in
 * CallOnGuiThread or ShowMessageBox, because otherwise the carried work would never run. Each
 * worker is joined only after the pump sees its flag, so lambdas that capture locals by reference
 * never outlive them. A message box test hook set in one test is cleared before that test ends, so
 * later tests reach the real box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <thread>

#include "platform/message_box.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"
#include "platform/testing/message_box_hook.h"

namespace {

TEST(QtText, ConvertsCp1251BothWays) {
    QString s = platform::ToQString("Комплекс поддержания жизнедеятельности");
    EXPECT_EQ(s, QStringLiteral("Комплекс поддержания жизнедеятельности"));
    EXPECT_EQ(platform::FromQString(s), "Комплекс поддержания жизнедеятельности");
    // A character the conversion cannot represent comes back as a single '?' rather than being
    // dropped.
    EXPECT_EQ(platform::FromQString(QString(QChar(0x2200))), "?");
}

TEST(GuiThread, WorkCarriedFromAWorkerRunsOnTheGuiThread) {
    EXPECT_TRUE(platform::IsGuiThread());
    QThread* gui = QThread::currentThread();
    std::atomic<bool> done{false};
    QThread* ran_on = nullptr;
    int result = 0;
    bool worker_was_gui = true;
    std::thread worker([&] {
        worker_was_gui = platform::IsGuiThread();
        // CallOnGuiThread blocks this worker until the GUI thread has run the lambda, then hands
        // back its return value.
        result = platform::CallOnGuiThread([&] {
            ran_on = QThread::currentThread();
            return 42;
        });
        done = true;
    });
    // Until this pump runs, the lambda posted by the worker cannot run, so the worker stays
    // blocked and done stays false.
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_FALSE(worker_was_gui);
    EXPECT_EQ(ran_on, gui);
    EXPECT_EQ(result, 42);
    // On the GUI thread itself the work runs at once.
    EXPECT_EQ(platform::CallOnGuiThread([] { return 7; }), 7);
}

TEST(GuiThread, PostedWorkRunsLaterInOrder) {
    std::vector<int> order;
    std::thread worker([&] {
        // PostToGuiThread returns without waiting, so the worker can finish before either lambda
        // runs.
        platform::PostToGuiThread([&] { order.push_back(1); });
        platform::PostToGuiThread([&] { order.push_back(2); });
    });
    worker.join();
    // No events have been processed yet, so the posted work must still be queued; this proves it
    // runs later, not inline.
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return order.size() == 2; }, 5000));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(GuiThread, InvalidateSkipsAWidgetThatIsGone) {
    auto* widget = new QWidget;
    std::thread worker([&] { platform::InvalidateFromAnyThread(widget); });
    worker.join();
    // The widget is deleted while its invalidation is still queued, so the queued work must see
    // that it is gone.
    delete widget;
    QCoreApplication::processEvents();  // must not touch the deleted widget
    SUCCEED();
}

TEST(MessageBox, HookAnswersABoxAskedForByAWorker) {
    std::thread::id asked_on;
    // The hook records which thread calls it, which shows that a hooked box is answered on the
    // asking thread.
    platform::SetMessageBoxTestHook([&](const std::string&, const std::string&, int) {
        asked_on = std::this_thread::get_id();
        return platform::IDYES;
    });
    int answer = 0;
    std::thread worker([&] { answer = platform::ShowMessageBox("?", "", platform::MB_YESNO); });
    std::thread::id worker_id = worker.get_id();
    worker.join();
    // An empty hook restores the real box for the tests that follow.
    platform::SetMessageBoxTestHook({});
    EXPECT_EQ(answer, platform::IDYES);
    EXPECT_EQ(asked_on, worker_id);
}

TEST(MessageBox, RealBoxIsShownOnTheGuiThreadWhileTheWorkerWaits) {
    std::atomic<bool> done{false};
    int answer = 0;
    QString title;
    // Answer the box when it appears: press Cancel.
    QTimer poll;
    // The timer fires on the GUI thread and finds the box among the top-level widgets once the
    // worker's request has been carried over.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                title = box->windowTitle();
                box->button(QMessageBox::Cancel)->click();
            }
        }
    });
    poll.start(10);
    std::thread worker([&] {
        answer = platform::ShowMessageBox("Запустить алгоритм?", "Kavrel", platform::MB_OKCANCEL);
        done = true;
    });
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(answer, platform::IDCANCEL);
    // The caption passed to ShowMessageBox becomes the box's window title.
    EXPECT_EQ(title, QStringLiteral("Kavrel"));
}

// Enter in a Yes/No box takes its default answer: Yes, or No when the
// question asks for the second button as its default.
TEST(MessageBox, EnterTakesTheDefaultButton) {
    for (int type : std::initializer_list<int>{platform::MB_YESNO, platform::MB_YESNO | platform::MB_DEFBUTTON2,
                     platform::MB_OKCANCEL | platform::MB_DEFBUTTON2}) {
        std::atomic<bool> done{false};
        int answer = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                // windowHandle can be null before the box has a native window, and keyClick needs
                // one, so such a box is left for a later tick.
                if (!box || !box->isVisible() || !box->windowHandle()) continue;
                box->activateWindow();
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            }
        });
        poll.start(20);
        std::thread worker([&] {
            answer = platform::ShowMessageBox("Закрыть программу?", "Kavrel", type);
            done = true;
        });
        EXPECT_TRUE(platform::ProcessEventsUntil([&] { return done.load(); }, 10000));
        worker.join();
        // MB_YESNO alone gives IDYES. MB_YESNO|MB_DEFBUTTON2 is not equal to MB_YESNO, but its low
        // four bits are, so it gives IDNO. MB_OKCANCEL|MB_DEFBUTTON2 fails both checks and gives
        // IDCANCEL.
        const int expected = type == platform::MB_YESNO ? platform::IDYES
                             : (type & 0xF) == platform::MB_YESNO ? platform::IDNO
                                                                 : platform::IDCANCEL;
        EXPECT_EQ(answer, expected) << type;
    }
}

}  // namespace
