// The pump entry dialogs, opened modally from a pump's control window: the
// run time (template 164), the rate (162) and the dose (163), each with an
// on-screen keypad. The rate and dose dialogs give their result in the
// panel's stored units (per hour, ml or mg), the time dialog in seconds.
//
// Each follows one pattern: the members hold the fields' texts and the
// chosen units; TakeFields copies the controls into them, ShowFields the
// other way. Every keypad action takes the fields over, changes its field
// and shows them again.
#pragma once
#include <QDialog>
#include <functional>
#include <string>

class MainWindowPumps;
class QButtonGroup;
class QLineEdit;

class QCDInfus_SetTime : public QDialog {
public:
    QCDInfus_SetTime(int pumpIndex, MainWindowPumps* pumps, int runTime, QWidget* parent);

    bool OnInitDialog();
    // OnInitDialog, then the dialog over its parent window.
    int DoModal();
    void UpdateSummary();
    void OnBnClickedOk();

    int runTime = 0;  // the result, seconds

protected:
    void accept() override { OnBnClickedOk(); }

private:
    void TakeFields();
    void ShowFields();
    void Keypad(std::string& field, const std::function<void(std::string&)>& action);

    int pumpIndex_;
    MainWindowPumps* pumps_;
    std::string hours_, minutes_, seconds_, summary_;
    QLineEdit* hoursEdit_;
    QLineEdit* minutesEdit_;
    QLineEdit* secondsEdit_;
    QLineEdit* summaryEdit_;
};

class QCDInfus_SetVelocity : public QDialog {
public:
    QCDInfus_SetVelocity(int pumpIndex, MainWindowPumps* pumps, QWidget* parent);

    bool OnInitDialog();
    int DoModal();
    void ShowValue();
    void UpdateUnitText();
    void OnBnClickedOk();

    double rate;  // the starting value and the result, per hour in ml or mg
    int amountUnit;
    int timeUnit;

protected:
    void accept() override { OnBnClickedOk(); }

private:
    void TakeFields();
    void ShowFields();
    void Keypad(const std::function<void(std::string&)>& action);

    int pumpIndex_;
    MainWindowPumps* pumps_;
    std::string value_, unitText_;
    // What the dialog showed when it opened: confirmed unchanged, the
    // stored rate stays as it was rather than become its rounded text.
    std::string shownValue_;
    int shownAmountUnit_, shownTimeUnit_;
    QLineEdit* valueEdit_;
    QLineEdit* unitEdit_;
    QButtonGroup* amountGroup_;
    QButtonGroup* timeGroup_;
};

class QCDInfus_SetVolume : public QDialog {
public:
    QCDInfus_SetVolume(int pumpIndex, MainWindowPumps* pumps, QWidget* parent);

    bool OnInitDialog();
    int DoModal();
    void ShowValue();
    void UpdateUnitText();
    void OnBnClickedOk();

    double dose;  // the starting value and the result, ml or mg
    int amountUnit;

protected:
    void accept() override { OnBnClickedOk(); }

private:
    void TakeFields();
    void ShowFields();
    void Keypad(const std::function<void(std::string&)>& action);

    int pumpIndex_;
    MainWindowPumps* pumps_;
    std::string value_, unitText_;
    std::string shownValue_;
    int shownAmountUnit_;
    QLineEdit* valueEdit_;
    QLineEdit* unitEdit_;
    QButtonGroup* amountGroup_;
};
