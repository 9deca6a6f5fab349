// command-sender: the command link's peer as a program.
//   command-sender [--port N] [--interval MS] [ACTION...]
// Listens on 127.0.0.1, port N (default 3308), and prints every record a
// client sends. Once a client has connected it plays the ACTIONs in order,
// one every MS milliseconds (default 1000); each line typed on the standard
// input is an action too, sent at once. Ctrl+C ends it.
// Actions:
//   start, stop          a cuff start (first byte 1) or stop (2) command
//   hello, bye           the client's own payloads (100 and 101)
//   special100 .. special104
//                        the payload that the client reports as -100 .. -104
//   cut                  a start command cut short: the header and half of it
//   long                 a header with the length 10001
//   garbage              16 bytes that are no sync (put it before a record)
//   silent               sends nothing for one interval
//   vanish               closes the connection
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/command_sender.h"
#include "tools/sim_command_lines.h"

namespace {

using commandsender::Bytes;
using commandsender::CommandSender;

volatile std::sig_atomic_t stop_requested = 0;

void OnSignal(int) { stop_requested = 1; }

constexpr char kUsage[] =
    "usage: command-sender [--port N] [--interval MS] [ACTION...]\n"
    "actions: start stop hello bye special100..special104 cut long garbage silent vanish\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    simcommandlines::CommandSenderOptions options;
    std::string error;
    if (simcommandlines::AsksForHelp(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!simcommandlines::ParseCommandSenderOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "command-sender: %s\n", error.c_str());
        return Usage();
    }
    const int port = options.port;
    const int interval_ms = options.interval_ms;
    std::vector<std::pair<std::string, simcommandlines::SenderAction>> script;
    for (const std::string& name : options.actions) script.emplace_back(name, *simcommandlines::ParseSenderAction(name));
    CommandSender sender(port);
    if (!sender.Ok()) {
        std::fprintf(stderr, "command-sender: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // Each record of a client once it is whole, and each length refused.
    sender.OnRecord([](const commandsender::RecordEvent& record) {
        if (record.refused)
            std::printf("refused a record of length %u (more than %u)\n", record.length, commandsender::kMaxLength);
        else
            std::printf("received %s\n", commandsender::Describe(record.payload).c_str());
        std::fflush(stdout);
    });
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("listening on 127.0.0.1:%d\n", sender.Port());
    std::fflush(stdout);
    sender.Start();

    int seen = 0;
    std::size_t next = script.size();
    auto last = std::chrono::steady_clock::now();
    std::string line;
    bool input_open = true;
    while (!stop_requested) {
        if (sender.Connections() != seen) {  // a new client: play the script from the start
            seen = sender.Connections();
            std::printf("client connected\n");
            std::fflush(stdout);
            next = 0;
            last = std::chrono::steady_clock::now() - std::chrono::milliseconds(interval_ms);
        }
        if (next < script.size() &&
            std::chrono::steady_clock::now() - last >= std::chrono::milliseconds(interval_ms)) {
            std::printf("sending %s\n", script[next].first.c_str());
            std::fflush(stdout);
            script[next++].second(sender);
            last = std::chrono::steady_clock::now();
        }
        pollfd input{input_open ? STDIN_FILENO : -1, POLLIN, 0};
        if (::poll(&input, 1, 20) > 0 && (input.revents & (POLLIN | POLLHUP))) {
            char c;
            if (::read(STDIN_FILENO, &c, 1) <= 0) {
                input_open = false;  // the input has ended: only the script is left
                continue;
            }
            if (c != '\n') {
                line += c;
                continue;
            }
            if (auto action = simcommandlines::ParseSenderAction(line)) {
                std::printf("sending %s\n", line.c_str());
                (*action)(sender);
            } else if (!line.empty()) {
                std::printf("not an action: %s\n", line.c_str());
            }
            std::fflush(stdout);
            line.clear();
        }
    }
    sender.Stop();
    return 0;
}
