// Other programs and the environment. A program is started directly, never
// through a shell: every argument reaches it as one argument, whatever it
// holds. Texts are the file system's (UTF-8).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The value of the environment variable `name`; nothing when it is not set.
std::optional<std::string> EnvironmentValue(const std::string& name);

// Runs `program` (searched on PATH when its name has no "/") with
// `arguments`, in `folder` (the current folder when empty), and waits for its
// end. Its exit code; -1 when it could not be started or did not exit by
// itself (killed by a signal).
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& folder = {});

// Starts `program` as above and does not wait for it; false when it could not
// be started. Its end is collected in the background.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// From now on, when this program is ended by SIGTERM, SIGINT or SIGHUP, or
// ends through exit(), every ChildProcess still running is stopped first,
// with everything it started in its group; the signal then ends the program
// as it would have. Such programs run in groups of their own, so no signal
// that reaches this program reaches them.
void StopChildrenWhenEnded();

// A program started by its caller, who waits for its end without giving up
// its own work meanwhile, and may stop it.
class ChildProcess {
public:
    ChildProcess() = default;
    // A program still running is stopped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` as RunProgram does, in a process group of its own.
    // False when it could not be started.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& folder = {});
    // Waits up to `timeout_ms` for the program's end; true once it has ended
    // (and when nothing runs).
    bool WaitForEnd(int timeout_ms);
    // Ends the program and everything it started in its group, and waits for
    // the program.
    void Stop();
    // The exit code once the program has ended; -1 when it was not started
    // or did not exit by itself.
    int ExitCode() const { return exit_code_; }

private:
    int pid_ = -1;  // the system's process id
    int exit_code_ = -1;
};

}  // namespace platform
