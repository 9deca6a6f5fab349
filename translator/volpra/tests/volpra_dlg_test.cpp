// The translator's window, driven through the window system's input (mouse
// clicks and keys delivered to its QWindow): its controls, the parameter
// store, the file dialog, "DO IT" for a file and a folder against a stand-in
// r.sh, and end to end with the build's own r.sh into a library that loads.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest/QtTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "logwindow/log_threads.h"
#include "logwindow/message_box.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"
#include "platform/testing/clipped_texts.h"
#include "platform/testing/message_box_hook.h"
#include "platform/testing/real_input.h"
#include "protocol-library/testing/test_host.h"
#include "translator/translate_protocol.h"
#include "translator/tests/temp_root.h"
#include "translator/volpra/volpra_about_dlg.h"
#include "translator/volpra/volpra_app.h"
#include "translator/volpra/volpra_dlg.h"
#include "translator/volpra/volpra_file_dialog.h"

namespace fs = std::filesystem;

namespace {

const char kGoodText[] = "//Проба\nблок вход\nконец_блока\n";
const char kBadText[] = "//Проба\nблок вход\n  x = 1\nконец_блока\n";
// A stand-in r.sh: counts its runs, takes a moment, and builds, unless the
// code file holds the comment "// failme".
const char kStandInScript[] =
    "echo run >> runs\nsleep 0.3\n"
    "if grep -q failme Brevix/lib.cpp; then echo 'ERROR!!!' > Brevix/lib.out; exit 0; fi\n"
    "mkdir -p Brevix/rez\nprintf LIB > Brevix/rez/libNuvor.so\necho SUCCESS > Brevix/lib.out\n";

// ---- input through the window system

QWindow* WindowOf(QWidget* widget) { return widget->window()->windowHandle(); }

void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), button, {}, widget->mapTo(top, widget->rect().center()));
}

void Key(QWidget* any, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(WindowOf(any), key, modifiers);
}

void Type(QWidget* any, const std::string& ascii) {
    for (char c : ascii) QTest::keyClick(WindowOf(any), c);
}

// Clicks into an edit, selects what it holds and types over it.
void TypeInto(QLineEdit* edit, const std::string& ascii) {
    Click(edit);
    Key(edit, Qt::Key_A, Qt::ControlModifier);
    Type(edit, ascii);
}

// Runs `act` from the event loop once `find` gives a window that is shown
// (a modal dialog or a menu whose exec() holds the test's call meanwhile).
// After 10 s it gives up, closes the window it waits for and fails.
void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* widget = find();
        if (widget && widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed()) {
            timer->stop();
            timer->deleteLater();
            act(widget);
        } else if (++*ticks > 1000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the expected window did not appear";
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        }
    });
    timer->start(10);
}

template <class T>
QWidget* ActiveModal() {
    return dynamic_cast<T*>(QApplication::activeModalWidget());
}

class VolpraDlgTest : public TempDataRoot {
protected:
    void SetUp() override {
        TempDataRoot::SetUp();
        work_ = base_ + "/work/";
        fs::create_directories(work_ + "Brevix");
        previous_ = fs::current_path();
        fs::current_path(work_);
    }
    void TearDown() override {
        dlg_.reset();
        fs::current_path(previous_);
        TempDataRoot::TearDown();
    }

    CVolpraDlg& Open() {
        dlg_ = std::make_unique<CVolpraDlg>();
        dlg_->OnInitDialog();
        dlg_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg_.get()));
        return *dlg_;
    }
    template <class T = QWidget>
    T* Control(int id) const {
        return dlg_->findChild<T*>(QString::number(id));
    }
    QLineEdit* EditOf(int id) const { return Control<QLineEdit>(id); }
    std::string TextOf(int id) const { return platform::FromQString(EditOf(id)->text()); }
    std::string Lurm(const std::string& name = {}) const { return root_ + "ЛУРМ/" + name; }
    void WriteLurm(const std::string& name, const std::string& text) const {
        Write(platform::ToFsPath(Lurm(name)), text);
    }
    std::string Store() const { return Slurp(root_ + "pars/CVolpraDlg.par"); }
    int Runs() const {
        std::ifstream in(work_ + "runs");
        int runs = 0;
        for (std::string line; std::getline(in, line);) ++runs;
        return runs;
    }
    // Chooses `name` in the file dialog that "..." opens in the ЛУРМ folder.
    void Browse(const std::string& name) {
        WhenShown(ActiveModal<CQFileDialog>, [this, name](QWidget* dialog) {
            auto* files = static_cast<QFileDialog*>(dialog);
            EXPECT_EQ(files->directory().absolutePath(),
                      QString::fromUtf8(platform::ToFsPath(root_ + "ЛУРМ")));
            auto* name_edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name_edit, nullptr);
            EXPECT_TRUE(name_edit->hasFocus());
            Type(name_edit, name);
            Key(name_edit, Qt::Key_Return);
        });
        Click(Control(IDC_BROWSE_FROM));
    }

    std::string work_;
    fs::path previous_;
    std::unique_ptr<CVolpraDlg> dlg_;
};

