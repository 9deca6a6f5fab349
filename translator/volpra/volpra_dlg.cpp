/*
 * Builds and runs the translator's window. The constructor lays out the controls from template
 * sizes in dialog units and connects the buttons. DoModal runs OnInitDialog once, which installs
 * the message window, prepares the data folders and loads the three saved fields, and then spins a
 * local event loop until the dialog finishes. UpdateData copies between the member strings and the
 * edits in either direction, and SaveState writes the fields to the parameter store. While "DO IT"
 * runs, busy_ is set and the window is disabled; the close, key, reject and context-menu handlers
 * check busy_ and refuse input.
 */
#include "translator/volpra/volpra_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <filesystem>
#include <thread>

#include "logwindow/log_threads.h"
#include "logwindow/message_box.h"
#include "platform/paths.h"
#include "platform/qt/dialog_units.h"
#include "platform/qt/qt_text.h"
#include "translator/data_folders.h"
#include "translator/expressions.h"
#include "translator/translator_message.h"
#include "translator/volpra/volpra_about_dlg.h"
#include "translator/volpra/volpra_file_dialog.h"

namespace {

// Template 102, in dialog units.
constexpr int kTemplateWidth = 433;
constexpr int kTemplateHeight = 199;

const char kAboutText[] = "&О проекте Volpra...";
// Index i pairs with the members array in OnInitDialog (&m_s_to, &m_s_from, &m_lib_name), so
// reordering one list without the other swaps the loaded fields.
const char* const kStoreKeys[] = {"m_s_to", "m_s_from", "m_lib_name"};

// The window icon: a sheet of text turning into a gear-like square.
QIcon VolpraIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(3, 2, 17, 24, Qt::white);
    painter.setPen(QColor(60, 60, 60));
    painter.drawRect(3, 2, 17, 24);
    for (int y = 7; y < 24; y += 4) painter.drawLine(6, y, 17, y);
    painter.fillRect(16, 15, 14, 14, QColor(0, 90, 170));
    painter.fillRect(20, 19, 6, 6, Qt::white);
    return QIcon(pixmap);
}

// The control number becomes the edit's object name; for example, IDC_FROM gives "1000".
QLineEdit* Edit(QWidget* parent, int id, const QRect& place, bool read_only = false) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setGeometry(place);
    edit->setReadOnly(read_only);
    return edit;
}

QPushButton* Button(QWidget* parent, const char* text, int id, const QRect& place) {
    auto* button = new QPushButton(platform::ToQString(text), parent);
    button->setObjectName(QString::number(id));
    button->setGeometry(place);
    return button;
}

void Label(QWidget* parent, const char* text, const QRect& place) {
    auto* label = new QLabel(platform::ToQString(text), parent);
    label->setGeometry(place);
}

}  // namespace

CVolpraDlg::CVolpraDlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Volpra"));
    icon_ = VolpraIcon();
    const QFont& f = font();
    // Converts a template rectangle from dialog units into pixels measured in the window's current
    // font, so the layout follows the font's size.
    const auto at = [&f](int x, int y, int w, int h) { return platform::DialogRectToPixels(f, x, y, w, h); };

    // In the template's order, which is also the order of the Tab key.
    // 18 units in the template, which cut the text off by a pixel in this font.
    Label(this, "from:", at(9, 11, 20, 8));
    from_edit_ = Edit(this, IDC_FROM, at(7, 20, 386, 14));
    QPushButton* browse_from = Button(this, "...", IDC_BROWSE_FROM, at(396, 20, 30, 14));
    Label(this, "to:", at(9, 38, 10, 8));
    to_edit_ = Edit(this, IDC_TO, at(7, 47, 384, 14));
    Button(this, "...", IDC_BROWSE_TO, at(396, 47, 30, 14));
    Label(this, "имя библиотеки:", at(7, 72, 69, 8));
    lib_name_edit_ = Edit(this, IDC_LIB_NAME, at(83, 71, 209, 14));
    QPushButton* do_it = Button(this, "DO IT", IDC_DO_IT, at(198, 95, 50, 14));
    status_edit_ = Edit(this, IDC_STATUS, at(7, 112, 419, 14), true);
    summary_edit_ = Edit(this, IDC_SUMMARY, at(7, 131, 419, 14), true);
    QPushButton* show_messages = Button(this, "Окно сообщений", IDC_SHOW_MESSAGES, at(7, 178, 94, 14));
    QPushButton* exit = Button(this, "Выйти", IDC_EXIT, at(376, 178, 50, 14));
    // Enter presses this button through QDialog, and that path saves the fields before closing.
    exit->setDefault(true);

    connect(browse_from, &QPushButton::clicked, this, [this] { OnBnClickedBrowseFrom(); });
    connect(do_it, &QPushButton::clicked, this, [this] { OnBnClickedDoIt(); });
    connect(show_messages, &QPushButton::clicked, this, [this] { OnBnClickedShowMessages(); });
    connect(exit, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });

    // The window's size comes from the template's 433 by 199 units, converted in the same font as
    // the controls.
    resize(platform::DialogUnitsToPixels(f, kTemplateWidth, kTemplateHeight));
}

