/*
 * Drives the infusion pumps over one of two links, chosen by PumpKind: a CAN adapter or a serial
 * line. Open prepares the CAN adapter with UcanEventCallback as its event hook, or it probes COM
 * ports with a handshake and starts a poll timer. Stop sends the stop that fits the open link, or
 * shows a manual instruction. Statuses from the bus come in on the adapter's event thread, which
 * passes them through the atomic statusHandler to OnInfusomatStatus and then to the pump window.
 * Write failures and a lost link are told to the staff as red lines and message boxes.
 */
#include "workstation/links/infusomat.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/message_box.h"
#include "workstation/globals.h"
#include "workstation/links/monitor_link.h"
#include "workstation/links/pump_frames.h"
#include "workstation/links/serial_routines.h"
#include "workstation/shown/show_strings.h"

const char* const kPumpsNotConnectedText =
    "Инфузоматы не подключены. Подключите их с помощью соотетствующего пункта меню.";
const char* const kPumpWriteFailedText = "Не удается записать данные";
const char* const kPumpLineLostText =
    "Инфузоматы не отвечают: связь прервана, команды до насосов не доходят. Установите связь снова (^G)";
const char* const kPumpBusLostText =
    "Шина CAN не отвечает: связь с инфузоматами прервана, команды до насосов не доходят. Установите связь снова (^G)";

TInfusomat* InfusomatLink = nullptr;
// Static and atomic because the adapter's event thread reads it while a constructor may store it.
// Each new TInfusomat replaces the handler for every instance.
std::atomic<PumpStatusHandler> TInfusomat::statusHandler{nullptr};

namespace {

constexpr int kAitecsBaud = 115200;
constexpr int kCanSendPauseMs = 10;
constexpr int kHandshakeLength = 9;
constexpr int kReadyReportLength = 8;
// The handshake as EncodePumpFrame must build it for address 1. OpenSerialPort refuses the port
// when its own encoding differs from these bytes.
constexpr uint8_t kHandshakeFrame[kHandshakeLength] = {0xC0, 0x02, 0x13, 0x00, 0x00,
                                                       0x00, 0x4C, 0x29, 0xC1};

// The adapter thread and the poll timer read this while SetPumpWindow writes it. When it is empty,
// motions and link-lost notices are dropped.
std::atomic<PumpWindow*> pump_window{nullptr};

// Used by the adapter's event thread only: the record every read goes into
// and the status bytes handed to the handler.
UcanMessage event_record;
uint8_t status_buffer[kUcanMaxDataLength];

void ShowBox(const char* text) { platform::ShowMessageBox(text, AppName, platform::MB_OK); }

// Writes one message to the pumps: true when the adapter took it. A write
// it refuses (the bus gone, the module unplugged) is told to the staff for
// pump `pump`; without a CAN link nothing is written and nothing told.
bool SendCan(const TInfusomat& link, const uint8_t (&data)[8], int pump) {
    // Without an open CAN link this returns false at once, and nothing is reported.
    if (!link.connected || link.canHandle == kUcanNoHandle) return false;
    UcanMessage message;
    message.id = kPumpCanId;
    message.frameFormat = kUcanStandardFrame;
    message.length = 8;
    std::memcpy(message.data, data, 8);
    const uint8_t result = UcanWriteCanMsg(link.canHandle, &message);
    // The pause follows every write, failed or not. It goes through InfusomatClock, so a test
    // clock can skip the wait.
    InfusomatClock().Get().SleepMs(kCanSendPauseMs);
    if (result != kUcanOk) {
        ReportPumpWriteFailed(pump);
        return false;
    }
    return true;
}

}  // namespace

// A function-local static, so it is built on first use and every caller shares the same hook.
platform::ClockHook& InfusomatClock() {
    static platform::ClockHook hook;
    return hook;
}

void SetPumpWindow(PumpWindow* window) { pump_window.store(window); }
PumpWindow* CurrentPumpWindow() { return pump_window.load(); }

// A null handler throws. The handler is stored before Open, so it receives every status that
// arrives after the adapter starts.
TInfusomat::TInfusomat(PumpStatusHandler handler) {
    if (!handler) throw std::invalid_argument("TInfusomat::TInfusomat(): null pointer passed");
    statusHandler.store(handler);
}

TInfusomat::~TInfusomat() { Close(); }

