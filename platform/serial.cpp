/*
 * Opens serial devices under an exclusive flock, builds and applies their termios line settings,
 * and wraps a descriptor in a mutex-guarded SerialPort. A process-wide multiset of device
 * identities (st_dev, st_ino) records the locks this program holds. An entry is added after each
 * successful open and removed only after the close, so a failed flock can be told apart as held by
 * another program or by this one. Settings travel through SerialSettings: ReadSerialSettings fills
 * it from the device, SetSerialLineFormat rewrites it, and ApplySerialSettings writes it back. A
 * test can make any one step fail through failing_step.
 */
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

#include "platform/testing/serial_faults.h"

namespace platform {
namespace {

// -1 when no step fails; otherwise the integer value of the one SerialStep that reports failure.
std::atomic<int> failing_step{-1};

bool StepFails(SerialStep step) { return failing_step.load() == static_cast<int>(step); }

// The devices whose lock this program holds through an open port, so that a
// lock held by another program can be told from one held here.
using DeviceId = std::pair<dev_t, ino_t>;
std::mutex locked_here_mutex;
// Each successful open adds one entry and each close removes one. A multiset keeps the count right
// if the same identity is recorded more than once.
std::multiset<DeviceId>& LockedHere() {
    static std::multiset<DeviceId> devices;
    return devices;
}
// Device and inode identify the file behind the descriptor; on a failed fstat `id` is left as it
// was.
bool IdOf(int fd, DeviceId& id) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}
// Forgotten only once closed, so that no opener meanwhile takes our lock
// for another program's.
int CloseLockedPort(int fd) {
    DeviceId id;
    // The identity must be read before close, since the descriptor is no longer valid afterwards.
    const bool known = IdOf(fd, id);
    const int result = ::close(fd);
    // The entry is dropped whatever close returned.
    if (known) {
        std::lock_guard<std::mutex> lock(locked_here_mutex);
        auto& devices = LockedHere();
        // erase(it) removes one entry; erase(id) would remove every copy of the identity.
        if (auto it = devices.find(id); it != devices.end()) devices.erase(it);
    }
    return result;
}

// Only these five rates are accepted; any other, such as 4800, maps to B0, which
// SetSerialLineFormat rejects.
speed_t SpeedOf(int baud) {
    switch (baud) {
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B0;
    }
}

}  // namespace

std::string ComPortPath(int n) {
    std::string name = "KAVREL_COM" + std::to_string(n);
    // The variable is named after the port number, and an empty value counts as unset. For n = 1
    // with it unset, the result is "/dev/ttyS0".
    if (const char* mapped = std::getenv(name.c_str()); mapped && *mapped) return mapped;
    return "/dev/ttyS" + std::to_string(n - 1);
}

// Holds the termios so that the header needs no system includes.
struct SerialSettings::Os {
    termios tio{};
};
SerialSettings::SerialSettings() : os_(std::make_unique<Os>()) {}
SerialSettings::~SerialSettings() = default;

void FailSerialStepForTest(std::optional<SerialStep> step) {
    // An empty optional restores -1, so no step fails.
    failing_step.store(step ? static_cast<int>(*step) : -1);
}

int OpenSerialDevice(const std::string& path, bool* held_elsewhere) {
    // Cleared first so that every failure path that does not set it leaves it false.
    if (held_elsewhere) *held_elsewhere = false;
    if (StepFails(SerialStep::Open)) return kClosedPort;
    // O_NOCTTY keeps the device from becoming the controlling terminal. O_NONBLOCK makes the open
    // return without waiting for the modem lines.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kClosedPort;
    DeviceId id{};
    // The identity is taken before flock so a refused lock can be looked up in LockedHere.
    const bool known = IdOf(fd, id);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close, which may overwrite it.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        // Only EWOULDBLOCK means the lock is held. If the identity is not in LockedHere, the
        // holder is another program.
        if (held_elsewhere && busy && known) {
            std::lock_guard<std::mutex> lock(locked_here_mutex);
            *held_elsewhere = LockedHere().count(id) == 0;
        }
        return kClosedPort;
    }
    // Recorded only once the lock is held, so that every entry stands for a lock this program
    // owns.
    if (known) {
        std::lock_guard<std::mutex> lock(locked_here_mutex);
        LockedHere().insert(id);
    }
    return fd;
}

bool ReadSerialSettings(int fd, SerialSettings& settings) {
    if (StepFails(SerialStep::ReadSettings)) return false;
    return ::tcgetattr(fd, &settings.os_->tio) == 0;
}

