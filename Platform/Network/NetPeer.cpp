/*
 * Runs connections over one non-blocking UDP socket. Receive drives everything: Update reads the
 * waiting datagrams, then works each connection's timers, then sweeps out the connections marked
 * for removal, and Receive hands out the oldest queued packet. Messages are numbered per
 * connection, kept until acknowledged and repeated meanwhile; the receiving side puts them back in
 * order before queueing them. An application that stops calling Receive therefore also stops
 * acknowledgements, resends and keep-alives.
 */
#include "Platform/Network/NetPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace Platform
{
namespace
{
// Datagram kinds of the connection protocol (the first byte of every datagram).
enum DatagramKind : uint8_t
{
    kConnectRequestDatagram = 1,   // token
    kConnectAcceptDatagram = 2,    // token
    kAlreadyConnectedDatagram = 3, // token
    kReliableDatagram = 4,         // sequence, flags, message
    kAcknowledgeDatagram = 5,      // sequence
    kKeepAliveDatagram = 6,
};

// A bit of the flags byte that follows the sequence number; it marks the message as the end of the
// connection.
constexpr uint8_t kDisconnectFlag = 1;
constexpr uint64_t kResendIntervalMs = 250;
constexpr uint64_t kKeepAliveIntervalMs = 1000;
// Messages that arrive ahead of a missing one wait for it, up to this many.
constexpr size_t kMaximumEarlyMessages = 1024;
// One byte of kind, four of sequence and one of flags.
constexpr size_t kReliableHeaderSize = 6;

uint64_t NowMs()
{
    using namespace std::chrono;
    // The steady clock never goes back, so differences between two times are not upset by changes
    // to the system time.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void PutUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

uint32_t GetUInt32(const uint8_t* data)
{
    // Reads four bytes without a check, so the caller has to make sure they are there.
    return uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
}
} // namespace

NetPlugin::~NetPlugin()
{
    // Otherwise the peer would keep a pointer to a destroyed plugin and write to it in its own
    // destructor.
    if (m_Peer)
        m_Peer->DetachPlugin(this);
}

NetPeer* NetPeer::Create()
{
    return new NetPeer();
}

void NetPeer::Destroy(NetPeer* peer)
{
    delete peer;
}

NetPeer::~NetPeer()
{
    Shutdown(0);
    // Plugins are not owned and may outlive the peer. With the pointer cleared, their destructors
    // do not call into a peer that is gone.
    for (NetPlugin* plugin : m_Plugins)
        plugin->m_Peer = nullptr;
}

bool NetPeer::Startup(uint32_t maxConnections, int32_t, uint16_t port, const char* bindAddress)
{
    if (IsActive())
        return true;
    if (maxConnections == 0)
        return false;
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bindAddress && inet_pton(AF_INET, bindAddress, &address.sin_addr) != 1)
        return false;
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    if (handle < 0)
        return false;
    socklen_t length = sizeof(address);
    // ReadSocket relies on the non-blocking mode to end its loop. Reading the name back yields the
    // port the system chose when port is 0.
    if (fcntl(handle, F_SETFL, O_NONBLOCK) != 0 ||
        bind(handle, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        close(handle);
        return false;
    }
    // IsActive tests the socket, so it is stored only once every step has succeeded.
    m_Socket = handle;
    m_LocalPort = ntohs(address.sin_port);
    m_MaximumConnections = maxConnections;
    return true;
}

bool NetPeer::Connect(const char* host, uint16_t port, uint32_t attempts, uint32_t intervalMs)
{
    SystemAddress address;
    address.port = port;
    if (!IsActive() || port == 0 || !LookupHostAddress(host, address.binaryAddress) ||
        address.binaryAddress == 0)
        return false;
    // A connection still being made counts as success; an established one, or one that is being
    // closed, does not.
    if (Connection* existing = Find(address))
        return existing->state == Connection::kConnecting;
    if (NumberOfConnections() >= m_MaximumConnections)
        return false;
    auto connection = std::make_unique<Connection>();
    connection->address = address;
    // Identifies this attempt. The answer must repeat it, which keeps a late reply to an earlier
    // attempt from completing this one.
    connection->token = uint32_t(m_Random());
    connection->attemptsLeft = std::max<uint32_t>(attempts, 1);
    connection->intervalMs = intervalMs;
    connection->nextAttempt = NowMs();
    m_Connections.push_back(std::move(connection));
    // The next attempt is already due, so the first request leaves at once. With 3 attempts and an
    // interval of 500 ms, requests go at 0, 500 and 1000 ms and the failure is reported at 1500
    // ms, provided the peer is called often enough.
    UpdateTimers(*m_Connections.back(), NowMs());
    return true;
}

bool NetPeer::IsConnected(const SystemAddress& address) const
{
    const Connection* connection = Find(address);
    return connection && connection->state == Connection::kConnected;
}

uint32_t NetPeer::NumberOfConnections() const
{
    uint32_t count = 0;
    for (const auto& connection : m_Connections)
        if (connection->state != Connection::kDisconnecting)
            ++count;
    return count;
}

bool NetPeer::Send(const BitStream& message, PacketPriority, PacketReliability, int8_t,
                   const SystemAddress& to)
{
    Connection* connection = Find(to);
    if (!connection || connection->state != Connection::kConnected || message.GetSize() == 0 ||
        message.GetSize() > kMaximumMessageSize)
        return false;
    // Success means sent and kept for repeating, not received. The priority, reliability and
    // channel have no effect: every message goes reliably and in the connection's one order.
    SendReliable(*connection, 0, message.GetData(), message.GetSize());
    return true;
}

NetPacket* NetPeer::Receive()
{
    if (!IsActive())
        return nullptr;
    // Runs on each call, even when packets are already queued. The packet returned has left the
    // queue, so the caller must give it back through DeallocatePacket.
    Update();
    if (m_Received.empty())
        return nullptr;
    NetPacket* packet = m_Received.front();
    m_Received.pop_front();
    return packet;
}

void NetPeer::DeallocatePacket(NetPacket* packet)
{
    if (!packet)
        return;
    delete[] packet->data;
    delete packet;
}

void NetPeer::CloseConnection(const SystemAddress& address, bool notify, int8_t, PacketPriority)
{
    Connection* connection = Find(address);
    if (!connection)
        return;
    if (notify && connection->state == Connection::kConnected)
    {
        SendReliable(*connection, kDisconnectFlag, nullptr, 0);
        // The connection stays until its messages, the notice included, are acknowledged or it
        // times out. Meanwhile Send refuses it and it no longer counts towards the connection
        // limit.
        connection->state = Connection::kDisconnecting;
        return;
    }
    // Ends without a notice and without a local event; the other peer finds out by its time-out.
    connection->remove = true;
    RemoveFinishedConnections();
}

void NetPeer::Shutdown(uint32_t blockMs, int8_t, PacketPriority)
{
    if (!IsActive())
        return;
    if (blockMs > 0)
    {
        // Notifying a connected peer only changes its state and removes nothing from the list, so
        // the loop stays valid.
        for (auto& connection : m_Connections)
            if (connection->state == Connection::kConnected)
                CloseConnection(connection->address, true);
        const uint64_t deadline = NowMs() + blockMs;
        while (NowMs() < deadline && std::any_of(m_Connections.begin(), m_Connections.end(),
                                                 [](const auto& connection)
                                                 { return connection->state == Connection::kDisconnecting; }))
        {
            // Collects the acknowledgements and repeats lost notices; with blockMs 0 neither
            // notice nor wait takes place.
            Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    CloseSocket();
}

void NetPeer::CloseSocket()
{
    close(m_Socket);
    m_Socket = -1;
    m_LocalPort = 0;
    m_Connections.clear();
    for (NetPacket* packet : m_Received)
        DeallocatePacket(packet);
    m_Received.clear();
}

void NetPeer::AttachPlugin(NetPlugin* plugin)
{
    if (!plugin || plugin->m_Peer == this)
        return;
    // A plugin belongs to one peer at a time, so it leaves the former one first.
    if (plugin->m_Peer)
        plugin->m_Peer->DetachPlugin(plugin);
    plugin->m_Peer = this;
    m_Plugins.push_back(plugin);
}

void NetPeer::DetachPlugin(NetPlugin* plugin)
{
    auto found = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
    if (found == m_Plugins.end())
        return;
    m_Plugins.erase(found);
    plugin->m_Peer = nullptr;
}

void NetPeer::Update()
{
    // Reading comes first, so that acknowledgements just received prevent needless resends and
    // signs of life count before the time-out check.
    ReadSocket();
    // Taken after reading: lastHeard may have been set there, and if it were later than now, the
    // unsigned difference in UpdateTimers would wrap to a huge silence and drop the connection.
    const uint64_t now = NowMs();
    for (size_t i = 0; i < m_Connections.size(); ++i)
        UpdateTimers(*m_Connections[i], now);
    RemoveFinishedConnections();
}

void NetPeer::ReadSocket()
{
    // Larger than the biggest UDP datagram, so none is cut short.
    uint8_t buffer[65536];
    for (;;)
    {
        sockaddr_in from;
        socklen_t length = sizeof(from);
        const ssize_t size =
            recvfrom(m_Socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
        // A negative size is how the non-blocking socket says that nothing is waiting. An empty
        // datagram has size 0 and does not end the loop.
        if (size < 0)
            return;
        SystemAddress sender;
        sender.binaryAddress = from.sin_addr.s_addr;
        sender.port = ntohs(from.sin_port);
        HandleDatagram(sender, buffer, size_t(size));
    }
}

void NetPeer::HandleDatagram(const SystemAddress& from, const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const uint8_t kind = data[0];
    // One byte of kind and a four-byte value, which is a token or a sequence number.
    const bool hasValue = size >= 5;
    const uint32_t value = hasValue ? GetUInt32(data + 1) : 0;
    // Handled before the lookup, because a new peer has no connection yet.
    if (kind == kConnectRequestDatagram && hasValue)
    {
        HandleConnectRequest(from, value);
        return;
    }
    Connection* connection = Find(from);
    if (!connection)
        return;
    // Any datagram from a known address counts as a sign of life; a keep-alive needs no branch of
    // its own.
    connection->lastHeard = NowMs();
    // Messages that overtake the accept are dropped without an acknowledgement while connecting,
    // so the sender repeats them and they are not lost.
    const bool connecting = connection->state == Connection::kConnecting;
    if (kind == kConnectAcceptDatagram && hasValue && connecting && value == connection->token)
    {
        connection->state = Connection::kConnected;
        PushEvent(from, kConnectionRequestAccepted);
    }
    else if (kind == kAlreadyConnectedDatagram && hasValue && connecting && value == connection->token)
    {
        connection->remove = true;
        PushEvent(from, kAlreadyConnected);
    }
    else if (kind == kReliableDatagram && size >= kReliableHeaderSize && !connecting)
        HandleReliable(*connection, value, data + 5, size - 5);
    else if (kind == kAcknowledgeDatagram && hasValue)
        connection->unacknowledged.erase(value);
}

void NetPeer::HandleConnectRequest(const SystemAddress& from, uint32_t token)
{
    Connection* connection = Find(from);
    if (connection)
    {
        // A repeated request of the same attempt means our answer was lost.
        if (connection->state == Connection::kConnected)
            SendControl(from, connection->token == token ? kConnectAcceptDatagram : kAlreadyConnectedDatagram,
                        token);
        return;
    }
    // Two limits apply: connections opened by others, and all connections together. Past either
    // one the request gets no answer, and the other side's attempts run out.
    uint32_t incoming = 0;
    for (const auto& existing : m_Connections)
        incoming += existing->incoming ? 1 : 0;
    if (incoming >= m_MaximumIncoming || NumberOfConnections() >= m_MaximumConnections)
        return;
    auto accepted = std::make_unique<Connection>();
    accepted->address = from;
    accepted->state = Connection::kConnected;
    accepted->incoming = true;
    accepted->token = token;
    accepted->lastHeard = NowMs();
    m_Connections.push_back(std::move(accepted));
    // Sent after the connection is in the list, so that SendDatagram finds it and records the time
    // of sending.
    SendControl(from, kConnectAcceptDatagram, token);
}

void NetPeer::HandleReliable(Connection& connection, uint32_t sequence, const uint8_t* data, size_t size)
{
    // Duplicates are acknowledged too, since a repeat may mean that the earlier acknowledgement
    // was lost.
    SendControl(connection.address, kAcknowledgeDatagram, sequence);
    // Sequence numbers compare by their distance, so that they may wrap.
    const int32_t ahead = int32_t(sequence - connection.nextReceiveSequence);
    // Already delivered. When 7 is expected, 5 gives -2 and is dropped; when 0xFFFFFFFF is
    // expected, 0 gives 1 and is ahead.
    if (ahead < 0)
        return;
    std::vector<uint8_t> message(data, data + size);
    if (ahead > 0)
    {
        if (connection.early.size() < kMaximumEarlyMessages)
            connection.early.emplace(sequence, std::move(message));
        return;
    }
    Deliver(connection, message);
    ++connection.nextReceiveSequence;
    // The message just delivered may have closed a gap: if 4 was missing while 5 and 6 waited, all
    // three are delivered now and 7 is expected next.
    for (auto next = connection.early.find(connection.nextReceiveSequence); next != connection.early.end();
         next = connection.early.find(connection.nextReceiveSequence))
    {
        Deliver(connection, next->second);
        connection.early.erase(next);
        ++connection.nextReceiveSequence;
    }
}

void NetPeer::Deliver(Connection& connection, const std::vector<uint8_t>& message)
{
    // The message still begins with its flags byte. Nothing is delivered after the connection has
    // been marked for removal.
    if (connection.remove || message.empty())
        return;
    if (message[0] & kDisconnectFlag)
    {
        // While this side is closing, the other side's notice ends the connection without an
        // event, and ordinary messages are discarded.
        if (connection.state == Connection::kConnected)
            PushEvent(connection.address, kDisconnectionNotification);
        connection.remove = true;
    }
    else if (connection.state == Connection::kConnected && message.size() > 1)
        PushPacket(connection.address, message.data() + 1, message.size() - 1);
}

void NetPeer::UpdateTimers(Connection& connection, uint64_t now)
{
    if (connection.remove)
        return;
    if (connection.state == Connection::kConnecting)
    {
        if (now < connection.nextAttempt)
            return;
        // Reached one interval after the last request, which gives that request time to be
        // answered.
        if (connection.attemptsLeft == 0)
        {
            connection.remove = true;
            PushEvent(connection.address, kConnectionAttemptFailed);
            return;
        }
        --connection.attemptsLeft;
        connection.nextAttempt = now + connection.intervalMs;
        SendControl(connection.address, kConnectRequestDatagram, connection.token);
        return;
    }
    // Applies to closing connections as well, so one whose notice is never acknowledged still
    // ends, though without an event.
    if (now - connection.lastHeard > m_TimeoutMs)
    {
        connection.remove = true;
        if (connection.state == Connection::kConnected)
            PushEvent(connection.address, kConnectionLost);
        return;
    }
    if (connection.state == Connection::kDisconnecting && connection.unacknowledged.empty())
    {
        connection.remove = true;
        return;
    }
    // The stored datagram is repeated unchanged, with its sequence number, which lets the receiver
    // recognise duplicates. There is no limit on repeats; the time-out above ends them.
    for (auto& [sequence, outgoing] : connection.unacknowledged)
        if (now - outgoing.lastSent >= kResendIntervalMs)
        {
            outgoing.lastSent = now;
            SendDatagram(connection.address, outgoing.datagram);
        }
    if (now - connection.lastSent >= kKeepAliveIntervalMs)
        SendDatagram(connection.address, {kKeepAliveDatagram});
}

void NetPeer::SendControl(const SystemAddress& to, uint8_t kind, uint32_t value)
{
    std::vector<uint8_t> datagram{kind};
    PutUInt32(datagram, value);
    SendDatagram(to, datagram);
}

void NetPeer::SendReliable(Connection& connection, uint8_t flags, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> datagram{kReliableDatagram};
    // The same number becomes the key under which the datagram is kept, and an acknowledgement
    // erases it by that key.
    PutUInt32(datagram, connection.nextSendSequence);
    datagram.push_back(flags);
    datagram.insert(datagram.end(), data, data + size);
    // Sending must come before the move below, which takes the bytes out of the local vector.
    SendDatagram(connection.address, datagram);
    connection.unacknowledged[connection.nextSendSequence++] = {std::move(datagram), NowMs()};
}

void NetPeer::SendDatagram(const SystemAddress& to, const std::vector<uint8_t>& datagram)
{
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(to.port);
    address.sin_addr.s_addr = to.binaryAddress;
    // The result is not used: a datagram that cannot be sent counts as lost, and reliable ones are
    // repeated.
    sendto(m_Socket, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address),
           sizeof(address));
    if (Connection* connection = Find(to))
        connection->lastSent = NowMs();
}

void NetPeer::PushEvent(const SystemAddress& from, uint8_t identifier)
{
    // An event is a packet of one byte, so the application tells events and messages apart by the
    // first byte alone.
    PushPacket(from, &identifier, 1);
}

void NetPeer::PushPacket(const SystemAddress& from, const uint8_t* data, size_t size)
{
    NetPacket* packet = new NetPacket;
    packet->systemAddress = from;
    packet->length = uint32_t(size);
    packet->data = new uint8_t[size];
    // The packet has its own copy, because the callers pass a local variable, the receive buffer
    // or a stored message.
    memcpy(packet->data, data, size);
    m_Received.push_back(packet);
}

void NetPeer::RemoveFinishedConnections()
{
    // Destroys the marked connections. Other methods only set the mark, as their callers may still
    // hold a reference or be looping over the list.
    m_Connections.erase(std::remove_if(m_Connections.begin(), m_Connections.end(),
                                       [](const auto& connection) { return connection->remove; }),
                        m_Connections.end());
}

NetPeer::Connection* NetPeer::Find(const SystemAddress& address)
{
    // Marked connections are passed over, so an address can be used again before the sweep. The
    // list holds pointers, so a result stays valid when connections are added, but not after the
    // sweep removes it.
    for (auto& connection : m_Connections)
        if (connection->address == address && !connection->remove)
            return connection.get();
    return nullptr;
}

const NetPeer::Connection* NetPeer::Find(const SystemAddress& address) const
{
    // Casting const away is harmless here, as the search changes nothing and the result is const
    // again.
    return const_cast<NetPeer*>(this)->Find(address);
}
} // namespace Platform
