#include "workstation/host/protocol_dialogs.h"

#include <locale.h>

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/locale.h"
#include "platform/message_box.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/entry_field.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/modality.h"
#include "platform/qt/qt_text.h"
#include "workstation/globals.h"
#include "workstation/host/protocol_host.h"

namespace {

// Numbers in these dialogs are written and read in the C locale, whatever
// locale the thread has.
class CNumericLocale {
public:
    CNumericLocale()
        : locale_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))),
          previous_(uselocale(locale_)) {}
    ~CNumericLocale() {
        uselocale(previous_);
        freelocale(locale_);
    }

private:
    locale_t locale_;
    locale_t previous_;
};

// The protocol's dialogs that take part in the placement, and the parts of
// each that must stay readable (its question line and its buttons), in its
// frame's coordinates.
constexpr char kPlaced[] = "protocolDialogPlaced";
constexpr char kReadable[] = "protocolDialogReadable";
// Pixels between two dialogs that stand apart.
constexpr int kApart = 4;

std::mutex anchor_mutex;
ServiceDialogAnchor& Anchor() {
    static ServiceDialogAnchor anchor;
    return anchor;
}

bool AskAnchor(QRect& info, QRect& list, std::vector<QRect>& keepClear) {
    ServiceDialogAnchor anchor;
    {
        std::lock_guard<std::mutex> lock(anchor_mutex);
        anchor = Anchor();
    }
    return anchor && anchor(info, list, keepClear);
}

// The frame the window system draws around a dialog (none without a window
// manager), known once its window exists.
QMargins FrameMargins(QDialog& dialog) {
    dialog.winId();
    return dialog.windowHandle() ? dialog.windowHandle()->frameMargins() : QMargins();
}
QSize FrameSize(QDialog& dialog) {
    const QMargins m = FrameMargins(dialog);
    return dialog.size() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// Without a window manager no frame and no title is drawn: what a dialog
// shows of its question and its buttons must not lie under another dialog.
void MarkReadable(QDialog& dialog, int questionBottom, int buttonsTop) {
    const int inner = FrameMargins(dialog).top();
    const QSize frame = FrameSize(dialog);
    const QRect question(0, 0, frame.width(), inner + questionBottom + 2);
    const QRect buttons(0, inner + buttonsTop - 2, frame.width(), frame.height() - (inner + buttonsTop - 2));
    dialog.setProperty(kPlaced, true);
    dialog.setProperty(kReadable, QVariantList{question, buttons});
}

QRect AvailableArea(const QWidget& dialog) {
    const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Moves `dialog` to the nearest place to `wanted` (its frame) where it
// covers no other open protocol dialog nor `keepClear`.
void PlaceAmongOpenDialogs(QDialog& dialog, const QRect& wanted, const std::vector<QRect>& keepClear) {
    std::vector<QRect> open, readable;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &dialog || !other->isVisible() || !other->property(kPlaced).isValid()) continue;
        const QRect frame = other->frameGeometry();
        open.push_back(frame);
        for (const QVariant& band : other->property(kReadable).toList())
            readable.push_back(band.toRect().translated(frame.topLeft()));
    }
    const QRect available = AvailableArea(dialog);
    if (available.isEmpty()) return;
    dialog.move(PlaceApart(wanted, open, readable, keepClear, available));
}

// The number entry and the choice: beside the information region, below the
// newest shown lines, apart from the other protocol dialogs open.
void PlaceBesideInfoRegion(QDialog& dialog, int questionBottom, int buttonsTop) {
    MarkReadable(dialog, questionBottom, buttonsTop);
    QRect info, list;
    std::vector<QRect> keepClear;
    if (!AskAnchor(info, list, keepClear)) return;
    const QSize size = FrameSize(dialog);
    PlaceAmongOpenDialogs(dialog, QRect(ServiceDialogPosition(size, info, list), size), keepClear);
}

