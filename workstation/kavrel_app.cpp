/*
 * Defines the single application object, whose InitInstance parses the arguments and runs the main
 * dialog.
 */
#include "workstation/kavrel_app.h"

#include "workstation/command_line.h"
#include "workstation/main_window/kavrel_dlg.h"

CKavrelApp theApp;

bool CKavrelApp::InitInstance() {
    CMyCommandLineInfo command_line;
    ParseCommandLine(command_line, arguments);
    CKavrelDlg dlg;
    dlg.DoModal();
    return false;
}
