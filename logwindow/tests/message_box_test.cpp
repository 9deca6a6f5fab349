/*
 * Tests the log message window, CQD_MessageBox, in two ways: by calling its methods and driving
 * its Qt controls directly, and, in MessageWindowByStaff, through real mouse clicks and key
 * presses. Each control is found by its object name, which is its decimal id, so a test checks the
 * ids of whichever program's LogSettings is selected. The log file and the place file that keeps
 * the docked corner both live under root.Path(). TearDown selects the translator settings again,
 * so a test that switches programs does not pass that choice on to the next test.
 */
#include "logwindow/message_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <algorithm>
#include <thread>

#include "logwindow/load_log.h"
#include "logwindow/log_settings.h"
#include "logwindow/log_threads.h"
#include "logwindow/tests/log_test_support.h"
#include "platform/message_box.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"
#include "platform/testing/message_box_hook.h"
#include "platform/testing/real_input.h"

namespace {

// Looks the child up by its object name, the id written in decimal, at any depth under the window;
// a missing child or one of another type gives null.
template <class T>
T* Control(QWidget& window, int id) {
    return window.findChild<T*>(QString::number(id));
}

// Copies the list's rows top to bottom; the top row holds the newest line, as the load test shows.
std::vector<std::string> ListLines(const CQD_MessageBox& window) {
    std::vector<std::string> lines;
    for (int i = 0; i < window.list->count(); ++i) {
        lines.push_back(platform::FromQString(window.list->item(i)->text()));
    }
    return lines;
}

// Each test gets its own TempDataRoot, so the log file and the place file start out absent unless
// the test writes them.
class MessageWindow : public ::testing::Test {
protected:
    void TearDown() override { SelectLogSettings(kTranslatorLogSettings); }
    std::string LogPath() const { return root.Path() + "Logs/LogFile2.log"; }
    std::string PlacePath() const { return root.Path() + "Logs/logplace.bin"; }
    TempDataRoot root;
};

// Each case gives one program's title, control ids and check-box text; the window is built only
// after that program's settings are selected, because its ids and texts come from them.
TEST_F(MessageWindow, ControlsAndTextsOfEachProgram) {
    struct Case {
        const LogSettings* settings;
        const char* title;
        int list, detail, slider, noPopup, showWarnings, erase, showAll;
        const char* noPopupText;
    } cases[] = {
        {&kTranslatorLogSettings, "Сообщения", 1227, 1231, 1232, 1228, 1230, 1101, 1106,
         "запретить автоматическое появление"},
        {&kWorkstationLogSettings, "(ID=IDDT_LOG_TABLE) Сообщения", 144, 137, 141, 139, 140, 142, 145,
         "Не появляться при каждом сообщении"},
    };
    for (const Case& c : cases) {
        SelectLogSettings(*c.settings);
        CQD_MessageBox window(LogPath(), nullptr);
        EXPECT_EQ(platform::FromQString(window.windowTitle()), c.title);
        EXPECT_EQ(Control<QListWidget>(window, c.list), window.list);
        EXPECT_EQ(Control<QPlainTextEdit>(window, c.detail), window.detail);
        EXPECT_EQ(Control<QSlider>(window, c.slider), window.transparency);
        ASSERT_NE(Control<QCheckBox>(window, c.noPopup), nullptr);
        EXPECT_EQ(platform::FromQString(Control<QCheckBox>(window, c.noPopup)->text()), c.noPopupText);
        EXPECT_TRUE(Control<QCheckBox>(window, c.noPopup)->isChecked());  // no pop-up at first
        EXPECT_EQ(platform::FromQString(Control<QCheckBox>(window, c.showWarnings)->text()),
                  "Показывать предупреждения");
        EXPECT_FALSE(Control<QCheckBox>(window, c.showWarnings)->isChecked());
        EXPECT_EQ(platform::FromQString(Control<QPushButton>(window, c.erase)->text()), "Стереть все сообщения");
        EXPECT_EQ(platform::FromQString(Control<QPushButton>(window, c.showAll)->text()), "Показать все сообщения");
        // The four corner buttons, 121 to 124, are each 9 by 9 pixels; the tests below use 122 as
        // LB and 124 as RB.
        for (int id : {121, 122, 123, 124}) {
            ASSERT_NE(Control<QAbstractButton>(window, id), nullptr) << id;
            EXPECT_EQ(Control<QAbstractButton>(window, id)->size(), QSize(9, 9));
        }
        EXPECT_EQ(Control<QAbstractButton>(window, 121)->text(), QStringLiteral("LT"));
        // The control named 57670 exists, hidden, only with the translator settings; with the
        // workstation settings it is not created at all.
        QPushButton* help = Control<QPushButton>(window, 57670);
        if (c.settings == &kTranslatorLogSettings) {
            ASSERT_NE(help, nullptr);
            EXPECT_TRUE(help->isHidden());
        } else {
            EXPECT_EQ(help, nullptr);
        }
    }
}

// The log is written oldest line first; after loading, the list starts with a marker line, then
// shows "two" before "one", and hides the warning line and the bracketed line while showWarnings
// is 0.
TEST_F(MessageWindow, LoadShowsNewestFirstAndTheWarningCheckReloads) {
    WriteAll(LogPath(), "one\nПредупреждение: x\n[detail]\ntwo\n");
    CQD_MessageBox window(LogPath(), nullptr);
    window.LoadLog(LogPath(), 1);
    std::vector<std::string> lines = ListLines(window);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 16), "====----<< Date=");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), (std::vector<std::string>{"two", "one"}));

    // Ticking the warnings check reloads the list, adding the two hidden lines; afterwards the log
    // file ends with an empty line.
    Control<QCheckBox>(window, 1230)->click();
    EXPECT_EQ(window.showWarnings, 1);
    lines = ListLines(window);
    EXPECT_EQ(lines.size(), 5u);  // the old marker, no new one
    EXPECT_EQ(lines[1], "two");
    EXPECT_EQ(lines[2], "[detail]");
    EXPECT_EQ(ReadAll(LogPath()).substr(ReadAll(LogPath()).size() - 2), "\n\n");
}