// The translator's window, its about box and its message window as they
// open: no text of theirs is cut off.
TEST_F(VolpraDlgTest, NoTextOfItsWindowsIsCutOff) {
    CVolpraDlg& dlg = Open();
    EXPECT_EQ(platform::ClippedTexts(dlg), std::vector<std::string>{});
    CVolpraAboutDlg about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(platform::ClippedTexts(about), std::vector<std::string>{}) << "about box";
    CQD_MessageBox messages(work_ + "LogFile2.log", nullptr);
    messages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&messages));
    EXPECT_EQ(platform::ClippedTexts(messages), std::vector<std::string>{}) << "message window";
}

TEST_F(VolpraDlgTest, TemplateControlsTextsAndPlaces) {
    CVolpraDlg& dlg = Open();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Volpra"));
    EXPECT_FALSE(dlg.windowIcon().isNull());
    EXPECT_FALSE(dlg.isModal());
    const QFont& font = dlg.font();
    EXPECT_EQ(dlg.size(), platform::DialogUnitsToPixels(font, 433, 199));
    const struct {
        int id;
        const char* text;
        int x, y, w, h;
    } controls[] = {
        {IDC_FROM, nullptr, 7, 20, 386, 14},          {IDC_BROWSE_FROM, "...", 396, 20, 30, 14},
        {IDC_TO, nullptr, 7, 47, 384, 14},            {IDC_BROWSE_TO, "...", 396, 47, 30, 14},
        {IDC_LIB_NAME, nullptr, 83, 71, 209, 14},     {IDC_DO_IT, "DO IT", 198, 95, 50, 14},
        {IDC_STATUS, nullptr, 7, 112, 419, 14},       {IDC_SUMMARY, nullptr, 7, 131, 419, 14},
        {IDC_SHOW_MESSAGES, "Окно сообщений", 7, 178, 94, 14}, {IDC_EXIT, "Выйти", 376, 178, 50, 14},
    };
    for (const auto& c : controls) {
        QWidget* control = Control(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->geometry(), platform::DialogRectToPixels(font, c.x, c.y, c.w, c.h)) << c.id;
        if (c.text) {
            EXPECT_EQ(static_cast<QPushButton*>(control)->text(), platform::ToQString(c.text)) << c.id;
        }
    }
    EXPECT_TRUE(Control<QPushButton>(IDC_EXIT)->isDefault());
    EXPECT_TRUE(EditOf(IDC_STATUS)->isReadOnly());
    EXPECT_TRUE(EditOf(IDC_SUMMARY)->isReadOnly());
    EXPECT_FALSE(EditOf(IDC_FROM)->isReadOnly());
    QStringList labels;
    for (QLabel* label : dlg.findChildren<QLabel*>()) labels << label->text();
    labels.sort();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("from:"), QStringLiteral("to:"), platform::ToQString("имя библиотеки:")}));
    // A fresh data root: the fields' first values, and the folders made.
    EXPECT_EQ(TextOf(IDC_FROM), "");
    EXPECT_EQ(TextOf(IDC_TO), "");
    EXPECT_EQ(TextOf(IDC_LIB_NAME), "alg1");
    EXPECT_TRUE(fs::exists(root_ + "Logs"));
    EXPECT_TRUE(fs::exists(root_ + "ENUMS/ORGAN/organs.txt"));
}

TEST_F(VolpraDlgTest, PaintsIntoAnImage) {
    CVolpraDlg& dlg = Open();
    const QRect status = EditOf(IDC_STATUS)->geometry();
    const QImage before = dlg.grab().toImage();
    ASSERT_EQ(before.size(), dlg.size() * dlg.devicePixelRatio());
    // The button's text is drawn: its face is not one colour.
    const QRect button = Control(IDC_DO_IT)->geometry().adjusted(3, 3, -3, -3);
    std::set<QRgb> colours;
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x) colours.insert(before.pixel(x, y));
    EXPECT_GT(colours.size(), 2u);
    dlg.m_status = volpra::kStatusBuilt;
    dlg.UpdateData(false);
    const QImage after = dlg.grab().toImage();
    EXPECT_NE(before.copy(status), after.copy(status));
    EXPECT_EQ(before.copy(button), after.copy(button));
}

