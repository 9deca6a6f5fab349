// For tests that drive the running program from outside, as the staff do (a
// virtual X display and real key and mouse events): when KAVREL_STATE_DUMP
// names a file, the program rewrites it five times a second with what its
// main window shows of the patient (UTF-8):
//   vitals <heart rate> <SpO2> <temperature>   (-1: no value)
//   window <X window id> <x> <y> <width> <height> <title>   (each shown window)
//   shows <X window id> <text>   (each shown label or read-only field of it)
//   line <shown line without its time stamp>   (oldest first; "line! ..." is red)
// Without the variable nothing is written.
#pragma once

// Starts the dump on the GUI thread's event loop when the variable is set.
void StartStateDumpFromEnvironment();