// The rate is checked first, so an unsupported rate leaves the settings untouched.
bool SetSerialLineFormat(SerialSettings& settings, int baud) {
    if (StepFails(SerialStep::BuildLineFormat)) return false;
    speed_t speed = SpeedOf(baud);
    if (speed == B0) return false;
    termios& t = settings.os_->tio;
    ::cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem control lines and CREAD enables the receiver.
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    return ::cfsetispeed(&t, speed) == 0 && ::cfsetospeed(&t, speed) == 0;
}

// Acts on the device directly, not on a SerialSettings.
bool SetSerialReadReturnsAtOnce(int fd) {
    if (StepFails(SerialStep::SetTimeouts)) return false;
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return false;
    // VMIN 0 with VTIME 0 makes read return at once, giving 0 when nothing has arrived.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

bool ApplySerialSettings(int fd, const SerialSettings& settings) {
    if (StepFails(SerialStep::ApplySettings)) return false;
    termios current{};
    if (::tcgetattr(fd, &current) != 0) return false;
    termios t = settings.os_->tio;
    // The device's current VMIN and VTIME are copied in, so the time-outs set by
    // SetSerialReadReturnsAtOnce survive in either call order.
    t.c_cc[VMIN] = current.c_cc[VMIN];
    t.c_cc[VTIME] = current.c_cc[VTIME];
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

SerialPort::~SerialPort() { Close(); }

int SerialPort::Handle() const {
    std::lock_guard<Mutex> lock(mutex_);
    return fd_;
}

void SerialPort::Assign(int fd) {
    std::lock_guard<Mutex> lock(mutex_);
    // Assigning the descriptor already held does not close it. Any other open one goes through
    // CloseLockedPort so its LockedHere entry is dropped.
    if (fd_ != kClosedPort && fd_ != fd) CloseLockedPort(fd_);
    fd_ = fd;
}

// The LockedHere entry stays, since the descriptor is not closed here; it is forgotten when
// someone later closes it through CloseLockedPort.
int SerialPort::Release() {
    std::lock_guard<Mutex> lock(mutex_);
    int fd = fd_;
    fd_ = kClosedPort;
    return fd;
}

int SerialPort::Close() {
    std::lock_guard<Mutex> lock(mutex_);
    if (fd_ == kClosedPort) return -1;
    int fd = fd_;
    fd_ = kClosedPort;
    return CloseLockedPort(fd) == 0 ? 1 : 0;
}

int SerialPort::ReadAvailable(void* buffer, std::size_t n) {
    std::lock_guard<Mutex> lock(mutex_);
    if (fd_ == kClosedPort) return -1;
    if (n == 0) return 0;
    ssize_t got = ::read(fd_, buffer, n);
    // A failed read (EAGAIN when nothing has arrived on the non-blocking descriptor) and end of
    // file both become 0.
    return got > 0 ? static_cast<int>(got) : 0;
}

bool SerialPort::WaitReadable(int wait_ms) {
    // Handle takes and releases the lock, so poll below runs unlocked.
    const int fd = Handle();
    if (fd == kClosedPort) return false;
    // A descriptor that another thread closes meanwhile ends the wait at
    // once (or, reused, lets it wait no longer than asked); the read that
    // follows looks at the variable again under its lock.
    pollfd p{fd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, wait_ms);
    } while (ready < 0 && errno == EINTR);
    // POLLHUP or POLLERR alone still makes poll report ready; POLLNVAL means the descriptor was no
    // longer open.
    return ready > 0 && (p.revents & POLLNVAL) == 0;
}

int SerialPort::Write(const void* bytes, std::size_t n, int wait_ms) {
    // Unlike WaitReadable, the lock is held through the wait, so readers of this port wait too.
    std::lock_guard<Mutex> lock(mutex_);
    if (fd_ == kClosedPort) return -1;
    if (n == 0) return 0;
    pollfd p{fd_, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, wait_ms);
    } while (ready < 0 && errno == EINTR);
    // A POLLERR or POLLHUP without POLLOUT counts as not writable.
    if (ready <= 0 || !(p.revents & POLLOUT)) return 0;
    // A single write may take fewer than n bytes, and the count taken is returned.
    ssize_t put = ::write(fd_, bytes, n);
    return put > 0 ? static_cast<int>(put) : 0;
}

}  // namespace platform
