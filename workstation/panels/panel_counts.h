// How many panels the main window has: three pump panels, and the curve
// panels: the ECG leads (of which the monitor link feeds the first two and
// the menus offer the first eight) and the trends. The window's visibility
// switches, params.bin and the panel set all count with these.
#pragma once

constexpr int kPumpPanelCount = 3;
constexpr int kEcgPanelCount = 10;
constexpr int kEcgLeadsInUse = 8;
constexpr int kTrendCount = 5;  // heart rate, respiration rate, SpO2, temperature, pressure
