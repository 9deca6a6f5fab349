// The TCP command link: a small client for the sender, a peer program that
// can ask for a cuff pressure measurement to start or stop. Client and
// sender exchange length-prefixed records (the sync 25 3D 0F 3E, the
// payload length as 32 bits little-endian, 0 to 10000, and the payload).
// The bedside-monitor link polls the client for a command record.
//
// There is at most one client, reached through TransmitGlobalClient. The
// workstation itself never creates it, so the pointer stays empty, every poll
// gets -1 at once and no connection is ever made.
//
// Every wait has a time-out: a peer that stops in the middle of a record
// costs the monitor thread at most about a second, never a hang. A failed
// connection, send or receive closes the socket; the next send or plain
// receive connects again.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/socket.h"
#include "platform/sync.h"

struct TransmitClient {
    int unused = 0;
    // Not connected while closed (-1).
    platform::StreamSocket socket;
};

// The one client; empty at start, and in the workstation for good.
extern std::atomic<TransmitClient*> TransmitGlobalClient;
// Serialises the locked send and receive across threads.
extern platform::Mutex TransmitLinkMutex;
// The peer: an IPv4 address in host byte order and a port.
extern std::atomic<uint32_t> TransmitPeerAddress;
extern std::atomic<int> TransmitPeerPort;

constexpr uint32_t kTransmitDefaultAddress = 0x7F000001;  // 127.0.0.1
constexpr int kTransmitDefaultPort = 3308;

// The record format.
constexpr unsigned char kTransmitSync[4] = {0x25, 0x3D, 0x0F, 0x3E};
constexpr int kTransmitHeaderSize = 8;  // sync and length
constexpr int kTransmitMaxLength = 10000;
// The send buffer begins with the header, so a record sent carries at most
// this much payload.
constexpr int kTransmitSendBufferSize = 10000;
constexpr int kTransmitMaxSendPayload = kTransmitSendBufferSize - kTransmitHeaderSize;
// The client's own payloads, one 32-bit integer each.
constexpr int32_t kTransmitHello = 100;
constexpr int32_t kTransmitBye = 101;
// First payload byte of a command for the monitor link.
constexpr unsigned char kTransmitStartCuff = 1;
constexpr unsigned char kTransmitStopCuff = 2;

// Results. Sending and receiving report -1 to -8 and -30; TransmitStartup
// its own three.
constexpr int kTransmitOk = 0;
constexpr int kTransmitNoClient = -1;       // also: the socket is closed
constexpr int kTransmitNoSocket = -2;
constexpr int kTransmitCannotConnect = -3;
constexpr int kTransmitBadLength = -4;      // also: not all bytes were sent
constexpr int kTransmitReceiveError = -5;
constexpr int kTransmitPollError = -6;      // also: no sync before a record
constexpr int kTransmitNothingArrived = -7;
constexpr int kTransmitConnectionError = -8;
constexpr int kTransmitCannotLock = -30;
constexpr int kTransmitSyncNotFound = -100;  // the sync budget was spent
constexpr int kTransmitStartupFailed = 2;
constexpr int kTransmitWrongVersion = 3;

// What TransmitReceiveRecord reports for the special payloads. What they
// stand for is the peer's business; the monitor link takes them for
// failures like any other.
constexpr int kTransmitSpecialA = -100;
constexpr int kTransmitSpecialB = -101;
constexpr int kTransmitSpecialC = -102;
constexpr int kTransmitSpecialD = -103;
constexpr int kTransmitSpecialE = -104;

// Time limits of the link.
constexpr int kTransmitLockWaitMs = 500;
constexpr int kTransmitConnectTimeoutMs = 1000;
constexpr int kTransmitSendTimeoutMs = 1000;
// The length and the payload of a record whose start has arrived, together.
constexpr int kTransmitRecordTimeoutMs = 1000;
constexpr int kTransmitPollMicroseconds = 100;
constexpr int kTransmitReadBytePolls = 10;
constexpr int kTransmitSyncBudget = 500;

// On Linux there is no socket library to start: TransmitStartup only sets
// the started flag and returns 0; TransmitCleanup clears it. The other
// results stay for callers that look at them.
int TransmitStartup();
void TransmitCleanup();
bool TransmitSocketsStarted();

// A new client, not connected; nullptr when the start-up failed. The caller
// keeps it in TransmitGlobalClient.
TransmitClient* TransmitCreate();
// Disconnects, cleans up and frees the client; TransmitGlobalClient is
// emptied when it names it. No other thread may use the client meanwhile.
void TransmitDestroy(TransmitClient* client);

// When not connected: sends the hello payload with TransmitSendLocked,
// which connects, and returns its result. Connected: sends nothing, 0.
int TransmitHello(TransmitClient* client);
// When connected: sends the bye payload with TransmitSendLocked, then closes
// the socket. A disconnect already under way (a failed bye) returns at once.
void TransmitDisconnect(TransmitClient* client);

// Connects when not connected, then sends one record: 0 sent; -1 no client;
// -2 no socket; -3 cannot connect; -4 a payload longer than 9992 bytes
// (nothing sent) or not all bytes went out (then disconnected).
int TransmitSend(TransmitClient* client, const char* address, int port, const void* payload, int length);
// TransmitSend for the global client and the peer settings under the link
// mutex; -30 when the mutex could not be taken within 500 ms.
int TransmitSendLocked(const void* payload, int length);

// Connects when not connected, then takes one record without its sync, if
// one is waiting: 0 with *length 0 (nothing waiting after one short poll) or
// with the payload in the buffer; -1, -2, -3 as for sending; -4 a bad length
// (above 10000 or above `capacity`), or fewer than 4 length bytes in time;
// -5 the payload did not arrive in time or the connection closed; -6 the
// poll failed. Every failure after connecting closes the socket.
int TransmitReceive(TransmitClient* client, const char* address, int port, void* buffer, int capacity,
                    int* length);
int TransmitReceiveLocked(void* buffer, int capacity, int* length);

// One byte within 10 polls of 100 microseconds: 0; -1 the socket is closed;
// -6 the poll failed; -7 nothing arrived; -8 an error on the socket or the
// peer closed the connection ("Error at connection with sender" on the
// console). -6 and -8 close the socket.
int TransmitReadByte(platform::StreamSocket* socket, unsigned char* byte);
// The sync hunt of the serial routines over TransmitReadByte: reads single
// bytes until `pattern` (m bytes) and the bytes after it fill `wanted`
// places of the buffer. 0; -1 the socket is closed; the code of a failed
// read; -100 when `budget` bytes went by without it.
int TransmitWaitSync(platform::StreamSocket* socket, unsigned char* buffer, int wanted, int budget,
                     const unsigned char* pattern, int m);
// One whole record from the global client, without connecting: 0 with the
// payload; -1 no client; -6 no sync within 500 bytes (or the socket is
// closed); -4 a bad length; -5 the payload did not arrive; -100 to -104 the
// special payloads. -4 and -5 close the socket.
int TransmitReceiveRecord(void* buffer, int capacity, int* length);

// Receives the text of an internal error and drops it.
const char* InternalErrorHook(const char* text);

// "%d.%d.%d.%d", most significant byte first.
std::string TransmitAddressText(uint32_t address);
