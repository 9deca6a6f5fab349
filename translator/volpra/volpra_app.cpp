#include "translator/volpra/volpra_app.h"

#include "translator/volpra/volpra_dlg.h"

CVolpraApp theApp;

bool CVolpraApp::InitInstance() {
    CVolpraDlg dlg;
    dlg.DoModal();
    return false;
}
