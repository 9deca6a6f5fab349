/*
 * Builds a dialog whose controls are placed in dialog units and named by their numbers, and copies
 * the target record into a working copy that every button edits. Font and colour buttons run the
 * choosers on that copy and repaint two preview panes, which sit over the hidden buttons 146 and
 * 147 and draw through DrawPreview. DoModal must be used, so that OnInitDialog fills the entry
 * fields before the dialog runs. OK checks the scale ends when shown, then copies the working copy
 * into the target and saves it; apply-to-all spreads fonts and colours over the five vital-sign
 * records.
 */
#include "workstation/display/font_set_dlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/message_box.h"
#include "platform/qt/modality.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/entry_field.h"
#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_text.h"
#include "workstation/display/font_colour_choice.h"
#include "workstation/display/qsetfont2.h"
#include "workstation/display/settings_entry.h"
#include "workstation/globals.h"

namespace {

// The template's size and controls, in dialog units.
constexpr int kTemplateWidth = 408;
constexpr int kTemplateHeight = 269;
// PreviewArea finds the hidden preview buttons by these numbers, set as their object names in the
// constructor.
constexpr int kNormalPreview = 146;
constexpr int kOutOfBoundsPreview = 147;

// The previews are painted on panes of their own over the rectangles of the
// hidden controls 146 and 147, above the group boxes, which the desktop's
// style may tint.
class PreviewPane : public QWidget {
public:
    // Each paint asks the dialog to draw into the pane's whole client rectangle, so the preview
    // always shows the working copy as it is at that moment.
    PreviewPane(QCD_FontSetForSpecificDataType* dialog, bool outOfBounds)
        : QWidget(dialog), dialog_(dialog), outOfBounds_(outOfBounds) {
        // DrawPreview fills the whole area black, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The pane takes no clicks, so they go to the dialog beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        platform::PaintDeviceContext dc(this);
        dialog_->DrawPreview(dc, {0, 0, width(), height()}, outOfBounds_);
    }

private:
    QCD_FontSetForSpecificDataType* dialog_;
    bool outOfBounds_;
};

// Id 0 leaves the object name unset, so only numbered controls can be found with findChild. The
// size of a dialog unit comes from the parent's font, so the widget must already have its parent.
template <class W>
W* Placed(W* widget, int id, int x, int y, int width, int height) {
    if (id) widget->setObjectName(QString::number(id));
    widget->setGeometry(platform::DialogRectToPixels(widget->parentWidget()->font(), x, y, width, height));
    return widget;
}

QPushButton* Button(QWidget* parent, const char* text, int id, int x, int y, int width) {
    // Every button is 14 units high.
    return Placed(new QPushButton(platform::ToQString(text), parent), id, x, y, width, 14);
}

QString Number(int n) {
    char text[16];
    // 16 characters hold any int written with %d, its sign included.
    std::snprintf(text, sizeof text, "%d", n);
    return platform::ToQString(text);
}

constexpr int kKeepBackground = -1;

}  // namespace

