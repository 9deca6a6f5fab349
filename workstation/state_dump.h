// For tests that drive the running program from outside, as the staff do (a
// virtual X display and real key and mouse events): when KAVREL_STATE_DUMP
// names a file, the program rewrites it five times a second with what its
// main window shows of the patient (UTF-8):
//   vitals <heart rate> <SpO2> <temperature>   (-1: no value)
//   pressure <diastolic> <systolic> <mean> shown|grey   (grey: an outdated monitor's)
//   curves <SpO2 wave> <ECG lead 1> <ECG lead 2>   (the samples each trace holds)
//   gaps <SpO2 wave> <ECG lead 1> <ECG lead 2>   (the gaps each trace holds)
//   mark <text>   (each lasting mark of the value area, as drawn)
//   window <X window id> <x> <y> <width> <height> <title>   (each shown window)
//   shows <X window id> <text>   (each shown label or read-only field of it)
//   line <shown line without its time stamp>   (oldest first; "line! ..." is red)
//   pump <n> control <x> <y>   (the screen point of pump n's control button)
//   pump <n> window            (pump n's control window is open)
// Without the variable nothing is written.
#pragma once

// Starts the dump on the GUI thread's event loop when the variable is set.
void StartStateDumpFromEnvironment();
