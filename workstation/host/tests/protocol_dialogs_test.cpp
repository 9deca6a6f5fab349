// The number entry, the choice and the doctor call, offscreen, and the
// services that show them for protocol blocks on other threads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <future>
#include <thread>

#include "platform/message_box.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"
#include "platform/testing/message_box_hook.h"
#include "platform/testing/real_input.h"
#include "workstation/host/protocol_dialogs.h"
#include "workstation/host/protocol_host.h"

namespace {

// SetUp replaces the message boxes with a hook that records each text and answers OK, so refusals
// never block and tests compare texts. TearDown removes the hook, the service dialogs and the
// anchor, so no test leaves them to the next one.
class ProtocolDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetMessageBoxTestHook([this](const std::string& text, const std::string&, int) {
            boxes.push_back(text);
            return platform::IDOK;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxTestHook({});
        // Empty dialogs: from here on a service without a dialog gives its lower bound or 0.
        SetServiceDialogs({});
        SetServiceDialogAnchor({});
    }
    std::vector<std::string> boxes;
};

// Finds a child by an object name equal to the numeric id. When none is found it records a failure
// that names the id and still returns the result.
template <class T>
T* Child(QWidget& dialog, int id) {
    T* child = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(child, nullptr) << id;
    return child;
}

// The key goes straight to the widget, so no window system or focus is needed.
void PressEscape(QWidget& widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

TEST_F(ProtocolDialogsTest, NumberEntryTakesOnlyNumbersWithinBounds) {
    const std::string kNotSet = "Значение не задано";
    const std::string kOutside = "Вводимое значение лежит вне диапазона";
    struct Case {
        const char* entry;
        const char* box;  // nullptr: accepted
        double result;
    };
    // Accepted texts take a comma as the decimal point, a leading space and a missing leading 0.
    // Outside 0 to 100 gives the range box; nan, inf, hex, an exponent, a second comma or trailing
    // letters give the not-a-number box.
    const Case cases[] = {
        {"100", nullptr, 100},     {"0", nullptr, 0},         {"36.6", nullptr, 36.6},
        {"36,6", nullptr, 36.6},   {" 7", nullptr, 7},        {",5", nullptr, 0.5},
        {"100.5", "out", 0},       {"-0.5", "out", 0},        {"100,5", "out", 0},
        {"", "unset", 0},          {"abc", "unset", 0},       {"nan", "unset", 0},
        {"inf", "unset", 0},       {"12abc", "unset", 0},     {"0x48", "unset", 0},
        {"1e3", "unset", 0},       {"36,6,1", "unset", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        boxes.clear();
        // The entry is never shown: OnInitDialog builds the controls and OnBnClickedOk checks the
        // text, which keeps each case offscreen and quick.
        QCD_InputDoubleValue dialog("Введите вес", 0, 100);
        dialog.OnInitDialog();
        Child<QLineEdit>(dialog, 137)->setText(platform::ToQString(c.entry));
        dialog.OnBnClickedOk();
        if (!c.box) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.Result(), c.result);
        } else {
            // Worked example: "abc" expects kNotSet + ": \"abc\" - не число"; the empty entry
            // expects kNotSet alone.
            const std::string not_set = *c.entry ? kNotSet + ": \"" + c.entry + "\" - не число" : kNotSet;
            EXPECT_EQ(boxes, std::vector<std::string>{std::string(c.box) == "out" ? kOutside : not_set});
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        }
    }
}

TEST_F(ProtocolDialogsTest, NumberEntryShowsQuestionAndRangeAndCannotBeEscaped) {
    QCD_InputDoubleValue dialog("Введите температуру", 0, 1);
    dialog.Open();
    // Id 135 holds the question, 136 the range and 137 the entry; 1 is OK and 2, expected hidden,
    // is the cancel button.
    EXPECT_EQ(platform::FromQString(Child<QLineEdit>(dialog, 135)->text()), "Введите температуру");
    EXPECT_EQ(platform::FromQString(Child<QLineEdit>(dialog, 136)->text()),
              "Значения должны лежать в диапазоне от 0 до 1");
    EXPECT_EQ(platform::FromQString(dialog.windowTitle()), "Ввод значения");
    EXPECT_TRUE(Child<QPushButton>(dialog, 2)->isHidden());
    // Esc and the close box are both tried; the dialog is expected still visible after them.
    PressEscape(dialog);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    Child<QLineEdit>(dialog, 137)->setText(QStringLiteral("0.25"));
    Child<QPushButton>(dialog, 1)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Result(), 0.25);
}

TEST_F(ProtocolDialogsTest, PositionBesideInformationRegionBelowTheNewestLines) {
    const QRect info(100, 50, 400, 200), list(100, 120, 400, 130);
    // The dialog's bottom-right corner meets the information region's right edge and the list's
    // bottom: for 300x100 that is x 500 - 300 = 200 and y 250 - 100 = 150. A 400 wide one gives x
    // 100, and a 600 wide one is expected at x 0 rather than -100.
    EXPECT_EQ(ServiceDialogPosition(QSize(300, 100), info, list), QPoint(200, 150));
    EXPECT_EQ(ServiceDialogPosition(QSize(400, 100), info, list), QPoint(100, 150));
    EXPECT_EQ(ServiceDialogPosition(QSize(600, 100), info, list), QPoint(0, 150));

    // The anchor hands in the information region and the list; with these, 100 + 700 = 800 and 120
    // + 430 = 550 are where the dialog must end.
    SetServiceDialogAnchor([](QRect& i, QRect& l, std::vector<QRect>&) {
        i = QRect(100, 50, 700, 500);
        l = QRect(100, 120, 700, 430);
        return true;
    });
    QCD_InputDoubleValue dialog("?", 0, 1);
    dialog.OnInitDialog();
    // QRect's right() and bottom() are the last pixel inside, hence the + 1 before comparing with
    // the edges.
    EXPECT_EQ(dialog.frameGeometry().right() + 1, 800);
    EXPECT_EQ(dialog.frameGeometry().bottom() + 1, 550);
}

