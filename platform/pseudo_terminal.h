// A pseudo-terminal pair standing in for a serial line: a device simulator
// speaks on the master side, and the slave's path is what a link opens as
// its port (mapped to a COM number through $KAVREL_COM<n>).
#pragma once
#include <cstddef>
#include <string>

namespace platform {

class PseudoTerminal {
public:
    // Opens a pair in raw mode; Ok() tells whether that worked.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Ok() const { return master_ >= 0; }
    const std::string& SlavePath() const { return slave_path_; }

    // Reads what the link has written, waiting up to `wait_ms` for the first
    // byte: the count, 0 when nothing came.
    int Read(void* buffer, std::size_t n, int wait_ms);
    // Writes all `n` bytes, waiting up to `wait_ms` in all while the line is
    // full; false when not all could be written.
    bool Write(const void* bytes, std::size_t n, int wait_ms = 1000);
    // Closes both sides: the link's port sees a vanished peer.
    void Close();

private:
    int master_ = -1;
    // Held open so that the master side keeps working while no link has
    // the port open (between a link's close and its next scan).
    int slave_keeper_ = -1;
    std::string slave_path_;
};

}  // namespace platform