// A doctor call stands where the window system puts it (the middle of the
// screen) unless it would cover another protocol dialog, the newest shown
// lines or the pump panels; two blocks may call at once.
void PlaceDoctorCall(QDialog& dialog, int questionBottom, int buttonsTop) {
    MarkReadable(dialog, questionBottom, buttonsTop);
    QRect info, list;
    std::vector<QRect> keepClear;
    AskAnchor(info, list, keepClear);
    const QRect available = AvailableArea(dialog);
    QRect wanted(QPoint(), FrameSize(dialog));
    wanted.moveCenter(available.center());
    PlaceAmongOpenDialogs(dialog, wanted, keepClear);
}

Qt::WindowFlags ModalFrame() {
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

QPushButton* Button(QDialog* dialog, const char* text, int id, const QRect& geometry) {
    auto* button = new QPushButton(platform::ToQString(text), dialog);
    button->setObjectName(QString::number(id));
    button->setGeometry(geometry);
    return button;
}

QRect Units(const QDialog* dialog, int x, int y, int width, int height) {
    return platform::DialogRectToPixels(dialog->font(), x, y, width, height);
}

}  // namespace

void SetServiceDialogAnchor(ServiceDialogAnchor anchor) {
    std::lock_guard<std::mutex> lock(anchor_mutex);
    Anchor() = std::move(anchor);
}

QPoint ServiceDialogPosition(const QSize& size, const QRect& infoRegion, const QRect& showList) {
    const int right = infoRegion.x() + infoRegion.width();
    return QPoint(std::max(0, right - size.width()), showList.y() + showList.height() - size.height());
}