bool TInfusomat::Open(std::string& error) {
    error.clear();
    // Only a successful serial open sets comNumber again, so after a CAN open it stays -1.
    comNumber = -1;
    if (PumpKind == kPumpKindCan) {
        connected = false;
        // connected stays false until both the hardware step and the 500k channel step succeed.
        uint8_t result = UcanInitHardware(&canHandle, kUcanAnyModule, UcanEventCallback);
        if (result != kUcanOk) {
            canHandle = kUcanNoHandle;
            error = std::string("Can: Failed to init hardware: ") + UcanErrorText(result);
            return false;
        }
        result = UcanInitCan(canHandle, kUcanBtr0For500k, kUcanBtr1For500k, kUcanAcceptAll, 0);
        if (result != kUcanOk) {
            // The adapter is released, so that the next attempt can have it.
            UcanDeinitHardware(canHandle);
            canHandle = kUcanNoHandle;
            error = std::string("Can: Failed to init hardware: ") + UcanErrorText(result);
            return false;
        }
        // openedKind records which teardown Close must run, and which stops Stop will accept.
        connected = true;
        openedKind = kPumpKindCan;
        UcanHardwareInfo info;
        UcanGetHardwareInfo(canHandle, &info);
        return true;
    }
    if (PumpKind == kPumpKindSerial) {
        // Ports are probed in ascending order and the first handshake that succeeds wins. Because
        // tell is false, failure texts are collected and shown only when no port answers. A port
        // that cannot even be opened leaves no text.
        int n = kFirstPumpComPort;
        std::vector<std::string> failures;  // told only when no port answers
        // The port where the monitor was found is not probed: the pumps'
        // handshake would go to the monitor.
        const std::string monitor_port = MonitorFoundPortPath();
        for (; n <= kLastPumpComPort; ++n) {
            if (!monitor_port.empty() && platform::ComPortPath(n) == monitor_port) continue;
            std::string port_error;  // Open's own text stays empty
            if (OpenSerialPort(n, port_error, false)) break;
            if (!port_error.empty()) failures.push_back(port_error);
        }
        // The loop ran past the last port without a break, so no port answered.
        if (n > kLastPumpComPort) {
            for (const std::string& failure : failures) PrintAndShowStr(failure.c_str());
            return false;
        }
        connected = true;
        comNumber = n;
        openedKind = kPumpKindSerial;
        PumpWindow* window = CurrentPumpWindow();
        if (window) {
            // Any timer left from an earlier open is killed first, so only one poll timer runs.
            // Without a window, no polling is scheduled.
            if (pollTimer != 0) window->KillTimer(pollTimer);
            pollTimer = window->SetTimer(kPumpPollTimerId, kPumpPollIntervalMs, PumpPollTimerProc);
        }
        return true;
    }
    // Any other PumpKind, such as manual, returns true without opening anything and leaves
    // connected as it was.
    return true;
}

void TInfusomat::Close() {
    // Closing a link that is not connected does nothing, so the destructor can call Close after an
    // explicit one.
    if (!connected) return;
    if (openedKind == kPumpKindCan) {
        // connected is cleared before teardown, so SendCan refuses writes from this point on.
        connected = false;
        UcanResetCan(canHandle);
        UcanDeinitCan(canHandle);
        UcanDeinitHardware(canHandle);  // waits for the event thread
        canHandle = kUcanNoHandle;
    } else if (openedKind == kPumpKindSerial) {
        if (pollTimer != 0) {
            if (PumpWindow* window = CurrentPumpWindow()) window->KillTimer(pollTimer);
        }
        pollTimer = 0;
        connected = false;
        ClosePort(&port);
    }
    // -1 matches neither kind, so a later Stop shows the not-connected box.
    openedKind = -1;
}

bool TInfusomat::OpenSerialPort(int n, std::string& error, bool tell) {
    // Stores the text in error, and shows it only when tell is set.
    auto report = [&error, tell](const char* text) {
        error = text;
        if (tell) PrintAndShowStr(text);
    };
    port.Close();
    port.Assign(platform::OpenSerialDevice(platform::ComPortPath(n)));
    // This failure leaves error empty, which is why Open skips empty texts.
    if (!port.IsOpen()) return false;  // absent, or held by another program or link
    const int fd = port.Handle();
    platform::SerialSettings settings;
    if (!platform::ReadSerialSettings(fd, settings)) {
        report("CommState = FALSE!");
        ClosePort(&port);
        return false;
    }
    if (!platform::SetSerialReadReturnsAtOnce(fd)) {
        ClosePort(&port);
        report("ERROR SETTING INTERVALS!");
        return false;
    }
    if (!platform::SetSerialLineFormat(settings, kAitecsBaud)) {
        ClosePort(&port);
        report("ERROR BUILDING FLAGS!");
        return false;
    }
    if (!platform::ApplySerialSettings(fd, settings)) {
        report("ERROR SETTING FLAGS!");
        ClosePort(&port);
        return false;
    }
    // When the encoder no longer produces the expected frame, the port is refused with "Internal
    // error!" and nothing is written.
    uint8_t handshake[PumpFrameCapacity(0)];
    if (EncodePumpFrame(nullptr, 0, 1, kPumpHandshake, 0, handshake) != kHandshakeLength ||
        std::memcmp(handshake, kHandshakeFrame, kHandshakeLength) != 0) {
        ClosePort(&port);
        report("Internal error!");
        return false;
    }
    if (WritePortExact(&port, handshake, kHandshakeLength) != 0) {
        ClosePort(&port);
        report("ERROR writing!");
        return false;
    }
    uint8_t echo[kHandshakeLength];
    // The device must echo the nine handshake bytes exactly. It then sends an eight-byte report,
    // of which only the first byte is checked against kPumpFrameStart.
    if (ReadPortExact(&port, echo, kHandshakeLength) != 0) {
        ClosePort(&port);
        report("ERROR reading!");
        return false;
    }
    if (std::memcmp(echo, handshake, kHandshakeLength) != 0) {
        ClosePort(&port);
        report("bad return data1!");
        return false;
    }
    uint8_t ready[kReadyReportLength];
    if (ReadPortExact(&port, ready, kReadyReportLength) != 0) {
        ClosePort(&port);
        report("ERROR reading!");
        return false;
    }
    if (ready[0] != kPumpFrameStart) {
        ClosePort(&port);
        report("bad return data2!");
        return false;
    }
    return true;
}

