// The workstation program: parses the command line and runs the main window
// modally; when it closes, the program ends.
#pragma once
#include <string>
#include <vector>

class CKavrelApp {
public:
    // The arguments after the program name, code page 1251.
    std::vector<std::string> arguments;

    // Runs the program; false always, so that no message loop follows once
    // the main window has closed.
    bool InitInstance();
};

extern CKavrelApp theApp;