// A corner button docks the window to that corner of the primary screen's available area and saves
// the corner as "301" followed by the corner number.
TEST_F(MessageWindow, CornerButtonDocksAndSavesAndAMoveUndocks) {
    CQD_MessageBox window(LogPath(), nullptr);
    window.ShowAtPlace(kLogWindowShow);
    ASSERT_TRUE(window.isVisible());
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    Control<QAbstractButton>(window, 124)->click();  // RB
    EXPECT_EQ(window.dockCorner, 4);
    EXPECT_EQ(ReadAll(PlacePath()), "301\n4\n");
    EXPECT_EQ(window.frameGeometry().right(), area.right());
    EXPECT_EQ(window.frameGeometry().bottom(), area.bottom());

    Control<QAbstractButton>(window, 122)->click();  // LB
    EXPECT_EQ(window.dockCorner, 3);
    EXPECT_EQ(ReadAll(PlacePath()), "301\n3\n");
    EXPECT_EQ(window.frameGeometry().left(), area.left());
    EXPECT_EQ(window.frameGeometry().bottom(), area.bottom());

    // Moving the window away from its corner undocks it: dockCorner drops to 0 and the place file
    // is deleted.
    window.move(window.pos() + QPoint(5, -5));  // the user drags it
    EXPECT_EQ(window.dockCorner, 0);
    EXPECT_FALSE(platform::FileExists(PlacePath()));
}