// Where a dialog goes among others open: the nearest place clear of them
// and of what is kept clear; else one that leaves their questions and
// buttons readable; else its own place, inside the screen.
TEST(ProtocolDialogPlacement, NearestPlaceApart) {
    const QRect screen(0, 0, 1000, 800);
    const QRect wanted(400, 500, 300, 200);
    struct Case {
        const char* what;
        std::vector<QRect> open, readable, keepClear;
        QPoint at;
    };
    // Wanted is 400,500 to 699,699. A kept-clear square from y 650 lifts it to y 446. An open one
    // at its own place puts it at 296, ending at 495, 4 px short of 500. With the top 400 rows
    // also kept clear it goes beside, at x 700. With all covered it goes to y 600, below the
    // readable strip at 560 to 599. With rows up to 789 readable there is no such place, and it
    // keeps 400,500.
    const Case cases[] = {
        {"nothing open", {}, {}, {}, {400, 500}},
        {"kept clear where it would stand", {}, {}, {{0, 0, 1000, 100}, {350, 650, 100, 100}}, {400, 446}},
        {"one open there: just above it", {{400, 500, 300, 200}}, {}, {}, {400, 296}},
        {"above it kept clear: beside it",
         {{400, 500, 300, 200}},
         {},
         {{0, 0, 1000, 400}},
         {700, 500}},
        {"no room apart: its question and buttons stay readable",
         {{0, 0, 1000, 800}},
         {{0, 0, 1000, 40}, {0, 560, 1000, 40}},
         {},
         {400, 600}},
        {"no room at all: its own place", {{0, 0, 1000, 800}}, {{0, 0, 1000, 790}}, {}, {400, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceApart(wanted, c.open, c.readable, c.keepClear, screen), c.at);
    }
    // Off the screen: moved inside.
    EXPECT_EQ(PlaceApart(QRect(900, 700, 300, 200), {}, {}, {}, screen), QPoint(700, 600));
}

// Every label is empty and button i answers i + 1, so each result names the button that was
// marked.
struct ChoiceLabels {
    const char* labels[11] = {"", "", "", "", "", "", "", "", "", "", ""};
    double values[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
};

TEST_F(ProtocolDialogsTest, ChoiceShowsGivenLabelsAndShortensItself) {
    ChoiceLabels pairs;
    pairs.labels[0] = "м";
    pairs.labels[1] = "ж";
    // A null label among the empty ones; it is passed to the dialog as given.
    pairs.labels[5] = nullptr;
    QCD_FSelect full("Пол", pairs.labels, pairs.values);
    const int full_height = full.height();
    // full keeps its longer question unshown, while dialog is opened; its OK and first answer are
    // read before Open, so shift measures only what the shown question adds.
    QCD_FSelect dialog("Пол пациента", pairs.labels, pairs.values);
    const int ok_top = Child<QPushButton>(dialog, 1)->y();
    const int first_top = Child<QRadioButton>(dialog, 1007)->y();
    dialog.Open();
    // The answers and OK move down below the question shown above them.
    const int shift = Child<QRadioButton>(dialog, 1007)->y() - first_top;
    EXPECT_GT(shift, 0);

    // Of ids 1007 to 1016 only 1007 and 1008, the two with labels, stay shown.
    for (int id = 1007; id <= 1016; ++id) EXPECT_EQ(Child<QRadioButton>(dialog, id)->isHidden(), id > 1008) << id;
    EXPECT_EQ(platform::FromQString(Child<QRadioButton>(dialog, 1008)->text()), "ж");
    const int cut = Child<QRadioButton>(dialog, 1016)->geometry().bottom() -
                    Child<QRadioButton>(dialog, 1008)->geometry().bottom();
    EXPECT_GT(cut, 0);
    // The height loses the space of the hidden answers (cut) and gains the question's (shift); OK
    // moves by the same amounts.
    EXPECT_EQ(dialog.height(), full_height - cut + shift);
    EXPECT_EQ(Child<QPushButton>(dialog, 1)->y(), ok_top - cut + shift);
    EXPECT_EQ(platform::FromQString(dialog.windowTitle()), "Пол пациента");

    Child<QPushButton>(dialog, 1)->click();
    // OK with the first answer marked gives that answer's value, 1.
    EXPECT_EQ(dialog.Result(), 1);
}

TEST_F(ProtocolDialogsTest, ChoiceResults) {
    ChoiceLabels pairs;
    pairs.labels[1] = "второй";
    pairs.labels[2] = "третий";
    {
        // The first button is hidden, yet selected.
        QCD_FSelect dialog("?", pairs.labels, pairs.values);
        dialog.Open();
        EXPECT_TRUE(Child<QRadioButton>(dialog, 1007)->isHidden());
        Child<QPushButton>(dialog, 1)->click();
        EXPECT_EQ(dialog.Result(), 1);
    }
    {
        QCD_FSelect dialog("?", pairs.labels, pairs.values);
        dialog.Open();
        // The third answer, 1009, answers 3.
        Child<QRadioButton>(dialog, 1009)->click();
        Child<QPushButton>(dialog, 1)->click();
        EXPECT_EQ(dialog.Result(), 3);
    }
    {
        // Esc and the close box answer nothing: the choice stays open
        // until OK takes the marked answer.
        QCD_FSelect dialog("?", pairs.labels, pairs.values);
        dialog.Open();
        Child<QRadioButton>(dialog, 1008)->click();
        PressEscape(dialog);
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        Child<QPushButton>(dialog, 1)->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.Result(), 2);
    }
}

// Bounds in either order: typed in through the window, a value between them
// closes the dialog, one outside is refused.
TEST_F(ProtocolDialogsTest, NumberEntryTakesItsBoundsInEitherOrder) {
    // Bounds given as 250, 110 are shown as 110 to 250, and the check uses that order too.
    QCD_InputDoubleValue dialog("Введите рост", 250, 110);
    dialog.Open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(platform::FromQString(Child<QLineEdit>(dialog, 136)->text()),
              "Значения должны лежать в диапазоне от 110 до 250");
    // Keys go to the window handle, so they reach the field through the dialog's own focus; 300 is
    // outside and the hook records the range box.
    for (char c : {'3', '0', '0'}) QTest::keyClick(dialog.windowHandle(), c);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(boxes, std::vector<std::string>{"Вводимое значение лежит вне диапазона"});
    EXPECT_TRUE(dialog.isVisible());
    // Selecting all makes 175 replace 300 rather than follow it.
    Child<QLineEdit>(dialog, 137)->selectAll();
    for (char c : {'1', '7', '5'}) QTest::keyClick(dialog.windowHandle(), c);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Result(), 175);
}

