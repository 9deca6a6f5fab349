// How long a stop takes to end a protocol whose blocks are asleep: a
// protocol built through r.sh and run by the test host, its entry block
// activating one or ten blocks that sleep in спать(1 ч) or wait their period
// of an hour; the host asks every block to stop at many phases of the
// second after they fell asleep, and the time from the stop to the entry
// block's return (after its line "Все блоки завершили работу") is taken on
// the system clock.
//
// Beside it, in the same run and at the same phases, the reference: a thread
// of this program asleep on a condition variable that the same stop
// notifies, which is what waking a sleeper costs on this machine now.
//
// Each figure is printed as the median and the largest of the phases, and
// the ratio of the largest to the reference's largest. A host that only
// writes the flag (without waking its sleepers) is measured as well.
//
// Usage: nuvor_stop_latency_bench [PHASES] (default 12)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "protocol-library/testing/test_host.h"

namespace {

// The entry block activates vCHSS blocks: asleep in their body (vCHDD 1) or
// in their period wait (vCHDD 2); then it waits for them to end.
const char* const kSleepingProtocol = R"(#include "stdafx.h"
#include "TranslateQ.h"
extern "C" const char* PASCAL EXPORT GetAlgName(){static char s[]="Сон";return s;}
extern "C" int PASCAL EXPORT spjaschij()
{CString VSetText;
CHK_TOTAL_STOP
  FSleep(3600);
CHK_TOTAL_STOP
  Output("Проснулся");
  return 0;
}
extern "C" int PASCAL EXPORT zhdushchij()
{CString VSetText;
CHK_TOTAL_STOP
  return 0;
}
extern "C" int PASCAL EXPORT vkhod()
{CString VSetText;
  for(int i=0;i<vCHSS;i++){
CHK_TOTAL_STOP
    if(vCHDD==1) ActivateBlock((int (__cdecl*)())spjaschij,0,"спящий",0);
    else ActivateBlock((int (__cdecl*)())zhdushchij,3600,"ждущий",0);
  }
  WaitThreadsEnd();
return 0;
}
)";

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
    std::vector<double> ms;
    double Median() const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// A sleeper that the stop wakes: the reference.
class ReferenceSleeper {
public:
    ReferenceSleeper() : thread_([this] { Run(); }) {}
    ~ReferenceSleeper() {
        Stop();
        thread_.join();
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }
    // When the sleeper saw the stop.
    Clock::time_point WokeAt() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return woke_; });
        return woke_at_;
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopped_; });
        woke_at_ = Clock::now();
        woke_ = true;
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false, woke_ = false;
    Clock::time_point woke_at_;
    std::thread thread_;
};

struct Result {
    Figures stop, reference;
};

// One protocol run per phase: `blocks` blocks of `kind` (1 asleep in the
// body, 2 in the period), stopped `phase` ms after the last one fell asleep.
Result Measure(const std::string& library, int blocks, int kind, int phases, bool wake) {
    Result result;
    for (int p = 0; p < phases; ++p) {
        const int phase_ms = 13 + p * 1000 / phases;  // off the second's edges
        nuvor::TestHost host;
        if (!host.Load(library)) {
            std::fprintf(stderr, "%s\n", host.LoadError().c_str());
            std::exit(1);
        }
        host.WakeOnStop(wake);
        host.HandOver();
        host.SetVital(6, static_cast<float>(blocks));
        host.SetVital(7, static_cast<float>(kind));
        host.StartEntry();
        if (!host.WaitForLines(static_cast<size_t>(blocks), 20000)) {
            std::fprintf(stderr, "the blocks did not start\n");
            std::exit(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(phase_ms));
        ReferenceSleeper reference;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // asleep by now
        const Clock::time_point stop = Clock::now();
        host.SetStop(1);
        reference.Stop();
        if (!host.WaitEntry(20000)) {
            std::fprintf(stderr, "the entry block did not end\n");
            std::exit(1);
        }
        const Clock::time_point ended = Clock::now();
        result.stop.ms.push_back(Ms(ended - stop));
        result.reference.ms.push_back(Ms(reference.WokeAt() - stop));
        const std::vector<std::string> lines = host.Lines();
        if (lines.empty() || lines.back() != "Все блоки завершили работу") {
            std::fprintf(stderr, "the run did not end with its stop line\n");
            std::exit(1);
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int phases = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
    platform::test::TempFolder folder("nuvor-stop-bench");
    const std::string brevix = nuvor::PrepareBrevixFolder(folder.Path());
    std::string report;
    if (nuvor::BuildInBrevixFolder(brevix, kSleepingProtocol, {{"spjaschij", "спящий"}, {"zhdushchij", "ждущий"}},
                                   &report) != "SUCCESS") {
        std::fprintf(stderr, "the protocol did not build:\n%s\n", report.c_str());
        return 1;
    }
    const std::string library = brevix + "/rez/libNuvor.so";
    std::printf("stop to the stop line, %d phases of the second; reference: a sleeper woken by the same stop\n",
                phases);
    std::printf("%-36s %8s %8s %10s %10s %8s\n", "", "median", "largest", "ref median", "ref largest",
                "ratio");
    for (const bool wake : {true, false}) {
        for (const int kind : {1, 2}) {
            for (const int blocks : {1, 10}) {
                const Result r = Measure(library, blocks, kind, phases, wake);
                char what[64];
                std::snprintf(what, sizeof what, "%2d %s%s", blocks, kind == 1 ? "asleep in FSleep(3600)" : "waiting a period of 1 h",
                              wake ? "" : ", flag only");
                std::printf("%-36s %6.1f ms %6.1f ms %8.2f ms %8.2f ms %7.0fx\n", what, r.stop.Median(),
                            r.stop.Max(), r.reference.Median(), r.reference.Max(),
                            r.reference.Max() > 0 ? r.stop.Max() / r.reference.Max() : 0.0);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
