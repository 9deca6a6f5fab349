// Process-wide objects of the workstation's start-up, main window and
// settings. They are defined in globals.cpp, in the order in which the
// program builds them before main runs; the other areas (display records,
// shown strings, vital values, monitor link, message log) keep theirs beside
// their own code.
#pragma once
#include <atomic>
#include <string>

#include "platform/dialog_ids.h"
#include "platform/thread.h"

class CKavrelDlg;

// The program name shown in the usage box.
extern const std::string AppName;
// The data root (code page 1251, ends in "/"); pars/GlobalParams.txt and
// pars/LocalPar.txt are built from it.
extern std::string DataRoot;
// The path of GlobalParams.txt, set from DataRoot before every use.
extern std::string GlobalParamsFile;

// ShowDialogIds: platform/dialog_ids.h, shared with the message log's window.

// Pump kind: 0 pump commands are given by hand, 1 pumps on the USB-CAN
// adapter, 2 AITECS pumps on a serial port.
extern int PumpKind;
// The factor K of the pump speed step; always a positive finite number.
extern double SpeedFactorK;
// While 1, the monitor link replays r.bin instead of looking for the monitor.
// Read by the monitor link thread.
extern std::atomic<int> ReplayFromFile;

// The main window while it exists; null before its constructor and from the
// start of its destructor. Other threads check it before every use.
extern std::atomic<CKavrelDlg*> MainDlg;

// 1 while the monitor link is meant to run.
extern int MonitorLinkOn;
// The monitor link thread; not running when there is none.
extern platform::Thread MonitorThread;
// The monitor link's stop request: the window sets 1, the link thread counts
// it up once per pass and sets it back to 0 as it ends.
extern std::atomic<int> MonitorStopCounter;

// 1 when the command line carried the debug switch; expert mode starts from it.
extern int CommandLineExpertFlag;
