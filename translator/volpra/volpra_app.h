// The translator program: runs its window; when it closes, the program ends.
// Ended by a signal (SIGTERM, SIGINT, SIGHUP), it stops a running build
// first.
#pragma once

class CVolpraApp {
public:
    // Runs the program; false always, so that no message loop follows once
    // the window has closed.
    bool InitInstance();
};

extern CVolpraApp theApp;
