#pragma once
// The first byte of every packet the networking layer hands to the application: the layer's
// own connection events, and the messages of the lightweight database. Applications number
// their own messages from kFirstUserPacketIdentifier up.
#include <cstdint>

namespace Platform
{
enum PacketIdentifier : uint8_t
{
    kConnectionRequestAccepted = 14,
    kConnectionAttemptFailed = 15,
    kAlreadyConnected = 16,
    kDisconnectionNotification = 19,
    kConnectionLost = 20,
    kConnectionBanned = 22,
    kDatabaseQueryRequest = 75,
    kDatabaseUpdateRow = 76,
    kDatabaseQueryReply = 78,
    kDatabaseUnknownTable = 79,
    kDatabaseIncorrectPassword = 80,
    kFirstUserPacketIdentifier = 100,
};

// Send options. This layer delivers every message reliably and in order on one channel; the
// priority, reliability and channel of a send are accepted and carry no further meaning.
enum PacketPriority : int32_t
{
    kImmediatePriority = 0,
    kHighPriority = 1,
    kMediumPriority = 2,
    kLowPriority = 3,
};

enum PacketReliability : int32_t
{
    kUnreliable = 0,
    kUnreliableSequenced = 1,
    kReliable = 2,
    kReliableOrdered = 3,
    kReliableSequenced = 4,
};
} // namespace Platform
