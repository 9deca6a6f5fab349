// The boundary values of one vital sign: one low/high pair, or three pairs
// for the blood pressure (diastolic, systolic, mean). The values reach the
// record only on an OK whose every pair passes. Controls carry their numbers
// as object names (edits "135" to "140", labels "1004" to "1008", "1", "2").
#pragma once
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;

class QCSetBndValues : public QDialog {
public:
    QCSetBndValues(std::string lowLabel, float* low, std::string highLabel, float* high,
                   std::string title, QWidget* parent = nullptr);
    QCSetBndValues(std::string lowLabel1, float* low1, std::string highLabel1, float* high1,
                   std::string lowLabel2, float* low2, std::string highLabel2, float* high2,
                   std::string lowLabel3, float* low3, std::string highLabel3, float* high3,
                   std::string title, QWidget* parent = nullptr);

    // OnInitDialog, then runs the dialog modally.
    int DoModal();
    bool OnInitDialog();

    // OK: each used pair is read and checked in order; the first refusal is
    // told in a box and the dialog stays open.
    void accept() override;

private:
    void Build();

    int pairs_;
    std::string title_;
    float* bounds_[6] = {};
    std::string labels_[6];
    QLineEdit* edits_[6] = {};
    QLabel* label_widgets_[6] = {};
};
