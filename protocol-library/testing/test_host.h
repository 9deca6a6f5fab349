// A small host for tests of protocol libraries built through r.sh: it
// prepares build folders, builds and loads a library, hands over fake host
// services by number, runs the entry block on a thread of its own under a
// watchdog and records every service call the blocks make.
#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "protocol-library/header_text.h"
#include "protocol-library/host_services.h"

namespace nuvor {

// Makes `parent`/Brevix afresh as a copy of the build's Brevix folder
// (stdafx.h, r.sh, the run-time); returns its path.
std::string PrepareBrevixFolder(const std::string& parent);

// Runs r.sh of the folder `brevix` from its parent folder, as the translator
// does, and waits. Returns the last line of lib.out ("SUCCESS" or
// "ERROR!!!"; empty without a report); `report` receives all of lib.out.
std::string RunBrevixScript(const std::string& brevix, std::string* report = nullptr);

// Writes `lib_cpp` (code page 1251) as lib.cpp and the header for `blocks`
// as TranslateQ.h into `brevix`, then runs r.sh as above.
std::string BuildInBrevixFolder(const std::string& brevix, const std::string& lib_cpp,
                                const std::vector<HeaderBlock>& blocks,
                                std::string* report = nullptr);

// One call of a host service.
struct HostCall {
    int service = 0;                 // its SetAddData number
    std::vector<std::string> texts;  // text arguments in order, code page 1251 (NULL as "")
    std::vector<double> numbers;     // numeric arguments in order
};

// The host. One TestHost at a time is current: the fake services, plain
// function pointers, report to it.
class TestHost {
public:
    TestHost();
    // Asks a protocol that still runs to stop (stop flag) and waits for it
    // and for the library's block threads to end.
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Loads the library (never unloaded: its threads may outlive a test).
    bool Load(const std::string& library_path);
    const std::string& LoadError() const;
    // The address of an export of the loaded library; null when it has none.
    void* Symbol(const char* name) const;
    std::string AlgName() const;
    // Puts the library's run-time on `clock` (nullptr: the system clock).
    void UseClock(platform::Clock* clock);

    // Sets the stop flag to 0, the vital values to -1 and the value-needed
    // flags to 0, then hands over services 1 to 22 in order, except those in
    // `omit`, which are handed over as NULL.
    void HandOver(const std::set<int>& omit = {});
    // Calls vkhod on a thread of its own.
    void StartEntry();
    // Watchdog: true when vkhod has returned within `timeout_ms`.
    bool WaitEntry(int timeout_ms);

    // The host's objects, read and written atomically. SetStop wakes the
    // blocks asleep on the flag, as the workstation does, unless told
    // otherwise: a host that only writes the flag.
    void SetStop(int value);
    void WakeOnStop(bool wake);
    int Stop() const;
    // Block threads of the loaded library still alive.
    int BlockThreadsAlive() const;
    // Service numbers 6 to 11 and 16.
    void SetVital(int service, float value);
    int NeedFlag(int type) const;

    // What the asking services return: called on the block's thread, after
    // the call is recorded, without any lock of the host held. By default
    // InputValue gives its MinValue, FSelect its v1, FDoctorCall 1 and the
    // others 0.
    using Answer = std::function<double(const HostCall&)>;
    void SetAnswer(Answer answer);

    std::vector<HostCall> Calls() const;
    // The lines shown through AddShowStr, in order.
    std::vector<std::string> Lines() const;
    // Waits until service `service` has been called at least `count` times.
    bool WaitForCalls(int service, size_t count, int timeout_ms) const;
    // Waits until at least `count` lines have been shown.
    bool WaitForLines(size_t count, int timeout_ms) const {
        return WaitForCalls(service::kAddShowStr, count, timeout_ms);
    }

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace nuvor
