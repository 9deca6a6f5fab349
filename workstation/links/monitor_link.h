// The bedside-monitor link: a thread of its own finds the monitor on the COM
// ports, keeps it sending with the data request, reads its frames, checks
// every record and hands the readings to the main window's sinks. It follows
// cuff measurements and computes a pulse rate from their oscillations. With
// ReplayFromFile set it replays the recorded stream r.bin instead.
#pragma once
#include "platform/console.h"
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/serial.h"
#include "workstation/links/monitor_record.h"
#include "workstation/links/monitor_sink.h"
#include "workstation/links/serial_routines.h"

// The monitor's port; its owner is the link thread, the main window's cuff
// commands write to it as well.
extern platform::SerialPort MonitorPort;

constexpr int kMonitorStoreSize = 1000;

// The receive loop stores each frame's records here: a session's first
// frame at records[0], each further frame after the one before, until
// `total`, the count of records stored, passes 5; then `total` and the place
// of the next frame return to 0.
struct MonitorRecordStoreT {
    int total = 0;
    MonitorRecord records[kMonitorStoreSize];
};
extern MonitorRecordStoreT MonitorRecordStore;

// What the link follows of a cuff measurement. It outlives the link thread:
// a stop and a restart of the link keep it.
struct CuffOscillations {
    static constexpr int kMaxStamps = 1000;
    struct Stamp {
        int64_t seconds;
        int milliseconds;
    };
    int count = 0;  // oscillations of the measurement that is running
    Stamp stamps[kMaxStamps] = {};
    int stamp_count = 0;
    int intervals[kMaxStamps] = {};
    // The last measurement's oscillation intervals, replaced as a whole by
    // every measurement; empty: written nowhere.
    std::string bangs_path = "/tmp/Bangs.txt";
};
extern CuffOscillations MonitorCuff;

// The monitor's sync bytes, the first four of every frame.
constexpr unsigned char kMonitorSync[4] = {0xCA, 0xDA, 0xE7, 0xC7};
constexpr int kMonitorHeaderSize = 7;

// Where frames come from.
class MonitorFrameSource {
public:
    virtual ~MonitorFrameSource() = default;
    // The 7 header bytes: 0, or the frame reader's code for a failure.
    virtual int ReadHeader(unsigned char header[kMonitorHeaderSize]) = 0;
    // The n bytes of the record area: 0, or -8.
    virtual int ReadArea(unsigned char* area, int n) = 0;
    // Where in a recorded stream the header just read began; -1 on a live
    // line. Asked only for a frame that is shown as an error.
    virtual long HeaderPosition() { return -1; }
};

// While one lives on a thread, the frames that thread reads from its port
// are read with a read-ahead (PortReadAhead): a frame that has come whole
// takes one read from the line. The receive loop keeps one for its session
// and drops what it holds after every failed pass.
class MonitorLineReader {
public:
    explicit MonitorLineReader(platform::SerialPort* port);
    ~MonitorLineReader();
    MonitorLineReader(const MonitorLineReader&) = delete;
    MonitorLineReader& operator=(const MonitorLineReader&) = delete;
    void Forget() { reader_.Forget(); }

private:
    PortReadAhead reader_;
    PortReadAhead* outer_;
};

// Frames from the monitor's port.
class PortFrameSource : public MonitorFrameSource {
public:
    explicit PortFrameSource(platform::SerialPort* port) : port_(port) {}
    int ReadHeader(unsigned char header[kMonitorHeaderSize]) override;
    int ReadArea(unsigned char* area, int n) override;

private:
    platform::SerialPort* port_;
};

// Frames from a recorded stream, frame after frame; a header that comes up
// short (the end of the stream) gives 1. The stream belongs to the reading
// thread alone: it is read without the stream's lock.
class StreamFrameSource : public MonitorFrameSource {
public:
    explicit StreamFrameSource(std::FILE* stream) : stream_(stream) {}
    int ReadHeader(unsigned char header[kMonitorHeaderSize]) override;
    int ReadArea(unsigned char* area, int n) override;
    long HeaderPosition() override;

private:
    std::FILE* stream_;
};

