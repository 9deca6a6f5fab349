// The sender as the tests use it: the records are taken per connection, and
// a header whose length is refused is told.
#include "tools/command_sender.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

using commandsender::Bytes;
using commandsender::CommandSender;
using commandsender::RecordEvent;

// One client connection that sends `bytes` and closes.
void SendAndClose(int port, const Bytes& bytes) {
    // A failed ASSERT in this void helper returns from the helper only; the test goes on running.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // MSG_NOSIGNAL turns a peer that has already closed into an error return, where it would
    // otherwise raise SIGPIPE and end the test process.
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

TEST(CommandSender, EachConnectionStartsEmptyAndARefusedLengthIsTold) {
    CommandSender sender;
    ASSERT_TRUE(sender.Ok());
    std::mutex mutex;
    std::vector<RecordEvent> told;
    // `told` is guarded by a mutex because the waiting loop below reads it while records are still
    // being reported.
    sender.OnRecord([&](const RecordEvent& event) {
        std::lock_guard<std::mutex> lock(mutex);
        told.push_back(event);
    });
    sender.Start();

    // Half a record: the header says 8 bytes, 3 come before the close.
    Bytes half = commandsender::RecordWithLength(8, {'a', 'b', 'c'});
    SendAndClose(sender.Port(), half);
    // Waiting until all bytes of the half record have been counted keeps the two connections from
    // overlapping.
    ASSERT_TRUE(sender.WaitForReceived(half.size(), 5000));
    const Bytes start = commandsender::Record(commandsender::CommandPayload(commandsender::kStartCuff));
    Bytes second = start;
    const Bytes tooLong = commandsender::RecordWithLength(commandsender::kMaxLength + 1, {});
    second.insert(second.end(), tooLong.begin(), tooLong.end());
    ASSERT_TRUE(sender.WaitForConnections(1, 5000));
    // The second connection carries a start record and then a header that is too long; if the
    // three leftover bytes of the first connection were carried over, the start record would be
    // misread.
    SendAndClose(sender.Port(), second);
    ASSERT_TRUE(sender.WaitForReceived(half.size() + second.size(), 5000));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The loop waits up to five seconds for two events in 5 ms steps and releases the lock before
    // each sleep.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (told.size() >= 2 || std::chrono::steady_clock::now() > deadline) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    sender.Stop();

    // Only the start record yields a payload: neither the half record nor the refused header adds
    // one.
    EXPECT_EQ(sender.ReceivedPayloads(), std::vector<Bytes>{commandsender::CommandPayload(commandsender::kStartCuff)});
    ASSERT_EQ(told.size(), 2u);
    EXPECT_FALSE(told[0].refused);
    EXPECT_EQ(told[0].payload, commandsender::CommandPayload(commandsender::kStartCuff));
    EXPECT_TRUE(told[1].refused);
    // The refused event carries the length the header declared.
    EXPECT_EQ(told[1].length, commandsender::kMaxLength + 1);
}

}  // namespace
