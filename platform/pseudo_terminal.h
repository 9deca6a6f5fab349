// A pseudo-terminal pair standing in for a serial line: a device simulator
// speaks on the master side, and the slave's path is what a link opens as
// its port (mapped to a COM number through $KAVREL_COM<n>).
//
// That path is a link to the slave device in a folder of the pair's own,
// and it is removed before the pair closes. The system hands a freed
// pseudo-terminal's number to the next pair that any process opens, so a
// port mapped to the device itself would, once its pair has gone, lead a
// link that still scans it to another program's line.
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
    // The pair's own path to the slave; it leads nowhere once the pair has
    // closed.
    const std::string& SlavePath() const { return slave_path_; }

    // Reads what the link has written, waiting up to `wait_ms` for the first
    // byte: the count, 0 when nothing came.
    int Read(void* buffer, std::size_t n, int wait_ms);
    // Writes all `n` bytes, waiting up to `wait_ms` in all while the line is
    // full; false when not all could be written.
    bool Write(const void* bytes, std::size_t n, int wait_ms = 1000);
    // Removes the slave's path, then closes both sides: the link's port sees
    // a vanished peer.
    void Close();

private:
    int master_ = -1;
    // Held open so that the master side keeps working while no link has
    // the port open (between a link's close and its next scan).
    int slave_keeper_ = -1;
    std::string folder_;      // the pair's own, holding slave_path_
    std::string slave_path_;  // a link to the slave device
};

}  // namespace platform
