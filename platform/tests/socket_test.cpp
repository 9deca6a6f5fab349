// Stream sockets against a listener on the loopback interface.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "platform/testing/socket_faults.h"
#include "platform/testing/test_system.h"

namespace {

using namespace std::chrono;
using platform::SocketPoll;
using platform::StreamSocket;

// A listening socket on 127.0.0.1 with a port of the system's choice.
class Listener {
public:
    // The address is zeroed, so bind asks for port 0 and the system picks a free one, which
    // getsockname reads back; if any step fails the constructor returns early and Port() stays 0,
    // which tests catch with ASSERT_GT.
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    // The accepted descriptor is closed only while one is held; Drop sets it to -1 so the
    // destructor does not close it again.
    ~Listener() {
        if (peer_ >= 0) ::close(peer_);
        ::close(fd_);
    }
    int Port() const { return port_; }
    // The accepted connection's descriptor.
    int Accept() {
        peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return peer_;
    }
    // Closes the accepted connection; with `reset` the peer gets a reset
    // instead of an orderly end.
    void Drop(bool reset) {
        if (reset) {
            // Lingering on with a zero timeout makes close discard unsent data and send a reset
            // instead of an orderly end.
            linger l{1, 0};
            ::setsockopt(peer_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        }
        ::close(peer_);
        peer_ = -1;
    }
    // ASSERT_EQ in a void helper returns only from Write, but a short write still fails the
    // running test.
    void Write(const std::string& bytes) { ASSERT_EQ(::write(peer_, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }

private:
    int fd_ = -1;
    int peer_ = -1;
    int port_ = 0;
};

// A socket connected to the listener, and the listener's side of it.
struct Connected {
    Listener listener;
    StreamSocket socket;
    // Members are built in declaration order, so the listener has its port before the body
    // connects; Accept then takes the connection the completed Connect left queued.
    Connected() {
        EXPECT_TRUE(socket.Open());
        EXPECT_TRUE(socket.Connect("127.0.0.1", listener.Port(), 1000));
        EXPECT_GE(listener.Accept(), 0);
    }
};

TEST(StreamSocket, ConnectsToAListenerAndRefusesWhatItCannotReach) {
    Listener listener;
    ASSERT_GT(listener.Port(), 0);
    StreamSocket socket;
    ASSERT_TRUE(socket.Open());
    EXPECT_TRUE(socket.Connect("127.0.0.1", listener.Port(), 1000));

    // A port the system just handed out, whose listener is closed again, so nothing is listening
    // there.
    int free_port;
    {
        Listener gone;
        free_port = gone.Port();
    }
    struct Case {
        const char* address;
        int port;
    } cases[] = {{"127.0.0.1", free_port}, {"127.0.0.1", 0},  {"127.0.0.1", 65536},
                 {"127.0.0", listener.Port()}, {"", listener.Port()}, {"localhost", listener.Port()}};
    for (const Case& c : cases) {
        StreamSocket other;
        ASSERT_TRUE(other.Open());
        EXPECT_FALSE(other.Connect(c.address, c.port, 1000)) << c.address << ":" << c.port;
        // A failed Connect leaves the socket open.
        EXPECT_TRUE(other.IsOpen()) << "the caller closes what it opened";
    }
}

TEST(StreamSocket, ConnectingToAnAddressThatDoesNotAnswerEndsWithinItsTime) {
    StreamSocket socket;
    ASSERT_TRUE(socket.Open());
    auto start = steady_clock::now();
    EXPECT_FALSE(socket.Connect("192.0.2.1", 3308, 200));  // a documentation address
    // The bound is well above the 200 given, so Connect must give up on its own time, not wait for
    // the system's connect timeout.
    EXPECT_LT(steady_clock::now() - start, milliseconds(1500));
}

TEST(StreamSocket, CloseAndFailedCreationLeaveTheVariableClosed) {
    StreamSocket socket;
    // Close returns -1 when nothing was open and 1 when it closed a socket.
    EXPECT_EQ(socket.Close(), -1);
    ASSERT_TRUE(socket.Open());
    EXPECT_EQ(socket.Close(), 1);
    EXPECT_FALSE(socket.IsOpen());
    // With creation forced to fail, Open returns false and the socket stays closed; every later
    // call on it fails: -1 from Send and ReceiveAll, Failed from Poll.
    platform::FailSocketCreationForTest(true);
    EXPECT_FALSE(socket.Open());
    platform::FailSocketCreationForTest(false);
    EXPECT_FALSE(socket.IsOpen());
    char byte;
    EXPECT_EQ(socket.Send("x", 1, 100), -1);
    EXPECT_EQ(socket.ReceiveAll(&byte, 1, 100), -1);
    EXPECT_EQ(socket.Poll(100, true), SocketPoll::Failed);
}

TEST(StreamSocket, PollSeesNothingThenBytesThenAPendingError) {
    Connected c;
    auto start = steady_clock::now();
    // With nothing to read, Poll must answer Nothing within 50 ms of wall time.
    EXPECT_EQ(c.socket.Poll(100, true), SocketPoll::Nothing);
    EXPECT_LT(steady_clock::now() - start, milliseconds(50));
    c.listener.Write("ab");
    EXPECT_EQ(c.socket.Poll(1000000, true), SocketPoll::Readable);
    char two[2];
    EXPECT_EQ(c.socket.ReceiveAll(two, 2, 100), 2);
    c.listener.Drop(/*reset=*/true);
    // A reset from the peer shows as ErrorState, whereas the orderly close in the next test shows
    // as Readable.
    EXPECT_EQ(c.socket.Poll(1000000, true), SocketPoll::ErrorState);
}

TEST(StreamSocket, APeerThatClosesIsReadableAndItsReceiveFails) {
    Connected c;
    c.listener.Drop(/*reset=*/false);
    EXPECT_EQ(c.socket.Poll(1000000, true), SocketPoll::Readable);
    char byte;
    // The end of stream after an orderly close makes ReceiveAll fail with -1 rather than return
    // zero bytes.
    EXPECT_EQ(c.socket.ReceiveAll(&byte, 1, 100), -1);
}

TEST(StreamSocket, ReceiveAllGathersPiecesAndStopsAtItsTime) {
    Connected c;
    // Six bytes arrive in three pieces 20 ms apart, so a single ReceiveAll has to read several
    // times to gather them.
    std::thread writer([&] {
        for (const char* piece : {"12", "3", "456"}) {
            c.listener.Write(piece);
            std::this_thread::sleep_for(milliseconds(20));
        }
    });
    // Seven chars, so the zero after the six received bytes ends the string for EXPECT_STREQ.
    char six[7] = {};
    EXPECT_EQ(c.socket.ReceiveAll(six, 6, 2000), 6);
    writer.join();
    EXPECT_STREQ(six, "123456");

    c.listener.Write("78");
    char four[4];
    auto start = steady_clock::now();
    // Only "78" is there, so ReceiveAll waits out its 100 ms and returns the 2 bytes it has
    // instead of failing.
    EXPECT_EQ(c.socket.ReceiveAll(four, 4, 100), 2) << "two of four bytes when the time runs out";
    auto took = steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(90));
    EXPECT_LT(took, milliseconds(1000));
}

TEST(StreamSocket, SendingToAVanishedPeerRaisesNoSignal) {
    Connected c;
    std::string record(10008, 'r');
    EXPECT_EQ(c.socket.Send(record.data(), record.size(), 1000), (int)record.size());
    c.listener.Drop(/*reset=*/false);
    // The first send after the peer has gone may still be taken by the
    // system; the reset it brings back fails the next one. Without
    // MSG_NOSIGNAL the process would end here.
    int first = c.socket.Send(record.data(), record.size(), 200);
    std::this_thread::sleep_for(milliseconds(50));
    int second = c.socket.Send(record.data(), record.size(), 200);
    // Only one of the two sends has to come up short; which one depends on when the reset arrives.
    EXPECT_TRUE(first < (int)record.size() || second < (int)record.size());
}

TEST(StreamSocket, LocalPairCarriesBytesBothWays) {
    int a, b;
    ASSERT_TRUE(platform::test::LocalSocketPair(a, b));
    StreamSocket one, two;
    // Assign wraps descriptors that were not made by Open, so Send and ReceiveAll work on a local
    // pair as on TCP.
    one.Assign(a);
    two.Assign(b);
    EXPECT_EQ(one.Send("ping", 4, 100), 4);
    char got[4];
    EXPECT_EQ(two.ReceiveAll(got, 4, 100), 4);
    EXPECT_EQ(std::memcmp(got, "ping", 4), 0);
    one.Close();
    // Closing one end makes the other end's ReceiveAll fail with -1, as when a TCP peer closes.
    EXPECT_EQ(two.ReceiveAll(got, 1, 100), -1);
}

}  // namespace