// A place file whose first line is 302 is ignored, so the window stays where it was moved; one
// starting with 301 docks it, here to corner 2, the top right.
TEST_F(MessageWindow, ShowingTakesTheSavedCornerOfItsOwnFormatOnly) {
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        WriteAll(PlacePath(), "302\n2\n");
        CQD_MessageBox window(LogPath(), nullptr);
        window.move(area.left() + 20, area.top() + 20);
        window.ShowAtPlace(kLogWindowShow);
        EXPECT_EQ(window.dockCorner, 0);
        EXPECT_EQ(window.pos(), QPoint(area.left() + 20, area.top() + 20));
    }
    {
        WriteAll(PlacePath(), "301\n2\n");
        CQD_MessageBox window(LogPath(), nullptr);
        EXPECT_EQ(window.ShowAtPlace(kLogWindowShow), 0);
        EXPECT_EQ(window.dockCorner, 2);
        EXPECT_EQ(window.frameGeometry().right(), area.right());
        EXPECT_EQ(window.frameGeometry().top(), area.top());
        // ShowAtPlace gave 0 when showing and gives 1 when hiding; hiding keeps both the corner
        // and its file.
        EXPECT_EQ(window.ShowAtPlace(kLogWindowHide), 1);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.dockCorner, 2);  // hiding leaves the place alone
        EXPECT_TRUE(platform::FileExists(PlacePath()));
    }
}

// The slider runs from 50 to 256, and a page step moves the alpha by 40: 220 becomes 180, with
// opacity 180/255.
TEST_F(MessageWindow, SliderStepsAndLimits) {
    CQD_MessageBox window(LogPath(), nullptr);
    QSlider* slider = window.transparency;
    EXPECT_EQ(slider->minimum(), 50);
    EXPECT_EQ(slider->maximum(), 256);
    EXPECT_EQ(slider->value(), LogWindowAlpha());

    LogWindowAlpha() = 220;
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(LogWindowAlpha(), 180);
    EXPECT_NEAR(window.windowOpacity(), 180 / 255.0, 0.01);

    // Dragging to 256 stores 255, and a page step down from 60 stops at 50; a page step up from 50
    // then gives 90.
    slider->setSliderPosition(256);  // dragged to the far right
    EXPECT_EQ(LogWindowAlpha(), 255);
    slider->setSliderPosition(60);
    EXPECT_EQ(LogWindowAlpha(), 60);
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(LogWindowAlpha(), 50);
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(LogWindowAlpha(), 90);
    EXPECT_NEAR(window.windowOpacity(), 90 / 255.0, 0.01);
}

TEST_F(MessageWindow, DetailFieldSubstitutesAndWraps) {
    CQD_MessageBox window(LogPath(), nullptr);
    // Row 0 holds a line whose "{{[12," is replaced by the text kept for number 12, which is empty
    // in this test; row 1 holds 40 words, too wide to fit on one line of the field.
    window.InsertLine("a{{[12,b]", 0);
    std::string longLine;
    for (int i = 0; i < 40; ++i) longLine += "word" + std::to_string(i) + " ";
    window.InsertLine(longLine, 1);

    window.list->setCurrentRow(0);
    EXPECT_EQ(platform::FromQString(window.detail->toPlainText()), "a{{[,b]");

    window.list->setCurrentRow(1);
    QString shown = window.detail->toPlainText();
    EXPECT_GT(shown.count(QLatin1Char('\n')), 1);
    QString joined = shown;
    joined.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Joining the wrapped lines with spaces must give back the original text, leaving out its last
    // character, the trailing space.
    EXPECT_EQ(platform::FromQString(joined).substr(0, longLine.size() - 1), longLine.substr(0, longLine.size() - 1));
    const QFontMetrics metrics(window.detail->font());
    // Each wrapped line, without its surrounding spaces, must fit within the width of the field's
    // viewport.
    for (const QString& line : shown.split(QLatin1Char('\n'))) {
        EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), window.detail->viewport()->width()) << line.toStdString();
    }
}

