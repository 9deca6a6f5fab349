/*
 * The Qt message window that the log threads drive. InstallMessageWindow installs a host that runs
 * the threads' work on the GUI thread and makes a CQD_MessageBox there, hidden and filled from the
 * log file. The constructor places the controls, OnInitDialog records their rectangles, and
 * resizeEvent moves or stretches each control by the change in size against those rectangles.
 * ShowAtPlace ties showing and hiding to docking: the dock corner is kept in a place file under
 * the data root, written when a corner button is clicked and deleted when the user moves the
 * window; ignoreMoves keeps the window's own moves from counting as the user's.
 */
#include "logwindow/message_box.h"

#include <algorithm>

#include <QCheckBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QMoveEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSlider>
#include <QTextBlock>
#include <cstdio>
#include <optional>
#include <string>

#include "logwindow/load_log.h"
#include "logwindow/log_settings.h"
#include "logwindow/log_threads.h"
#include "logwindow/window_rules.h"
#include "platform/dialog_ids.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/qt/gui_thread.h"
#include "platform/qt/qt_text.h"
#include "platform/text.h"

namespace {

// The client size the window is made with, unless the top buttons' texts need it wider;
// kMinSliderWidth is the least room left for the slider between them.
constexpr int kClientWidth = 460;
constexpr int kClientHeight = 340;
constexpr int kMinSliderWidth = 130;
constexpr int kIdOk = 1;
constexpr int kCornerIds[4] = {121, 122, 123, 124};  // LT, LB, RT, RB
// Dock corners are numbered 1 left top, 2 right top, 3 left bottom, 4 right bottom, as paintEvent
// reads them (2 and 4 right, 3 and 4 bottom); so button 1, LB, docks to corner 3.
constexpr int kCornerOf[4] = {1, 3, 2, 4};           // dock corner of each button
const char* const kCornerCaptions[4] = {"LT", "LB", "RT", "RB"};

// Each control's object name is its id written as a decimal number.
QString IdName(int id) { return QString::number(id); }

// The file that ShowAtPlace reads and writes the dock corner in and moveEvent deletes.
std::string PlacePath() { return platform::DataRoot() + kLogPlaceFile; }

// The log lines keep their code page 1251 bytes beside the shown text.
constexpr int kBytesRole = Qt::UserRole;

class MessageWindowHost : public LogWindowHost {
public:
    // A QPointer, so it turns null if the program's window is destroyed, and MoveBeside then does
    // nothing.
    QPointer<QWidget> beside;
    void Post(std::function<void()> work) override { platform::PostToGuiThread(std::move(work)); }
    bool OnOwnerThread() override { return platform::IsGuiThread(); }
    std::unique_ptr<LogWindow> CreateLogWindow(const std::string& path) override {
        auto window = std::make_unique<CQD_MessageBox>(path, nullptr);
        window->SetBeside(beside);
        // Hidden first, so the window appears only when the log threads show it; its moves here do
        // not undock it.
        window->ignoreMoves = 1;
        window->ShowAtPlace(kLogWindowHide);
        window->ignoreMoves = 0;
        // The path the window reads, erases and opens is rebuilt from the current settings,
        // replacing the one it was made with; LoadLog then fills the list with the marker line.
        window->logPath = platform::DataRoot() + CurrentLogSettings().logFileName;
        window->LoadLog(window->logPath, 1);
        return window;
    }
};

}  // namespace

int& LogWindowAlpha() {
    // Read from the settings once, at the first call; the slider changes it from then on.
    static int alpha = CurrentLogSettings().startAlpha;
    return alpha;
}

void InstallMessageWindow(QWidget* beside) {
    // The host lives for the whole process; a later call only changes the window it opens beside.
    static MessageWindowHost host;
    host.beside = beside;
    SetLogWindowHost(&host);
}

bool OpenInNotepad(const std::string& file, std::string* tried) {
    const std::vector<std::string> arguments = {platform::ToFsPath(file)};
    const std::optional<std::string> editor = platform::EnvironmentValue("KAVREL_EDITOR");
    // An empty KAVREL_EDITOR counts as unset, and xdg-open is the fallback when the named program
    // cannot be started.
    const bool named = editor && !editor->empty();
    if (named && platform::StartProgram(*editor, arguments)) return true;
    if (platform::StartProgram("xdg-open", arguments)) return true;
    // `tried` is filled only on failure; the editor's name is converted from UTF-8 so the whole
    // message is in code page 1251.
    if (tried) {
        *tried = named ? "ни программа из KAVREL_EDITOR (" + platform::Utf8ToCp1251(*editor) + "), ни xdg-open"
                       : "xdg-open (KAVREL_EDITOR не задана)";
    }
    return false;
}