QPoint PlaceApart(const QRect& wanted, const std::vector<QRect>& open, const std::vector<QRect>& readable,
                  const std::vector<QRect>& keepClear, const QRect& available) {
    const QSize size = wanted.size();
    // The nearest place clear of `avoid`: beside one of its rectangles, at
    // an edge of the area, or in line with `wanted`.
    auto nearest = [&](const std::vector<QRect>& avoid, QPoint& found) {
        std::vector<int> xs{wanted.x(), available.left(), available.right() + 1 - size.width()};
        std::vector<int> ys{wanted.y(), available.top(), available.bottom() + 1 - size.height()};
        for (const QRect& r : avoid) {
            xs.push_back(r.left() - size.width() - kApart);
            xs.push_back(r.right() + 1 + kApart);
            ys.push_back(r.top() - size.height() - kApart);
            ys.push_back(r.bottom() + 1 + kApart);
        }
        int best = -1;
        for (int x : xs)
            for (int y : ys) {
                const QRect place(QPoint(x, y), size);
                if (!available.contains(place)) continue;
                if (std::any_of(avoid.begin(), avoid.end(), [&](const QRect& r) { return r.intersects(place); }))
                    continue;
                const int distance = std::abs(x - wanted.x()) + std::abs(y - wanted.y());
                if (best < 0 || distance < best) {
                    best = distance;
                    found = QPoint(x, y);
                }
            }
        return best >= 0;
    };
    auto joined = [](std::vector<QRect> a, const std::vector<QRect>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    QPoint found;
    if (nearest(joined(open, keepClear), found)) return found;
    // The screen has no room for that: the other dialogs' questions and
    // buttons stay readable.
    if (nearest(joined(readable, keepClear), found) || nearest(readable, found)) return found;
    return QPoint(std::clamp(wanted.x(), available.left(), std::max(available.left(), available.right() + 1 - size.width())),
                  std::clamp(wanted.y(), available.top(), std::max(available.top(), available.bottom() + 1 - size.height())));
}

// ---------------------------------------------------------------------------

QCD_InputDoubleValue::QCD_InputDoubleValue(const std::string& question, double lower,
                                           double upper, QWidget* parent)
    : QDialog(parent, ModalFrame()),
      question_(question),
      // Bounds given the wrong way round still make a range: otherwise no
      // value could ever close the dialog and its block would hang.
      lower_(std::min(lower, upper)),
      upper_(std::max(lower, upper)) {
    setWindowTitle(platform::ToQString("Ввод значения"));
    setFixedSize(platform::DialogUnitsToPixels(font(), 316, 101));
    auto edit = [this](int id, const QRect& geometry, bool read_only) {
        auto* line = new QLineEdit(this);
        line->setObjectName(QString::number(id));
        line->setGeometry(geometry);
        line->setReadOnly(read_only);
        if (read_only) line->setAlignment(Qt::AlignCenter);
        return line;
    };
    question_edit_ = edit(135, Units(this, 7, 7, 302, 14), true);
    range_edit_ = edit(136, Units(this, 7, 29, 302, 14), true);
    entry_edit_ = edit(137, Units(this, 86, 49, 142, 14), false);
    QPushButton* ok = Button(this, "OK", 1, Units(this, 133, 80, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    Button(this, "Cancel", 2, Units(this, 209, 80, 50, 14))->hide();
}

int QCD_InputDoubleValue::DoModal() {
    OnInitDialog();
    return exec();
}

void QCD_InputDoubleValue::Open() {
    OnInitDialog();
    platform::ShowAndActivate(*this);
}

bool QCD_InputDoubleValue::OnInitDialog() {
    text135_ = question_;
    char range[160];
    {
        CNumericLocale c_numbers;
        std::snprintf(range, sizeof range, "Значения должны лежать в диапазоне от %lg до %lg",
                      lower_, upper_);
    }
    text136_ = range;
    question_edit_->setText(platform::ToQString(text135_));
    range_edit_->setText(platform::ToQString(text136_));
    entry_edit_->setText(platform::ToQString(text137_));
    PlaceBesideInfoRegion(*this, range_edit_->geometry().bottom(), findChild<QPushButton*>(QStringLiteral("1"))->y());
    entry_edit_->raise();
    entry_edit_->setFocus();
    return true;
}

void QCD_InputDoubleValue::OnBnClickedOk() {
    text135_ = platform::FromQString(question_edit_->text());
    text136_ = platform::FromQString(range_edit_->text());
    text137_ = platform::FromQString(entry_edit_->text());
    // A decimal comma is the point; a text that is not wholly a decimal
    // number is no value.
    double value = 0;
    if (!platform::ReadWholeNumber(text137_, value)) {
        platform::ShowMessageBox(platform::RefusedNumberText("Значение не задано", text137_), AppName,
                                 platform::MB_OK);
        platform::SelectForRetyping(*entry_edit_);
        return;
    }
    if (value < lower_ || value > upper_) {
        platform::ShowMessageBox("Вводимое значение лежит вне диапазона", AppName, platform::MB_OK);
        platform::SelectForRetyping(*entry_edit_);
        return;
    }
    result_ = value;
    done(QDialog::Accepted);
}

// ---------------------------------------------------------------------------

QCD_FSelect::QCD_FSelect(const std::string& question, const char* const labels[kPairs],
                         const double values[kPairs], QWidget* parent)
    : QDialog(parent, ModalFrame()), question_(question) {
    for (int i = 0; i < kPairs; ++i) {
        labels_[i] = labels[i] ? labels[i] : "";
        values_[i] = values[i];
    }
    setWindowTitle(QStringLiteral("Dialog"));
    setFixedSize(platform::DialogUnitsToPixels(font(), 316, 159));
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < kButtons; ++i) {
        buttons_[i] = new QRadioButton(QStringLiteral("Radio1"), this);
        buttons_[i]->setObjectName(QString::number(1007 + i));
        buttons_[i]->setGeometry(Units(this, 7, 7 + 11 * i, 302, 10));
        group->addButton(buttons_[i], i);
    }
    // No title is drawn without a window manager: the question stands
    // inside as well, above the answers.
    question_label_ = new QLabel(this);
    question_label_->setObjectName(QStringLiteral("question"));
    question_label_->setTextFormat(Qt::PlainText);
    question_label_->setWordWrap(true);
    question_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    question_label_->setGeometry(Units(this, 7, 7, 302, 10));
    ok_ = Button(this, "OK", 1, Units(this, 133, 138, 50, 14));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    Button(this, "Cancel", 2, Units(this, 259, 138, 50, 14))->hide();
}

int QCD_FSelect::DoModal() {
    OnInitDialog();
    return exec();
}

void QCD_FSelect::Open() {
    OnInitDialog();
    platform::ShowAndActivate(*this);
}

bool QCD_FSelect::OnInitDialog() {
    buttons_[selected_]->setChecked(true);
    QRadioButton* last_shown = buttons_[0];
    for (int i = 0; i < kButtons; ++i) {
        if (labels_[i].empty()) {
            buttons_[i]->hide();
        } else {
            buttons_[i]->setText(platform::ToQString(labels_[i]));
            last_shown = buttons_[i];
        }
    }
    const int cut = buttons_[kButtons - 1]->geometry().bottom() - last_shown->geometry().bottom();
    // The question, wrapped to the answers' width and as high as it needs;
    // the answers and OK move down below it.
    question_label_->setText(platform::ToQString(question_));
    const int question_height = question_label_->heightForWidth(question_label_->width());
    question_label_->resize(question_label_->width(), question_height);
    const int shift = question_height + Units(this, 0, 0, 0, 4).height();
    for (QRadioButton* button : buttons_) button->move(button->x(), button->y() + shift);
    setFixedSize(width(), height() - cut + shift);
    ok_->move(ok_->x(), ok_->y() - cut + shift);
    PlaceBesideInfoRegion(*this, question_label_->geometry().bottom(), ok_->y());
    setWindowTitle(platform::ToQString(question_));
    return true;
}

void QCD_FSelect::OnBnClickedOk() {
    selected_ = -1;
    for (int i = 0; i < kButtons; ++i)
        if (buttons_[i]->isChecked()) selected_ = i;
    result_ = 0;
    if (selected_ >= 0 && selected_ < kPairs) result_ = values_[selected_];
    done(QDialog::Accepted);
}

// ---------------------------------------------------------------------------

QCD_DoctorCall::QCD_DoctorCall(int seconds, const std::string& text, const std::string& header,
                               QWidget* parent)
    : QDialog(parent, ModalFrame()), seconds_(seconds), text_(text), header_(header) {
    setWindowTitle(platform::ToQString("Вызов врача!!!!!!!!!!!!!"));
    setFixedSize(platform::DialogUnitsToPixels(font(), 316, 107));
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName(QStringLiteral("135"));
    edit->setGeometry(Units(this, 7, 7, 302, 56));
    edit->setReadOnly(true);
    edit->hide();
    ok_ = Button(this, "OK", 1, Units(this, 131, 86, 50, 14));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    Button(this, "Cancel", 2, Units(this, 259, 86, 50, 14))->hide();
}

int QCD_DoctorCall::DoModal() {
    OnInitDialog();
    return exec();
}

void QCD_DoctorCall::Open() {
    OnInitDialog();
    platform::ShowAndActivate(*this);
}

bool QCD_DoctorCall::OnInitDialog() {
    findChild<QPlainTextEdit*>(QStringLiteral("135"))->setPlainText(platform::ToQString(text_));
    if (!header_.empty()) setWindowTitle(platform::ToQString(header_));
    PlaceDoctorCall(*this, TextRect().top() + HeaderHeight(), ok_->y());
    if (seconds_ < 0) {
        // Closed as soon as its loop runs: the red line stays in the shown strings.
        QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
    } else if (seconds_ > 0) {
        remaining_ms_ = static_cast<int64_t>(seconds_) * 1000;
        timer_ = new QTimer(this);
        timer_->setSingleShot(true);
        // A coarse timer may fire up to 5 % early: the window stays its full time.
        timer_->setTimerType(Qt::PreciseTimer);
        connect(timer_, &QTimer::timeout, this, [this] { ArmTimer(); });
        timer_id_ = 101;
        ArmTimer();
    }
    return true;
}

// A time beyond what one timer holds is waited for in pieces.
void QCD_DoctorCall::ArmTimer() {
    constexpr int64_t kLongestPieceMs = 24LL * 3600 * 1000;
    if (remaining_ms_ <= 0) {
        AutoCloseTimerProc();
        return;
    }
    const int64_t piece = std::min(remaining_ms_, kLongestPieceMs);
    remaining_ms_ -= piece;
    timer_->start(static_cast<int>(piece));
}

void QCD_DoctorCall::AutoCloseTimerProc() {
    if (timer_) timer_->stop();
    timer_id_ = 0;
    if (isVisible()) done(QDialog::Accepted);
}

QRect QCD_DoctorCall::TextRect() const {
    const QSize inset = platform::DialogUnitsToPixels(font(), 5, 5);
    return QRect(QPoint(inset.width(), inset.height()), QPoint(width() - inset.width() - 1, ok_->geometry().top() - 4 - 1));
}

QFont QCD_DoctorCall::HeaderFont() const {
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

int QCD_DoctorCall::HeaderHeight() const {
    if (header_.empty()) return 0;
    const QRect text_rect = TextRect();
    return QFontMetrics(HeaderFont())
               .boundingRect(text_rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, platform::ToQString(header_))
               .height() +
           2;
}

void QCD_DoctorCall::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 0, 0));
    QRect text_rect = TextRect();
    painter.setClipRect(text_rect);
    painter.setPen(Qt::black);
    // Without a window manager no title is drawn: the header, which names
    // the block that calls, stands inside, above the text.
    if (!header_.empty()) {
        painter.setFont(HeaderFont());
        painter.drawText(text_rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, platform::ToQString(header_));
        text_rect.setTop(text_rect.top() + HeaderHeight());
    }
    painter.setFont(font());
    painter.drawText(text_rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     platform::ToQString(text_));
}