TEST_F(VolpraDlgTest, ExitSavesTheThreeFieldsWhichTheNextStartReadsBack) {
    Open();
    TypeInto(EditOf(IDC_FROM), "/tmp/texts/a.txt");
    TypeInto(EditOf(IDC_TO), "/tmp/out/a.cpp");
    TypeInto(EditOf(IDC_LIB_NAME), "mylib");
    Click(Control(IDC_EXIT));
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_EQ(dlg_->result(), QDialog::Accepted);
    EXPECT_EQ(Store(), "s m_s_to\n/tmp/out/a.cpp\ns m_s_from\n/tmp/texts/a.txt\ns m_lib_name\nmylib\n");
    dlg_.reset();

    Open();
    EXPECT_EQ(TextOf(IDC_FROM), "/tmp/texts/a.txt");
    EXPECT_EQ(TextOf(IDC_TO), "/tmp/out/a.cpp");
    EXPECT_EQ(TextOf(IDC_LIB_NAME), "mylib");
}

TEST_F(VolpraDlgTest, EnterIsExitWhileEscAndTheCloseBoxKeepTheLastSave) {
    Open();
    TypeInto(EditOf(IDC_LIB_NAME), "first");
    Key(EditOf(IDC_LIB_NAME), Qt::Key_Return);
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_EQ(Store(), "s m_s_to\n\ns m_s_from\n\ns m_lib_name\nfirst\n");
    dlg_.reset();

    Open();
    TypeInto(EditOf(IDC_LIB_NAME), "second");
    Key(EditOf(IDC_LIB_NAME), Qt::Key_Escape);
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_EQ(dlg_->result(), QDialog::Rejected);
    dlg_.reset();
    EXPECT_EQ(Store(), "s m_s_to\n\ns m_s_from\n\ns m_lib_name\nfirst\n");

    Open();
    TypeInto(EditOf(IDC_LIB_NAME), "third");
    WindowOf(dlg_.get())->close();
    EXPECT_FALSE(dlg_->isVisible());
    dlg_.reset();
    EXPECT_EQ(Store(), "s m_s_to\n\ns m_s_from\n\ns m_lib_name\nfirst\n");
}

TEST_F(VolpraDlgTest, BrowseDerivesTheOutputAndTheLibraryName) {
    WriteLurm("rdsv.txt", kGoodText);
    Open();
    Browse("rdsv.txt");
    EXPECT_EQ(TextOf(IDC_FROM), Lurm("rdsv.txt"));
    EXPECT_EQ(TextOf(IDC_TO), Lurm("rdsv.cpp"));
    EXPECT_EQ(TextOf(IDC_LIB_NAME), "rdsv");
    EXPECT_EQ(dlg_->m_s_from, Lurm("rdsv.txt"));
}

TEST_F(VolpraDlgTest, FileDialogTitleFiltersAndCancel) {
    fs::create_directories(platform::ToFsPath(Lurm()));
    Open();
    TypeInto(EditOf(IDC_LIB_NAME), "typed");
    WhenShown(ActiveModal<CQFileDialog>, [](QWidget* dialog) {
        auto* files = static_cast<QFileDialog*>(dialog);
        EXPECT_EQ(files->windowTitle(), platform::ToQString("Ввести имя файла с исходными данными (для отладки)"));
        EXPECT_EQ(files->nameFilters(),
                  (QStringList{platform::ToQString("TXT-файлы (*.txt)"), platform::ToQString("Все файлы (*)")}));
        EXPECT_EQ(files->defaultSuffix(), QStringLiteral("txt"));
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(files->windowModality(), Qt::WindowModal);
        Key(files, Qt::Key_Escape);
    });
    Click(Control(IDC_BROWSE_FROM));
    // Cancel changes nothing; what was typed stays.
    EXPECT_EQ(TextOf(IDC_FROM), "");
    EXPECT_EQ(TextOf(IDC_TO), "");
    EXPECT_EQ(TextOf(IDC_LIB_NAME), "typed");
}

TEST_F(VolpraDlgTest, DoItOnNothingThatExists) {
    Open();
    TypeInto(EditOf(IDC_FROM), work_ + "missing.txt");
    Click(Control(IDC_DO_IT));
    EXPECT_EQ(TextOf(IDC_STATUS), volpra::kStatusNoSource);
    EXPECT_NE(Slurp(root_ + "Logs/LogFile2.log").find(volpra::kStatusNoSource), std::string::npos);
    // "DO IT" saved the fields first.
    EXPECT_NE(Store().find("s m_s_from\n" + work_ + "missing.txt\n"), std::string::npos);
}