// Reads one frame from the source into records[0..*count-1]: 0, or
//  -1 port closed, -2 r.bin cannot be opened, 1 end of the replay,
//  -7 no sync (shows "bad data", closes MonitorPort's given port),
//  -8 the record area or a type byte cannot be read,
//  -9 to -13 a body of type 0x30, 0x70, 0x50, 0xA0 or 0x60 cut short,
//  -14 an unknown type byte.
// Records taken before a failure stay in the output with their count.
// `port` is the port that a lost sync closes (may be closed already).
// `heard`, when given, tells whether a frame's header came at all.
int ReadMonitorFrame(MonitorFrameSource& source, platform::SerialPort* port,
                     MonitorRecord* records, int* count, bool* heard = nullptr);
// The link's reader: from r.bin in the current directory, 40 ms per frame,
// while the link replays, else from the port. A link replays when
// ReplayFromFile was set as it started; outside a link the switch is read
// at every call.
int ReadMonitorFrame(platform::SerialPort* port, MonitorRecord* records, int* count,
                     bool* heard = nullptr);
// Forgets the replay file, so that the next replayed frame is the first.
void CloseMonitorReplay();

// Hands one record with a right checksum to the sinks, follows the cuff
// measurement and writes the console lines.
void DispatchMonitorRecord(const MonitorRecord& record, MonitorSink& sink);

// While one lives on a thread, the link's console lines from that thread go
// to a writer thread of their own, which writes what has gathered at most
// ten times a second; all of them are written when it ends. The receive loop
// keeps one for its session; without one each line is written at once.
class MonitorConsole {
public:
    MonitorConsole();
    ~MonitorConsole();
    MonitorConsole(const MonitorConsole&) = delete;
    MonitorConsole& operator=(const MonitorConsole&) = delete;

private:
    platform::ConsoleQueue queue_;
    platform::ConsoleQueue* outer_;
};

// The link's console lines are on by default; benchmarks turn them off to
// time the decoding alone.
void SetMonitorConsoleLines(bool on);

// The median: 0 when n < 1, else element n / 2 of an ascending sort of a
// copy (the upper middle one for even n).
int MedianOfInts(const int* values, int n);

// Opens COMn, sets it up, sends the data request and hunts for the sync in
// up to 100 bytes: the descriptor, or -1.
int OpenMonitorPort(int n, bool* held_elsewhere = nullptr);
// The first COM port from 1 to 99 where the monitor answers, with its number
// in *n: the descriptor, or -1 (*n -1). With ReplayFromFile set, or once a
// stop has been asked for, -1 at once.
int FindMonitorPort(int* n);
// The device of the port where a search last found the monitor: "" before
// any search has, and again once a search of every port found it nowhere.
// The monitor stays there after the link has ended, so the pumps' search
// passes over that port.
std::string MonitorFoundPortPath();
// The COM ports that the last search that found no monitor passed over
// because another program held them (ascending; empty once a search finds
// the monitor, and before any search).
std::vector<int> MonitorPortsHeldElsewhere();
// The receive loop; runs until the stop request. Every 50th pass, the first
// included, it polls the command link and runs the sink's cuff command that
// a command record asks for. 0, or -1 when its last pass failed.
// A replay reads r.bin from its beginning. A cuff measurement is taken to
// have ended when the session starts, when the port is lost and when no
// good frame has come for 10 s: the ECG's rates are taken again.
int RunMonitorSession(platform::SerialPort* port, MonitorSink& sink);
// The thread procedure: scan, run, rescan, until the stop request; it clears
// MonitorStopCounter as it ends. Returns 1. It takes the replay switch once,
// as it starts, tells the sink that it begins and ends, and a replay's
// beginning and end are shown lines.
int MonitorLinkThread(MonitorSink* sink);
constexpr const char* kReplayBeginsLine =
    "Воспроизводится запись из файла r.bin: показанные значения не от пациента";
constexpr const char* kReplayEndsLine = "Воспроизведение записи r.bin окончено, её значения убраны";

// How long StartMonitorLink waits for an earlier link's thread.
constexpr int kEarlierLinkWaitMs = 2000;
// Starts MonitorLinkThread on MonitorThread. A thread of an earlier link
// whose stop was asked for but has not ended yet is waited for first, up to
// kEarlierLinkWaitMs, so two never run side by side.
// False when that thread has not ended by then (its stop request stays) or
// no thread could be started.
bool StartMonitorLink(MonitorSink* sink);
// Asks the thread to stop and waits up to wait_ms for it: true when there
// was none or it ended, and then the request is withdrawn.
bool StopMonitorLink(int wait_ms);

// The clock the link sleeps on and takes its times from.
platform::ClockHook& MonitorLinkClock();