// ---------------------------------------------------------------------------

namespace {

// Runs a dialog built by `make` until it closes and gives `read` of it: a
// window of its own on the GUI thread, beside the main window and the other
// service dialogs, while the asking thread waits.
template <class Dialog, class Result>
Result RunServiceDialog(const std::function<Dialog*()>& make,
                        const std::function<Result(Dialog&)>& read) {
    return platform::WaitForDialog<Result>(
        [make]() -> QDialog* { return make(); },
        [read](QDialog& dialog, int) { return read(static_cast<Dialog&>(dialog)); },
        [](QDialog& dialog) { static_cast<Dialog&>(dialog).Open(); });
}

}  // namespace

void InstallProtocolServiceDialogs(QWidget* mainWindow) {
    // Read on the GUI thread only: the window may be gone when a block asks.
    auto window = std::make_shared<QPointer<QWidget>>(mainWindow);
    ServiceDialogs dialogs;
    dialogs.inputValue = [](const char* text, double min, double max) {
        const std::string question = text;
        return RunServiceDialog<QCD_InputDoubleValue, double>(
            [question, min, max] { return new QCD_InputDoubleValue(question, min, max); },
            [](QCD_InputDoubleValue& dialog) { return dialog.Result(); });
    };
    dialogs.selectValue = [](const char* text, const char* const labels[11], const double values[11]) {
        // The texts are the caller's only during the call: the dialog keeps copies.
        const std::string question = text;
        auto copies = std::make_shared<std::vector<std::string>>();
        std::vector<double> numbers(values, values + 11);
        for (int i = 0; i < 11; ++i) copies->push_back(labels[i] ? labels[i] : "");
        return RunServiceDialog<QCD_FSelect, double>(
            [question, copies, numbers] {
                const char* pointers[11];
                for (int i = 0; i < 11; ++i) pointers[i] = (*copies)[i].c_str();
                return new QCD_FSelect(question, pointers, numbers.data());
            },
            [](QCD_FSelect& dialog) { return dialog.Result(); });
    };
    dialogs.doctorCall = [](int seconds, const char* text, const char* header) {
        const std::string body = text, title = header;
        RunServiceDialog<QCD_DoctorCall, int>(
            [seconds, body, title] { return new QCD_DoctorCall(seconds, body, title); },
            [](QCD_DoctorCall&) { return 0; });
    };
    if (mainWindow)
        dialogs.invalidateMainWindow = [window] {
            platform::PostToGuiThread([window] {
                if (*window) (*window)->update();
            });
        };
    SetServiceDialogs(std::move(dialogs));
}