TEST_F(MessageWindow, EraseAsksAndDeletesTheLog) {
    WriteAll(LogPath(), "kept\n");
    CQD_MessageBox window(LogPath(), nullptr);
    window.InsertLine("kept", 0);
    std::string asked;
    int answer = platform::IDNO;
    // The hook takes the place of the real box, recording its text, caption and type and returning
    // the answer chosen for it; the caption is expected to be empty.
    platform::SetMessageBoxTestHook([&](const std::string& text, const std::string& caption, int type) {
        asked = text + "|" + caption + "|" + std::to_string(type);
        return answer;
    });
    // Answering No keeps the log file and the one row in the list; answering Yes deletes the file
    // and empties the list.
    Control<QPushButton>(window, 1101)->click();
    EXPECT_EQ(asked, "Стереть все сообщения?||" + std::to_string(platform::MB_YESNO));
    EXPECT_TRUE(platform::FileExists(LogPath()));
    EXPECT_EQ(window.list->count(), 1);

    answer = platform::IDYES;
    Control<QPushButton>(window, 1101)->click();
    // The hook is cleared before the checks, so a failed check cannot leave it set for later
    // tests.
    platform::SetMessageBoxTestHook({});
    EXPECT_FALSE(platform::FileExists(LogPath()));
    EXPECT_EQ(window.list->count(), 0);
}

TEST_F(MessageWindow, ShowAllOpensTheLogInTheEditorAsOneArgument) {
    std::string script = root.Path() + "editor.sh";
    std::string out = root.Path() + "editor-args.txt";
    // The script appends each of its arguments as "<arg>" to the out file, so a path split by a
    // shell would leave more than one pair.
    WriteAll(script, "#!/bin/sh\nfor a in \"$@\"; do printf '<%s>' \"$a\" >> '" + out + "'; done\n");
    chmod(script.c_str(), 0755);
    setenv("KAVREL_EDITOR", script.c_str(), 1);
    // The path holds a semicolon, a dollar sign and quotes; the editor must still receive it
    // whole, as one argument.
    std::string odd = root.Path() + "Logs/log; rm -rf $HOME 'x'.log";
    CQD_MessageBox window(odd, nullptr);
    Control<QPushButton>(window, 1106)->click();
    // Waits up to 500 times 10 ms for the editor to start, then 50 ms more, so that any further
    // argument would be written before the check.
    for (int i = 0; i < 500 && !platform::FileExists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadAll(out), "<" + odd + ">");
    unsetenv("KAVREL_EDITOR");
}

// Grows the window by 100 pixels across and 60 down, then checks how each control follows the new
// size.
TEST_F(MessageWindow, ResizingMovesAndStretchesTheControls) {
    CQD_MessageBox window(LogPath(), nullptr);
    window.show();
    QRect list = window.list->geometry(), detail = window.detail->geometry();
    QRect ok = Control<QPushButton>(window, 1)->geometry();
    QRect erase = Control<QPushButton>(window, 1101)->geometry();
    QRect showAll = Control<QPushButton>(window, 1106)->geometry();
    QRect check = Control<QCheckBox>(window, 1228)->geometry();
    QRect corner = Control<QAbstractButton>(window, 123)->geometry();
    window.resize(window.width() + 100, window.height() + 60);
    // The list stretches both ways, the detail field moves down 60 and widens by 100, and the OK
    // button and corner button 123 move with the bottom-right corner.
    EXPECT_EQ(window.list->geometry(), list.adjusted(0, 0, 100, 60));
    EXPECT_EQ(window.detail->geometry(), detail.adjusted(0, 60, 100, 60));
    EXPECT_EQ(Control<QPushButton>(window, 1)->geometry(), ok.translated(100, 60));
    EXPECT_EQ(Control<QAbstractButton>(window, 123)->geometry(), corner.translated(100, 60));
    // The erase button stays put, the show-all button moves right only, and the check box 1228
    // moves down only.
    EXPECT_EQ(Control<QPushButton>(window, 1101)->geometry(), erase);
    EXPECT_EQ(Control<QPushButton>(window, 1106)->geometry(), showAll.translated(100, 0));
    EXPECT_EQ(Control<QCheckBox>(window, 1228)->geometry(), check.translated(0, 60));
}

