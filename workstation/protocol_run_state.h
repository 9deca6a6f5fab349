// What the main window's painting reads of a protocol run: whether one runs,
// the blink phase of its value boxes, and the value-needed flags that its
// blocks set while they wait for a vital value. The protocol host writes the
// first two; blocks write the flags through the pointer handed to the
// protocol library. Each is one int, read and written whole, without a lock.
#pragma once

constexpr int kNeedValueFlagCount = 7;  // indexed by the vital value's INT_TYPE

struct ProtocolRunState {
    int running = 0;
    int blinkOn = 0;  // on 600 ms, off 600 ms while a protocol runs
    int needValueFlags[kNeedValueFlagCount] = {};
};

extern ProtocolRunState ProtocolRun;

bool ProtocolRunning();
bool BlinkPhaseOn();
// Whether a block waits for the value of this INT_TYPE; false outside 0..6.
bool ValueNeeded(int intType);
void SetProtocolRunning(bool running);
void SetBlinkPhase(bool on);
void SetValueNeeded(int intType, bool needed);
