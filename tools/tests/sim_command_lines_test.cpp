// The command lines of the pump simulators and of the command sender, read
// as their programs read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sim_command_lines.h"

namespace {

using Args = std::vector<std::string>;
using namespace simcommandlines;

// A number the sender listens or waits on is given whole: an empty value,
// one with more after the digits, or one out of range is refused, not taken
// as 0 or as its first digits.
TEST(SimCommandLines, CommandSenderTakesWholeNumbersFrom0To65535AndKnownActions) {
    // Each case gives the arguments, whether parsing succeeds and, only then, the port and
    // interval expected; the zeros of failing cases are never compared.
    struct Case {
        Args args;
        bool ok;
        int port, interval;
    } cases[] = {
        {{}, true, 3308, 1000},
        {{"--port", "0", "--interval", "65535"}, true, 0, 65535},
        {{"--port", "4000", "start", "cut", "--interval", "20", "vanish"}, true, 4000, 20},
        {{"--port", ""}, false, 0, 0},
        {{"--interval", ""}, false, 0, 0},
        {{"--port", "80x"}, false, 0, 0},
        {{"--port", "65536"}, false, 0, 0},
        {{"--port", "-1"}, false, 0, 0},
        {{"--port", "99999999999999999999"}, false, 0, 0},
        {{"--port"}, false, 0, 0},
        {{"begin"}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CommandSenderOptions options;
        // A non-empty start checks that success clears the error, since the check below wants it
        // empty exactly when parsing succeeds.
        std::string error = "stale";
        EXPECT_EQ(ParseCommandSenderOptions(c.args, options, error), c.ok);
        EXPECT_EQ(error.empty(), c.ok) << error;
        if (!c.ok) continue;
        EXPECT_EQ(options.port, c.port);
        EXPECT_EQ(options.interval_ms, c.interval);
    }
    // Words that are neither switches nor switch values are kept as actions, in order, without the
    // port's value "1".
    CommandSenderOptions options;
    std::string error;
    ASSERT_TRUE(ParseCommandSenderOptions({"start", "--port", "1", "special104", "silent"}, options, error));
    EXPECT_EQ(options.actions, (Args{"start", "special104", "silent"}));
}

// Help is expected only from a single --help or -h; the switch followed by other arguments, the
// bare word help and no arguments do not count.
TEST(SimCommandLines, ALoneHelpSwitchAsksForTheUsage) {
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"--help"}, true}, {{"-h"}, true}, {{"--help", "--bus", "x"}, false}, {{"help"}, false}, {{}, false},
    };
    for (const auto& [args, help] : cases) EXPECT_EQ(simcommandlines::AsksForHelp(args), help) << args.size();
}

TEST(SimCommandLines, PumpSimulatorsTakeTheirSwitchesOnly) {
    CanPumpSimOptions can;
    std::string error;
    // A repeated --bus is accepted and the later value kept.
    EXPECT_TRUE(ParseCanPumpSimOptions({"--bus", "/tmp/a", "--bus", "/tmp/b"}, can, error));
    EXPECT_EQ(can.bus, "/tmp/b");
    // Refused: no arguments, --bus without a value or with an empty one, a bare path, and an extra
    // word after a valid --bus.
    for (const Args& args : {Args{}, Args{"--bus"}, Args{"--bus", ""}, Args{"/tmp/a"}, Args{"--bus", "/tmp/a", "x"}}) {
        EXPECT_FALSE(ParseCanPumpSimOptions(args, can, error)) << testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }

    AitecsPumpSimOptions aitecs;
    EXPECT_TRUE(ParseAitecsPumpSimOptions({"--miss-polls", "--link", "/tmp/pump", "--wrong-echo"}, aitecs, error));
    EXPECT_EQ(aitecs.link, "/tmp/pump");
    EXPECT_EQ(aitecs.opening, aitecssim::Opening::WrongEcho);
    EXPECT_TRUE(aitecs.miss_polls);
    // The same object is reused, so parsing no arguments must reset opening to Answer and
    // miss_polls to false.
    EXPECT_TRUE(ParseAitecsPumpSimOptions({}, aitecs, error));
    EXPECT_EQ(aitecs.opening, aitecssim::Opening::Answer);
    EXPECT_FALSE(aitecs.miss_polls);
    // --answer is refused although Answer is the default, and a switch with one dash is refused.
    for (const Args& args : {Args{"--link"}, Args{"--answer"}, Args{"-no-answer"}}) {
        EXPECT_FALSE(ParseAitecsPumpSimOptions(args, aitecs, error)) << testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
