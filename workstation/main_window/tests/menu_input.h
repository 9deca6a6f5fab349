// Menu commands of the main window chosen as the staff choose them: a click
// on the menu's title in the menu bar, then a click on the item in the menu
// that opens. Call it from a staff thread (real_input::AsStaff) when the
// command opens a dialog.
#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <functional>

#include "platform/testing/real_input.h"
#include "workstation/main_window/kavrel_dlg.h"

inline void ChooseMenuCommand(CKavrelDlg& dlg, int command) {
    QMenuBar* bar = nullptr;
    QMenu* menu = nullptr;
    QAction* item = nullptr;
    QPoint title;
    real_input::OnGui([&] {
        bar = dlg.findChild<QMenuBar*>();
        item = dlg.MenuItem(command);
        for (QMenu* candidate : bar->findChildren<QMenu*>())
            if (candidate->actions().contains(item)) menu = candidate;
        if (menu) title = bar->actionGeometry(menu->menuAction()).center();
    });
    ASSERT_NE(menu, nullptr) << command;
    real_input::Click(bar, Qt::LeftButton, Qt::NoModifier, title);
    ASSERT_TRUE(real_input::WaitUntil([&] { return menu->isVisible(); })) << command;
    const QPoint at = real_input::OnGui([&] { return menu->actionGeometry(item).center(); });
    real_input::Click(menu, Qt::LeftButton, Qt::NoModifier, at);
}

// Runs the main window as the program does, in a loop of its own, while
// `staff` runs on a staff thread (real_input::AsStaffDuring), and closes it
// once the script has ended, also when an assertion ended the script early,
// so that a failing test never waits in the window. Gives the window's
// result.
inline int RunMainWindowWhileStaff(CKavrelDlg& dlg, const std::function<void()>& staff) {
    int result = -1;
    real_input::AsStaffDuring([&] {
        staff();
        real_input::OnGui([&] {
            if (dlg.isVisible()) dlg.done(QDialog::Rejected);
            return true;
        });
    }, [&] { result = dlg.DoModal(); });
    return result;
}
