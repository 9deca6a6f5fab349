// What tests, fuzz targets and benchmarks need of the system beyond what the
// product's layer offers.
#pragma once
#include <cstddef>
#include <thread>

namespace platform::test {

// The calling process's identifier.
long ProcessId();

// Standard output goes nowhere while the object lives (what the program
// writes there is flushed first and after).
class SilencedStdout {
public:
    SilencedStdout();
    ~SilencedStdout();
    SilencedStdout(const SilencedStdout&) = delete;
    SilencedStdout& operator=(const SilencedStdout&) = delete;

private:
    int saved_ = -1;
};

// Standard output goes to the file `path`, created or emptied, while the
// object lives, as a redirection would send it.
class StdoutToFile {
public:
    explicit StdoutToFile(const char* path);
    ~StdoutToFile();
    StdoutToFile(const StdoutToFile&) = delete;
    StdoutToFile& operator=(const StdoutToFile&) = delete;

private:
    int saved_ = -1;
};

// Standard output goes into a pipe while the object lives; a thread of the
// object reads the other end and drops what it reads, as a terminal takes
// what it is given.
class StdoutToPipe {
public:
    StdoutToPipe();
    ~StdoutToPipe();
    StdoutToPipe(const StdoutToPipe&) = delete;
    StdoutToPipe& operator=(const StdoutToPipe&) = delete;

private:
    int saved_ = -1;
    std::thread reader_;
};

// A descriptor open on /dev/null, for a port variable that must hold an open
// descriptor which is not a line; -1 when it cannot be opened.
int OpenNullDescriptor();

// Holds the output of the terminal `fd`, as a peer's flow control does:
// nothing more goes out. False when that cannot be done.
bool HoldTerminalOutput(int fd);

// While the object lives, the process's address space may grow by about
// `headroom` bytes only, so that a new thread's stack cannot be had. Ok()
// tells whether the limit is in force.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::size_t headroom);
    ~AddressSpaceLimit();
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_ = false;
    unsigned long long earlier_ = 0;
};

// A connected pair of local stream sockets (non-blocking), standing in for
// a network connection: false when none could be made.
bool LocalSocketPair(int& first, int& second);

// The count of descriptors the process has open.
int OpenDescriptorCount();

// Waits up to `timeout_ms` until `fd` has input to read: false when none came.
bool WaitForInput(int fd, int timeout_ms);

}  // namespace platform::test