// The two buttons above the list show their whole texts in either program's
// window, and the slider keeps its place between them.
TEST_F(MessageWindow, TopButtonsAreWideEnoughForTheirTexts) {
    // Uses the ids kept in each program's settings rather than fixed numbers.
    for (const LogSettings* settings : {&kTranslatorLogSettings, &kWorkstationLogSettings}) {
        SelectLogSettings(*settings);
        CQD_MessageBox window(LogPath(), nullptr);
        QPushButton* erase = Control<QPushButton>(window, settings->eraseButtonId);
        QPushButton* showAll = Control<QPushButton>(window, settings->showAllButtonId);
        QSlider* slider = Control<QSlider>(window, settings->sliderId);
        ASSERT_TRUE(erase && showAll && slider);
        // Each of the two buttons is at least as large as its size hint and lies wholly inside the
        // window.
        for (QPushButton* button : {erase, showAll}) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            EXPECT_GE(button->height(), button->sizeHint().height()) << button->text().toStdString();
            EXPECT_TRUE(window.rect().contains(button->geometry())) << button->text().toStdString();
        }
        // From left to right the order is erase, slider, show all; the slider is more than 40
        // pixels wide, and show all stays above the list, not past its right edge.
        EXPECT_LT(erase->geometry().right(), slider->geometry().left());
        EXPECT_LT(slider->geometry().right(), showAll->geometry().left());
        EXPECT_GT(slider->width(), 40);
        EXPECT_FALSE(showAll->geometry().intersects(window.list->geometry()));
        EXPECT_LE(showAll->geometry().right(), window.list->geometry().right());
    }
}

// Renders each corner button into a 9 by 9 image; the pixel at 3,3 has the button-text color only
// on 121, and the one at 5,5 only on 124.
TEST_F(MessageWindow, CornerButtonsDrawTheirMarkInTheirCorner) {
    CQD_MessageBox window(LogPath(), nullptr);
    for (int id : {121, 124}) {
        QAbstractButton* button = Control<QAbstractButton>(window, id);
        QImage image(9, 9, QImage::Format_RGB32);
        button->render(&image);
        QColor mark = button->palette().buttonText().color();
        bool topLeft = image.pixelColor(3, 3) == mark;
        bool bottomRight = image.pixelColor(5, 5) == mark;
        EXPECT_EQ(topLeft, id == 121) << id;
        EXPECT_EQ(bottomRight, id == 124) << id;
    }
}

// The log threads with this window on the GUI thread.
TEST_F(MessageWindow, LogThreadsShowMessagesInTheWindow) {
    WriteAll(LogPath(), "earlier\n");
    // Installing the window and starting the threads builds it hidden, already loaded with the
    // marker and the one earlier line.
    InstallMessageWindow();
    StartLogThreads();
    QCD_LogTableThread2Dialog* thread = LogWindowThread.load();
    ASSERT_NE(thread, nullptr);
    auto* window = dynamic_cast<CQD_MessageBox*>(thread->window.get());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->list->count(), 2);  // the marker and "earlier"

    // A two-line message from another thread keeps its own line order at the top of the list, and
    // both lines arrive through the event loop.
    std::thread writer([] { LogMessage("from a worker\nsecond line"); });
    writer.join();
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return window->list->count() == 4; }, 10000));
    EXPECT_EQ(platform::FromQString(window->list->item(0)->text()), "from a worker");
    EXPECT_EQ(platform::FromQString(window->list->item(1)->text()), "second line");
    EXPECT_FALSE(window->isVisible());  // the no-pop-up check is ticked at first

    // Unticking the no-pop-up check makes the next message show the window.
    Control<QCheckBox>(*window, 1228)->click();
    std::thread([] { LogMessage("pops up"); }).join();
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return window->isVisible(); }, 10000));

    // A toggle message posted to the window's thread hides the shown window.
    ASSERT_TRUE(PostLogWindowMessage(kLogToggleWindow));
    ASSERT_TRUE(platform::ProcessEventsUntil([&] { return !window->isVisible(); }, 10000));

    // Stopping the threads returns 1 and deletes the window, which the QPointer detects, and it
    // clears LogWindowThread.
    QPointer<CQD_MessageBox> alive(window);
    EXPECT_EQ(StopLogThreads(), 1);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(LogWindowThread.load(), nullptr);
    SetLogWindowHost(nullptr);
}

