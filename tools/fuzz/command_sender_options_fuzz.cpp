// command-sender's command line: an accepted line has its port and interval
// from 0 to 65535, each given as a whole number, and only actions that the
// sender can play; every refusal says why.
#include <cctype>
#include <cstdlib>
#include <string>

#include "tools/fuzz/command_line_args.h"
#include "tools/sim_command_lines.h"

namespace {

// The number that a value accepted for --port or --interval must spell.
bool Spells(const std::string& text, int value) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (at == text.size()) return false;
    long read = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
        read = read * 10 + (text[at] - '0');
        if (read > 65535) return false;
    }
    return negative ? read == 0 && value == 0 : read == value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> args = CommandLineArgs(data, size);
    simcommandlines::CommandSenderOptions options;
    std::string error;
    const bool ok = simcommandlines::ParseCommandSenderOptions(args, options, error);
    if (ok == !error.empty()) std::abort();
    if (!ok) return 0;
    if (options.port < 0 || options.port > 65535 || options.interval_ms < 0 || options.interval_ms > 65535)
        std::abort();
    std::string port = "3308", interval = "1000";
    std::vector<std::string> actions;
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--port" || args[i] == "--interval") && i + 1 < args.size()) {
            (args[i] == "--port" ? port : interval) = args[i + 1];
            ++i;
        } else {
            actions.push_back(args[i]);
        }
    }
    if (!Spells(port, options.port) || !Spells(interval, options.interval_ms)) std::abort();
    if (actions != options.actions) std::abort();
    for (const std::string& name : options.actions)
        if (!simcommandlines::ParseSenderAction(name)) std::abort();
    return 0;
}
