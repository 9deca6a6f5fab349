// The sample data the screenshot shows: vital values, curves, patient lines,
// messages and pump values, put into a main window as the monitor, a
// protocol and the pumps would.
#pragma once

class CKavrelDlg;

void ShowScreenshotScene(CKavrelDlg& window);