bool TInfusomat::SendInit(int v) {
    // Passes pump 0 to SendCan, so a failure is reported for all pumps rather than one.
    const uint8_t data[8] = {0x00, static_cast<uint8_t>(v), 0, 0, 0, 0, 0, 0};
    return SendCan(*this, data, 0);
}

bool TInfusomat::SendUp(int pump) {
    const uint8_t data[8] = {0x03, 0x00, 0x01, 0, 0, 0, 0, 0};
    return SendCan(*this, data, pump);
}

bool TInfusomat::SetSpeedStep(int pump, int step) {
    // Steps outside ±kMaxSpeedStep send nothing. Byte 3 carries step + kSpeedStepOffset, so step 0
    // is sent as the offset itself.
    if (step < -kMaxSpeedStep || step > kMaxSpeedStep) return false;
    const uint8_t data[8] = {static_cast<uint8_t>(pump), 0, 0, static_cast<uint8_t>(step + kSpeedStepOffset),
                             0, 0, 0, 0};
    return SendCan(*this, data, pump);
}

void TInfusomat::ShowManualStop(int pump) {
    char text[64];
    std::snprintf(text, sizeof text, "Остановить ввод инфузомата №%d", pump);
    if (PumpWindow* window = CurrentPumpWindow()) window->ShowPumpInstruction(text, "Выполнить предписание инфузомату");
    else PrintAndShowStr(text);
}

bool TInfusomat::Stop(int pump, int stopKind) {
    // A negative stopKind means the current PumpKind.
    const int kind = stopKind < 0 ? PumpKind : stopKind;
    if (kind == kPumpKindManual) {
        ShowManualStop(pump);
        return true;
    }
    // The stop is sent only when its kind is the kind that was opened and the link is still
    // connected.
    if ((kind != kPumpKindCan && kind != kPumpKindSerial) || kind != openedKind || !connected) {
        // Another kind than the open link's, or none known: the stop would
        // be lost, so the staff are told.
        ShowBox(kPumpsNotConnectedText);
        return false;
    }
    // On CAN, a stop is a speed step of 0 for that pump.
    if (kind == kPumpKindCan) return SetSpeedStep(pump, 0);
    uint8_t frame[PumpFrameCapacity(0)];
    // On serial, the stop is a frame addressed to the pump that carries no data.
    const int n = EncodePumpFrame(nullptr, 0, pump, kPumpStop, 0, frame);
    if (WritePortExact(&port, frame, n) != 0) {
        ReportPumpWriteFailed(pump);
        return false;
    }
    return true;
}

void ReportPumpWriteFailed(int pump) {
    char line[96];
    // A pump of 1 or more is named in the line. Lower values, such as the 0 from SendInit, name
    // all pumps. A message box follows the red line.
    if (pump >= 1) std::snprintf(line, sizeof line, "%c%s: инфузомат №%d", kRedTransparentMarker, kPumpWriteFailedText, pump);
    else std::snprintf(line, sizeof line, "%c%s: инфузоматы", kRedTransparentMarker, kPumpWriteFailedText);
    AddShowStr(line);
    ShowBox(kPumpWriteFailedText);
}

// The manual kind needs no link object. CAN and serial need InfusomatLink, and any other kind
// gives false.
bool PumpLinkExists() {
    if (PumpKind == kPumpKindManual) return true;
    return (PumpKind == kPumpKindCan || PumpKind == kPumpKindSerial) && InfusomatLink != nullptr;
}

int StopInfusomat(int pump) {
    if (PumpKind == kPumpKindManual) {
        TInfusomat::ShowManualStop(pump);
        return 0;
    }
    if (!PumpLinkExists()) {
        ShowBox(kPumpsNotConnectedText);
        return -1;
    }
    // Stop's result is ignored because Stop tells the staff of its own failures, so the return is
    // 0 once a link exists.
    InfusomatLink->Stop(pump);
    return 0;
}