// The window closes by itself no earlier than its time.
TEST_F(ProtocolDialogsTest, DoctorCallClosesByItselfNotEarly) {
    // One second: the window must stay at least 1000 ms by the QElapsedTimer started before Open.
    QCD_DoctorCall dialog(1, "SpO2 ниже 90%", "");
    QElapsedTimer shown;
    shown.start();
    dialog.Open();
    auto* timer = dialog.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    // A precise timer keeps the close from coming early by the coarse timer's slack.
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return !dialog.isVisible(); }, 3000));
    EXPECT_GE(shown.elapsed(), 1000);
}

TEST_F(ProtocolDialogsTest, DoctorCallClosingRules) {
    {
        // -1 seconds closes at once, as accepted, with the given header as title.
        QCD_DoctorCall dialog(-1, "Ждите", "Ожидание врача");
        dialog.Open();
        EXPECT_TRUE(platform::ProcessEventsUntil([&] { return !dialog.isVisible(); }, 1000));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(platform::FromQString(dialog.windowTitle()), "Ожидание врача");
    }
    {
        QCD_DoctorCall dialog(1, "SpO2 ниже 90%", "");
        dialog.Open();
        // A positive time starts timer 101, and an empty header gives the default title; once the
        // window has closed itself the id is 0.
        EXPECT_EQ(dialog.TimerId(), 101);
        EXPECT_EQ(platform::FromQString(dialog.windowTitle()), "Вызов врача!!!!!!!!!!!!!");
        // Still open at 700 ms, closed within the next 2000 ms.
        EXPECT_FALSE(platform::ProcessEventsUntil([&] { return !dialog.isVisible(); }, 700));
        EXPECT_TRUE(platform::ProcessEventsUntil([&] { return !dialog.isVisible(); }, 2000));
        EXPECT_EQ(dialog.TimerId(), 0);
    }
    {
        // 0 seconds starts no timer; the window waits for OK however long it takes.
        QCD_DoctorCall dialog(0, "Позовите врача", "Вызов врача!!!");
        dialog.Open();
        EXPECT_EQ(dialog.TimerId(), 0);
        EXPECT_FALSE(platform::ProcessEventsUntil([&] { return !dialog.isVisible(); }, 1200));
        Child<QPushButton>(dialog, 1)->click();
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(ProtocolDialogsTest, DoctorCallPaintsRedWithItsText) {
    // The pixels that are not red in rows [from, to) of the window.
    auto ink = [](const QImage& image, int from, int to) {
        int other = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < image.width(); ++x) other += image.pixel(x, y) != qRgb(255, 0, 0);
        return other;
    };
    // Renders the window offscreen onto white; the red corner pixels show that the background
    // itself is painted, not left white.
    auto drawn = [](const std::string& text, const std::string& header, int& ok_top) {
        QCD_DoctorCall dialog(0, text, header);
        dialog.OnInitDialog();
        QImage image(dialog.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        dialog.render(&image);
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(image.width() - 1, 2), qRgb(255, 0, 0));
        ok_top = Child<QPushButton>(dialog, 1)->y();
        return image;
    };
    int ok_top = 0;
    QImage image = drawn("", "", ok_top);
    // With neither text nor header nothing but red lies above the OK button, 4 px kept off its
    // top.
    EXPECT_EQ(ink(image, 0, ok_top - 4), 0);
    image = drawn("Вызов врача: SpO2 ниже 90% уже 60 секунд, проверьте датчик и дыхательный контур", "", ok_top);
    EXPECT_GT(ink(image, 0, ok_top - 4), 50);
    // Without a window manager no title is drawn: the header, naming the
    // block that calls, stands inside above the text, which follows it.
    image = drawn("", "Вызов врача из блока 'контроль_пиаш'!!!", ok_top);
    const int header_ink = ink(image, 0, ok_top - 4);
    EXPECT_GT(header_ink, 50);
    // The header's last inked row; the text drawn below it must not change the header rows' ink.
    int header_bottom = 0;
    for (int y = 0; y < ok_top - 4; ++y)
        if (ink(image, y, y + 1) > 0) header_bottom = y + 1;
    image = drawn("Повысить PP до 35", "Вызов врача из блока 'контроль_пиаш'!!!", ok_top);
    EXPECT_EQ(ink(image, 0, header_bottom), header_ink);
    EXPECT_GT(ink(image, header_bottom, ok_top - 4), 30);
}

// Services asked for on block threads: each dialog is shown on the GUI
// thread and answers its own thread when it closes, in any order.
TEST_F(ProtocolDialogsTest, DialogsOfTwoBlockThreadsCloseInOppositeOrder) {
    // Installs the Qt dialogs. The test's thread is the GUI thread: ProcessEventsUntil keeps its
    // events going while the async threads wait in the service.
    InstallProtocolServiceDialogs(nullptr);
    // Finds a visible entry by its question in field 135, since both entries have the same title.
    auto open_entry = [](const std::string& question) -> QCD_InputDoubleValue* {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<QCD_InputDoubleValue*>(widget);
            if (dialog && dialog->isVisible() &&
                platform::FromQString(dialog->findChild<QLineEdit*>(QStringLiteral("135"))->text()) == question)
                return dialog;
        }
        return nullptr;
    };
    auto first = std::async(std::launch::async, [] { return InputDoubleValueCallback("первый", 0, 10); });
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return open_entry("первый") != nullptr; }, 5000));
    auto second = std::async(std::launch::async, [] { return InputDoubleValueCallback("второй", 0, 10); });
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return open_entry("второй") != nullptr; }, 5000));

    auto answer = [&](const std::string& question, const char* entry) {
        QCD_InputDoubleValue* dialog = open_entry(question);
        dialog->findChild<QLineEdit*>(QStringLiteral("137"))->setText(platform::ToQString(entry));
        dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    };
    auto ready = [](std::future<double>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    // The first entry is answered while the second, opened later, is still open: the first thread
    // must get 3 and the second go on waiting.
    answer("первый", "3");
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return ready(first); }, 5000));
    EXPECT_EQ(first.get(), 3);
    EXPECT_FALSE(ready(second));
    EXPECT_NE(open_entry("второй"), nullptr);
    answer("второй", "7");
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return ready(second); }, 5000));
    EXPECT_EQ(second.get(), 7);
}

