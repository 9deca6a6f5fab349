// What the value boxes read of a protocol run, in one place: the protocol
// host's running state and value-needed flags, and the blink phase that the
// main window's blink timer sets from each tick. Each is one int read whole,
// without a lock.
#pragma once

bool IsProtocolRunning();
// Whether a block waits for the vital value of this kind (1 heart rate ...
// 6 temperature); false for any other number.
bool IsValueNeeded(int intType);
bool IsBlinkPhaseOn();
// 1 in the blink's on phase, 0 in its off phase.
void SetBlinkPhase(int on);
