// The record behind one infusion-pump panel of the main window: what the
// pump last reported. The main window holds three, numbered 1 to 3.
#pragma once
#include <string>

// Marks a pump or manual-entry value that is not set (as int, double and
// float).
constexpr int UnsetValue = -473241527;

struct InfusDrawData {
    InfusDrawData() { Reset(); }
    void Reset();

    int number = -1;
    std::string statusText;       // the pump's last reported state
    std::string alarmText;
    std::string informationText;
    int statusValue = UnsetValue;  // the value field of the last status message
};
