// The sample data the screenshot shows: vital values, curves, patient lines
// and messages, put into a main window as the monitor and a protocol would.
#pragma once

class CKavrelDlg;

void ShowScreenshotScene(CKavrelDlg& window);