// ---- corner buttons

CornerButton::CornerButton(int corner, const QString& caption, QWidget* parent)
    : QAbstractButton(parent), corner_(corner) {
    setText(caption);
    setToolTip(caption);
    setFocusPolicy(Qt::NoFocus);
}

void CornerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect box = rect();
    bool down = isDown();
    painter.fillRect(box, palette().button());
    // A raised bevel, sunk while pressed.
    QColor light = palette().light().color(), dark = palette().dark().color();
    painter.setPen(down ? dark : light);
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    painter.setPen(down ? light : dark);
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
    // A 3-by-3 mark in the corner the button docks to.
    bool right = corner_ == 2 || corner_ == 4;
    bool bottom = corner_ == 3 || corner_ == 4;
    int offset = down ? 1 : 0;
    // On a 9-pixel button a right-hand mark starts at x = 9 - 5 = 4 and covers 4 to 6; a left-hand
    // one covers 2 to 4; pressing shifts it down and right by 1.
    int x = (right ? box.width() - 5 : 2) + offset;
    int y = (bottom ? box.height() - 5 : 2) + offset;
    painter.fillRect(x, y, 3, 3, palette().buttonText());
}

// ---- the window

CQD_MessageBox::CQD_MessageBox(const std::string& path, QWidget* parent)
    : QDialog(parent), logPath(path) {
    const LogSettings& settings = CurrentLogSettings();
    setWindowTitle(platform::ToQString(settings.caption));
    setModal(false);

    eraseButton_ = new QPushButton(platform::ToQString("Стереть все сообщения"), this);
    eraseButton_->setObjectName(IdName(settings.eraseButtonId));
    eraseButton_->setAutoDefault(false);
    showAllButton_ = new QPushButton(platform::ToQString("Показать все сообщения"), this);
    showAllButton_->setObjectName(IdName(settings.showAllButtonId));
    showAllButton_->setAutoDefault(false);
    // The two top buttons take the width their texts need in the window's
    // font, the slider the room between them; the window widens to fit.
    const int eraseWidth = std::max(150, eraseButton_->sizeHint().width());
    const int showAllWidth = std::max(150, showAllButton_->sizeHint().width());
    const int topHeight = std::max(23, std::max(eraseButton_->sizeHint().height(),
                                                showAllButton_->sizeHint().height()));
    // With both buttons at 150 pixels this gives max(460, 7 + 150 + 8 + 130 + 8 + 150 + 7 = 460) =
    // 460, and the slider is 453 - 150 - 8 - 165 = 130 wide.
    clientWidth_ = std::max(kClientWidth, 7 + eraseWidth + 8 + kMinSliderWidth + 8 + showAllWidth + 7);
    resize(clientWidth_, kClientHeight);
    const int right = clientWidth_ - 7;  // the right edge of the controls
    eraseButton_->setGeometry(7, 7, eraseWidth, topHeight);
    showAllButton_->setGeometry(right - showAllWidth, 7, showAllWidth, topHeight);

    transparency = new QSlider(Qt::Horizontal, this);
    transparency->setObjectName(IdName(settings.sliderId));
    const int sliderLeft = 7 + eraseWidth + 8;
    // The 20-pixel slider is centred in the top row: with topHeight 23 its top is 7 + 1 = 8.
    transparency->setGeometry(sliderLeft, 7 + (topHeight - 20) / 2,
                              right - showAllWidth - 8 - sliderLeft, 20);

    // With topHeight 23 the list runs from 36 down to 216, leaving a 6-pixel gap above the detail
    // field at 222.
    const int listTop = 7 + topHeight + 6;
    list = new QListWidget(this);
    list->setObjectName(IdName(settings.listId));
    list->setGeometry(7, listTop, right - 7, 216 - listTop);

    detail = new QPlainTextEdit(this);
    detail->setObjectName(IdName(settings.detailId));
    detail->setGeometry(7, 222, right - 7, 50);
    detail->setReadOnly(true);
    detail->setLineWrapMode(QPlainTextEdit::NoWrap);

    noPopupCheck_ = new QCheckBox(platform::ToQString(settings.noPopupText), this);
    noPopupCheck_->setObjectName(IdName(settings.noPopupCheckId));
    noPopupCheck_->setGeometry(7, 280, 300, 17);

    showWarningsCheck_ = new QCheckBox(platform::ToQString(settings.showWarningsText), this);
    showWarningsCheck_->setObjectName(IdName(settings.showWarningsCheckId));
    showWarningsCheck_->setGeometry(7, 299, 300, 17);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(IdName(kIdOk));
    okButton_->setGeometry(right - 80, 312, 80, 22);
    okButton_->setDefault(true);

    // Made only when the settings give a help id; though hidden, resizeEvent still moves it.
    if (settings.helpButtonId != 0) {
        // The translator's window carries a help button that is never shown.
        helpButton_ = new QPushButton(platform::ToQString("&Справка"), this);
        helpButton_->setObjectName(IdName(settings.helpButtonId));
        helpButton_->setGeometry(right - 168, 312, 80, 22);
        helpButton_->hide();
    }

    connect(okButton_, &QPushButton::clicked, this, &CQD_MessageBox::accept);
    connect(eraseButton_, &QPushButton::clicked, this, [this] { OnBnClickedErase(); });
    connect(showAllButton_, &QPushButton::clicked, this, [this] { OnBnClickedShowAll(); });
    // Ticking the no-pop-up check only copies both checks into the members.
    connect(noPopupCheck_, &QCheckBox::clicked, this, [this] { ReadControls(); });
    connect(showWarningsCheck_, &QCheckBox::clicked, this, [this] { OnBnClickedShowWarnings(); });
    connect(list, &QListWidget::currentRowChanged, this, [this] { OnSelectLine(); });
    connect(transparency, &QSlider::actionTriggered, this, [this](int action) { OnHScroll(action); });

    // OnInitDialog must run after every control is placed at the made size, since it records those
    // rectangles; WriteControls then puts the member defaults (no pop-up on, warnings off) into
    // the checks.
    OnInitDialog();
    WriteControls();
}

