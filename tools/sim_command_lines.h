// The command lines of the pump simulators and of the command link's peer,
// read apart from their programs, so that a fuzz target reads them as the
// programs do. Each reader takes the arguments after the program's name and
// is false, with a message in `error`, for anything it does not know; the
// program then shows its usage and ends with code 2.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/aitecs_pump_simulator.h"
#include "tools/command_sender.h"

namespace simcommandlines {

// A lone --help (or -h): the program prints its usage on standard output and
// ends with code 0.
bool AsksForHelp(const std::vector<std::string>& args);

// can-pump-sim --bus PATH
struct CanPumpSimOptions {
    std::string bus;
};
bool ParseCanPumpSimOptions(const std::vector<std::string>& args, CanPumpSimOptions& options, std::string& error);

// aitecs-pump-sim [--link PATH] [--no-answer | --wrong-echo | --wrong-byte-after] [--miss-polls]
struct AitecsPumpSimOptions {
    std::string link;  // empty: no link is made
    aitecssim::Opening opening = aitecssim::Opening::Answer;
    bool miss_polls = false;
};
bool ParseAitecsPumpSimOptions(const std::vector<std::string>& args, AitecsPumpSimOptions& options,
                               std::string& error);

// command-sender [--port N] [--interval MS] [ACTION...]
using SenderAction = std::function<void(commandsender::CommandSender&)>;
// What the action of that name does to the connection; nothing for a name
// that is no action.
std::optional<SenderAction> ParseSenderAction(const std::string& name);
struct CommandSenderOptions {
    int port = 3308;          // 0 to 65535; 0 takes a free port
    int interval_ms = 1000;   // 0 to 65535
    std::vector<std::string> actions;  // each one ParseSenderAction knows
};
bool ParseCommandSenderOptions(const std::vector<std::string>& args, CommandSenderOptions& options,
                               std::string& error);

}  // namespace simcommandlines
