#pragma once
// A peer of the networking layer: one UDP socket through which it keeps connections to other
// peers. A peer connects to others (a number of attempts at an interval), accepts up to its
// incoming-connection limit, sends messages reliably and in order over a connection, and hands
// received messages and its connection events (the identifiers of PacketIdentifiers.h) to the
// application through Receive.
//
// The peer has no thread of its own: it works the socket (incoming datagrams, resends, connect
// attempts, keep-alives, time-outs) whenever the application calls it, which the engine does
// every frame. One thread at a time per peer.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "Platform/Network/BitStream.h"
#include "Platform/Network/PacketIdentifiers.h"
#include "Platform/Network/SystemAddress.h"

namespace Platform
{
// One received message or connection event: data[0] is its identifier. Owned by the peer
// until given back with DeallocatePacket.
struct NetPacket
{
    SystemAddress systemAddress;
    uint32_t length = 0;
    uint8_t* data = nullptr;
};

class NetPeer;

// Something that sends through a peer once attached to it (a peer has any number).
class NetPlugin
{
  public:
    NetPlugin() = default;
    NetPlugin(const NetPlugin&) = delete;
    NetPlugin& operator=(const NetPlugin&) = delete;
    // Leaves the peer it is attached to.
    virtual ~NetPlugin();
    NetPeer* GetPeer() const { return m_Peer; }

  private:
    friend class NetPeer;
    NetPeer* m_Peer = nullptr;
};

class NetPeer
{
  public:
    // The layer's factory: peers are made and destroyed only through it.
    static NetPeer* Create();
    static void Destroy(NetPeer* peer);

    // Opens the socket on the port (0: any free port) of the address (null: every local
    // address), for at most maxConnections connections. The thread sleep is accepted for
    // callers that tune a networking thread; this peer has none. True when the peer is active
    // afterwards (also when it already was).
    bool Startup(uint32_t maxConnections, int32_t threadSleepMs, uint16_t port,
                 const char* bindAddress = nullptr);
    // How many of the connections others may open to this peer (0 at start-up).
    void SetMaximumIncomingConnections(uint32_t count) { m_MaximumIncoming = count; }
    bool IsActive() const { return m_Socket >= 0; }
    uint16_t GetLocalPort() const { return m_LocalPort; }

    // Starts connecting to host:port. False when the request cannot be made: the peer is not
    // active, the host does not resolve, the peer is already connected to it or has no free
    // connection. A connection under way to the same address counts as made. The outcome
    // arrives as kConnectionRequestAccepted, kAlreadyConnected or, after the last attempt,
    // kConnectionAttemptFailed.
    bool Connect(const char* host, uint16_t port, uint32_t attempts, uint32_t intervalMs);
    bool IsConnected(const SystemAddress& address) const;
    // Connections established or under way.
    uint32_t NumberOfConnections() const;
    uint32_t MaximumNumberOfPeers() const { return m_MaximumConnections; }

    // False when there is no established connection to the address, or the message is empty
    // or larger than kMaximumMessageSize.
    bool Send(const BitStream& message, PacketPriority priority, PacketReliability reliability,
              int8_t channel, const SystemAddress& to);
    // The next received packet, or null.
    NetPacket* Receive();
    void DeallocatePacket(NetPacket* packet);

    // Ends the connection; with notify the other peer receives kDisconnectionNotification.
    void CloseConnection(const SystemAddress& address, bool notify, int8_t channel = 0,
                         PacketPriority priority = kLowPriority);
    // Notifies every connected peer, waits up to blockMs for them to take the notification,
    // then closes the socket. Packets not yet received are dropped.
    void Shutdown(uint32_t blockMs, int8_t channel = 0, PacketPriority priority = kLowPriority);

    void AttachPlugin(NetPlugin* plugin);
    void DetachPlugin(NetPlugin* plugin);

    // Silence after which an established connection is lost (kConnectionLost); 10 s at first.
    void SetTimeoutTime(uint32_t milliseconds) { m_TimeoutMs = milliseconds; }

    static constexpr uint32_t kMaximumMessageSize = 60000;

  private:
    struct Connection
    {
        enum State
        {
            kConnecting,
            kConnected,
            kDisconnecting,
        };
        SystemAddress address;
        State state = kConnecting;
        bool incoming = false;
        uint32_t token = 0;
        uint32_t attemptsLeft = 0;
        uint32_t intervalMs = 0;
        uint64_t nextAttempt = 0;
        uint64_t lastHeard = 0;
        uint64_t lastSent = 0;
        uint32_t nextSendSequence = 0;
        uint32_t nextReceiveSequence = 0;
        struct Outgoing
        {
            std::vector<uint8_t> datagram;
            uint64_t lastSent;
        };
        std::map<uint32_t, Outgoing> unacknowledged;
        std::map<uint32_t, std::vector<uint8_t>> early;
        bool remove = false;
    };

    NetPeer() = default;
    ~NetPeer();

    void Update();
    void ReadSocket();
    void HandleDatagram(const SystemAddress& from, const uint8_t* data, size_t size);
    void HandleConnectRequest(const SystemAddress& from, uint32_t token);
    void HandleReliable(Connection& connection, uint32_t sequence, const uint8_t* data, size_t size);
    void Deliver(Connection& connection, const std::vector<uint8_t>& message);
    void UpdateTimers(Connection& connection, uint64_t now);
    void SendControl(const SystemAddress& to, uint8_t kind, uint32_t value);
    void SendReliable(Connection& connection, uint8_t flags, const uint8_t* data, size_t size);
    void SendDatagram(const SystemAddress& to, const std::vector<uint8_t>& datagram);
    void PushEvent(const SystemAddress& from, uint8_t identifier);
    void PushPacket(const SystemAddress& from, const uint8_t* data, size_t size);
    void RemoveFinishedConnections();
    Connection* Find(const SystemAddress& address);
    const Connection* Find(const SystemAddress& address) const;
    void CloseSocket();

    int m_Socket = -1;
    uint16_t m_LocalPort = 0;
    uint32_t m_MaximumConnections = 0;
    uint32_t m_MaximumIncoming = 0;
    uint32_t m_TimeoutMs = 10000;
    std::vector<std::unique_ptr<Connection>> m_Connections;
    std::deque<NetPacket*> m_Received;
    std::vector<NetPlugin*> m_Plugins;
    std::mt19937 m_Random{std::random_device{}()};
};
} // namespace Platform
