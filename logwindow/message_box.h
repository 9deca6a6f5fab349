// The message window: a modeless, resizable, semi-transparent dialog with the
// newest log lines first, a detail field for the selected line, a warning
// filter, corner docking and the buttons to erase the log or open it whole.
#pragma once
#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <string>

#include "logwindow/log_window.h"

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;

// The window's alpha, from the program's start value on; kept for the run.
int& LogWindowAlpha();

// Makes the log threads show their messages in this window on the GUI
// thread. A program with windows calls it once, after making its
// QApplication and before StartLogThreads; the window first opens beside
// `beside` (the program's window), unless it is docked to a corner.
void InstallMessageWindow(QWidget* beside = nullptr);

// Opens a file in the desktop's text editor: the program named by
// $KAVREL_EDITOR, and when that is not set or cannot be started xdg-open,
// with the file as its one argument. False when neither could be started;
// `tried` then names what was tried (code page 1251).
bool OpenInNotepad(const std::string& file, std::string* tried = nullptr);

// One of the four 9-by-9 corner buttons, drawn with a mark in its corner.
class CornerButton : public QAbstractButton {
public:
    CornerButton(int corner, const QString& caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int corner_;
};

class CQD_MessageBox : public QDialog, public LogWindow {
public:
    CQD_MessageBox(const std::string& logPath, QWidget* parent);

    // LogWindow
    void InsertLine(const std::string& line, int index) override;
    int LineCount() const override;
    void DeleteLine(int index) override;
    void Repaint() override;
    bool IsShown() const override;
    bool NoPopup() override;
    void SetNoPopup() override;
    int ShowAtPlace(int mode) override;
    void LoadLog(const std::string& path, int withMarker) override;

    // The window it first opens beside, when it is not docked.
    void SetBeside(QWidget* window) { beside_ = window; }

    // Controls to members, members to controls.
    void ReadControls();
    void WriteControls();

    QRect closedRect;
    bool layoutReady = false;
    std::string logPath;
    int dockCorner = 0;
    CornerButton* cornerButtons[4] = {};  // LT, LB, RT, RB
    int ignoreMoves = 0;
    int noPopup = 1;
    int showWarnings = 0;

    QListWidget* list;
    QPlainTextEdit* detail;
    QSlider* transparency;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void accept() override;

private:
    void OnInitDialog();
    void OnBnClickedErase();
    void OnBnClickedShowAll();
    void OnBnClickedShowWarnings();
    void OnSelectLine();
    void OnDock(int corner);
    void OnHScroll(int action);
    void ApplyAlpha();
    void MoveToCorner();
    void MoveBeside();

    QPushButton* okButton_;
    QPushButton* eraseButton_;
    QPushButton* showAllButton_;
    QPushButton* helpButton_ = nullptr;
    QCheckBox* noPopupCheck_;
    QCheckBox* showWarningsCheck_;

    // Reference rectangles, taken when the window is made.
    struct Layout {
        QRect client, ok, list, noPopup, showWarnings, showAll, detail, help;
        QRect corners[4];
    } layout_;
    QPoint dockedAt_{-1, -1};  // where docking last put the window
    QPointer<QWidget> beside_;
    bool placed_ = false;      // shown once: it stays where it was left
    int clientWidth_ = 0;      // the width the window is made with
};