TEST_F(ProtocolDialogsTest, ServicesOnTheGuiThreadRunTheirDialogsThere) {
    InstallProtocolServiceDialogs(nullptr);
    // On the GUI thread the service runs its dialog there; -1 closes at once, so the call returns
    // 0 without input.
    EXPECT_EQ(ShowDoctorCall(-1, "Остановите насос 1", "Ожидание"), 0);
    // A choice on the GUI thread: Esc leaves it open, OK answers it.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<QCD_FSelect*>(widget); dialog && dialog->isVisible()) {
                PressEscape(*dialog);
                if (dialog->isVisible()) dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
            }
    });
    EXPECT_EQ(SelectValueCallback("?", "a", 5, "", 0, "", 0, "", 0, "", 0, "", 0, "", 0, "", 0, "", 0,
                                  "", 0, "", 0),
              5);
}

// The same services answered as the staff answer them: keys and clicks
// through the dialogs' windows, real message boxes.
class ProtocolDialogsRealInput : public ProtocolDialogsTest {
protected:
    // Removes the recording hook again, so refusals appear as real message boxes the test must
    // find and close.
    void SetUp() override {
        ProtocolDialogsTest::SetUp();
        platform::SetMessageBoxTestHook({});
        InstallProtocolServiceDialogs(nullptr);
    }
    // On the GUI thread.
    static QMessageBox* FindBox(const char* text) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget);
                box && box->isVisible() && box->text() == platform::ToQString(text))
                return box;
        return nullptr;
    }
    static QMessageBox* OpenBox(const char* text) { return real_input::WaitForMessageBox(platform::ToQString(text)); }
    static bool BoxGone(const char* text) {
        return real_input::WaitUntil([&] { return FindBox(text) == nullptr; });
    }
};