void CQD_MessageBox::OnInitDialog() {
    layout_.client = QRect(0, 0, clientWidth_, kClientHeight);
    layout_.ok = okButton_->geometry();
    layout_.list = list->geometry();
    layout_.noPopup = noPopupCheck_->geometry();
    layout_.showWarnings = showWarningsCheck_->geometry();
    layout_.showAll = showAllButton_->geometry();
    layout_.detail = detail->geometry();
    if (helpButton_) layout_.help = helpButton_->geometry();
    // resizeEvent does nothing until this is set.
    layoutReady = true;

    // Two rows of two above the OK button at the right edge.
    const int x = layout_.client.right() + 1 + 19;
    const int y = layout_.ok.top() - 22;
    const QRect places[4] = {
        QRect(QPoint(x - 42, y), QPoint(x - 33, y + 9)),
        QRect(QPoint(x - 42, y + 10), QPoint(x - 33, y + 19)),
        QRect(QPoint(x - 32, y), QPoint(x - 23, y + 9)),
        QRect(QPoint(x - 32, y + 10), QPoint(x - 23, y + 19)),
    };
    for (int i = 0; i < 4; ++i) {
        cornerButtons[i] = new CornerButton(kCornerOf[i], QString::fromLatin1(kCornerCaptions[i]), this);
        cornerButtons[i]->setObjectName(IdName(kCornerIds[i]));
        cornerButtons[i]->setGeometry(places[i].x(), places[i].y(), 9, 9);
        layout_.corners[i] = cornerButtons[i]->geometry();
        const int corner = kCornerOf[i];
        connect(cornerButtons[i], &QAbstractButton::clicked, this, [this, corner] { OnDock(corner); });
    }

    ApplyAlpha();
    transparency->setRange(kAlphaMin, kAlphaSliderMax);
    transparency->setPageStep(kAlphaPageStep);
    // setValue does not emit actionTriggered, so OnHScroll is not called here.
    transparency->setValue(LogWindowAlpha());
    const LogSettings& settings = CurrentLogSettings();
    // The dialog's id joins the title only when the settings name a dialog symbol and
    // ShowDialogIds is set.
    if (*settings.dialogSymbol && ShowDialogIds)
        setWindowTitle(platform::ToQString(std::string("(ID=") + settings.dialogSymbol + ") " + settings.caption));
}

void CQD_MessageBox::ReadControls() {
    // The members hold 0 or 1.
    noPopup = noPopupCheck_->isChecked() ? 1 : 0;
    showWarnings = showWarningsCheck_->isChecked() ? 1 : 0;
}

