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

}  // namespace platform