TEST_F(VolpraDlgTest, DoItBuildsOneFileWhileTheWindowTakesNoInputButKeepsRunning) {
    Write(work_ + "Brevix/r.sh", kStandInScript);
    WriteLurm("p.txt", kGoodText);
    Open();
    Browse("p.txt");

    // While r.sh runs, the event loop still turns: timers fire, and what the
    // window is sent then finds it disabled.
    int ticks_while_busy = 0, enabled_while_busy = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!dlg_->Busy() || !fs::exists(work_ + "runs")) return;
        ++ticks_while_busy;
        if (dlg_->isEnabled()) ++enabled_while_busy;
        if (ticks_while_busy == 3) {
            Click(Control(IDC_DO_IT));
            Key(dlg_.get(), Qt::Key_Escape);
            WindowOf(dlg_.get())->close();
        }
    });
    watcher.start(10);
    Click(Control(IDC_DO_IT));
    watcher.stop();

    EXPECT_GT(ticks_while_busy, 3);
    EXPECT_EQ(enabled_while_busy, 0);
    EXPECT_TRUE(dlg_->isVisible());
    EXPECT_TRUE(dlg_->isEnabled());
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(TextOf(IDC_STATUS), volpra::kStatusBuilt);
    EXPECT_EQ(Slurp(root_ + "Alg/p.so"), "LIB");
}

TEST_F(VolpraDlgTest, FolderRunSummaryGrowsWhileTheRunGoesOn) {
    Write(work_ + "Brevix/r.sh", kStandInScript);
    const std::string folder = work_ + "texts/";
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) Write(folder + name, kGoodText);
    const std::vector<std::string> order = volpra::ListProtocolTexts(folder);
    ASSERT_EQ(order.size(), 3u);
    // The second in the order of the file system fails to build, so the
    // window is seen while r.sh runs for it.
    Write(folder + order[1], std::string(kGoodText) + "// FAILME\n");
    Open();
    // The folder without its separator: "DO IT" adds it.
    TypeInto(EditOf(IDC_FROM), work_ + "texts");

    std::vector<std::string> seen;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const std::string summary = TextOf(IDC_SUMMARY);
        if (dlg_->Busy() && !summary.empty() && (seen.empty() || seen.back() != summary)) seen.push_back(summary);
    });
    watcher.start(5);
    Click(Control(IDC_DO_IT));
    watcher.stop();

    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "Всего:1 файл, Успешно:1 файл, С ошибками:0 файлов ");
    EXPECT_EQ(TextOf(IDC_SUMMARY), "Всего:3 файла, Успешно:2 файла, С ошибками:1 файл (" + order[1] + ")");
    EXPECT_EQ(TextOf(IDC_FROM), folder);
    EXPECT_EQ(TextOf(IDC_STATUS), volpra::kStatusBuilt);
    EXPECT_EQ(Runs(), 3);
    for (int i : {0, 2}) EXPECT_TRUE(fs::exists(root_ + "Alg/" + volpra::BaseName(order[i]) + ".so"));
    EXPECT_FALSE(fs::exists(root_ + "Alg/" + volpra::BaseName(order[1]) + ".so"));
    EXPECT_TRUE(fs::exists(folder + volpra::BaseName(order[0]) + ".cpp"));
}

TEST_F(VolpraDlgTest, AboutItemOfTheContextMenu) {
    Open();
    ASSERT_NE(dlg_->AboutItem(), nullptr);
    EXPECT_EQ(dlg_->AboutItem()->text(), platform::ToQString("&О проекте Volpra..."));
    bool about_seen = false;
    WhenShown([] { return QApplication::activePopupWidget(); }, [&](QWidget* popup) {
        auto* menu = qobject_cast<QMenu*>(popup);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        WhenShown(ActiveModal<CVolpraAboutDlg>, [&](QWidget* about) {
            about_seen = true;
            EXPECT_EQ(about->windowTitle(), platform::ToQString("О проекте Volpra"));
            EXPECT_EQ(about->windowModality(), Qt::WindowModal);
            // Keys: the right button that opened the menu is still held in
            // this nested call, so the mouse belongs to the main window.
            Key(about, Qt::Key_Return);
        });
        // The keys of a menu: the first item, and Enter.
        QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
        QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    });
    // An empty spot of the window, below the summary.
    const QPoint spot = platform::DialogRectToPixels(dlg_->font(), 200, 160, 1, 1).topLeft();
    QTest::mouseClick(WindowOf(dlg_.get()), Qt::RightButton, {}, spot);
    QTRY_VERIFY(about_seen);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

CQD_MessageBox* MessageWindow() {
    QCD_LogTableThread2Dialog* thread = LogWindowThread.load();
    return thread ? dynamic_cast<CQD_MessageBox*>(thread->window.get()) : nullptr;
}

bool ListHolds(CQD_MessageBox* window, const std::string& text) {
    for (int i = 0; i < window->list->count(); ++i)
        if (window->list->item(i)->text().contains(platform::ToQString(text))) return true;
    return false;
}

TEST_F(VolpraDlgTest, DiagnosticsOfATextWithAnErrorReachTheMessageWindow) {
    Write(work_ + "Brevix/r.sh", kStandInScript);
    WriteLurm("bad.txt", kBadText);
    Open();
    Browse("bad.txt");
    Click(Control(IDC_DO_IT));
    EXPECT_EQ(TextOf(IDC_STATUS), volpra::kStatusNotTranslated);
    EXPECT_EQ(Runs(), 0);
    ASSERT_TRUE(platform::ProcessEventsUntil([] { return MessageWindow() != nullptr; }, 5000));
    CQD_MessageBox* window = MessageWindow();
    EXPECT_TRUE(platform::ProcessEventsUntil(
        [&] { return ListHolds(window, "Строка #3: <x = 1>") && ListHolds(window, "Некорректное имя переменной"); },
        5000));
    // "Окно сообщений" shows the window, and again hides it.
    EXPECT_FALSE(window->isVisible());
    Click(Control(IDC_SHOW_MESSAGES));
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return window->isVisible(); }, 5000));
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return ListHolds(window, "Call"); }, 5000));
    Click(Control(IDC_SHOW_MESSAGES));
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return !window->isVisible(); }, 5000));
}

