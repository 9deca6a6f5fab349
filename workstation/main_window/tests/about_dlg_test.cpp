// The about box as the staff reach it: a right click on the main window
// opens the window's context menu, its one item is chosen by key or by
// mouse, and the box stands modal over the main window until Enter, Esc or
// its OK closes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "platform/testing/real_input.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/main_window/tests/menu_input.h"
#include "workstation/main_window/tests/window_fixture.h"
#include "workstation/panels/kavrel_panels.h"

namespace {

using AboutBox = WindowFixture;

QString AboutTitle() { return platform::ToQString("О проекте Kavrel"); }

// The context menu that a right click on the client area opens; null when
// none opens. The menu opens on the press, and the release comes while it
// is open, as the staff let go of the button.
QMenu* OpenContextMenu(CKavrelDlg& dlg) {
    const QPoint spot = real_input::OnGui([&] { return dlg.ClientArea()->rect().center(); });
    real_input::MousePress(dlg.ClientArea(), Qt::RightButton, spot);
    QMenu* menu = nullptr;
    real_input::WaitUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    });
    real_input::MouseRelease(dlg.ClientArea(), Qt::RightButton, spot);
    return menu && real_input::OnGui([&] { return menu->isVisible(); }) ? menu : nullptr;
}

// Whether a click on a menu's title in the main window's menu bar opens it.
bool MenuBarOpens(CKavrelDlg& dlg) {
    QMenuBar* bar = real_input::OnGui([&] { return dlg.findChild<QMenuBar*>(); });
    QMenu* menu = real_input::OnGui([&] { return bar->findChildren<QMenu*>().value(0); });
    const QPoint title = real_input::OnGui([&] { return bar->actionGeometry(menu->menuAction()).center(); });
    real_input::Click(bar, Qt::LeftButton, Qt::NoModifier, title);
    const bool opened = real_input::WaitUntil([&] { return menu->isVisible(); }, 300);
    if (opened) real_input::Press(Qt::Key_Escape);
    return opened;
}

TEST_F(AboutBox, ContextMenuOpensItModalOverTheMainWindowUntilEnterEscOrOk) {
    CKavrelDlg dlg;
    dlg.OnInitDialog();
    dlg.resize(1000, 600);
    enum class Pick { ByKey, ByMouse };
    enum class Close { Enter, Esc, OkClick };
    struct Way {
        Pick pick;
        Close close;
    };
    const Way ways[] = {{Pick::ByKey, Close::Enter}, {Pick::ByMouse, Close::Esc}, {Pick::ByKey, Close::OkClick}};
    auto staff = [&] {
        ASSERT_TRUE(real_input::WaitForFocus(&dlg));
        for (const Way& way : ways) {
            SCOPED_TRACE(static_cast<int>(way.pick) * 10 + static_cast<int>(way.close));
            QMenu* menu = OpenContextMenu(dlg);
            ASSERT_NE(menu, nullptr);
            QAction* item = real_input::OnGui([&] { return menu->actions().value(0); });
            ASSERT_EQ(real_input::OnGui([&] { return menu->actions().size(); }), 1);
            EXPECT_EQ(real_input::OnGui([&] { return item->text(); }), platform::ToQString("&О проекте Kavrel..."));
            if (way.pick == Pick::ByKey) {
                real_input::Press(Qt::Key_Down);
                real_input::Press(Qt::Key_Return);
            } else {
                real_input::Click(menu, Qt::LeftButton, Qt::NoModifier,
                                  real_input::OnGui([&] { return menu->actionGeometry(item).center(); }));
            }
            QWidget* about = real_input::WaitForWindow(AboutTitle());
            ASSERT_NE(about, nullptr);
            // The box is gone once it has closed.
            QPointer<QWidget> about_alive = real_input::OnGui([&] { return QPointer<QWidget>(about); });
            ASSERT_TRUE(real_input::WaitForFocus(about));
            auto* ok = real_input::OnGui([&] { return about->findChild<QPushButton*>(QStringLiteral("1")); });
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(real_input::OnGui([&] { return ok->isDefault(); }));
            EXPECT_TRUE(real_input::OnGui([&] {
                for (QLabel* label : about->findChildren<QLabel*>())
                    if (label->text() == platform::ToQString("Kavrel, версия 1.0")) return true;
                return false;
            }));
            EXPECT_EQ(real_input::OnGui([&] { return about->parentWidget(); }), &dlg);

            // The main window takes no input while the box stands over it:
            // neither its menu bar, nor a curve panel's button, nor its
            // close box; the keyboard stays in the box.
            EXPECT_FALSE(MenuBarOpens(dlg));
            const platform::Rect narrow =
                real_input::OnGui([&] { return dlg.Panels().Spo2Wave().Button(kNarrowWindowButton).rect; });
            ASSERT_GT(narrow.Width(), 0);
            const QPoint narrow_at(narrow.CenterPoint().x, narrow.CenterPoint().y);
            auto wave_window = [&] { return real_input::OnGui([&] { return dlg.Panels().Spo2Wave().samples.Window(); }); };
            const int window_before = wave_window();
            real_input::Click(dlg.ClientArea(), Qt::LeftButton, Qt::NoModifier, narrow_at);
            EXPECT_EQ(wave_window(), window_before);
            real_input::CloseBox(&dlg);
            EXPECT_TRUE(real_input::OnGui([&] { return dlg.isVisible(); }));
            EXPECT_EQ(real_input::FocusedWindow(), about);

            switch (way.close) {
                case Close::Enter: real_input::Press(Qt::Key_Return); break;
                case Close::Esc: real_input::Press(Qt::Key_Escape); break;
                case Close::OkClick: real_input::Click(ok); break;
            }
            EXPECT_TRUE(real_input::WaitUntil([&] { return !about_alive || !about_alive->isVisible(); }));

            // The keyboard is back in the main window: its accelerator
            // switches expert mode, and again back; its mouse input counts
            // again.
            ASSERT_TRUE(real_input::WaitForFocus(&dlg));
            const int expert = real_input::OnGui([&] { return dlg.ExpertMode(); });
            real_input::Press(Qt::Key_E, Qt::ControlModifier);
            EXPECT_NE(real_input::OnGui([&] { return dlg.ExpertMode(); }), expert);
            real_input::Press(Qt::Key_E, Qt::ControlModifier);
            EXPECT_EQ(real_input::OnGui([&] { return dlg.ExpertMode(); }), expert);
            real_input::Click(dlg.ClientArea(), Qt::LeftButton, Qt::NoModifier, narrow_at);
            EXPECT_EQ(wave_window(), window_before / 2);
        }
    };
    RunMainWindowWhileStaff(dlg, staff);
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
