// The translator's one window: the protocol text (or a folder of texts), the
// output file and the library name, the button that translates, builds and
// files the library, the status line and the folder summary. It keeps its
// three fields in the parameter store pars/CVolpraDlg.par.
#pragma once
#include <QDialog>
#include <QIcon>
#include <string>

#include "translator/param_store.h"
#include "translator/volpra/volpra_build.h"

class QAction;
class QLineEdit;
class QPushButton;

// Control numbers of template 102.
enum VolpraControl : int {
    IDC_EXIT = 1,            // "Выйти", the default button
    IDC_FROM = 1000,         // m_s_from
    IDC_TO = 1001,           // m_s_to
    IDC_STATUS = 1002,       // the status line, read-only
    IDC_SUMMARY = 1003,      // the folder summary, read-only
    IDC_LIB_NAME = 1004,     // m_lib_name
    IDC_SHOW_MESSAGES = 1101,
    IDC_BROWSE_FROM = 1102,
    IDC_BROWSE_TO = 1103,    // no handler
    IDC_DO_IT = 1104,
};
// The command of the about item.
constexpr int IDM_ABOUTBOX = 0x10;

class CVolpraDlg : public QDialog {
public:
    explicit CVolpraDlg(QWidget* parent = nullptr);
    // Stops the log threads.
    ~CVolpraDlg() override;

    // Initialises the window (once), shows it and returns when it closes.
    // The window is an ordinary top-level window meanwhile, so the message
    // window beside it takes input too.
    int DoModal();
    bool OnInitDialog();

    // Members to controls (false) or controls to members (true).
    void UpdateData(bool save_and_validate);
    // Controls to members, the three fields to the parameter store, and the
    // store to its file.
    void SaveState();

    void OnBnClickedOk();
    void OnBnClickedShowMessages();
    void OnBnClickedBrowseFrom();
    void OnBnClickedDoIt();
    void OnSysCommand(int command);
    // Translates, builds and files one text; shows the status line.
    int BuildOne(const std::string& source, const std::string& output, const std::string& library_name);

    // True while "DO IT" runs; the window takes no input then.
    bool Busy() const { return busy_; }
    QAction* AboutItem() const { return about_item_; }

    std::string m_s_from;
    std::string m_s_to;
    std::string m_lib_name = "alg1";
    std::string m_status;
    std::string m_summary;
    ParamStore params;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void accept() override;
    void reject() override;

private:
    QLineEdit* from_edit_;
    QLineEdit* to_edit_;
    QLineEdit* lib_name_edit_;
    QLineEdit* status_edit_;
    QLineEdit* summary_edit_;
    QAction* about_item_ = nullptr;
    QIcon icon_;
    bool init_done_ = false;
    bool busy_ = false;
};
