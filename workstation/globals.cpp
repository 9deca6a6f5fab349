#include "workstation/globals.h"

#include "platform/paths.h"

// Objects with constructors, in the order of start-up.
const std::string AppName = "Kavrel";
std::string DataRoot = platform::DataRoot();
std::string GlobalParamsFile = "./GlobalParams.txt";
platform::Thread MonitorThread;

// Scalars with their values at load.
int PumpKind = 0;
double SpeedFactorK = 3600.0;
std::atomic<int> ReplayFromFile{0};
std::atomic<CKavrelDlg*> MainDlg{nullptr};
int MonitorLinkOn = 0;
std::atomic<int> MonitorStopCounter{0};
int CommandLineExpertFlag = 0;
