#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <type_traits>

extern char** environ;

namespace platform {

namespace {

constexpr pid_t kNotStarted = -1;
static_assert(std::is_same_v<pid_t, int>, "ChildProcess keeps its process id as an int");
// How often a waiting ChildProcess looks for the program's end.
constexpr int kPollMs = 5;

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// The process groups of the ChildProcess programs running now (0: a free
// place), read by a signal handler. A program beyond the last place is not
// stopped when this program ends.
constexpr int kGroupPlaces = 64;
std::atomic<pid_t> running_groups[kGroupPlaces];
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void RememberGroup(pid_t group) {
    for (std::atomic<pid_t>& place : running_groups) {
        pid_t free = 0;
        if (place.compare_exchange_strong(free, group)) return;
    }
}

void ForgetGroup(pid_t group) {
    for (std::atomic<pid_t>& place : running_groups) {
        pid_t held = group;
        if (place.compare_exchange_strong(held, 0)) return;
    }
}

// Async-signal-safe.
void StopRunningGroups() {
    for (std::atomic<pid_t>& place : running_groups) {
        const pid_t group = place.load();
        if (group > 0) kill(-group, SIGKILL);
    }
}

void OnEndingSignal(int signal_number) {
    const int saved = errno;
    StopRunningGroups();
    // SA_RESETHAND has put the default action back: the signal, raised
    // again, ends the program once this handler returns.
    raise(signal_number);
    errno = saved;
}

// `own_group`: the program leads a new process group, so that a stop reaches
// the programs it starts too.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
            bool own_group = false) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The program starts with the signal mask this caller had before it
    // blocked the ending signals (see ChildProcess::Start).
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    for (const int signal_number : kEndingSignals) sigdelset(&mask, signal_number);
    posix_spawnattr_setsigmask(&attributes, &mask);
    short flags = POSIX_SPAWN_SETSIGMASK;
    if (own_group) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = kNotStarted;
    // glibc reports a program that cannot be executed as a failed spawn.
    const int failed = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? kNotStarted : pid;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return ExitCodeOf(status);
}

}  // namespace

std::optional<std::string> EnvironmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
    const pid_t pid = Spawn(program, arguments, folder);
    return pid == kNotStarted ? -1 : WaitForExit(pid);
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    const pid_t pid = Spawn(program, arguments, {});
    if (pid == kNotStarted) return false;
    // A started program that nobody waits for would stay a zombie until the
    // caller ends.
    try {
        std::thread([pid] { WaitForExit(pid); }).detach();
    } catch (const std::system_error&) {
    }
    return true;
}

void StopChildrenWhenEnded() {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (const int signal_number : kEndingSignals) sigaction(signal_number, &action, nullptr);
    static const bool at_exit = std::atexit(StopRunningGroups) == 0;
    (void)at_exit;
}

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder) {
    Stop();
    exit_code_ = -1;
    // No ending signal between the start and the group's place in the list.
    sigset_t ending, previous;
    sigemptyset(&ending);
    for (const int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    const pid_t pid = Spawn(program, arguments, folder, true);
    if (pid != kNotStarted) RememberGroup(pid);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid == kNotStarted) return false;
    pid_ = pid;
    return true;
}

bool ChildProcess::WaitForEnd(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
    while (pid_ > 0) {
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            ForgetGroup(pid_);
            exit_code_ = ExitCodeOf(status);
            pid_ = -1;
            break;
        }
        if (ended < 0 && errno != EINTR) {
            ForgetGroup(pid_);
            pid_ = -1;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            deadline - now, std::chrono::milliseconds(kPollMs)));
    }
    return true;
}

void ChildProcess::Stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    WaitForExit(pid_);
    ForgetGroup(pid_);
    exit_code_ = -1;
    pid_ = -1;
}

}  // namespace platform
