/*
 * Builds and drives protocol libraries for tests. The folder helpers copy a fresh build folder
 * from the template, write the generated lib.cpp and the shared header text into it, run its r.sh
 * and take the verdict from lib.out. TestHost loads a built library and hands it fake services.
 * Each fake records its call, under the service number, in the shared State and returns either the
 * test's Answer or a default. Calls go in the order Load, then HandOver, then StartEntry, since
 * HandOver calls SetAddData through the pointer that Load sets. The destructor stops the run and
 * takes every service back before the State goes away.
 */
#include "protocol-library/testing/test_host.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/process.h"
#include "platform/shared_library.h"
#include "platform/thread.h"

namespace nuvor {

namespace fs = std::filesystem;

std::string PrepareBrevixFolder(const std::string& parent) {
    const fs::path brevix = fs::path(parent) / "Brevix";
    // Removing the old folder first means a build sees only the template and the files written for
    // it, never the files of an earlier test.
    fs::remove_all(brevix);
    fs::create_directories(brevix);
    fs::copy(NUVOR_BREVIX_TEMPLATE_DIR, brevix, fs::copy_options::recursive);
    return brevix.string();
}

// Returns the last non-empty line of lib.out, so "ok\nbuilt\n\n" gives "built". When lib.out is
// missing, both the result and the report are empty.
std::string RunBrevixScript(const std::string& brevix, std::string* report) {
    const fs::path folder(brevix);
    const std::string script = (folder / "r.sh").string();
    // r.sh writes its verdict into lib.out; its exit code says nothing more.
    platform::RunProgram("/bin/sh", {script}, folder.parent_path().string());
    std::ifstream in(folder / "lib.out", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (report) *report = text;
    std::string last;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) last = line;
    return last;
}

// The header comes from the same TranslateQHeaderText that the translator uses, so the test build
// and a real build compile against the same text.
std::string BuildInBrevixFolder(const std::string& brevix, const std::string& lib_cpp,
                                const std::vector<HeaderBlock>& blocks, std::string* report) {
    std::ofstream(fs::path(brevix) / "lib.cpp", std::ios::binary) << lib_cpp;
    std::ofstream(fs::path(brevix) / "TranslateQ.h", std::ios::binary) << TranslateQHeaderText(blocks);
    return RunBrevixScript(brevix, report);
}

// ---------------------------------------------------------------------------

struct TestHost::State {
    // Guards calls and answer; changed is notified after each recorded call so that WaitForCalls
    // can re-check its count.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<HostCall> calls;
    Answer answer;

    std::string load_error;
    platform::SharedLibrary library;
    // Only the first three are required by Load; set_clock and block_threads_alive stay null for a
    // library without those exports, and every use checks them.
    const char* (*get_alg_name)() = nullptr;
    int (*set_add_data)(int, void*, int) = nullptr;
    int (*vkhod)() = nullptr;
    void (*set_clock)(platform::Clock*) = nullptr;
    int (*block_threads_alive)() = nullptr;
    platform::Thread entry;