void CQD_MessageBox::WriteControls() {
    noPopupCheck_->setChecked(noPopup != 0);
    showWarningsCheck_->setChecked(showWarnings != 0);
}

// ---- what the log threads ask of the window

void CQD_MessageBox::InsertLine(const std::string& line, int index) {
    auto* item = new QListWidgetItem(platform::ToQString(line));
    // The detail field later works from these bytes rather than from the shown text.
    item->setData(kBytesRole, QByteArray(line.data(), static_cast<int>(line.size())));
    list->insertItem(index, item);
}

int CQD_MessageBox::LineCount() const { return list->count(); }

void CQD_MessageBox::DeleteLine(int index) { delete list->takeItem(index); }

void CQD_MessageBox::Repaint() { update(); }

bool CQD_MessageBox::IsShown() const { return isVisible(); }

bool CQD_MessageBox::NoPopup() { return noPopup != 0; }

void CQD_MessageBox::SetNoPopup() {
    // Read first, so that WriteControls does not undo a change the user made to the warnings
    // check.
    ReadControls();
    noPopup = 1;
    WriteControls();
}

void CQD_MessageBox::LoadLog(const std::string& path, int withMarker) {
    std::vector<std::string> lines;
    // The list is replaced only when the file could be loaded; otherwise it stays as it was. Lines
    // go in in their order, the first on top.
    if (LoadLogFile(path, showWarnings != 0, withMarker != 0, LogClock().Get().WallNow(), lines)) {
        list->clear();
        for (size_t i = 0; i < lines.size(); ++i) InsertLine(lines[i], static_cast<int>(i));
        WriteControls();
    }
}

// Returns whether the window was visible before a hide or show, and 0 when saving the corner. A
// show takes a nonzero corner from the place file and writes it back; a save writes the current
// corner. Each mode moves a docked window to its corner.
int CQD_MessageBox::ShowAtPlace(int mode) {
    const std::string placePath = PlacePath();
    if (mode == kLogWindowSaveCorner) WriteDockCorner(placePath, dockCorner);
    if (mode == kLogWindowShow) {
        if (int corner = ReadDockCorner(placePath)) {
            dockCorner = corner;
            WriteDockCorner(placePath, dockCorner);
        }
    }
    const int wasIgnoring = ignoreMoves;
    ignoreMoves = 1;
    MoveToCorner();
    // Undocked, its first place is beside the program's window, whose
    // fields it would otherwise cover.
    const bool first = mode == kLogWindowShow && !placed_ && dockCorner == 0;
    if (first) MoveBeside();
    int result = 0;
    if (mode != kLogWindowSaveCorner) {
        result = isVisible() ? 1 : 0;
        setVisible(mode != kLogWindowHide);
        // A window shown for the first time has only now got its frame.
        if (mode == kLogWindowShow) {
            MoveToCorner();
            if (first) MoveBeside();
            placed_ = true;
        }
    }
    ignoreMoves = wasIgnoring;
    return result;
}

void CQD_MessageBox::MoveToCorner() {
    if (dockCorner == 0) return;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = frameGeometry();
    int x, y;
    // The area's right and bottom are passed as left plus width and top plus height, one past the
    // last pixel.
    DockedTopLeft(dockCorner, {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()},
                  frame.width(), frame.height(), x, y);
    move(x, y);
    // Recorded so that moveEvent can tell the window manager's report of this place from a move by
    // the user.
    dockedAt_ = QPoint(x, y);
}

void CQD_MessageBox::MoveBeside() {
    // Does nothing unless the program's window exists and is visible; it uses that window's
    // screen, or the primary one when it has none.
    if (!beside_ || !beside_->isVisible()) return;
    QScreen* screen = beside_->screen() ? beside_->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const QRect owner = beside_->frameGeometry();
    const QRect frame = frameGeometry();
    int x, y;
    BesideTopLeft({area.left(), area.top(), area.left() + area.width(), area.top() + area.height()},
                  {owner.left(), owner.top(), owner.left() + owner.width(), owner.top() + owner.height()},
                  frame.width(), frame.height(), x, y);
    // The frame's top-left goes there; move() places the frame.
    move(x, y);
}

// ---- the user's actions

void CQD_MessageBox::accept() {
    // The window's place as the user closed it.
    closedRect = geometry();
    QDialog::accept();
}

void CQD_MessageBox::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // A window manager may report the docked place once more; only a move
    // elsewhere is the user's.
    if (ignoreMoves || pos() == dockedAt_) return;
    // A move by the user undocks the window and deletes the place file, so the next show leaves it
    // where the user put it.
    dockCorner = 0;
    dockedAt_ = QPoint(-1, -1);
    std::remove(platform::ToFsPath(PlacePath()).c_str());
}