// A service asked for on a block thread of its own. Should the test fail
// with the dialog still open, the dialogs are closed, so that the thread
// ends and the test does not hang.
template <class T>
class Asked {
public:
    // std::async runs the service on a thread of its own, as a protocol block would.
    explicit Asked(std::function<T()> ask) : future_(std::async(std::launch::async, std::move(ask))) {}
    // A future from std::async waits in its destructor for the thread; accepting every visible
    // dialog and pumping events up to 5 s first keeps that wait from hanging a failed test.
    ~Asked() {
        if (Ready()) return;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->done(QDialog::Accepted);
        platform::ProcessEventsUntil([this] { return Ready(); }, 5000);
    }
    bool Ready() const {
        // After Get the future is no longer valid; that counts as ready.
        return !future_.valid() || future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    bool WaitReady() { return real_input::WaitUntil([this] { return Ready(); }); }
    T Get() { return future_.get(); }

private:
    std::future<T> future_;
};

TEST_F(ProtocolDialogsRealInput, NumberEntryTakesTypedNumbersAndEnterAndCannotBeLeftOtherwise) {
    Asked<double> answer([] { return InputDoubleValueCallback("Введите массу пациента", 10, 250); });
    QWidget* entry = real_input::WaitForWindow(platform::ToQString("Ввод значения"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(real_input::WaitForFocus(entry));
    QLineEdit* field = Child<QLineEdit>(*entry, 137);
    EXPECT_EQ(real_input::FocusedWidget(), field);

    // The error boxes are modal loops of the GUI thread: the staff act
    // from a thread of their own.
    real_input::AsStaff([&] {
        // Enter on an empty field: the dialog's box says why, Enter closes
        // it, and the entry stays.
        real_input::Press(Qt::Key_Return);
        QMessageBox* box = OpenBox("Значение не задано");
        ASSERT_NE(box, nullptr);
        // The box belongs to the entry, so closing it returns to that entry.
        EXPECT_EQ(real_input::OnGui([&] { return box->parentWidget(); }), entry);
        EXPECT_TRUE(real_input::WaitForFocus(box));
        real_input::Press(Qt::Key_Return);
        EXPECT_TRUE(BoxGone("Значение не задано"));

        real_input::Type(field, QStringLiteral("300"));
        EXPECT_EQ(real_input::OnGui([&] { return field->text(); }), QStringLiteral("300"));
        real_input::Press(Qt::Key_Return);
        box = OpenBox("Вводимое значение лежит вне диапазона");
        ASSERT_NE(box, nullptr);
        real_input::Click(real_input::OnGui([&] { return box->button(QMessageBox::Ok); }));
        EXPECT_TRUE(BoxGone("Вводимое значение лежит вне диапазона"));
        EXPECT_TRUE(real_input::WaitForFocus(entry));
    });

    // Esc and the close box leave it open.
    real_input::Press(Qt::Key_Escape);
    real_input::CloseBox(entry);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_FALSE(answer.Ready());

    // Retype replaces the field's text; the comma makes 70,5 the number 70.5.
    real_input::Retype(field, QStringLiteral("70,5"));
    EXPECT_EQ(field->text(), QStringLiteral("70,5"));
    real_input::Click(Child<QPushButton>(*entry, 1));
    ASSERT_TRUE(answer.WaitReady());
    EXPECT_EQ(answer.Get(), 70.5);
}

// Numbers as a Russian nurse types them: FiO2 with a decimal comma is taken;
// hexadecimal is refused as no value; after each refusal the field's text
// is selected, so that the next number replaces it.
TEST_F(ProtocolDialogsRealInput, NumberEntryTakesADecimalCommaAndTypingReplacesARefusedText) {
    {
        Asked<double> answer([] { return InputDoubleValueCallback("Введите FiO2", 0.21, 1); });
        QWidget* entry = real_input::WaitForWindow(platform::ToQString("Ввод значения"));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(real_input::WaitForFocus(entry));
        real_input::AsStaff([&] {
            real_input::TypeText(QStringLiteral("0,5"));
            real_input::Press(Qt::Key_Return);
            // If 0,5 is not taken within a second, an out-of-range box may stand open; it is
            // closed so that the thread can end.
            if (!real_input::WaitUntil([&] { return answer.Ready(); }, 1000)) {
                ADD_FAILURE() << "0,5 was not taken";
                if (QMessageBox* box = real_input::WaitForMessageBox(
                        platform::ToQString("Вводимое значение лежит вне диапазона"), 1000))
                    real_input::OnGui([&] { box->done(0); return 0; });
            }
        });
        ASSERT_TRUE(answer.WaitReady());
        EXPECT_EQ(answer.Get(), 0.5);
    }
    Asked<double> answer([] { return InputDoubleValueCallback("Введите массу пациента", 10, 250); });
    QWidget* entry = real_input::WaitForWindow(platform::ToQString("Ввод значения"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(real_input::WaitForFocus(entry));
    QLineEdit* field = Child<QLineEdit>(*entry, 137);
    real_input::AsStaff([&] {
        real_input::TypeText(QStringLiteral("0x48"));
        real_input::Press(Qt::Key_Return);
        // The box says that the text is not a number.
        QMessageBox* box = OpenBox("Значение не задано: \"0x48\" - не число");
        ASSERT_NE(box, nullptr) << "0x48 was taken";
        real_input::Press(Qt::Key_Return);
        EXPECT_TRUE(BoxGone("Значение не задано: \"0x48\" - не число"));
        EXPECT_TRUE(real_input::WaitForFocus(entry));
        // The field is expected to read 300 rather than 0x48300, which shows the refused text was
        // selected.
        real_input::TypeText(QStringLiteral("300"));
        EXPECT_EQ(real_input::OnGui([&] { return field->text(); }), QStringLiteral("300"));
        real_input::Press(Qt::Key_Return);
        box = OpenBox("Вводимое значение лежит вне диапазона");
        ASSERT_NE(box, nullptr);
        real_input::Press(Qt::Key_Return);
        EXPECT_TRUE(BoxGone("Вводимое значение лежит вне диапазона"));
        EXPECT_TRUE(real_input::WaitForFocus(entry));
        real_input::TypeText(QStringLiteral("70,5"));
        EXPECT_EQ(real_input::OnGui([&] { return field->text(); }), QStringLiteral("70,5"));
        real_input::Press(Qt::Key_Return);
    });
    ASSERT_TRUE(answer.WaitReady());
    EXPECT_EQ(answer.Get(), 70.5);
}

TEST_F(ProtocolDialogsRealInput, ChoiceByArrowKeysAndEnterOrByMouseButNeverByEscOrCloseBox) {
    auto ask = [] {
        // Two pairs: Муж answers 5 and Жен 6.
        return SelectValueCallback("Пол", "Муж", 5, "Жен", 6, "", 0, "", 0, "", 0, "", 0, "", 0, "", 0, "", 0,
                                   "", 0, "", 0);
    };
    {
        Asked<double> answer(ask);
        QWidget* choice = real_input::WaitForWindow(platform::ToQString("Пол"));
        ASSERT_NE(choice, nullptr);
        ASSERT_TRUE(real_input::WaitForFocus(choice));
        EXPECT_EQ(real_input::FocusedWidget(), Child<QRadioButton>(*choice, 1007));
        // The focus starts on the first answer; Down moves the mark to 1008, so Enter gives 6.
        real_input::Press(Qt::Key_Down);
        EXPECT_TRUE(Child<QRadioButton>(*choice, 1008)->isChecked());
        real_input::Press(Qt::Key_Return);
        ASSERT_TRUE(answer.WaitReady());
        EXPECT_EQ(answer.Get(), 6);
    }
    {
        Asked<double> answer(ask);
        QWidget* choice = real_input::WaitForWindow(platform::ToQString("Пол"));
        ASSERT_NE(choice, nullptr);
        // Clicking 1008 and then 1007 leaves 1007 marked, so OK gives 5.
        real_input::Click(Child<QRadioButton>(*choice, 1008));
        real_input::Click(Child<QRadioButton>(*choice, 1007));
        real_input::Click(Child<QPushButton>(*choice, 1));
        ASSERT_TRUE(answer.WaitReady());
        EXPECT_EQ(answer.Get(), 5);
    }
    {
        // Esc and the close box answer nothing: the question stays open
        // with its marked answer, and only Enter takes that.
        Asked<double> answer(ask);
        QWidget* choice = real_input::WaitForWindow(platform::ToQString("Пол"));
        ASSERT_NE(choice, nullptr);
        ASSERT_TRUE(real_input::WaitForFocus(choice));
        real_input::Press(Qt::Key_Down);
        // A QPointer turns null if Esc destroyed the window, so the assert never touches a deleted
        // widget.
        QPointer<QWidget> still(choice);
        real_input::Press(Qt::Key_Escape);
        ASSERT_TRUE(still && still->isVisible()) << "Esc closed the choice";
        real_input::CloseBox(choice);
        ASSERT_TRUE(still && still->isVisible()) << "the close box closed the choice";
        EXPECT_FALSE(answer.Ready());
        EXPECT_TRUE(real_input::WaitForFocus(choice));
        real_input::Press(Qt::Key_Return);
        ASSERT_TRUE(answer.WaitReady());
        EXPECT_EQ(answer.Get(), 6);
    }
}

TEST_F(ProtocolDialogsRealInput, DoctorCallClosesByEnterEscOrItsCloseBox) {
    // Way 0 closes by Enter, way 1 by Esc, way 2 by the close box; each must end the service call.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        Asked<int> answer([] { return ShowDoctorCall(0, "Подключите НИВЛ", "Вызов врача из блока 'вход'!!!"); });
        QWidget* call = real_input::WaitForWindow(platform::ToQString("Вызов врача из блока 'вход'!!!"));
        ASSERT_NE(call, nullptr);
        ASSERT_TRUE(real_input::WaitForFocus(call));
        EXPECT_EQ(real_input::FocusedWidget(), Child<QPushButton>(*call, 1));
        if (way == 0) real_input::Press(Qt::Key_Return);
        if (way == 1) real_input::Press(Qt::Key_Escape);
        if (way == 2) real_input::CloseBox(call);
        ASSERT_TRUE(answer.WaitReady());
    }
}

// Doctor calls of several blocks at once stand apart: none covers another,
// so each shows its header and its OK; with none open the next one takes
// the first one's place again.
TEST_F(ProtocolDialogsRealInput, DoctorCallsOpenAtOnceStandApart) {
    auto frame_of = [](QWidget* window) { return real_input::OnGui([&] { return window->frameGeometry(); }); };
    auto call = [](const char* block) {
        return real_input::WaitForWindow(platform::ToQString(std::string("Вызов врача из блока '") + block + "'!!!"));
    };
    Asked<int> oxygen([] { return ShowDoctorCall(0, "Установите FiO2=0.3, PEEP=5", "Вызов врача из блока 'контроль_спо2'!!!"); });
    QWidget* first = call("контроль_спо2");
    ASSERT_NE(first, nullptr);
    Asked<int> plateau([] { return ShowDoctorCall(0, "Понизить Vt до 455", "Вызов врача из блока 'контроль_пплато'!!!"); });
    QWidget* second = call("контроль_пплато");
    ASSERT_NE(second, nullptr);
    // The first call's frame, which a later call must take again once no call is open.
    const QRect place = frame_of(first);
    EXPECT_FALSE(frame_of(second).intersects(place));

    // The first one answered: the next stands apart from the second.
    real_input::Click(Child<QPushButton>(*first, 1));
    ASSERT_TRUE(oxygen.WaitReady());
    Asked<int> ph([] { return ShowDoctorCall(0, "Повысить PP до 35", "Вызов врача из блока 'контроль_пиаш'!!!"); });
    QWidget* third = call("контроль_пиаш");
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(frame_of(third).intersects(frame_of(second)));
    real_input::Click(Child<QPushButton>(*third, 1));
    ASSERT_TRUE(ph.WaitReady());
    real_input::Click(Child<QPushButton>(*second, 1));
    ASSERT_TRUE(plateau.WaitReady());

    Asked<int> again([] { return ShowDoctorCall(0, "Понизить Vt до 390", "Вызов врача из блока 'контроль_пплато'!!!"); });
    QWidget* next = call("контроль_пплато");
    ASSERT_NE(next, nullptr);
    // With every call closed, the next one stands exactly where the first stood.
    EXPECT_EQ(frame_of(next), place);
    real_input::Click(Child<QPushButton>(*next, 1));
    ASSERT_TRUE(again.WaitReady());
}

// Two entries of two blocks open, the staff answering the one that opened
// first: the box that refuses a text typed there gives the keyboard back to
// that entry when it closes, not to the one that opened last, so that the
// number typed again answers the question it was typed for.
TEST_F(ProtocolDialogsRealInput, ARefusalBoxGivesTheKeyboardBackToItsEntryNotToTheLastOpened) {
    // Waits until an entry with this question is visible, searching on the GUI thread.
    auto entry_asking = [](const char* question) -> QWidget* {
        QWidget* found = nullptr;
        real_input::WaitUntil([&] {
            return (found = real_input::OnGui([&]() -> QWidget* {
                        for (QWidget* widget : QApplication::topLevelWidgets()) {
                            auto* dialog = dynamic_cast<QCD_InputDoubleValue*>(widget);
                            if (dialog && dialog->isVisible() &&
                                dialog->findChild<QLineEdit*>(QStringLiteral("135"))->text() ==
                                    platform::ToQString(question))
                                return dialog;
                        }
                        return nullptr;
                    })) != nullptr;
        });
        return found;
    };
    Asked<double> plateau([] { return InputDoubleValueCallback("Введите ППЛАТО", 0, 40); });
    QWidget* first = entry_asking("Введите ППЛАТО");
    ASSERT_NE(first, nullptr);
    Asked<double> ph([] { return InputDoubleValueCallback("Введите ПИАШ", 0, 10); });
    QWidget* second = entry_asking("Введите ПИАШ");
    ASSERT_NE(second, nullptr);
    // The second entry, opened last, holds the focus; the staff then type into the first.
    ASSERT_TRUE(real_input::WaitForFocus(second));

    real_input::AsStaff([&] {
        real_input::Type(real_input::OnGui([&] { return Child<QLineEdit>(*first, 137); }), QStringLiteral("abc"));
        real_input::Press(Qt::Key_Return);
        QMessageBox* box = OpenBox("Значение не задано: \"abc\" - не число");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(real_input::WaitForFocus(box));
        real_input::Press(Qt::Key_Return);
        EXPECT_TRUE(BoxGone("Значение не задано: \"abc\" - не число"));
        EXPECT_TRUE(real_input::WaitForFocus(first));
        // The keyboard goes back to the first entry rather than the second, so the 8 typed next
        // answers the first.
        EXPECT_EQ(real_input::FocusedWindow(), first);
        real_input::TypeText(QStringLiteral("8"));
        real_input::Press(Qt::Key_Return);
        // Waits for either answer; the checks after it tell which one the 8 reached.
        real_input::WaitUntil([&] { return plateau.Ready() || ph.Ready(); });
    });
    EXPECT_TRUE(plateau.Ready());
    EXPECT_FALSE(ph.Ready()) << "the number typed for the first entry answered the second";
    ASSERT_TRUE(plateau.WaitReady());
    EXPECT_EQ(plateau.Get(), 8);
}

// A number entry and a doctor call of two blocks, open together: each takes
// its own input and answers its own thread.
TEST_F(ProtocolDialogsRealInput, TwoBlocksDialogsAtOnceEachAnsweredByItsOwnInput) {
    Asked<double> value([] { return InputDoubleValueCallback("Введите ППЛАТО", 0, 40); });
    QWidget* entry = real_input::WaitForWindow(platform::ToQString("Ввод значения"));
    ASSERT_NE(entry, nullptr);
    Asked<int> call([] { return ShowDoctorCall(0, "Понизить Vt", "Вызов врача!!!"); });
    QWidget* doctor = real_input::WaitForWindow(platform::ToQString("Вызов врача!!!"));
    ASSERT_NE(doctor, nullptr);
    // The latest opened takes the focus.
    EXPECT_TRUE(real_input::WaitForFocus(doctor));

    real_input::Type(Child<QLineEdit>(*entry, 137), QStringLiteral("27"));
    real_input::Press(Qt::Key_Return);
    ASSERT_TRUE(value.WaitReady());
    EXPECT_EQ(value.Get(), 27);
    EXPECT_FALSE(call.Ready());
    EXPECT_TRUE(doctor->isVisible());
    real_input::Click(Child<QPushButton>(*doctor, 1));
    ASSERT_TRUE(call.WaitReady());
}

// The protocol's entries and choices of several blocks, open at once beside
// the information region: the first stands at its place, below the newest
// shown lines; each further one stands apart from those still open and
// from what is kept clear (the newest lines, the pump panels), so that
// every one shows its question and its buttons, also when one in the
// middle has closed.
TEST_F(ProtocolDialogsRealInput, DialogsOpenAtOnceStandApartBelowTheNewestLines) {
    // Dialogs are placed against the information region 150..779 by 0..589 and must stay off the
    // newest lines and the pump panel.
    const QRect newest(0, 20, 780, 60), pumps(0, 0, 150, 300);
    SetServiceDialogAnchor([=](QRect& i, QRect& l, std::vector<QRect>& keepClear) {
        i = QRect(150, 0, 630, 590);
        l = QRect(150, 20, 630, 570);
        keepClear = {newest, pumps};
        return true;
    });
    auto entry_asking = [](const char* question) -> QWidget* {
        return real_input::OnGui([&]() -> QWidget* {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = dynamic_cast<QCD_InputDoubleValue*>(widget);
                if (dialog && dialog->isVisible() &&
                    dialog->findChild<QLineEdit*>(QStringLiteral("135"))->text() == platform::ToQString(question))
                    return dialog;
            }
            return nullptr;
        });
    };
    auto wait_entry = [&](const char* question) {
        QWidget* found = nullptr;
        real_input::WaitUntil([&] { return (found = entry_asking(question)) != nullptr; });
        return found;
    };
    auto frame_of = [](QWidget* window) { return real_input::OnGui([&] { return window->frameGeometry(); }); };
    auto kept_clear = [&](const QRect& frame) { return !frame.intersects(newest) && !frame.intersects(pumps); };
    Asked<double> plateau([] { return InputDoubleValueCallback("Введите ППЛАТО", 0, 40); });
    QWidget* first = wait_entry("Введите ППЛАТО");
    ASSERT_NE(first, nullptr);
    const QRect place = frame_of(first);
    // The first entry's bottom-right corner meets the region's right edge, 780, and the list's
    // bottom, 590.
    EXPECT_EQ(place.right() + 1, 780);
    EXPECT_EQ(place.bottom() + 1, 590);
    Asked<double> ph([] { return InputDoubleValueCallback("Введите ПИАШ", 0, 10); });
    QWidget* second = wait_entry("Введите ПИАШ");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(frame_of(second).intersects(place));
    EXPECT_TRUE(kept_clear(frame_of(second)));

    // The first one answered: a choice that comes now stands apart from
    // the second.
    ASSERT_TRUE(real_input::WaitForFocus(second));
    // The first entry is answered while the second holds the focus.
    real_input::Type(Child<QLineEdit>(*first, 137), QStringLiteral("8"));
    real_input::Press(Qt::Key_Return);
    ASSERT_TRUE(plateau.WaitReady());
    Asked<double> choice([] {
        return SelectValueCallback("Дыхание неадекватно?", "Да", 1, "Нет", 2, "", 0, "", 0, "", 0, "", 0, "", 0, "",
                                   0, "", 0, "", 0, "", 0);
    });
    QWidget* select = real_input::WaitForWindow(platform::ToQString("Дыхание неадекватно?"));
    ASSERT_NE(select, nullptr);
    EXPECT_FALSE(frame_of(select).intersects(frame_of(second)));
    EXPECT_TRUE(kept_clear(frame_of(select)));
    ASSERT_TRUE(real_input::WaitForFocus(select));
    real_input::Press(Qt::Key_Return);
    ASSERT_TRUE(choice.WaitReady());
    EXPECT_EQ(choice.Get(), 1);
    real_input::Type(Child<QLineEdit>(*second, 137), QStringLiteral("7.3"));
    real_input::Press(Qt::Key_Return);
    ASSERT_TRUE(ph.WaitReady());
    EXPECT_EQ(ph.Get(), 7.3);

    // None open: the next one takes the place again.
    Asked<double> again([] { return InputDoubleValueCallback("Введите ППЛАТО", 0, 40); });
    QWidget* next = wait_entry("Введите ППЛАТО");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(frame_of(next), place);
}

// With no room to stand apart, a further entry leaves the question line
// and the buttons of the one open whole.
TEST_F(ProtocolDialogsRealInput, WithoutRoomApartTheOpenEntrysQuestionAndButtonsStayWhole) {
    SetServiceDialogAnchor([](QRect& i, QRect& l, std::vector<QRect>& keepClear) {
        i = QRect(0, 0, 800, 600);
        l = QRect(0, 0, 800, 600);
        // All but a strip kept clear: no place apart.
        keepClear = {QRect(0, 0, 800, 300)};
        return true;
    });
    Asked<double> plateau([] { return InputDoubleValueCallback("Введите ППЛАТО", 0, 40); });
    QWidget* first = real_input::WaitForWindow(platform::ToQString("Ввод значения"));
    ASSERT_NE(first, nullptr);
    Asked<double> ph([] { return InputDoubleValueCallback("Введите ПИАШ", 0, 10); });
    QWidget* second = nullptr;
    ASSERT_TRUE(real_input::WaitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != first && w->isVisible() && dynamic_cast<QCD_InputDoubleValue*>(w)) second = w;
        return second != nullptr;
    }));
    real_input::OnGui([&] {
        const QRect over = second->frameGeometry();
        // The first entry's question (135), range (136) and OK (1) are mapped to screen
        // coordinates and must not meet the second entry's frame.
        const QPoint origin = first->mapToGlobal(QPoint(0, 0));
        for (int id : {135, 136, 1}) {
            const QRect part = Child<QWidget>(*first, id)->geometry().translated(origin);
            EXPECT_FALSE(over.intersects(part)) << id;
        }
        return 0;
    });
    real_input::Type(Child<QLineEdit>(*second, 137), QStringLiteral("7"));
    real_input::Press(Qt::Key_Return);
    ASSERT_TRUE(ph.WaitReady());
    real_input::Type(Child<QLineEdit>(*first, 137), QStringLiteral("8"));
    real_input::Press(Qt::Key_Return);
    ASSERT_TRUE(plateau.WaitReady());
}

