// The infusion-pump driver. One object, InfusomatLink, made and deleted by
// the main window's pump-link command, drives the pumps of the kind that
// PumpKind names:
//   0 manual   nothing reaches a pump; a stop becomes a written instruction
//              to the staff (shown messages and the doctor-call window)
//   1 USB-CAN  CAN messages through the USB-CAN adapter library; the pumps'
//              status messages come back on the library's own thread
//   2 AITECS   frames on a serial port (found by trying COM1 to COM254),
//              polled every 500 ms
// Everything but the status path runs on the user-interface thread.
//
// What the pump panels and the control window use:
//   StopInfusomat(pump)           stop, in the way of the pump kind; also
//                                 without a driver object in manual mode
//   PumpLinkExists()              whether starts and reverses can go out
//   InfusomatLink->SetSpeedStep   speed step -20..20 (0 stops, -20 reverses)
//   InfusomatLink->SendUp         the "^" command
// and the main window implements PumpWindow, through which statuses reach
// the pump panels on the user-interface thread and the manual mode's
// instructions reach the staff.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/usbcan/usbcan.h"

constexpr int kPumpKindManual = 0;
constexpr int kPumpKindCan = 1;
constexpr int kPumpKindSerial = 2;
constexpr int kPumpCount = 3;

// The main window's timer that polls a serial link.
constexpr int kPumpPollTimerId = 103;
constexpr int kPumpPollIntervalMs = 500;
// The COM numbers tried for a serial link.
constexpr int kFirstPumpComPort = 1;
constexpr int kLastPumpComPort = 254;
// The CAN messages to the pumps.
constexpr uint32_t kPumpCanId = 2;
constexpr int kSpeedStepOffset = 20;  // speed byte = step + 20; motion = word - 20
constexpr int kMaxSpeedStep = 20;

// The staff's texts of the pump link.
extern const char* const kPumpsNotConnectedText;  // a stop or start without a link
extern const char* const kPumpWriteFailedText;    // a command that cannot be written
extern const char* const kPumpLineLostText;       // a serial poll that failed (red shown line)
extern const char* const kPumpBusLostText;        // the CAN bus gone (red shown line)

// What the driver needs of the main window, which installs itself.
class PumpWindow {
public:
    virtual ~PumpWindow() = default;
    // Starts (or restarts) timer `id`, calling `proc` every `ms` on the
    // user-interface thread: the timer's identifier, never 0.
    virtual uintptr_t SetTimer(int id, int ms, void (*proc)()) = 0;
    virtual void KillTimer(uintptr_t timer) = 0;
    // Called on the adapter library's thread: carries the status to the
    // user-interface thread, where CKavrelDlg::SetPumpMotion takes it.
    virtual void PostPumpMotion(int panel, int motion, int word, int value) = 0;
    // Shows the staff an instruction they carry out on the pump by hand,
    // until they confirm it (user-interface thread).
    virtual void ShowPumpInstruction(const char* text, const char* header) = 0;
    // The open link has gone by itself: the CAN bus of handle `link`, or
    // the serial line for 0. Called on any thread, it ends that link on the
    // user-interface thread after the caller has returned, so that one link
    // command makes it again.
    virtual void PostLinkLost(int link) = 0;
};
void SetPumpWindow(PumpWindow* window);
PumpWindow* CurrentPumpWindow();

// Takes the 8 data bytes of a received status message.
using PumpStatusHandler = void (*)(const uint8_t* data);

class TInfusomat {
public:
    // Throws std::invalid_argument for a null handler, which is then not
    // stored.
    explicit TInfusomat(PumpStatusHandler handler);
    ~TInfusomat();
    TInfusomat(const TInfusomat&) = delete;
    TInfusomat& operator=(const TInfusomat&) = delete;

    // Opens the link of the current PumpKind. On a USB-CAN failure `error`
    // tells why; a serial search that finds nothing leaves it empty and
    // shows each port's failure then; one that finds the pumps shows none
    // (another device's port, the monitor's, does not answer them).
    bool Open(std::string& error);
    // Closes what Open opened, whatever PumpKind says now.
    void Close();
    // CAN messages; they go out only on an open USB-CAN link. True when the
    // message was written; a write the adapter refuses is told to the staff
    // (kPumpWriteFailedText in a box and a red shown line naming pump
    // `pump`, or all pumps for 0).
    bool SendInit(int v);
    bool SendUp(int pump = 0);
    bool SetSpeedStep(int pump, int step);
    // Stops a pump in the way of pump kind `kind` (-1: the current
    // PumpKind): true when the stop went out or, in manual mode, was handed
    // to the staff. A kind that is not the open link's shows
    // kPumpsNotConnectedText instead, and a stop that cannot be written is
    // told as above: false.
    bool Stop(int pump, int kind = -1);
    // Opens and checks COMn: the port stays open on success; each failure
    // after the port opened becomes `error`, and is shown when `tell`.
    bool OpenSerialPort(int n, std::string& error, bool tell = true);

    // The manual mode's stop: the instruction, through the pump window (the
    // shown messages and the doctor-call window until the staff confirm
    // it); a shown line when no window is installed. Needs no object.
    static void ShowManualStop(int pump);

    // The fields, in the order the main window and the routines know them.
    uintptr_t pollTimer = 0;  // timer 103 while a serial link polls; 0 none
    platform::SerialPort port;
    int comNumber = -1;
    bool connected = false;
    UcanHandle canHandle = kUcanNoHandle;
    // The kind Open opened; -1 while nothing is open.
    int openedKind = -1;

    static std::atomic<PumpStatusHandler> statusHandler;
};

// The one driver object, null while there is no pump link (user-interface
// thread only).
extern TInfusomat* InfusomatLink;

// A link exists for the pump commands: manual mode, or a driver object for
// the USB-CAN or AITECS kind. Any other PumpKind counts as no link.
bool PumpLinkExists();
// Stops a pump through whatever link there is: 0; or, with no link,
// kPumpsNotConnectedText in a box and -1.
int StopInfusomat(int pump);
// Tells the staff that a command for pump `pump` (0: for all pumps) could
// not be written: kPumpWriteFailedText in a box and a red shown line.
void ReportPumpWriteFailed(int pump);

// The status handler the main window gives the driver: decodes the motion
// word, the second word and the big-endian value and hands them on for the
// first pump panel.
void OnInfusomatStatus(const uint8_t* data);
// The adapter library's event callback.
void UcanEventCallback(UcanHandle handle, uint8_t event);
// The text of an adapter library result code.
const char* UcanErrorText(int code);
// Timer 103: one poll of the serial line.
void PumpPollTimerProc();

// The clock the CAN sends pause on.
platform::ClockHook& InfusomatClock();
