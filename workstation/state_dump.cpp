/*
 * Writes a text snapshot of the running program to the file named by KAVREL_STATE_DUMP, rebuilt on
 * every timer tick on the GUI thread. StateText first reads the vital values. While MainDlg holds
 * a window, it then reads that window's pump panels, menu bar, pressure, curves and value marks.
 * Next come every visible top-level window with its labels, read-only fields and named buttons,
 * and last the shown lines under ShowStrMutex. Screen points are mapped to global coordinates so
 * that an outside script can click them.
 */
#include "workstation/state_dump.h"

#include <QApplication>
#include <QCoreApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "workstation/globals.h"
#include "workstation/links/infusomat.h"
#include "workstation/main_window/kavrel_dlg.h"
#include "workstation/main_window/main_window_painting.h"
#include "workstation/panels/kavrel_panels.h"
#include "workstation/shown/show_strings.h"
#include "workstation/vitals/vital_values.h"

namespace {

// 200 ms gives five rewrites a second.
constexpr int kDumpIntervalMs = 200;

std::string StateText() {
    std::string text;
    char vitals[96];
    std::snprintf(vitals, sizeof vitals, "vitals %g %g %g\n", ReadVital(VitalValues.heartRate),
                  ReadVital(VitalValues.spo2), ReadVital(VitalValues.temperature));
    text += vitals;
    // With no main window yet, only the vitals, the top-level windows and the shown lines are
    // written.
    if (CKavrelDlg* window = MainDlg.load()) {
        for (const InfusDrawData& panel : window->InfusData) {
            const platform::Point c = panel.controlButton.rect.CenterPoint();
            // The button's rectangle is in the client area's coordinates; mapping through the
            // client area gives the screen point that a click must hit.
            const QPoint at = window->ClientArea()->mapToGlobal(QPoint(c.x, c.y));
            char line[64];
            std::snprintf(line, sizeof line, "pump %d control %d %d\n", panel.number, at.x(), at.y());
            text += line;
            if (panel.controlWindow) text += "pump " + std::to_string(panel.number) + " window\n";
            // What the panel says of the pump, and what it says was sent.
            text += "pump " + std::to_string(panel.number) + " status " +
                    platform::Cp1251ToUtf8(PumpStatusLine(panel, false)) + '\n';
            text += "pump " + std::to_string(panel.number) + " sent " + platform::Cp1251ToUtf8(panel.sentText) + '\n';
        }
        text += std::string("pump link ") + (InfusomatLink ? "made" : "none") + '\n';
        // The menu bar's titles, by their order, at their centres.
        if (QMenuBar* bar = window->findChild<QMenuBar*>()) {
            // index numbers the titles in menu-bar order, so a script can pick a menu by its
            // position.
            int index = 0;
            for (QAction* title : bar->actions()) {
                const QPoint at = bar->mapToGlobal(bar->actionGeometry(title).center());
                text += "menu " + std::to_string(index++) + ' ' + std::to_string(at.x()) + ' ' + std::to_string(at.y()) +
                        '\n';
            }
        }
        MonitorDataSinks& sinks = window->Panels().Sinks();
        char pressure[128];
        std::snprintf(pressure, sizeof pressure, "pressure %g %g %g %s\n", ReadVital(VitalValues.diastolic),
                      ReadVital(VitalValues.systolic), ReadVital(VitalValues.mean),
                      sinks.PressureOutdated() ? "grey" : "shown");
        text += pressure;
        KavrelPanels& panels = window->Panels();
        char curves[96];
        std::snprintf(curves, sizeof curves, "curves %d %d %d\n", panels.Spo2Wave().samples.Count(),
                      panels.Ecg(1).samples.Count(), panels.Ecg(2).samples.Count());
        text += curves;
        // The gaps each trace holds where samples were lost.
        auto gaps = [](const CurveSamples& ring) {
            int n = 0;
            ring.Read([&](const int* samples, int count, int window) {
                for (int i = 0; samples && i < window && i <= count; ++i) n += samples[i] == kCurveGap;
            });
            return n;
        };
        std::snprintf(curves, sizeof curves, "gaps %d %d %d\n", gaps(panels.Spo2Wave().samples),
                      gaps(panels.Ecg(1).samples), gaps(panels.Ecg(2).samples));
        text += curves;
        // The lasting marks of the value area, as drawn.
        for (MonitorDataSinks::ValueMark mark : sinks.ValueMarks())
            text += "mark " + platform::Cp1251ToUtf8(ValueMarkText(mark)) + '\n';
    }
    // The windows shown, each with its X window id (as xdotool names it),
    // its frame on the screen and its title, then the texts it shows in its
    // labels and read-only fields, so that a script can tell which question
    // stands in which window.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // An open menu: its items at their centres.
        if (auto* menu = qobject_cast<QMenu*>(window); menu && menu->isVisible()) {
            for (QAction* item : menu->actions()) {
                if (item->isSeparator()) continue;
                const QPoint at = menu->mapToGlobal(menu->actionGeometry(item).center());
                text += "menuitem " + std::to_string(at.x()) + ' ' + std::to_string(at.y()) + ' ' +
                        item->text().toStdString() + '\n';
            }
        }
        // Open menus are listed before this test because they are popups and would be skipped
        // here; tooltips and hidden windows give no window line.
        if (!window->isVisible() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            continue;
        const QRect frame = window->frameGeometry();
        // internalWinId is the native window id, which on X is the id that xdotool takes.
        const unsigned long long id = window->internalWinId();
        char head[128];
        std::snprintf(head, sizeof head, "window %llu %d %d %d %d ", id, frame.x(), frame.y(), frame.width(),
                      frame.height());
        text += head;
        text += window->windowTitle().toStdString() + '\n';
        // The check label->window() == window keeps out labels that belong to other top-level
        // windows nested below this one.
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible() && label->window() == window) text += "shows " + std::to_string(id) + ' ' + label->text().toStdString() + '\n';
        for (QLineEdit* field : window->findChildren<QLineEdit*>())
            if (field->isVisible() && field->isReadOnly() && field->window() == window)
                text += "shows " + std::to_string(id) + ' ' + field->text().toStdString() + '\n';
        // Its buttons by their numbers, at their centres on the screen.
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            // The object name serves as the button's number, so unnamed buttons are left out.
            if (!button->isVisible() || button->window() != window || button->objectName().isEmpty()) continue;
            // A radio button or check box takes a click on its indicator.
            const bool indicator = button->isCheckable() && !qobject_cast<QPushButton*>(button);
            // Radio buttons and check boxes are clicked 6 pixels from their left edge at
            // mid-height, where the indicator sits; push buttons are clicked at their centre.
            const QPoint at = button->mapToGlobal(indicator ? QPoint(6, button->height() / 2) : button->rect().center());
            text += "button " + std::to_string(id) + ' ' + button->objectName().toStdString() + ' ' +
                    std::to_string(at.x()) + ' ' + std::to_string(at.y()) + ' ' + button->text().toStdString() + '\n';
        }
    }
    platform::SingleLock lock(ShowStrMutex);
    // The lock waits at most kShowStrWaitMs. If it fails, the dump goes out without its line
    // entries rather than blocking the GUI thread.
    if (!lock.Lock(kShowStrWaitMs)) return text;
    for (int i = ShowStrStart; i != ShowStrEnd; i = (i + 1) % kShowStrSlots) {
        std::string line = ShowStrList[i];
        // A red line starts with one of the two red marker bytes; the byte is dropped and the line
        // is written with the "line! " prefix.
        const bool red = !line.empty() && (line[0] == kRedOpaqueMarker || line[0] == kRedTransparentMarker);
        if (red) line.erase(0, 1);
        const size_t stamp_end = line.find(']');
        // Everything up to and including the first ']' is the time stamp; a line without ']' is
        // kept whole.
        if (stamp_end != std::string::npos) line.erase(0, stamp_end + 1);
        text += red ? "line! " : "line ";
        // The shown lines are held in CP1251, like the panel texts above, so each is converted to
        // UTF-8.
        text += platform::Cp1251ToUtf8(line);
        text += '\n';
    }
    return text;
}

}  // namespace

void StartStateDumpFromEnvironment() {
    const std::string path = platform::EnvironmentValue("KAVREL_STATE_DUMP").value_or("");
    // An unset or empty variable starts no timer.
    if (path.empty()) return;
    // The timer is parented to the application object, which deletes it; the lambda keeps its own
    // copy of the path.
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [path] { platform::ReplaceFile(path, StateText()); });
    timer->start(kDumpIntervalMs);
}
