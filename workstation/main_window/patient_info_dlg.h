// The patient-information dialog: the ten patient lines edited as one text,
// one line per row.
#pragma once
#include <QDialog>
#include <string>

class QPlainTextEdit;

class QCD_CommonPatientInfoSet : public QDialog {
public:
    QCD_CommonPatientInfoSet(std::string* lines, int line_count, QWidget* parent = nullptr);

    // The edited text, code page 1251 with "\r\n" between rows.
    std::string text;

    void accept() override;

private:
    std::string* lines_;
    int line_count_;
    QPlainTextEdit* edit_;
};