CVolpraDlg::~CVolpraDlg() {
    // Only a window that went through OnInitDialog stops the log threads; one constructed but
    // never shown leaves them alone.
    if (init_done_) StopLogThreads();
}

int CVolpraDlg::DoModal() {
    // OnInitDialog runs on the first DoModal only, so a second call does not reload the store or
    // reinstall the message window.
    if (!init_done_) OnInitDialog();
    QEventLoop loop;
    // QDialog emits finished from accept and reject. result() is then Accepted after "Выйти" and
    // Rejected after Esc or the close box.
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    loop.exec();
    return result();
}

bool CVolpraDlg::OnInitDialog() {
    // The about item sits where the system menu would hold it: in the
    // window's context menu.
    if (kAboutText[0]) {
        about_item_ = new QAction(platform::ToQString(kAboutText), this);
        connect(about_item_, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
    }
    setWindowIcon(icon_);

    InstallMessageWindow(this);
    PrepareDataFolders();

    params.Load();
    std::string* const members[] = {&m_s_to, &m_s_from, &m_lib_name};
    for (int i = 0; i < 3; ++i) {
        char value[ParamEntry::kValueSize];
        // A key for which GetString does not return 0 leaves its member as it was; m_lib_name then
        // keeps "alg1".
        if (params.GetString(kStoreKeys[i], value) == 0) *members[i] = value;
    }
    // Pushes the loaded values into the edits, together with the still empty status and summary
    // lines.
    UpdateData(false);
    translator::LoadDrugNames();
    init_done_ = true;
    return true;
}

void CVolpraDlg::UpdateData(bool save_and_validate) {
    if (save_and_validate) {
        // Only the three editable fields are read back; status and summary are never taken from
        // their read-only edits.
        m_s_from = platform::FromQString(from_edit_->text());
        m_s_to = platform::FromQString(to_edit_->text());
        m_lib_name = platform::FromQString(lib_name_edit_->text());
        return;
    }
    from_edit_->setText(platform::ToQString(m_s_from));
    to_edit_->setText(platform::ToQString(m_s_to));
    lib_name_edit_->setText(platform::ToQString(m_lib_name));
    status_edit_->setText(platform::ToQString(m_status));
    summary_edit_->setText(platform::ToQString(m_summary));
}

void CVolpraDlg::SaveState() {
    UpdateData(true);
    params.SetString("m_s_to", m_s_to);
    params.SetString("m_s_from", m_s_from);
    params.SetString("m_lib_name", m_lib_name);
    params.Save();
}

void CVolpraDlg::OnBnClickedOk() {
    SaveState();
    QDialog::accept();
}

void CVolpraDlg::OnBnClickedShowMessages() {
    // "Call" is logged either way. The log window is toggled only when its thread exists, and
    // yield lets that thread run.
    ShowTranslatorMessage("Call");
    if (LogWindowThread.load()) {
        PostLogWindowMessage(kLogToggleWindow);
        std::this_thread::yield();
    }
}

void CVolpraDlg::OnBnClickedBrowseFrom() {
    // Typed edits are taken in first, so the UpdateData(false) at the end does not wipe them when
    // the dialog is cancelled.
    UpdateData(true);
    CQFileDialog dialog(platform::DataRoot() + "ЛУРМ", this);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() == QDialog::Accepted) {
        m_s_from = dialog.GetPathNameUnquoted();
        // For example, "/d/ЛУРМ/p1.txt" gives the output "/d/ЛУРМ/p1.cpp" and the library name
        // "p1".
        volpra::DeriveFromSource(m_s_from, m_s_to, m_lib_name);
    }
    UpdateData(false);
}