// The window's controls used as the staff use them: clicks and keys through
// its window, the erase question a real box.
class MessageWindowByStaff : public MessageWindow {
protected:
    void SetUp() override {
        // Clears any hook so the erase question comes up as a real box, and sets the alpha to the
        // program's starting value; the slider test expects that to be 220.
        platform::SetMessageBoxTestHook({});
        LogWindowAlpha() = CurrentLogSettings().startAlpha;
    }
    // Shows the window as the log thread shows it, with the keyboard in it.
    void Show(CQD_MessageBox& window) {
        // Waits until the window really has the focus, so the keys that follow reach it.
        window.ShowAtPlace(kLogWindowShow);
        window.activateWindow();
        ASSERT_TRUE(real_input::WaitForFocus(&window));
    }
    // A guard on `box`, taken while it is up: it is deleted once answered.
    static QPointer<QMessageBox> Guard(QMessageBox* box) {
        // Builds the QPointer through OnGui; it turns null once the answered box is deleted.
        return real_input::OnGui([&] { return QPointer<QMessageBox>(box); });
    }
    static bool Gone(const QPointer<QMessageBox>& box) {
        // Counts a box as gone once it is deleted or hidden.
        return real_input::WaitUntil([&] { return !box || !box->isVisible(); });
    }
};

