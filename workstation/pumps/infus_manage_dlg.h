// The control window of one infusion pump (template 161): opened and closed
// by the control button of the pump's panel, several at once beside a usable
// main window. It shows the pump's state and values, sets rate, dose and run
// time through the entry dialogs, starts, stops and reverses the pump and
// sends the "^" command. The panel's record keeps the values; the window
// keeps only the texts it shows.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <array>
#include <functional>
#include <optional>
#include <string>

class MainWindowPumps;
class QLineEdit;
struct InfusDrawData;

class QCD_InfusManage : public QDialog {
public:
    // `pumpNumber` is 1 to 3.
    QCD_InfusManage(int pumpNumber, MainWindowPumps* pumps, QWidget* parent);

    bool OnInitDialog();
    // Message 101: the pump's status, or what was sent to it, changed.
    // Returns 0.
    int OnStatusChanged();
    void UpdateStatus();
    void UpdateTexts();

    void OnBnClickedStop();
    void OnBnClickedStart();
    void OnBnClickedVelocity();
    void OnBnClickedVolume();
    void OnBnClickedTime();
    void OnBnClickedReverse();
    void OnBnClickedUp();
    void OnBnClickedOk();
    void OnBnClickedCancel();

    // Ends the window: the panel forgets it, it disappears at once and is
    // deleted as soon as no entry dialog of its own still runs (an open one
    // is cancelled). The panel's control button and the window's own
    // closing commands end it this way.
    void EndWindow();
    bool Ending() const { return ending_; }

    int PumpIndex() const { return index_; }
    InfusDrawData& Panel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override { OnBnClickedCancel(); }
    void accept() override { OnBnClickedOk(); }

private:
    void TakeFields();
    void ShowFields();
    // Counts the handlers under way, some of which serve events while they
    // wait (an entry dialog, a box, the doctor-call window): an ended window
    // is deleted only once the last of them has returned.
    class HandlerScope;
    // Runs an entry dialog over this window: its result, or nothing when
    // the window was ended meanwhile.
    std::optional<int> RunEntryDialog(QDialog& dialog);
    void Box(const char* text);
    // The rate and run time that a start would use; after an entry that
    // changed them while a run of this pump is under way, the staff are told
    // that the run goes on with the values it was started with.
    struct Values {
        double rate;
        int runTime;
    };
    Values CurrentValues();
    void TellIfTheRunKeepsOldValues(const Values& before);
    // An accepted entry: `set` changes the panel, the texts and fields follow,
    // and a running pump's keeping its old values is told.
    void TakeEntry(const std::function<void(InfusDrawData&)>& set);

    MainWindowPumps* pumps_;
    int index_;
    std::string rateText_, doseText_, timeText_;
    std::string statusLine_, alarmLine_, informationText_, sentLine_;
    QLineEdit* statusEdit_;
    QLineEdit* alarmEdit_;
    QLineEdit* rateEdit_;
    QLineEdit* doseEdit_;
    QLineEdit* timeEdit_;
    QLineEdit* informationEdit_;
    QLineEdit* sentEdit_;
    QWidget* closeButton_;
    // The value fields' and "Закрыть"'s template places, and the window's
    // template size: the least they take.
    std::array<QRect, 4> templateRow_;
    QSize templateSize_;
    void FitValueFields();
    QPointer<QDialog> entryDialog_;
    int handlers_ = 0;
    bool ending_ = false;
};