void CVolpraDlg::OnBnClickedDoIt() {
    // Turns away a click that arrives again through the events pumped while a build waits for
    // r.sh.
    if (busy_) return;
    // Saves what is on screen before the run, so the run and the store agree.
    SaveState();
    m_summary.clear();

    // The window takes no input until the run ends, but keeps painting.
    QWidget* focus = focusWidget();
    busy_ = true;
    setEnabled(false);

    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path from(platform::ToFsPath(m_s_from));
    // The error_code overload makes a failed check count as a missing source rather than throwing.
    if (m_s_from.empty() || !fs::exists(from, error)) {
        ShowTranslatorMessage(volpra::kStatusNoSource);
        m_status = volpra::kStatusNoSource;
        UpdateData(false);
    } else if (!fs::is_directory(from, error)) {
        BuildOne(m_s_from, m_s_to, m_lib_name);
    } else {
        // RunFolder joins the folder and the names without a separator, so one is added; for
        // example, "/d/texts" becomes "/d/texts/", and the first file becomes "/d/texts/a.txt".
        if (m_s_from.back() != '/' && m_s_from.back() != '\\') m_s_from += '/';
        volpra::RunFolder(
            m_s_from,
            [this](const std::string& source, const std::string& output, const std::string& library) {
                return BuildOne(source, output, library);
            },
            [this](const std::string& summary) {
                m_summary = summary;
                UpdateData(false);
                // repaint paints the new summary at once, before the next file's build starts.
                repaint();
            });
    }

    setEnabled(true);
    busy_ = false;
    if (focus) focus->setFocus();
}

int CVolpraDlg::BuildOne(const std::string& source, const std::string& output, const std::string& library_name) {
    m_status.clear();
    const int result = volpra::BuildOne(source, output, library_name, m_status,
                                        [] { QCoreApplication::processEvents(); });
    // Shows the status line after every text, including each text of a folder run.
    UpdateData(false);
    return result;
}

void CVolpraDlg::OnSysCommand(int command) {
    // The low four bits are masked off, so any command from 0x10 to 0x1F opens the about box.
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        CVolpraAboutDlg about(this);
        about.setWindowModality(Qt::WindowModal);
        about.exec();
    }
}

void CVolpraDlg::contextMenuEvent(QContextMenuEvent* event) {
    // There is no menu while a run is busy, and none when the about item was never created.
    if (!about_item_ || busy_) return;
    QMenu menu(this);
    menu.addAction(about_item_);
    menu.exec(event->globalPos());
}

void CVolpraDlg::closeEvent(QCloseEvent* event) {
    // Ignoring the close keeps the window and its DoModal loop alive until the run ends.
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CVolpraDlg::keyPressEvent(QKeyEvent* event) {
    // Dropping keys while busy keeps Enter and Esc from reaching the default button or reject.
    if (busy_) return;
    QDialog::keyPressEvent(event);
}

// Enter reaches the default button through QDialog; an accept from elsewhere
// is "Выйти" too.
void CVolpraDlg::accept() { OnBnClickedOk(); }

// Esc and the close box close without saving.
void CVolpraDlg::reject() {
    // An Esc or close that still arrives during a run is ignored here too.
    if (busy_) return;
    QDialog::reject();
}
