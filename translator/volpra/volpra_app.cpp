#include "translator/volpra/volpra_app.h"

#include "platform/process.h"
#include "translator/volpra/volpra_dlg.h"

CVolpraApp theApp;

bool CVolpraApp::InitInstance() {
    // A build still running when the program is ended goes with it, and
    // cannot overlap the next one in the same build folder.
    platform::StopChildrenWhenEnded();
    CVolpraDlg dlg;
    dlg.DoModal();
    return false;
}