// CopyFrom takes everything but boxRect into the working copy. The title set here is replaced by
// OnInitDialog with the data type's name.
QCD_FontSetForSpecificDataType::QCD_FontSetForSpecificDataType(DataTypeDisplay* target,
                                                               std::string name, QWidget* parent)
    : QDialog(parent), name_(std::move(name)), target_(target) {
    copy_.CopyFrom(*target_);
    setWindowTitle(platform::ToQString("Задание фонтов и цветов для ..."));

    Placed(new QGroupBox(platform::ToQString(
               "Случай стандартных данных (фонт автоматически копируется для нестанд.данных)"),
                         this),
           0, 7, 4, 394, 80);
    QPushButton* labelFont = Button(this, "Фонт/цвет для подписи", 142, 14, 20, 104);
    QPushButton* valueFont = Button(this, "Фонт/цвет для данных", 143, 14, 40, 104);
    QPushButton* labelColour = Button(this, "Цвет для подписи", 149, 122, 20, 78);
    QPushButton* valueColour = Button(this, "Цвет для данных", 150, 122, 40, 78);
    // This hidden button only marks the normal preview's rectangle; a pane is placed over it
    // below.
    Placed(new QPushButton(QStringLiteral("Button4"), this), kNormalPreview, 206, 16, 188, 64)->hide();

    Placed(new QGroupBox(platform::ToQString("Случай данных, выходящих за граничные значения"), this),
           0, 7, 88, 394, 80);
    QPushButton* alarmLabelFont = Button(this, "Фонт/цвет для подписи", 144, 14, 104, 104);
    QPushButton* alarmValueFont = Button(this, "Фонт/цвет для данных", 145, 14, 124, 104);
    QPushButton* alarmLabelColour = Button(this, "Цвет для подписи", 151, 122, 104, 78);
    QPushButton* alarmValueColour = Button(this, "Цвет для данных", 152, 122, 124, 78);
    Placed(new QPushButton(QStringLiteral("Button4"), this), kOutOfBoundsPreview, 206, 100, 188, 64)->hide();

    // Each scale label reaches up to its edit: the dialog font draws these
    // words wider than the template's font did, and at 84 and 88 units they
    // were cut off ("минимальное значени").
    Placed(new QLabel(platform::ToQString("минимальное значение"), this), 1004, 7, 176, 87, 8)->hide();
    // The scale labels and edits stay hidden unless OnInitDialog finds scale_flag set.
    scale_min_ = Placed(new QLineEdit(this), 135, 94, 174, 44, 12);
    scale_min_->hide();
    Placed(new QLabel(platform::ToQString("максимальное значение"), this), 1000, 150, 176, 90, 8)->hide();
    scale_max_ = Placed(new QLineEdit(this), 136, 240, 174, 44, 12);
    scale_max_->hide();

    Placed(new QLabel(platform::ToQString(
               "интервал ручного задания в ручном режиме (например 2мин или 30сек)"),
                      this),
           0, 7, 196, 290, 8);
    period_ = Placed(new QLineEdit(this), 137, 300, 194, 80, 12);

    QPushButton* applyToAll = Button(this, "Задать аналогично цвета/фонты всех данных", 148, 7, 216, 200);
    QPushButton* ok = Button(this, "OK", 1, 290, 248, 50);
    ok->setDefault(true);
    QPushButton* cancel = Button(this, "Cancel", 2, 346, 248, 50);
    // The fixed size follows the template's units in the dialog's own font.
    setFixedSize(platform::DialogUnitsToPixels(font(), kTemplateWidth, kTemplateHeight));
    // The panes are created after every other control and raised, so they sit above the group
    // boxes. Slot 0 holds the normal pane, slot 1 the out-of-bounds one.
    for (bool outOfBounds : {false, true}) {
        const platform::Rect area = PreviewArea(outOfBounds);
        QWidget* pane = previews_[outOfBounds ? 1 : 0] = new PreviewPane(this, outOfBounds);
        pane->setGeometry(area.left, area.top, area.Width(), area.Height());
        pane->raise();
    }

    // A normal font button passes its out-of-bounds font as copyTo, so choosing a normal font
    // overwrites the alarm font too; the alarm buttons pass nullptr.
    connect(labelFont, &QPushButton::clicked, this,
            [this] { ChooseFont(copy_.labelFont, copy_.labelColour, &copy_.alarmLabelFont); });
    connect(valueFont, &QPushButton::clicked, this,
            [this] { ChooseFont(copy_.valueFont, copy_.valueColour, &copy_.alarmValueFont); });
    connect(alarmLabelFont, &QPushButton::clicked, this,
            [this] { ChooseFont(copy_.alarmLabelFont, copy_.alarmLabelColour, nullptr); });
    connect(alarmValueFont, &QPushButton::clicked, this,
            [this] { ChooseFont(copy_.alarmValueFont, copy_.alarmValueColour, nullptr); });
    connect(labelColour, &QPushButton::clicked, this, [this] { ChooseColourOf(copy_.labelColour); });
    connect(valueColour, &QPushButton::clicked, this, [this] { ChooseColourOf(copy_.valueColour); });
    connect(alarmLabelColour, &QPushButton::clicked, this, [this] { ChooseColourOf(copy_.alarmLabelColour); });
    connect(alarmValueColour, &QPushButton::clicked, this, [this] { ChooseColourOf(copy_.alarmValueColour); });
    connect(applyToAll, &QPushButton::clicked, this, [this] { OnBnClickedApplyToAll(); });
    connect(ok, &QPushButton::clicked, this, &QCD_FontSetForSpecificDataType::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int QCD_FontSetForSpecificDataType::DoModal() {
    // Calling exec directly would skip this, leaving the entry fields without the record's values
    // and the scale fields hidden.
    OnInitDialog();
    return platform::ExecWindowModal(*this);
}

bool QCD_FontSetForSpecificDataType::OnInitDialog() {
    if (scale_flag) {
        // These names are those given in the constructor: the two scale labels, then the minimum
        // and maximum edits.
        for (const char* id : {"1004", "1000", "135", "136"})
            if (QWidget* control = findChild<QWidget*>(QString::fromLatin1(id))) control->show();
        scale_min_->setText(Number(copy_.scaleMin));
        scale_max_->setText(Number(copy_.scaleMax));
    }
    period_->setText(platform::ToQString(ManualPeriodText(copy_.manualPeriod)));
    // The keyboard is in the first entry field when the dialog opens, its
    // text ready to be typed over; Enter there is OK, not a font button.
    QLineEdit* first = scale_flag ? scale_min_ : period_;
    first->setFocus();
    first->selectAll();
    std::string title = "Задание фонтов и цветов для " + name_;
    // With the ShowDialogIds global set, the title begins with the template's name.
    if (ShowDialogIds) title = "(ID=IDD_FONT_SET) " + title;
    setWindowTitle(platform::ToQString(title));
    return true;
}

void QCD_FontSetForSpecificDataType::ChooseFont(LOGFONT& font, COLORREF& colour, LOGFONT* copyTo) {
    // The chooser changes font and colour only when both dialogs end with OK; otherwise nothing is
    // repainted.
    if (!ChooseFontAndColour(this, font, colour)) return;
    // A normal font is also the out-of-bounds one until that is chosen.
    if (copyTo) *copyTo = font;
    RepaintPreviews();
}

void QCD_FontSetForSpecificDataType::ChooseColourOf(COLORREF& colour) {
    if (!ChooseColour(this, colour)) return;
    RepaintPreviews();
}

void QCD_FontSetForSpecificDataType::RepaintPreviews() {
    for (QWidget* pane : previews_) pane->update();
}

void QCD_FontSetForSpecificDataType::accept() {
    if (scale_flag) {
        // The ends are read into locals, so a refusal leaves the working copy as it was.
        int scaleMin = copy_.scaleMin, scaleMax = copy_.scaleMax;
        const char* refusal = nullptr;
        QLineEdit* refused = nullptr;
        // The first failing check wins: the minimum, then the maximum, then their order. With "10"
        // and "5" both ends read, but 10 >= 5 refuses the order, and the minimum's text is
        // selected.
        if (ReadScaleEnd(platform::FromQString(scale_min_->text()), scaleMin) == ScaleEndEntry::kRefused)
            refusal = kScaleMinUnreadable, refused = scale_min_;
        else if (ReadScaleEnd(platform::FromQString(scale_max_->text()), scaleMax) == ScaleEndEntry::kRefused)
            refusal = kScaleMaxUnreadable, refused = scale_max_;
        else if (scaleMin >= scaleMax)  // a scale without range would leave the curves blank
            refusal = kScaleOrderRefused, refused = scale_min_;
        if (refusal) {
            platform::ShowMessageBox(refusal, "", platform::MB_OK);
            platform::SelectForRetyping(*refused);
            return;
        }
        copy_.scaleMin = scaleMin;
        copy_.scaleMax = scaleMax;
    }
    // The target keeps its own boxRect. Save's result is not checked; per its header it is 0 even
    // when writing fails.
    target_->CopyFrom(copy_);
    target_->Save();
    QDialog::accept();
}

void QCD_FontSetForSpecificDataType::OnBnClickedApplyToAll() {
    if (platform::ShowMessageBox("Задать шрифты и цвета всех данных аналогично текущим", "",
                                 platform::MB_OKCANCEL) != platform::IDOK)
        return;
    // The order is value, label, out-of-bounds value, out-of-bounds label, as SetFonts expects.
    const LOGFONT fonts[4] = {copy_.valueFont, copy_.labelFont, copy_.alarmValueFont, copy_.alarmLabelFont};
    for (DataTypeDisplay* record :
         {&HeartRateDisplay, &SpO2Display, &TemperatureDisplay, &RespirationDisplay, &PressureDisplay}) {
        // The colours are set before SetFonts, which saves, so each settings file also gets the
        // new colours.
        record->valueColour = copy_.valueColour;
        record->labelColour = copy_.labelColour;
        record->alarmValueColour = copy_.alarmValueColour;
        record->alarmLabelColour = copy_.alarmLabelColour;
        record->SetFonts(fonts);
    }
    // This is the base class's accept, so the scale check and the copy into the target are both
    // skipped; the target changes only if it is one of the five records.
    QDialog::accept();
}

platform::Rect QCD_FontSetForSpecificDataType::PreviewArea(bool outOfBounds) const {
    const auto* area = findChild<QPushButton*>(QString::number(outOfBounds ? kOutOfBoundsPreview : kNormalPreview));
    const QRect g = area->geometry();
    // Geometry comes as x, y, width and height, and Rect wants right and bottom edges: x 10, y 20,
    // width 100, height 50 give {10, 20, 110, 70}.
    return {g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

void QCD_FontSetForSpecificDataType::DrawPreview(platform::DeviceContext& dc, const platform::Rect& area,
                                                 bool outOfBounds) const {
    const LOGFONT& labelFont = outOfBounds ? copy_.alarmLabelFont : copy_.labelFont;
    const LOGFONT& valueFont = outOfBounds ? copy_.alarmValueFont : copy_.valueFont;
    const COLORREF labelColour = outOfBounds ? copy_.alarmLabelColour : copy_.labelColour;
    const COLORREF valueColour = outOfBounds ? copy_.alarmValueColour : copy_.valueColour;

    int valueHeight = 0;
    {
        SelectFontScope font(valueFont, dc, 0);
        // The value font's height, measured on the width sample, is used to raise the label so
        // both texts share a vertical centre.
        valueHeight = dc.GetTextExtent(copy_.widthSample).cy;
    }
    dc.FillSolidRect(area, 0x000000);
    // With bottom alignment, the label and the value both end at y, two pixels above the area's
    // bottom.
    const unsigned oldAlign = dc.SetTextAlign(platform::TA_LEFT | platform::TA_BOTTOM);
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    const COLORREF oldColour = dc.GetTextColor();

    int x = area.left + 2;
    const int y = area.bottom - 2;
    {
        const std::string text = copy_.label + " ";
        SelectFontScope font(labelFont, labelColour, dc, 0, kKeepBackground);
        const platform::Size size = dc.GetTextExtent(text);
        // Value height 40 and label height 20 give raise 10: the label spans y-30 to y-10, and its
        // centre y-20 matches the value's.
        const int raise = valueHeight > size.cy ? (valueHeight - size.cy) / 2 : 0;
        dc.TextOut(x, y - raise, text);
        x += size.cx;
    }
    {
        // Only the out-of-bounds sample gets a trailing space.
        const std::string text = outOfBounds ? copy_.previewSample + " " : copy_.previewSample;
        SelectFontScope font(valueFont, valueColour, dc, 0, kKeepBackground);
        dc.TextOut(x, y, text);
        x += dc.GetTextExtent(text).cx;
    }
    // The span is the width left after the texts, less a 2-pixel margin; when the texts fill the
    // area, no curve is drawn.
    const int span = area.right - x - 2;
    if (span > 0) {
        const int middle = (area.top + area.bottom) / 2;
        const double amplitude = area.Height() / 2.0;
        std::vector<platform::Point> points;
        points.reserve(static_cast<size_t>(span) + 1);
        for (int i = 0; i <= span; ++i)
            points.push_back({x + i, middle + static_cast<int>(std::floor(std::sin(10.0 * i / span) * amplitude + 0.5))});
        // The curve uses a 1-pixel pen in the value colour; the old pen is put back at once.
        const platform::Pen oldPen = dc.SelectPen({platform::PS_SOLID, 1, valueColour});
        dc.Polyline(points.data(), static_cast<int>(points.size()));
        dc.SelectPen(oldPen);
    }
    // The text colour, background mode and alignment go back to their values from before drawing.
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    dc.SetTextAlign(oldAlign);
}
