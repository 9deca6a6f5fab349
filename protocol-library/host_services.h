// The numbers a protocol library and its host share: the service numbers
// under which the host hands its services over (SetAddData), and the kinds
// of vital value (the generated header's enum INT_TYPE), which index the
// value-needed flags. The run-time, the workstation's protocol host and the
// test host all use these names.
#pragma once

namespace nuvor {

namespace service {
constexpr int kAddShowStr = 1;             // void (*)(const char*): shows a line
constexpr int kInputValue = 2;             // asks for a number
constexpr int kFSelect = 3;                // asks for a choice
constexpr int kFDoctorCall = 4;            // calls the doctor
constexpr int kSetStopGlobal = 5;          // int*: the host's stop flag
constexpr int kVCHSS = 6;                  // float*: heart rate
constexpr int kVCHDD = 7;                  // float*: respiration rate
constexpr int kVSAD = 8;                   // float*: systolic pressure
constexpr int kVDAD = 9;                   // float*: diastolic pressure
constexpr int kVSpO2 = 10;                 // float*: SpO2
constexpr int kVTemp = 11;                 // float*: temperature
constexpr int kSetNeedHandsValues = 12;    // int[kValueNeededFlags]: the value-needed flags
constexpr int kFSetInjectionQuick = 13;
constexpr int kFSetInjection = 14;
constexpr int kFSetInjectionVelocity = 15;
constexpr int kVAD = 16;                   // float*: mean arterial pressure
constexpr int kFSetInjectionStop = 17;
constexpr int kTimeCountStart = 18;        // int (*)(): the time count from the start
constexpr int kTimeCountSec = 19;
constexpr int kTimeCountMin = 20;
constexpr int kTimeCountH = 21;
constexpr int kTimeCountTotalSec = 22;
// SetAddData takes these numbers; any other changes nothing.
constexpr int kFirst = kAddShowStr;
constexpr int kLast = kTimeCountTotalSec;
}  // namespace service

// INT_TYPE: CHSS, CHDD, AD, SPO2, DIUREZ, TEMP.
namespace value_kind {
constexpr int kCHSS = 1;    // heart rate
constexpr int kCHDD = 2;    // respiration rate
constexpr int kAD = 3;      // arterial pressure
constexpr int kSPO2 = 4;    // SpO2
constexpr int kDIUREZ = 5;  // diuresis
constexpr int kTEMP = 6;    // temperature
}  // namespace value_kind

// The value-needed flags are indexed by the kind; element 0 stays 0.
constexpr int kValueNeededFlags = value_kind::kTEMP + 1;

}  // namespace nuvor
