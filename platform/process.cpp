#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace platform {

namespace {

constexpr pid_t kNotStarted = -1;

pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = kNotStarted;
    // glibc reports a program that cannot be executed as a failed spawn.
    const int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? kNotStarted : pid;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

}  // namespace platform
