// aitecs-pump-sim's command line: every argument accepted is one of its
// switches or the path after --link; the switches set what they name; every
// refusal says why.
#include <cstdlib>

#include "tools/fuzz/command_line_args.h"
#include "tools/sim_command_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> args = CommandLineArgs(data, size);
    simcommandlines::AitecsPumpSimOptions options;
    std::string error;
    const bool ok = simcommandlines::ParseAitecsPumpSimOptions(args, options, error);
    if (ok == !error.empty()) std::abort();
    if (!ok) return 0;
    bool miss_polls = false;
    std::string link;
    aitecssim::Opening opening = aitecssim::Opening::Answer;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--link") {
            if (i + 1 >= args.size()) std::abort();
            link = args[++i];
        } else if (args[i] == "--no-answer") opening = aitecssim::Opening::NoAnswer;
        else if (args[i] == "--wrong-echo") opening = aitecssim::Opening::WrongEcho;
        else if (args[i] == "--wrong-byte-after") opening = aitecssim::Opening::WrongByteAfter;
        else if (args[i] == "--miss-polls") miss_polls = true;
        else std::abort();
    }
    if (options.link != link || options.opening != opening || options.miss_polls != miss_polls) std::abort();
    return 0;
}
