// Tests run window timers faster, or in shorter pieces, than they are set.
#pragma once

namespace platform {

// The longest piece a window timer's QTimer is given (INT_MAX unless set);
// 0 goes back.
void SetWindowTimerLongestPieceForTests(int ms);
// A factor on every interval started from now on (1 unless set; 0.01 runs a
// minute in 600 ms); 0 goes back.
void SetWindowTimerScaleForTests(double scale);

}  // namespace platform
