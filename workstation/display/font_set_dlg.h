// The fonts and colours of one vital sign, for the normal and the
// out-of-bounds case, with a preview of each; for the heart rate and SpO2
// also the vertical scale of their curves. Every button changes a working
// copy only; OK writes it to the record and its settings file, the
// apply-to-all button gives its fonts and colours to all five vital signs.
// Controls carry their numbers as object names ("142", ..., "1", "2").
#pragma once
#include <QDialog>
#include <string>

#include "platform/device_context.h"
#include "workstation/display/data_type_display.h"

class QLineEdit;

class QCD_FontSetForSpecificDataType : public QDialog {
public:
    // `name` is shown in the title ("ЧСС/ЭКГ", "ЧДД", "SpO2", "T", "давления").
    QCD_FontSetForSpecificDataType(DataTypeDisplay* target, std::string name,
                                   QWidget* parent = nullptr);

    // 1 shows the curve-scale fields; the caller sets it before DoModal.
    int scale_flag = 0;

    // OnInitDialog, then runs the dialog modally.
    int DoModal();
    bool OnInitDialog();

    const DataTypeDisplay& WorkingCopy() const { return copy_; }

    // OK: the scale ends (when shown), then the working copy into the record,
    // which is saved. An end that is not a whole number is refused with its
    // message, a scale whose minimum is not below its maximum with
    // kScaleOrderRefused; the dialog then stays open, the refused text
    // selected.
    void accept() override;
    static constexpr const char* kScaleMinUnreadable = "Минимальное значение шкалы должно быть целым числом";
    static constexpr const char* kScaleMaxUnreadable = "Максимальное значение шкалы должно быть целым числом";
    static constexpr const char* kScaleOrderRefused = "Минимальное значение шкалы не меньше максимального";
    // Button 148: after the staff confirm, the working copy's fonts and
    // colours go to all five vital signs, each saved; the dialog closes with
    // OK without taking the scale over.
    void OnBnClickedApplyToAll();

    // The preview areas, in dialog coordinates: the rectangles of the hidden
    // controls 146 (normal) and 147 (out of bounds).
    platform::Rect PreviewArea(bool outOfBounds) const;

    // Draws one case's preview into `area`: the label, the sample value and
    // a sine curve after them, on black, in the case's fonts and colours.
    void DrawPreview(platform::DeviceContext& dc, const platform::Rect& area, bool outOfBounds) const;

private:
    void ChooseFont(LOGFONT& font, COLORREF& colour, LOGFONT* copyTo);
    void ChooseColourOf(COLORREF& colour);
    void RepaintPreviews();

    std::string name_;
    DataTypeDisplay* target_;
    DataTypeDisplay copy_;
    QLineEdit* scale_min_;
    QLineEdit* scale_max_;
    QLineEdit* period_;
    QWidget* previews_[2];  // normal, out of bounds
};
