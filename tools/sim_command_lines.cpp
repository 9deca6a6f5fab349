/*
 * Turns the argument lists of the pump simulators and of the command sender into option structs.
 * Each parser first resets its options and its error, then walks the arguments in order and stops
 * at the first one it cannot take, so on false the options hold only what came before that
 * argument. The command-sender parser checks each action name against ParseSenderAction and stores
 * only the name, so the caller has to look the name up again to get the action.
 */
#include "tools/sim_command_lines.h"

#include <cerrno>
#include <cstdlib>

namespace simcommandlines {

// Only a list of exactly one argument counts as help; "--help" next to any other argument goes to
// the parser, which refuses it as unknown.
bool AsksForHelp(const std::vector<std::string>& args) {
    return args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
}

bool ParseCanPumpSimOptions(const std::vector<std::string>& args, CanPumpSimOptions& options, std::string& error) {
    options = CanPumpSimOptions{};
    error.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        // The `i + 1 < size` test sends a trailing "--bus" with no path to the refusal instead of
        // reading past the end; a repeated --bus keeps the last path.
        if (args[i] == "--bus" && i + 1 < args.size()) {
            options.bus = args[++i];
        } else {
            error = "unknown or incomplete switch: " + args[i];
            return false;
        }
    }
    // The bus is required, and an explicitly empty path such as `--bus ""` is refused here too.
    if (options.bus.empty()) {
        error = "--bus PATH: the bus's socket path is missing";
        return false;
    }
    return true;
}

bool ParseAitecsPumpSimOptions(const std::vector<std::string>& args, AitecsPumpSimOptions& options,
                               std::string& error) {
    options = AitecsPumpSimOptions{};
    error.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The three opening switches write the same field, so the last one wins: "--no-answer
        // --wrong-echo" gives WrongEcho.
        if (arg == "--link" && i + 1 < args.size()) options.link = args[++i];
        else if (arg == "--no-answer") options.opening = aitecssim::Opening::NoAnswer;
        else if (arg == "--wrong-echo") options.opening = aitecssim::Opening::WrongEcho;
        else if (arg == "--wrong-byte-after") options.opening = aitecssim::Opening::WrongByteAfter;
        else if (arg == "--miss-polls") options.miss_polls = true;
        else {
            error = "unknown or incomplete switch: " + arg;
            return false;
        }
    }
    return true;
}

std::optional<SenderAction> ParseSenderAction(const std::string& name) {
    using namespace commandsender;
    // The inner lambda captures the bytes by value, so an action sends the same bytes each time it
    // runs.
    auto send = [](Bytes bytes) -> SenderAction { return [bytes](CommandSender& s) { s.Send(bytes); }; };
    if (name == "start") return send(Record(CommandPayload(kStartCuff)));
    if (name == "stop") return send(Record(CommandPayload(kStopCuff)));
    if (name == "hello") return send(Record(IntPayload(kHello)));
    if (name == "bye") return send(Record(IntPayload(kBye)));
    // Only special100 to special104 are known, as Special(0) to Special(4); "special105" falls
    // through to nullopt.
    for (int i = 0; i < 5; ++i)
        if (name == "special" + std::to_string(100 + i)) return send(Record(Special(i)));
    if (name == "cut") {
        Bytes whole = Record(CommandPayload(kStartCuff));
        // The start-cuff record with its last two bytes dropped.
        return send(Bytes(whole.begin(), whole.end() - 2));
    }
    if (name == "long") return send(RecordWithLength(kMaxLength + 1, {}));
    if (name == "garbage") return send(Garbage(16));
    if (name == "silent") return SenderAction([](CommandSender&) {});
    if (name == "vanish") return SenderAction([](CommandSender& s) { s.Vanish(); });
    return std::nullopt;
}

bool ParseCommandSenderOptions(const std::vector<std::string>& args, CommandSenderOptions& options,
                               std::string& error) {
    options = CommandSenderOptions{};
    error.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A trailing "--port" or "--interval" with no value fails this test, reaches the action
        // lookup and is refused as "not a switch or an action".
        if ((arg == "--port" || arg == "--interval") && i + 1 < args.size()) {
            const std::string& text = args[++i];
            // The whole value is the number: strtol alone takes an empty value as 0.
            char* end = nullptr;
            // strtol sets errno only on overflow, so it is cleared first to keep an earlier error
            // from refusing a good value.
            errno = 0;
            const long value = std::strtol(text.c_str(), &end, 10);
            // "80x" fails because `end` stops at the x, "-1" and "70000" fail the range, while "
            // 80" passes because strtol skips leading blanks.
            if (text.empty() || end != text.c_str() + text.size() || errno != 0 || value < 0 || value > 65535) {
                error = arg + ": not a number from 0 to 65535: " + text;
                return false;
            }
            (arg == "--port" ? options.port : options.interval_ms) = static_cast<int>(value);
            continue;
        }
        if (!ParseSenderAction(arg)) {
            error = "not a switch or an action: " + arg;
            return false;
        }
        options.actions.push_back(arg);
    }
    return true;
}

}  // namespace simcommandlines