// Clicks a check box on its indicator, where it takes the click whatever
// the length of its text.
void ClickCheck(QCheckBox* check) {
    // Clicks 6 pixels from the left edge, halfway down the box.
    real_input::Click(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
}

// Uses the same log as the load test; each click on the warnings check shows or hides the warning
// line and the bracketed line again.
TEST_F(MessageWindowByStaff, WarningsCheckAndLinesByMouseAndKeys) {
    WriteAll(LogPath(), "one\nПредупреждение: x\n[detail]\ntwo\n");
    CQD_MessageBox window(LogPath(), nullptr);
    window.LoadLog(LogPath(), 1);
    Show(window);
    auto shows = [&](const char* line) {
        const std::vector<std::string> lines = ListLines(window);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    ASSERT_TRUE(shows("two"));
    EXPECT_FALSE(shows("Предупреждение: x"));

    QCheckBox* warnings = Control<QCheckBox>(window, 1230);
    ClickCheck(warnings);
    EXPECT_EQ(window.showWarnings, 1);
    EXPECT_TRUE(shows("Предупреждение: x"));
    EXPECT_TRUE(shows("[detail]"));
    ClickCheck(warnings);
    EXPECT_EQ(window.showWarnings, 0);
    EXPECT_FALSE(shows("Предупреждение: x"));
    EXPECT_FALSE(shows("[detail]"));

    // The no-pop-up check starts ticked, so the first click sets noPopup to 0 and the second sets
    // it back to 1.
    QCheckBox* no_popup = Control<QCheckBox>(window, 1228);
    ClickCheck(no_popup);
    EXPECT_EQ(window.noPopup, 0);
    ClickCheck(no_popup);
    EXPECT_EQ(window.noPopup, 1);

    // A click on a line shows it in the detail field; the arrow key takes
    // the keyboard on to the line below, the older one.
    QList<QListWidgetItem*> two = window.list->findItems(QStringLiteral("two"), Qt::MatchExactly);
    ASSERT_EQ(two.size(), 1);
    real_input::Click(window.list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      window.list->visualItemRect(two[0]).center());
    EXPECT_EQ(platform::FromQString(window.detail->toPlainText()), "two");
    real_input::Press(Qt::Key_Down);
    EXPECT_EQ(platform::FromQString(window.detail->toPlainText()), "one");
}

// Erase asks first: No by Esc keeps the log, Yes by Enter deletes it.
TEST_F(MessageWindowByStaff, EraseByMouseIsAskedAndAnsweredByKeys) {
    // Loads the log and shows the window; its list then holds one row, as the Esc case checks.
    WriteAll(LogPath(), "kept\n");
    CQD_MessageBox window(LogPath(), nullptr);
    window.LoadLog(LogPath(), 0);
    Show(window);
    QPushButton* erase = Control<QPushButton>(window, 1101);
    real_input::AsStaff([&] {
        // Esc is answered first, so the log still exists when Enter is tried.
        for (Qt::Key answer : {Qt::Key_Escape, Qt::Key_Return}) {
            SCOPED_TRACE(answer == Qt::Key_Return ? "Enter" : "Esc");
            real_input::Click(erase);
            // The question must be parented to this window and take the focus; after it is
            // answered, the focus must come back to the window.
            QMessageBox* box = real_input::WaitForMessageBox(platform::ToQString("Стереть все сообщения?"));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(real_input::OnGui([&] { return box->parentWidget(); }), &window);
            EXPECT_TRUE(real_input::WaitForFocus(box));
            const QPointer<QMessageBox> guard = Guard(box);
            real_input::Press(answer);
            EXPECT_TRUE(Gone(guard));
            EXPECT_TRUE(real_input::WaitForFocus(&window));
            // Esc leaves the file and one row, while Enter deletes the file and empties the list;
            // the window stays visible either way.
            const bool erased = answer == Qt::Key_Return;
            EXPECT_EQ(platform::FileExists(LogPath()), !erased);
            EXPECT_EQ(real_input::OnGui([&] { return window.list->count(); }), erased ? 0 : 1);
        }
    });
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MessageWindowByStaff, ShowAllByMouseOpensTheLogInTheEditor) {
    const std::string script = root.Path() + "editor.sh";
    const std::string out = root.Path() + "editor-args.txt";
    // This script writes only its first argument, so the check also fails if the log path was
    // split.
    WriteAll(script, "#!/bin/sh\nprintf '<%s>' \"$1\" > '" + out + "'\n");
    chmod(script.c_str(), 0755);
    setenv("KAVREL_EDITOR", script.c_str(), 1);
    CQD_MessageBox window(LogPath(), nullptr);
    Show(window);
    real_input::Click(Control<QPushButton>(window, 1106));
    // Waits until the script has written exactly the log path; the window stays open after the
    // click.
    EXPECT_TRUE(real_input::WaitUntil([&] { return ReadAll(out) == "<" + LogPath() + ">"; }));
    unsetenv("KAVREL_EDITOR");
    EXPECT_TRUE(window.isVisible());
}

// No editor can be started: the click says so in a box that names what was
// tried and the file, and the window stays.
TEST_F(MessageWindowByStaff, ShowAllWithoutAnEditorToStartSaysWhatWasTried) {
    // PATH is set to an empty folder, so xdg-open cannot be found; the old PATH is restored at the
    // end.
    const std::string noPrograms = root.Path() + "no-programs";
    platform::MakeFolders(noPrograms);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", noPrograms.c_str(), 1);
    // The first case names an editor that does not exist, and the second leaves KAVREL_EDITOR
    // unset; each expects its own wording of what was tried.
    const struct {
        const char* editor;  // null: not set
        std::string tried;
    } cases[] = {
        {"/no/such/editor", "ни программа из KAVREL_EDITOR (/no/such/editor), ни xdg-open"},
        {nullptr, "xdg-open (KAVREL_EDITOR не задана)"},
    };
    CQD_MessageBox window(LogPath(), nullptr);
    Show(window);
    real_input::AsStaff([&] {
        for (const auto& c : cases) {
            if (c.editor) setenv("KAVREL_EDITOR", c.editor, 1);
            else unsetenv("KAVREL_EDITOR");
            real_input::Click(Control<QPushButton>(window, 1106));
            // The message names what could not be started and then, on a new line, the log file.
            const std::string told = "Не удается показать все сообщения: не запускается " + c.tried +
                                     ".\nФайл сообщений: " + LogPath();
            QMessageBox* box = real_input::WaitForMessageBox(platform::ToQString(told));
            ASSERT_NE(box, nullptr) << c.tried;
            const QPointer<QMessageBox> guard = Guard(box);
            // Enter closes the box, and the next case then clicks again in the same window.
            real_input::Press(Qt::Key_Return);
            EXPECT_TRUE(Gone(guard));
        }
    });
    setenv("PATH", path.c_str(), 1);
    unsetenv("KAVREL_EDITOR");
    EXPECT_TRUE(window.isVisible());
}

// A click on the slider's track beside the handle is a page step; with the
// keyboard in the slider, Page Down and Page Up are too, down to 50.
TEST_F(MessageWindowByStaff, SliderByMouseAndKeysSetsTheTransparency) {
    CQD_MessageBox window(LogPath(), nullptr);
    Show(window);
    QSlider* slider = window.transparency;
    // SetUp set the alpha to the starting value, which is 220 here.
    ASSERT_EQ(LogWindowAlpha(), 220);
    // A click 3 pixels from the left end lands on the track left of the handle, a page step down
    // from 220 to 180, and moves the focus to the slider.
    real_input::Click(slider, Qt::LeftButton, Qt::NoModifier, QPoint(3, slider->height() / 2));
    EXPECT_EQ(LogWindowAlpha(), 180);
    EXPECT_NEAR(window.windowOpacity(), 180 / 255.0, 0.01);
    EXPECT_EQ(real_input::FocusedWidget(), slider);
    // Each Page Down takes away 40 until the floor of 50: 140, 100, 60, then 50 rather than 20.
    for (int expected : {140, 100, 60, 50}) {
        real_input::Press(Qt::Key_PageDown);
        EXPECT_EQ(LogWindowAlpha(), expected);
    }
    real_input::Press(Qt::Key_PageUp);
    EXPECT_EQ(LogWindowAlpha(), 90);
    // A click near the right end is a page step up, from 90 to 130.
    real_input::Click(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 3, slider->height() / 2));
    EXPECT_EQ(LogWindowAlpha(), 130);
    EXPECT_NEAR(window.windowOpacity(), 130 / 255.0, 0.01);
}

// Enter (its OK), Esc and the close box each hide the window, which lives
// on: the log thread shows it again where it was docked.
TEST_F(MessageWindowByStaff, EnterEscAndTheCloseBoxHideTheWindowWhichShowsAgain) {
    CQD_MessageBox window(LogPath(), nullptr);
    Show(window);
    // Docking to the bottom-right corner saves that corner, so each Show below brings the window
    // back to the same frame.
    real_input::Click(Control<QAbstractButton>(window, 124));  // RB
    EXPECT_EQ(window.dockCorner, 4);
    EXPECT_EQ(ReadAll(PlacePath()), "301\n4\n");
    const QRect docked = window.frameGeometry();
    // Hides the window by Enter, then by Esc, then by its close box, clicking the list first each
    // time so the keys reach the window.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(window.isVisible());
        real_input::Click(window.list);
        if (way == 0) real_input::Press(Qt::Key_Return);
        if (way == 1) real_input::Press(Qt::Key_Escape);
        if (way == 2) real_input::CloseBox(&window);
        EXPECT_TRUE(real_input::WaitUntil([&] { return !window.isVisible(); }));
        // Closing by Enter records the geometry the window had when it closed.
        if (way == 0) {
            EXPECT_EQ(window.closedRect, window.geometry());
        }
        Show(window);
        EXPECT_EQ(window.frameGeometry(), docked);
    }
}

}  // namespace
