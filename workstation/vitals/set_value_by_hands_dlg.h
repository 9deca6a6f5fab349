// Typing a vital value in by hand: one value, or two (the upper and lower
// pressure). On OK the caller reads the value, or the first and second
// values, from the dialog. Controls carry their numbers as object names:
// edit "135" (the value, or the first of two), edit "137" (the second),
// the read-only labels "136" and "138", "1" OK and "2" Cancel.
#pragma once
#include <QDialog>
#include <string>
#include <utility>

class QLineEdit;

class QCD_SetValueByHands : public QDialog {
public:
    // Marks a value the mode does not use.
    static constexpr float kUnsetValue = -473241527.0f;

    // One value; `low` to `high` is the inclusive range.
    QCD_SetValueByHands(std::string text, float value, float low, float high, QWidget* parent = nullptr);
    // Two values; `text` is "title/first label/second label".
    QCD_SetValueByHands(std::string text, std::pair<float, float> values, float low, float high,
                        QWidget* parent = nullptr);

    // OnInitDialog, then runs the dialog modally.
    int DoModal();
    bool OnInitDialog();

    // OK: each used edit must hold a number within the range; a refusal is
    // told in a box and the dialog stays open.
    void accept() override;

    std::string text;
    int mode;
    float value = kUnsetValue;
    float low;
    float high;
    float first = kUnsetValue;
    float second = kUnsetValue;

private:
    void Build();

    QLineEdit* edit135_;
    QLineEdit* edit136_;
    QLineEdit* edit137_;
    QLineEdit* edit138_;
};