// Without a window manager no title is drawn: the choice shows its question
// inside, above the answers, wrapped and whole, so that Enter answers a
// question the nurse has read.
TEST_F(ProtocolDialogsRealInput, ChoiceShowsItsQuestionAboveTheAnswers) {
    const char* kLong =
        "Пациент делает более 50 процентов спонтанных попыток вдоха, а так же нет нейромышечного блока, а так же "
        "текущие значения FiO2,  PEEP,  Vt и RR не менялись как минимум 12 часов";
    // Once a short question, once a long one that needs several wrapped lines.
    for (const char* question : {"Дыхание неадекватно?", kLong}) {
        SCOPED_TRACE(question);
        Asked<double> answer([question] {
            return SelectValueCallback(question, "Нет", 0, "Да", 1, "", 0, "", 0, "", 0, "", 0, "", 0, "", 0, "", 0,
                                       "", 0, "", 0);
        });
        QWidget* choice = real_input::WaitForWindow(platform::ToQString(question));
        ASSERT_NE(choice, nullptr);
        ASSERT_TRUE(real_input::WaitForFocus(choice));
        real_input::OnGui([&] {
            auto* label = choice->findChild<QLabel*>(QStringLiteral("question"));
            EXPECT_NE(label, nullptr);
            if (!label) return 0;
            EXPECT_TRUE(label->isVisible());
            EXPECT_EQ(label->text(), platform::ToQString(question));
            EXPECT_TRUE(label->wordWrap());
            // Whole: as high as its wrapped text needs, inside the dialog,
            // above the first answer.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            EXPECT_TRUE(choice->rect().contains(label->geometry()));
            QRadioButton* first = Child<QRadioButton>(*choice, 1007);
            QRadioButton* last = Child<QRadioButton>(*choice, 1008);
            EXPECT_LE(label->geometry().bottom(), first->geometry().top());
            EXPECT_LT(last->geometry().bottom(), Child<QPushButton>(*choice, 1)->geometry().top());
            EXPECT_TRUE(choice->rect().contains(Child<QPushButton>(*choice, 1)->geometry()));
            // Its text is drawn: the label's rows carry ink.
            QImage image(choice->size(), QImage::Format_RGB32);
            choice->render(&image);
            // The pixel at 1,1 is taken as the background; the label's rows must hold more than 30
            // pixels that differ from it.
            const QRgb background = image.pixel(1, 1);
            int ink = 0;
            for (int y = label->y(); y <= label->geometry().bottom(); ++y)
                for (int x = label->x(); x <= label->geometry().right(); ++x) ink += image.pixel(x, y) != background;
            EXPECT_GT(ink, 30);
            return 0;
        });
        // Down marks Да, the second answer, so Enter answers 1.
        real_input::Press(Qt::Key_Down);
        real_input::Press(Qt::Key_Return);
        ASSERT_TRUE(answer.WaitReady());
        EXPECT_EQ(answer.Get(), 1);
    }
}

}  // namespace