    // The host's objects that the library receives pointers to.
    int stop = 0;
    // When false, SetStop only stores the flag and wakes no waiters, so sleeping blocks see the
    // stop only when their own sleep step ends.
    std::atomic<bool> wake_on_stop{true};
    // Sized kLast + 1 so that a vital's service number indexes it directly; only the seven vital
    // slots are handed over.
    float vitals[service::kLast + 1] = {};  // indexed by the data pointers' service numbers
    // Indexed by value kind, as the run-time's SetInterval writes them; element 0 is never set by
    // the run-time.
    int need_flags[kValueNeededFlags] = {};
};

namespace {

// The fakes are plain function pointers with no context, so they reach the host through this
// pointer; it names the most recently constructed host.
std::atomic<TestHost::State*> current_host{nullptr};

// Input gets its MinValue, a choice gets its first value and a doctor call counts as confirmed;
// time counts and injections get 0.
double DefaultAnswer(const HostCall& call) {
    switch (call.service) {
    case service::kInputValue: return call.numbers[0];  // MinValue
    case service::kFSelect: return call.numbers[0];     // v1
    case service::kFDoctorCall: return 1;               // confirmed
    default: return 0;
    }
}

// The answer is copied out under the lock and called after it is released, so an answer that calls
// Calls or Lines does not deadlock. With no current host, the call is not recorded and returns 0.
double Record(HostCall call) {
    TestHost::State* host = current_host.load();
    if (!host) return 0;
    TestHost::Answer answer;
    {
        std::lock_guard<std::mutex> lock(host->mutex);
        host->calls.push_back(call);
        answer = host->answer;
    }
    host->changed.notify_all();
    return answer ? answer(call) : DefaultAnswer(call);
}

// A null text becomes an empty string, so every recorded text can be compared without a null
// check.
std::string Text(const char* text) { return text ? text : ""; }

// The literal service numbers in these fakes equal the service constants, so calls can be looked
// up by those constants.
void FakeShowStr(const char* str) { Record({1, {Text(str)}, {}}); }

double FakeInputValue(const char* str, double min_value, double max_value) {
    return Record({2, {Text(str)}, {min_value, max_value}});
}

double FakeSelect(const char* text, const char* s1, double v1, const char* s2, double v2,
                  const char* s3, double v3, const char* s4, double v4, const char* s5, double v5,
                  const char* s6, double v6, const char* s7, double v7, const char* s8, double v8,
                  const char* s9, double v9, const char* s10, double v10, const char* s11,
                  double v11) {
    return Record({3,
                   {Text(text), Text(s1), Text(s2), Text(s3), Text(s4), Text(s5), Text(s6),
                    Text(s7), Text(s8), Text(s9), Text(s10), Text(s11)},
                   {v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11}});
}

int FakeDoctorCall(int seconds, const char* text, const char* header) {
    return static_cast<int>(Record({4, {Text(text), Text(header)}, {double(seconds)}}));
}

// The enumerations of the header pass as int.
int FakeInjectionQuick(const char* output_text, int pump, int drug, const char* drug_name,
                       double value, int injection_type, int unit) {
    // Numbers are stored as pump, drug, value, injection type, unit, the argument order.
    return static_cast<int>(Record({13, {Text(output_text), Text(drug_name)},
                                    {double(pump), double(drug), value, double(injection_type),
                                     double(unit)}}));
}

int FakeInjection(const char* output_text, int set_wait, int pump, int drug, const char* drug_name,
                  double value, int unit, int t, double value2, int unit2, int t2, double value3,
                  int unit3, int t3, double value4, int unit4, int t4, double value5, int unit5,
                  int t5) {
    return static_cast<int>(Record(
        {14,
         {Text(output_text), Text(drug_name)},
         {double(set_wait), double(pump), double(drug), value, double(unit), double(t), value2,
          double(unit2), double(t2), value3, double(unit3), double(t3), value4, double(unit4),
          double(t4), value5, double(unit5), double(t5)}}));
}

int FakeInjectionVelocity(int pump, int drug, const char* drug_name, double value, int unit) {
    return static_cast<int>(
        Record({15, {Text(drug_name)}, {double(pump), double(drug), value, double(unit)}}));
}

int FakeInjectionStop(int pump) { return static_cast<int>(Record({17, {}, {double(pump)}})); }

// One instance per time-count service, so each handed-over pointer records its own service number.
template <int Service>
int FakeTimeCount() {
    return static_cast<int>(Record({Service, {}, {}}));
}

template <typename F>
void* ServicePointer(F* function) {
    return reinterpret_cast<void*>(function);
}

}  // namespace

TestHost::TestHost() : state_(std::make_unique<State>()) { current_host.store(state_.get()); }

// A stuck entry block aborts the test process after 10 seconds rather than let it outlive the
// State it writes to.
TestHost::~TestHost() {
    if (state_->entry.Running()) {
        SetStop(1);
        if (!state_->entry.WaitForEnd(10000)) {
            std::fprintf(stderr, "TestHost: the protocol's entry block does not end\n");
            std::abort();
        }
    }
    state_->entry.Join();
    // Blocks left running are asked to stop, and every block thread finishes
    // its last steps: none may run once the host is gone.
    SetStop(1);
    // Waits at most 10000 one-millisecond sleeps for the block threads, then goes on whether or
    // not they have ended.
    for (int i = 0; i < 10000 && state_->block_threads_alive && state_->block_threads_alive() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The library must not keep pointers into this host.
    if (state_->set_add_data)
        for (int number = service::kFirst; number <= service::kLast; ++number)
            state_->set_add_data(number, nullptr, 0);
    // Clearing the clock keeps the library from reading a test clock that may be destroyed after
    // this host.
    if (state_->set_clock) state_->set_clock(nullptr);
    State* self = state_.get();
    // Clears the global only when it still names this host, so a newer host stays registered.
    current_host.compare_exchange_strong(self, nullptr);
}

bool TestHost::Load(const std::string& library_path) {
    platform::SharedLibrary& library = state_->library;
    if (!library.Open(library_path)) {
        state_->load_error = library.Error();
        return false;
    }
    state_->get_alg_name = reinterpret_cast<const char* (*)()>(library.Symbol("GetAlgName"));
    state_->set_add_data = reinterpret_cast<int (*)(int, void*, int)>(library.Symbol("SetAddData"));
    state_->vkhod = reinterpret_cast<int (*)()>(library.Symbol("vkhod"));
    state_->set_clock = reinterpret_cast<void (*)(platform::Clock*)>(library.Symbol("BrevixSetClock"));
    state_->block_threads_alive = reinterpret_cast<int (*)()>(library.Symbol("BrevixBlockThreadsAlive"));
    // The clock and thread-count exports are optional; the three C imports are not.
    if (!state_->get_alg_name || !state_->set_add_data || !state_->vkhod) {
        state_->load_error = "GetAlgName, SetAddData or vkhod missing in " + library_path;
        return false;
    }
    return true;
}

const std::string& TestHost::LoadError() const { return state_->load_error; }

void* TestHost::Symbol(const char* name) const { return state_->library.Symbol(name); }

// Needs a successful Load: get_alg_name is called unchecked.
std::string TestHost::AlgName() const { return Text(state_->get_alg_name()); }

void TestHost::UseClock(platform::Clock* clock) {
    if (state_->set_clock) state_->set_clock(clock);
}

void TestHost::HandOver(const std::set<int>& omit) {
    State& s = *state_;
    // Vitals start at -1: the run-time's SetInterval waits while a value is negative, so a block
    // asking for a value waits until the test calls SetVital.
    SetStop(0);
    using namespace service;
    for (int number : {kVCHSS, kVCHDD, kVSAD, kVDAD, kVSpO2, kVTemp, kVAD}) SetVital(number, -1);
    for (int& flag : s.need_flags) std::atomic_ref<int>(flag).store(0);
    // Positions equal the service numbers, with slot 0 unused; reordering would hand a service
    // under the wrong number.
    void* services[kLast + 1] = {
        nullptr,
        ServicePointer(&FakeShowStr),
        ServicePointer(&FakeInputValue),
        ServicePointer(&FakeSelect),
        ServicePointer(&FakeDoctorCall),
        &s.stop,
        &s.vitals[kVCHSS], &s.vitals[kVCHDD], &s.vitals[kVSAD], &s.vitals[kVDAD], &s.vitals[kVSpO2], &s.vitals[kVTemp],
        s.need_flags,
        ServicePointer(&FakeInjectionQuick),
        ServicePointer(&FakeInjection),
        ServicePointer(&FakeInjectionVelocity),
        &s.vitals[kVAD],
        ServicePointer(&FakeInjectionStop),
        ServicePointer(&FakeTimeCount<kTimeCountStart>),
        ServicePointer(&FakeTimeCount<kTimeCountSec>),
        ServicePointer(&FakeTimeCount<kTimeCountMin>),
        ServicePointer(&FakeTimeCount<kTimeCountH>),
        ServicePointer(&FakeTimeCount<kTimeCountTotalSec>),
    };
    // An omitted number is handed over as null, so the run-time takes its fallback path, for
    // example a red line for an injection order.
    for (int number = kFirst; number <= kLast; ++number)
        s.set_add_data(number, omit.count(number) ? nullptr : services[number], 0);
}

void TestHost::StartEntry() {
    auto vkhod = state_->vkhod;
    // Returns at once; the entry block runs on the entry thread until vkhod returns, which
    // WaitEntry observes.
    state_->entry.Start([vkhod] { vkhod(); });
}

bool TestHost::WaitEntry(int timeout_ms) { return state_->entry.WaitForEnd(timeout_ms); }

void TestHost::SetStop(int value) {
    // Stored atomically because the run-time reads the flag through atomic_ref from block threads.
    std::atomic_ref<int>(state_->stop).store(value);
    if (state_->wake_on_stop) platform::WakeFlagWaiters(&state_->stop);
}

void TestHost::WakeOnStop(bool wake) { state_->wake_on_stop = wake; }

int TestHost::BlockThreadsAlive() const {
    return state_->block_threads_alive ? state_->block_threads_alive() : 0;
}

int TestHost::Stop() const { return std::atomic_ref<int>(state_->stop).load(); }

// Takes a service number such as kVCHSS, not a value kind; NeedFlag takes the value kind.
void TestHost::SetVital(int service, float value) {
    std::atomic_ref<float>(state_->vitals[service]).store(value);
}

int TestHost::NeedFlag(int type) const { return std::atomic_ref<int>(state_->need_flags[type]).load(); }

void TestHost::SetAnswer(Answer answer) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->answer = std::move(answer);
}

std::vector<HostCall> TestHost::Calls() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->calls;
}

// Red lines keep their leading mark byte.
std::vector<std::string> TestHost::Lines() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<std::string> lines;
    for (const HostCall& call : state_->calls)
        if (call.service == service::kAddShowStr) lines.push_back(call.texts[0]);
    return lines;
}

// True once at least count calls of that service are recorded; false if the timeout passes first.
bool TestHost::WaitForCalls(int service, size_t count, int timeout_ms) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        size_t calls = 0;
        for (const HostCall& call : state_->calls) calls += call.service == service;
        return calls >= count;
    });
}

}  // namespace nuvor