void CQD_MessageBox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!layoutReady) return;
    // dx and dy are the change from the made size: OK, help and the corner buttons keep their
    // distance to the bottom right, the list and detail field widen (the list also grows taller),
    // the checks move down, and the right-hand top button moves right. At 100 wider, OK moves from
    // x 373 to 473.
    const int dx = width() - layout_.client.width();
    const int dy = height() - layout_.client.height();
    okButton_->setGeometry(layout_.ok.translated(dx, dy));
    if (helpButton_) helpButton_->setGeometry(layout_.help.translated(dx, dy));
    for (int i = 0; i < 4; ++i) cornerButtons[i]->setGeometry(layout_.corners[i].translated(dx, dy));
    list->setGeometry(layout_.list.adjusted(0, 0, dx, dy));
    detail->setGeometry(layout_.detail.adjusted(0, dy, dx, dy));
    noPopupCheck_->setGeometry(layout_.noPopup.translated(0, dy));
    showWarningsCheck_->setGeometry(layout_.showWarnings.translated(0, dy));
    showAllButton_->setGeometry(layout_.showAll.translated(dx, 0));
    update();
}

void CQD_MessageBox::OnBnClickedErase() {
    // Asks before erasing; on yes the log file is deleted and the list emptied at once.
    if (platform::ShowMessageBox("Стереть все сообщения?", "", platform::MB_YESNO) != platform::IDYES) return;
    std::remove(platform::ToFsPath(logPath).c_str());
    list->clear();
    WriteControls();
}

void CQD_MessageBox::OnBnClickedShowAll() {
    std::string tried;
    // On failure the message names what was tried and where the log file lies.
    if (OpenInNotepad(logPath, &tried)) return;
    platform::ShowMessageBox("Не удается показать все сообщения: не запускается " + tried +
                                 ".\nФайл сообщений: " + logPath,
                             "", platform::MB_OK);
}

void CQD_MessageBox::OnBnClickedShowWarnings() {
    ReadControls();
    // The list is reloaded from the file with the new filter and without a marker line.
    LoadLog(logPath, 0);
    WriteControls();
}

void CQD_MessageBox::OnSelectLine() {
    ReadControls();
    QListWidgetItem* item = list->currentItem();
    if (item) {
        QByteArray bytes = item->data(kBytesRole).toByteArray();
        std::string text = SubstituteIdTexts(std::string(bytes.constData(), bytes.size()));
        // Character positions as the field lays them out, against its width.
        const QFontMetrics metrics(detail->font());
        const int left = static_cast<int>(detail->document()->documentMargin());
        const int width = detail->viewport()->width();
        text = WrapDetailText(text, [&](std::string_view line, size_t index) {
            // Tells the wrapper whether the first `index` bytes of a line, set at the field's left
            // margin in its font, would run past the field's visible width.
            return left + metrics.horizontalAdvance(platform::ToQString(line.substr(0, index))) > width;
        });
        QString shown = platform::ToQString(text);
        // Line breaks are cut to a single newline for the plain-text field.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        detail->setPlainText(shown);
    }
    WriteControls();
}

void CQD_MessageBox::OnDock(int corner) {
    dockCorner = corner;
    // Saving the corner also moves the window there, leaving it shown or hidden as it was.
    ShowAtPlace(kLogWindowSaveCorner);
}

void CQD_MessageBox::OnHScroll(int action) {
    AlphaScroll scroll = AlphaScroll::Other;
    // Only page steps and dragging have their own kinds; single steps and jumps to either end
    // count as Other.
    switch (action) {
        case QAbstractSlider::SliderPageStepSub: scroll = AlphaScroll::PageLeft; break;
        case QAbstractSlider::SliderPageStepAdd: scroll = AlphaScroll::PageRight; break;
        case QAbstractSlider::SliderMove: scroll = AlphaScroll::ThumbTrack; break;
        default: break;
    }
    // The new alpha comes from the old one, the kind of scroll and the slider's current position.
    LogWindowAlpha() = AlphaAfterScroll(LogWindowAlpha(), scroll, transparency->sliderPosition());
    ApplyAlpha();
    WriteControls();
}

// Alpha runs up to 255, which is fully opaque; 128 gives an opacity of about one half.
void CQD_MessageBox::ApplyAlpha() { setWindowOpacity(LogWindowAlpha() / 255.0); }