void OnInfusomatStatus(const uint8_t* data) {
    // Bytes 0–1 and 2–3 are read low byte first, and bytes 4–5 high byte first. For example,
    // data[4]=1 and data[5]=2 give a value of 258. The panel passed on is always 0.
    const int motion = (data[0] + 256 * data[1]) - kSpeedStepOffset;
    const int word2 = data[2] + 256 * data[3];
    const int value = 256 * data[4] + data[5];
    if (PumpWindow* window = CurrentPumpWindow()) window->PostPumpMotion(0, motion, word2, value);
}

void UcanEventCallback(UcanHandle handle, uint8_t event) {
    switch (event) {
        case kUcanEventHardwareReady:
        case kUcanEventCanReady:
            // These events only read out their message, which is then discarded.
            UcanReadCanMsg(handle, &event_record);  // nothing waits for these
            break;
        case kUcanEventReceived: {
            // A failed read skips the handler, so each status passed on comes from exactly one
            // successful read.
            if (UcanReadCanMsg(handle, &event_record) != kUcanOk) return;  // nothing was read
            std::memcpy(status_buffer, event_record.data, sizeof status_buffer);
            if (PumpStatusHandler handler = TInfusomat::statusHandler.load()) handler(status_buffer);
            break;
        }
        case kUcanEventBusGone: {
            // Told once, and the link ends: the next Ctrl+G makes it again.
            char line[192];
            std::snprintf(line, sizeof line, "%c%s", kRedTransparentMarker, kPumpBusLostText);
            AddShowStr(line);
            // The link is not closed here; only the window is told, with the adapter handle.
            if (PumpWindow* window = CurrentPumpWindow()) window->PostLinkLost(handle);
            break;
        }
        default: break;
    }
}

// Turns the adapter's numeric codes into the texts Open shows; any code not listed gives "Unknown
// error".
const char* UcanErrorText(int code) {
    switch (code) {
        case 1: return "could not create a resource (memory, Handle, ...)";
        case 2: return "the maximum number of open modules is exceeded";
        case 3: return "a module is already in use";
        case 4: return "the software versions of the module and library are incompatible";
        case 5: return "the module with the corresponding device number is not connected";
        case 6: return "wrong USB-CAN-Handle handed over to the function";
        case 7: return "wrong parameter handed over to the function";
        case 8: return "instruction can not be processed at this time";
        case 9: return "no answer from the module";
        case 10: return "a request for the driver failed";
        case 11: return "the message did not fit into the transmission queue";
        case 12: return "maximum number of applications is reached";
        case 13: return "CAN-interface is not yet initialized";
        case 14: return "USB-CANmodul was disconnected";
        case 15: return "the needed device class does not exist";
        case 16: return "illegal CAN channel for GW-001/GW-002";
        case 17: return "reserved error code";
        case 18: return "the API function can not be used with this hardware";
        case 64: return "the received response does not match with the transmitted command";
        case 65: return "no access to the CAN controler possible";
        case 66: return "the module could not interpret the command";
        case 67: return "error while reading the EEPROM occured";
        case 68: return "reserved error command code 1";
        case 69: return "reserved error command code 2";
        case 70: return "reserved error command code 3";
        case 71: return "illegal baudrate values in BTR0/BTR1";
        case 72: return "CAN channel was not initialized";
        case 73: return "CAN channel was already initialized";
        default: return "Unknown error";
    }
}

namespace {

// The serial line is gone (the failed poll has closed the port): no stop
// reaches the pumps until the link is made again, which the staff are told
// in a red line.
void ReportPumpLineLost() {
    char line[160];
    std::snprintf(line, sizeof line, "%c%s", kRedTransparentMarker, kPumpLineLostText);
    AddShowStr(line);
    if (PumpWindow* window = CurrentPumpWindow()) window->PostLinkLost(0);
}

}  // namespace

// Each tick sends a poll frame to address 2 and reads one reply. Once the port is closed, later
// ticks return at once until the link is opened again.
void PumpPollTimerProc() {
    TInfusomat* link = InfusomatLink;
    if (!link || !link->port.IsOpen()) return;
    if (SendPumpFrame(&link->port, 2, kPumpPoll, 0) != 0) {
        ClosePort(&link->port);  // the failed write has closed it already
        PrintAndShowStr("ERROR writing!");
        ReportPumpLineLost();
        return;
    }
    int address;
    uint8_t status;
    uint8_t data[kPumpFrameLimit];
    // Nothing uses the reply; one that does not come has closed the port.
    if (ReceivePumpFrame(&link->port, &address, &status, data) < 0 && !link->port.IsOpen()) ReportPumpLineLost();
}
