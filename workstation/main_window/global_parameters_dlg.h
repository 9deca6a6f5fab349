// The parameters dialog: the pump kind, the pump speed factor K and the
// replay switch, and the entries to the display-settings dialogs.
#pragma once
#include <QDialog>
#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class DataTypeDisplay;

// The box that refuses a K text: not a number, or a number not above 0.
std::string KRefusalText(const std::string& typed);

class QCDGlobalParameters : public QDialog {
public:
    explicit QCDGlobalParameters(QWidget* parent = nullptr);

    // The values the controls hold: the replay check, the K text and the
    // pump-kind radio index (-1: none selected).
    int replay_check = 0;
    std::string k_text;
    int pump_kind_radio = 0;

    // Moves the controls' values into the members (true) or back (false).
    void UpdateData(bool save_and_validate);

    // "Выйти": takes K, the pump kind and the replay switch, writes
    // GlobalParams.txt and closes. A K that is not a positive number is
    // refused in a box, and the dialog stays open with the K text selected.
    void accept() override;

    // Combo box 1003: a vital sign's fonts, colours and curve scale, or a
    // text record's font and colour. Combo box 1004: a vital sign's bounds,
    // whose row then shows them. Either goes back to its heading row.
    void OnFontsSelectionChanged();
    void OnBoundsSelectionChanged();

    // Picks a font and an out-of-bounds colour for a record: mode 0 its
    // label font, 1 its value font, 2 both fonts. On OK the record is saved
    // to its settings file; on Cancel nothing changes.
    void ChooseFontFor(DataTypeDisplay& record, int mode);

    // Called while the dialog stays open, when the staff changed the curve
    // scale of a record: the curves of that data type take it at once.
    std::function<void(DataTypeDisplay& record)> onCurveScaleChanged;

    // Why the pump kind may not change now to `kind` (a link open, pumps
    // running or owed a timed stop on another kind, named); empty when it
    // may. A refused change is told in a box, the kind stays and the dialog
    // stays open.
    std::function<std::string(int kind)> pumpKindChangeRefusal;

protected:
    // Previews the heart-rate label and value in white and the SpO2 label
    // and value in its out-of-bounds colours, right of combo box 1003.
    void paintEvent(QPaintEvent* event) override;

private:
    void FillBoundsRows();
    void RunFontSet(int data);
    void RunBounds(int data);

    QComboBox* fonts_combo_;
    QComboBox* bounds_combo_;
    QButtonGroup* pump_kinds_;
    QLineEdit* k_edit_;
    QCheckBox* replay_box_;
    int busy_ = 0;
};