// The message window beside the translator's window, as the staff use
// both: each takes its own keys and clicks, and while the message window's
// erase question stands over it the translator's window still takes input.
TEST_F(VolpraDlgTest, MessageWindowAndTheWindowThatOpenedItBothTakeInput) {
    platform::SetMessageBoxTestHook({});
    Open();
    ASSERT_TRUE(platform::ProcessEventsUntil([] { return MessageWindow() != nullptr; }, 5000));
    CQD_MessageBox* window = MessageWindow();
    real_input::AsStaff([&] {
        QLineEdit* lib_name = real_input::OnGui([&] { return EditOf(IDC_LIB_NAME); });
        auto lib_name_text = [&] { return real_input::OnGui([&] { return lib_name->text(); }); };
        // The keyboard is in the first field when the translator opens.
        ASSERT_TRUE(real_input::WaitForFocus(dlg_.get()));
        EXPECT_EQ(real_input::FocusedWidget(), real_input::OnGui([&] { return EditOf(IDC_FROM); }));

        real_input::Click(real_input::OnGui([&] { return Control(IDC_SHOW_MESSAGES); }));
        ASSERT_TRUE(real_input::WaitUntil([&] { return window->isVisible(); }));
        EXPECT_TRUE(real_input::WaitUntil([&] { return ListHolds(window, "Call"); }));

        // Typing in the translator, a click in the message window, typing again.
        real_input::Retype(lib_name, QStringLiteral("ab"));
        EXPECT_EQ(lib_name_text(), QStringLiteral("ab"));
        QCheckBox* warnings = real_input::OnGui([&] { return window->findChild<QCheckBox*>(QStringLiteral("1230")); });
        real_input::Click(warnings, Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
        EXPECT_EQ(real_input::OnGui([&] { return window->showWarnings; }), 1);
        real_input::Type(lib_name, QStringLiteral("c"));
        EXPECT_EQ(lib_name_text(), QStringLiteral("abc"));

        // The erase question is modal to the message window only.
        real_input::Click(real_input::OnGui([&] { return window->findChild<QPushButton*>(QStringLiteral("1101")); }));
        QMessageBox* box = nullptr;
        ASSERT_TRUE(real_input::WaitUntil([&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && box->isVisible();
        }));
        const QPointer<QMessageBox> guard = real_input::OnGui([&] { return QPointer<QMessageBox>(box); });
        EXPECT_EQ(real_input::OnGui([&] { return box->text(); }), platform::ToQString("Стереть все сообщения?"));
        EXPECT_EQ(real_input::OnGui([&] { return box->parentWidget(); }), window);
        real_input::Type(lib_name, QStringLiteral("d"));
        EXPECT_EQ(lib_name_text(), QStringLiteral("abcd"));
        // The message window itself takes no click meanwhile.
        real_input::Click(warnings, Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
        EXPECT_EQ(real_input::OnGui([&] { return window->showWarnings; }), 1);
        EXPECT_TRUE(real_input::OnGui([&] { return warnings->isChecked(); }));
        real_input::Click(box);
        real_input::Press(Qt::Key_Escape);  // No
        EXPECT_TRUE(real_input::WaitUntil([&] { return !guard || !guard->isVisible(); }));
        EXPECT_TRUE(fs::exists(root_ + "Logs/LogFile2.log"));
        EXPECT_TRUE(real_input::OnGui([&] { return window->list->count() > 0; }));

        // Enter in the message window is its OK: it hides, the translator
        // goes on.
        EXPECT_TRUE(real_input::WaitForFocus(window));
        real_input::Press(Qt::Key_Return);
        EXPECT_TRUE(real_input::WaitUntil([&] { return !window->isVisible(); }));
        real_input::Type(lib_name, QStringLiteral("e"));
        EXPECT_EQ(lib_name_text(), QStringLiteral("abcde"));
        real_input::Press(Qt::Key_Return);  // "Выйти"
        EXPECT_TRUE(real_input::WaitUntil([&] { return !dlg_->isVisible(); }));
    });
    EXPECT_EQ(dlg_->result(), QDialog::Accepted);
    EXPECT_NE(Store().find("s m_lib_name\nabcde\n"), std::string::npos);
}

// The library name as typed: one that would file the library outside Alg/
// or under a name hard to see is refused with the status line and a
// message, and nothing is translated or filed.
TEST_F(VolpraDlgTest, ALibraryNameThatLeavesAlgIsRefused) {
    Write(work_ + "Brevix/r.sh", kStandInScript);
    WriteLurm("p.txt", kGoodText);
    fs::create_directories(root_ + "Protocol");
    Write(root_ + "Protocol/libNuvor.so", "WORKSTATION'S PROTOCOL");
    Open();
    Browse("p.txt");
    ASSERT_TRUE(platform::ProcessEventsUntil([] { return MessageWindow() != nullptr; }, 5000));
    CQD_MessageBox* window = MessageWindow();
    for (const std::string name : {"../Protocol/libNuvor", " good ", ""}) {
        TypeInto(EditOf(IDC_LIB_NAME), name);
        if (name.empty()) Key(EditOf(IDC_LIB_NAME), Qt::Key_Backspace);
        ASSERT_EQ(TextOf(IDC_LIB_NAME), name);
        Click(Control(IDC_DO_IT));
        EXPECT_EQ(TextOf(IDC_STATUS), volpra::kStatusBadLibraryName) << name;
        EXPECT_TRUE(platform::ProcessEventsUntil(
            [&] { return ListHolds(window, "Недопустимое имя библиотеки <" + name + ">"); }, 5000))
            << name;
    }
    EXPECT_EQ(Runs(), 0);
    EXPECT_FALSE(fs::exists(platform::ToFsPath(Lurm("p.cpp"))));
    EXPECT_EQ(Slurp(root_ + "Protocol/libNuvor.so"), "WORKSTATION'S PROTOCOL");
    EXPECT_FALSE(fs::exists(root_ + "Alg"));
    // A name that stays in Alg/ builds.
    TypeInto(EditOf(IDC_LIB_NAME), "good");
    Click(Control(IDC_DO_IT));
    EXPECT_EQ(TextOf(IDC_STATUS), volpra::kStatusBuilt);
    EXPECT_EQ(Slurp(root_ + "Alg/good.so"), "LIB");
}

bool ProcessGone(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    return text.empty() || (close != std::string::npos && text.compare(close + 2, 1, "Z") == 0);
}

// The program ended by a signal while "DO IT" builds: r.sh and what it
// started end with it, and do not run on beside the next build. The
// program runs as it starts (its application object), in a child process
// that the signal ends.
TEST_F(VolpraDlgTest, TheProgramEndedBySignalEndsItsRunningBuild) {
    WriteLurm("p.txt", kGoodText);
    Write(root_ + "pars/CVolpraDlg.par", "s m_s_to\n" + work_ + "p.cpp\ns m_s_from\n" + Lurm("p.txt") +
                                             "\ns m_lib_name\np\n");
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string pids = work_ + "pids" + std::to_string(signal_number);
        // The compiler stands in as a child that would run for a minute.
        Write(work_ + "Brevix/r.sh", "echo $$ > " + pids + ".tmp\nsleep 60 &\necho $! >> " + pids + ".tmp\nmv " +
                                         pids + ".tmp " + pids + "\nwait\n");
        const auto run_program = [&] {
            // The program as started holds no descriptor of the test's own:
            // the death test's pipe, left to the build, would keep the test
            // waiting until the build ended by itself.
            for (int fd = 3; fd < 1024; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            QTimer do_it, end;
            do_it.setSingleShot(true);
            QObject::connect(&do_it, &QTimer::timeout, [&] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    auto* dlg = dynamic_cast<CVolpraDlg*>(top);
                    if (!dlg || !dlg->isVisible()) continue;
                    auto* button = dlg->findChild<QWidget*>(QString::number(IDC_DO_IT));
                    QTest::mouseClick(dlg->windowHandle(), Qt::LeftButton, {},
                                      button->mapTo(dlg, button->rect().center()));
                    return;
                }
                do_it.start(10);
            });
            QObject::connect(&end, &QTimer::timeout, [&] {
                if (fs::exists(pids)) ::kill(::getpid(), signal_number);
            });
            do_it.start(10);
            end.start(10);
            theApp.InitInstance();
            std::_Exit(3);
        };
        EXPECT_EXIT(run_program(), testing::KilledBySignal(signal_number), "");
        std::ifstream in(pids);
        std::string script, child;
        in >> script >> child;
        ASSERT_FALSE(child.empty()) << signal_number;
        for (int i = 0; i < 300 && !(ProcessGone(script) && ProcessGone(child)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(ProcessGone(script)) << signal_number;
        EXPECT_TRUE(ProcessGone(child)) << signal_number;
        if (!ProcessGone(child)) ::kill(std::stoi(child), SIGKILL);
    }
}

// A compiler's report of thousands of lines, read into the log as the
// build ends, on a log that already holds 10000 lines, while the log's work
// thread falls behind (as on a loaded machine: here it is held until the
// window's queue is full): every line of the report and the verdict reach
// the log file and the message window, in order.
TEST_F(VolpraDlgTest, ALongBuildReportReachesTheLogAndTheWindowWhole) {
    constexpr int kReportLines = 6000;
    Write(work_ + "Brevix/r.sh",
          "seq " + std::to_string(kReportLines) +
              " | sed 's/.*/lib.cpp:&: error: report line &/' > Brevix/lib.out\necho 'ERROR!!!' >> Brevix/lib.out\n");
    WriteLurm("p.txt", kGoodText);
    std::string full;
    for (int i = 1; i <= 10000; ++i) full += "earlier line " + std::to_string(i) + "\n";
    fs::create_directories(root_ + "Logs");
    Write(root_ + "Logs/LogFile2.log", full);
    Open();
    Browse("p.txt");
    ASSERT_TRUE(platform::ProcessEventsUntil([] { return MessageWindow() != nullptr; }, 5000));
    CQD_MessageBox* window = MessageWindow();
    // Every line the window is given, as it is given.
    std::vector<std::string> inserted;
    QObject::connect(window->list->model(), &QAbstractItemModel::rowsInserted, window,
                     [&](const QModelIndex&, int first, int last) {
                         for (int row = first; row <= last; ++row)
                             inserted.push_back(platform::FromQString(window->list->item(row)->text()));
                     });
    ASSERT_TRUE(LogWorkGate.Lock(1000));
    std::thread falls_behind([] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (bool full = false; !full && std::chrono::steady_clock::now() < deadline;) {
            platform::SingleLock lock(LogWriterMutex);
            if (lock.Lock(100) && LogWorkThread) {
                const LogRing& ring = LogWorkThread->ring;
                full = (ring.readIndex - ring.writeIndex - 1 + LogRing::kSlots) % LogRing::kSlots == 0;
            }
            lock.Unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        LogWorkGate.Unlock(1);
    });
    Click(Control(IDC_DO_IT));
    falls_behind.join();
    EXPECT_EQ(TextOf(IDC_STATUS), volpra::kStatusBuildFailed);
    const auto isVerdict = [](const std::string& line) { return line.rfind("ERROR!!!", 0) == 0; };
    ASSERT_TRUE(platform::ProcessEventsUntil(
        [&] { return !inserted.empty() && isVerdict(inserted.back()); }, 20000))
        << inserted.size() << " lines reached the window";

    // The file: the heading, the report's lines in order, the verdict last.
    std::vector<std::string> file;
    {
        std::ifstream in(root_ + "Logs/LogFile2.log");
        for (std::string line; std::getline(in, line);) file.push_back(line);
    }
    EXPECT_LE(file.size(), 10001u);  // cut once it passes 10000 lines
    ASSERT_GE(file.size(), static_cast<size_t>(kReportLines + 2));
    const size_t heading = file.size() - kReportLines - 2;
    EXPECT_EQ(file[heading].rfind("========= Компиляция CPP->LIB =========", 0), 0u) << file[heading];
    for (int i = 1; i <= kReportLines; ++i) {
        const std::string& line = file[heading + i];
        // A line of the code file that a text's line wrote also names that line.
        const std::string origin = translator::CodeLineOrigin(i);
        const std::string text_line = origin.empty() ? "" : " [текст протокола, " + origin + "]";
        ASSERT_EQ(line.rfind("lib.cpp:" + std::to_string(i) + ": error: report line " + std::to_string(i) + text_line +
                                 "  [",
                             0),
                  0u)
            << "file line " << heading + i << ": " << line;
    }
    EXPECT_TRUE(isVerdict(file.back())) << file.back();

    // The window: given the same lines, none lost; its list keeps the
    // newest, verdict on top.
    std::vector<std::string> report;
    for (const std::string& line : inserted)
        if (line.find("report line") != std::string::npos) report.push_back(line);
    ASSERT_EQ(report.size(), static_cast<size_t>(kReportLines));
    for (int i = 1; i <= kReportLines; ++i)
        ASSERT_EQ(report[i - 1].rfind("lib.cpp:" + std::to_string(i) + ":", 0), 0u) << report[i - 1];
    for (const std::string& line : inserted) EXPECT_EQ(line.find("не показаны"), std::string::npos) << line;
    ASSERT_GE(window->list->count(), 1000);
    EXPECT_TRUE(isVerdict(platform::FromQString(window->list->item(0)->text())));
    for (int row = 1; row < window->list->count(); ++row) {
        const std::string number = std::to_string(kReportLines + 1 - row);
        ASSERT_EQ(platform::FromQString(window->list->item(row)->text()).rfind("lib.cpp:" + number + ":", 0), 0u)
            << "row " << row;
    }
}

TEST_F(VolpraDlgTest, EndToEndTheShippedProtocolIntoAlgWithTheBuildsRsh) {
    nuvor::PrepareBrevixFolder(work_);
    std::ifstream shipped(KAVREL_SOURCE_DIR "/protocol-library/protocols/rdsv.txt", std::ios::binary);
    WriteLurm("rdsv.txt", std::string(std::istreambuf_iterator<char>(shipped), {}));
    Open();
    Browse("rdsv.txt");
    ASSERT_EQ(TextOf(IDC_LIB_NAME), "rdsv");
    Click(Control(IDC_DO_IT));
    EXPECT_EQ(TextOf(IDC_STATUS), volpra::kStatusBuilt);
    EXPECT_NE(Slurp(work_ + "Brevix/lib.out").find("SUCCESS"), std::string::npos);
    const std::string filed = root_ + "Alg/rdsv.so";
    ASSERT_TRUE(fs::exists(filed));
    nuvor::TestHost host;
    ASSERT_TRUE(host.Load(filed)) << host.LoadError();
    EXPECT_EQ(host.AlgName(), "Алгоритм РДСВ");
}

// The compiler's report of a failing line that holds Russian text: the
// line reads as the author wrote it in the message window and in the log.
TEST_F(VolpraDlgTest, EndToEndCompilerMessagesAreReadable) {
    nuvor::PrepareBrevixFolder(work_);
    WriteLurm("text.txt", "//Проба\nблок вход\n  int y = \"текст\";\nконец_блока\n");
    Open();
    Browse("text.txt");
    Click(Control(IDC_DO_IT));
    EXPECT_EQ(TextOf(IDC_STATUS), volpra::kStatusBuildFailed);
    const std::string line = "int y = \"текст\";";
    ASSERT_TRUE(platform::ProcessEventsUntil([] { return MessageWindow() != nullptr; }, 5000));
    CQD_MessageBox* window = MessageWindow();
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return ListHolds(window, line); }, 5000));
    EXPECT_TRUE(platform::ProcessEventsUntil([&] { return ListHolds(window, "ERROR!!!"); }, 5000));
    const std::string log = Slurp(root_ + "Logs/LogFile2.log");
    const size_t heading = log.find("========= Компиляция CPP->LIB =========");
    ASSERT_NE(heading, std::string::npos) << log;
    EXPECT_NE(log.find(line, heading), std::string::npos) << log;
    // Not the letters' UTF-8 form read as code page 1251.
    EXPECT_EQ(log.find("\xD1\x82\xD0\xB5"), std::string::npos) << log;
}

TEST_F(VolpraDlgTest, EndToEndAFailedBuildLeavesNoLibrary) {
    // The real r.sh on a text that translates, against a run-time header the
    // compiler refuses, so the build itself fails.
    nuvor::PrepareBrevixFolder(work_);
    std::ofstream(work_ + "Brevix/stdafx.h", std::ios::app) << "\n#error broken run-time header\n";
    fs::create_directories(work_ + "Brevix/rez");
    Write(work_ + "Brevix/rez/libNuvor.so", "OLD");
    WriteLurm("broken.txt", kGoodText);
    Open();
    Browse("broken.txt");
    Click(Control(IDC_DO_IT));
    EXPECT_EQ(TextOf(IDC_STATUS), volpra::kStatusBuildFailed);
    EXPECT_NE(Slurp(work_ + "Brevix/lib.out").find("broken run-time header"), std::string::npos);
    EXPECT_FALSE(fs::exists(work_ + "Brevix/rez/libNuvor.so"));
    EXPECT_FALSE(fs::exists(root_ + "Alg/broken.so"));
    EXPECT_NE(Slurp(root_ + "Logs/LogFile2.log").find("ERROR!!!"), std::string::npos);
}

}  // namespace
