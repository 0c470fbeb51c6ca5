/*
 * Finds and announces games through a master server, using two connections: host lists are
 * requested over a query peer owned here, while registrations and updates go over the game's own
 * peer. A request made without a connection starts one and sets a pending flag, and ProcessPacket
 * repeats the request when the connection is accepted. NetworkUpdate sends due host updates, shuts
 * down an idle query peer and passes the query peer's packets to ProcessPacket. The host row last
 * built is kept, so periodic updates go out only when it changed. Results reach scripts as
 * messages to all active game objects.
 */
#include "Runtime/Player/Network/MasterServerInterface.h"

#include <chrono>
#include <cstring>

#include "Platform/Network/DataTable.h"
#include "Platform/Network/PacketIdentifiers.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/NetworkManagerInterface.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

using namespace Platform;

namespace
{
// Twelve attempts half a second apart: a connection attempt lasts about six seconds before it
// fails.
constexpr uint32_t kConnectAttempts = 12;
constexpr uint32_t kConnectIntervalMs = 500;
// In seconds, like the values of m_Clock, whereas the interval above is in milliseconds.
constexpr double kRegistrationInterval = 2;
constexpr double kIdleQueryPeerTime = 20;

// Columns of the host row, in the order of its cells.
const char* const kHostRowColumns[MasterServerInterface::kHostRowCells] = {
    "NAT",  "Game name", "Connected players", "Player limit", "Password protected", "IP address",
    "Port", "Comment"};

// Cells of a host-list row: four of the master server's, the host row, one more of its own.
constexpr size_t kFirstHostCell = 4;
// The host row's eight cells occupy 4 to 11, so a complete row has at least 13 cells.
constexpr size_t kExtraCell = 12;

std::string& DefaultHostName()
{
    // Created at the first call, so the name can be set even while other static objects are being
    // initialised.
    static std::string name = "masterserver.vantu.invalid";
    return name;
}

double SystemClockSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The network log, governed by the network manager's debug level.
void NetLog(int32_t level, uint32_t mode, const std::string& message)
{
    // A message appears if the debug level is at least its own: at level 1, errors (0) and
    // information (1) are shown and verbose text (2) is not.
    if (GetNetworkManagerInterface().GetDebugLevel() >= level)
        VANTU_REPORT(message.c_str(), mode);
}
void NetLogError(const std::string& message)
{
    NetLog(0, LogModeError, message);
}
void NetLogInfo(const std::string& message)
{
    NetLog(1, LogModeLog, message);
}
void NetLogVerbose(const std::string& message)
{
    NetLog(2, LogModeLog, message);
}

// The game's peer when it runs as a host: active and listening on a port.
NetPeer* GetHostingPeer()
{
    NetworkManagerInterface& network = GetNetworkManagerInterface();
    NetPeer* peer = network.GetPeer();
    return peer && peer->IsActive() && network.GetPort() != 0 ? peer : nullptr;
}

// Looser than GetHostingPeer: it asks for the server role and a peer, not for an active peer or a
// port. It decides whether a lost connection or a redirection is handled as a host or as a client
// looking for games.
bool NetworkPeerHosts()
{
    return GetNetworkManagerInterface().IsServer() && GetNetworkManagerInterface().GetPeer();
}
} // namespace

void SendMasterServerMessage(const MessageIdentifier& message, int32_t value)
{
    // The value tells the receiver the cause: an event constant, the identifier of the packet that
    // brought the news, or a small negative number when the failure came before any packet.
    MessageData data = MessageData::Int(value);
    SendMessageToAllActiveGameObjects(message, data);
}

MasterServerInterface::MasterServerInterface(MemoryLabel label)
    : GlobalGameManager(label), m_QueryPeer(NetPeer::Create()), m_Clock(&SystemClockSeconds)
{
    m_MasterServerAddress.port = kDefaultPort;
    // Starting from the present makes the idle time count from creation. From zero, a query peer
    // would look idle at once.
    m_LastQueryTime = Now();
}

MasterServerInterface::~MasterServerInterface()
{
    // The game's peer is not owned here and may live on, so it must not keep a pointer to this
    // member.
    if (NetPeer* peer = m_HostDatabaseClient.GetPeer())
        peer->DetachPlugin(&m_HostDatabaseClient);
    // Destroyed in the body, while the query plugin that may still be attached to it exists;
    // members are destroyed only afterwards.
    NetPeer::Destroy(m_QueryPeer);
}

void MasterServerInterface::SetDefaultHostName(const std::string& hostName)
{
    DefaultHostName() = hostName;
}

const std::string& MasterServerInterface::GetDefaultHostName()
{
    return DefaultHostName();
}

void MasterServerInterface::ResolveAddress()
{
    // Zero means not resolved yet. An address already present, such as one received in a
    // redirection, is kept and the default name is not looked up.
    if (m_MasterServerAddress.binaryAddress != 0)
        return;
    if (!LookupHostAddress(DefaultHostName().c_str(), m_MasterServerAddress.binaryAddress))
        ErrorString(
            "Cannot resolve master server address, you must be connected to the internet before using it or "
            "set the address to something accessible to you.");
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Set even for calls that are then refused, so a game that keeps asking holds off the idle
    // shutdown.
    m_LastQueryTime = Now();
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    ResolveAddress();
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress))
    {
        m_QueryDatabaseClient.QueryTable(m_ProtocolVersion, m_GameType, "", m_MasterServerAddress);
        return;
    }
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 30, 0))
        SendMasterServerMessage(kOnFailedToConnectToMasterServer, -2);
    // Attached before connecting, so the plugin is in place when the repeated call sends the
    // query. Redirect detaches it, which is why this is done for each new connection.
    m_QueryPeer->AttachPlugin(&m_QueryDatabaseClient);
    if (!m_QueryPeer->Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port,
                              kConnectAttempts, kConnectIntervalMs))
    {
        if (m_QueryPeer->NumberOfConnections() >= m_QueryPeer->MaximumNumberOfPeers())
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        else
        {
            ErrorString("Internal error while attempting to connect to master server.");
            SendMasterServerMessage(kOnFailedToConnectToMasterServer, -3);
        }
        // No answer can come for a request that was not made: marking the query pending
        // would block every later query.
        return;
    }
    // Once the connection is accepted, ProcessPacket calls this method again with m_GameType, and
    // that call takes the connected branch above.
    m_PendingQuery = true;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    // Such calls are dropped without a message. Periodic updates set the same time, so they count
    // too: after one at 100.0, a call at 101.5 is ignored and one at 102.0 goes ahead.
    if (m_PendingHostConnection || Now() - m_LastUpdateTime < kRegistrationInterval)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        SendMasterServerMessage(kOnMasterServerEvent, kRegistrationFailedGameType);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        SendMasterServerMessage(kOnMasterServerEvent, kRegistrationFailedGameName);
        return;
    }
    if (!GetHostingPeer())
    {
        ErrorString("It's not possible to register a host until it is running.");
        SendMasterServerMessage(kOnMasterServerEvent, kRegistrationFailedNoServer);
        return;
    }
    // Stored only after all checks have passed, so a refused call leaves the details of a running
    // registration as they were.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    DoRegisterHost();
}

void MasterServerInterface::DoRegisterHost()
{
    // Looked up again because this also runs when a connection is accepted, and the game may have
    // stopped hosting in the meantime.
    NetPeer* peer = GetHostingPeer();
    if (!peer)
        return;
    peer->AttachPlugin(&m_HostDatabaseClient);
    // A registration is sent also when the row is unchanged (a new master server after a
    // redirection has never seen it).
    if (!EnsureHostConnection() || BuildHostRow() == kNoLocalAddress)
        return;
    m_LastUpdateTime = Now();
    // Sent without an identifier, so that the request does not refer to a row from an earlier
    // registration.
    SendRowUpdate(false);
    m_Registered = true;
    NetworkManagerInterface& network = GetNetworkManagerInterface();
    NetLogVerbose(FormatString(
        "Sent host registration to master server, registering a %sNAT assisted game as\n "
        "\"%s\", %d, %d, %s, \"%s\"",
        network.GetUseNat() ? "" : "non-", m_GameName.c_str(), int(m_HostRow[2].cell.number),
        int(m_HostRow[3].cell.number),
        network.HasIncomingPassword() ? "password protected" : "not password protected", m_Comment.c_str()));
}

// True only if data can be sent now. False covers both a failure and an attempt just begun, and
// callers simply return. In the second case ProcessPacket resumes with DoRegisterHost, even if the
// caller wanted only an update.
bool MasterServerInterface::EnsureHostConnection()
{
    ResolveAddress();
    NetPeer* peer = GetNetworkManagerInterface().GetPeer();
    if (!peer)
        return false;
    if (peer->IsConnected(m_MasterServerAddress) && peer->IsActive())
        return true;
    if (!peer->Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port,
                       kConnectAttempts, kConnectIntervalMs))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        SendMasterServerMessage(kOnFailedToConnectToMasterServer, -5);
        // As for queries: a refused request gets no answer, so nothing is left pending.
        return false;
    }
    NetLogInfo(FormatString("Attempting to connect to master server at %s:%d",
                            m_MasterServerAddress.ToString(false).c_str(), int(m_MasterServerAddress.port)));
    m_PendingHostConnection = true;
    return false;
}

// Collects the current values, compares them with the stored row and replaces that row if they
// differ. A change is therefore reported once, and a caller that does not send the row then loses
// it for later updates.
MasterServerInterface::HostRowState MasterServerInterface::BuildHostRow()
{
    LocalAddressSlots addresses;
    const int count = m_LocalAddresses(addresses);
    if (count <= 0)
    {
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
        return kNoLocalAddress;
    }
    NetworkManagerInterface& network = GetNetworkManagerInterface();
    // A server that is not dedicated has a player of its own, who is added to both numbers: 3
    // connections with a limit of 8 are announced as 4 of 9.
    const int32_t self = m_DedicatedServer ? 0 : 1;
    DataCell current[kHostRowCells];
    current[0].Set(double(network.GetUseNat() ? 1 : 0));
    current[1].Set(m_GameName);
    current[2].Set(double(network.GetConnectedPlayerCount() + self));
    current[3].Set(double(network.GetConnectionLimit() + self));
    current[4].Set(double(network.HasIncomingPassword() ? 1 : 0));
    // The addresses share one cell, back to back in slots of 16 bytes, so two of them take 32
    // bytes. ReadHostList splits them by the same size.
    current[5].Set(addresses, size_t(count) * kLocalAddressSize);
    current[6].Set(double(network.GetPort()));
    current[7].Set(m_Comment);
    // The first row counts as changed, as there is nothing sensible to compare it with.
    bool changed = !m_HostRowSet;
    for (int i = 0; i < kHostRowCells; ++i)
        changed = changed || current[i] != m_HostRow[i].cell;
    if (!changed)
        return kHostRowUnchanged;
    for (int i = 0; i < kHostRowCells; ++i)
    {
        m_HostRow[i].columnName = kHostRowColumns[i];
        m_HostRow[i].cell = current[i];
    }
    m_HostRowSet = true;
    return kHostRowChanged;
}

void MasterServerInterface::SendRowUpdate(bool withIdentifier)
{
    // Copied because UpdateRow takes a vector, while the stored row must stay for the next
    // comparison.
    std::vector<DatabaseCellUpdate> cells(m_HostRow, m_HostRow + kHostRowCells);
    m_HostDatabaseClient.UpdateRow(m_ProtocolVersion, m_GameType, "",
                                   LightweightDatabaseClient::kUpdateOrAddRow, withIdentifier,
                                   uint32_t(m_Identifier), cells, m_MasterServerAddress);
}

void MasterServerInterface::SendHostUpdate()
{
    // The connection is checked first because BuildHostRow stores what it finds. Built without a
    // connection, a change would be taken for one already sent.
    if (!EnsureHostConnection() || BuildHostRow() != kHostRowChanged)
        return;
    // An unchanged row does not get this far and leaves the time alone. Once the interval has
    // passed, NetworkUpdate therefore compares the row at each call, and the next change goes out
    // at once.
    m_LastUpdateTime = Now();
    // -1 means that the master server has not assigned an identifier yet.
    const bool withIdentifier = m_Identifier != -1;
    SendRowUpdate(withIdentifier);
    if (withIdentifier)
        NetLogInfo(FormatString("Sent host update to master server with identifier %d", m_Identifier));
    else
        NetLogInfo("Sent new host update to master server");
    m_Registered = true;
}

void MasterServerInterface::NetworkUpdate()
{
    if (!m_QueryPeer)
        return;
    // A rate of zero or less turns periodic updates off. While a connection is pending they wait,
    // since its acceptance sends the whole registration anyway.
    if (m_Registered && m_UpdateRate > 0 && Now() - m_LastUpdateTime > m_UpdateRate &&
        m_GameName.size() >= 2 && !m_PendingHostConnection)
        SendHostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    // The query peer is closed after more than 20 seconds without a query, but only while no host
    // is registered or connecting. The next query starts it again.
    if (!m_Registered && !m_PendingHostConnection && Now() - m_LastQueryTime > kIdleQueryPeerTime)
        m_QueryPeer->Shutdown(50, 0, kLowPriority);
    while (NetPacket* packet = m_QueryPeer->Receive())
    {
        ProcessPacket(*packet);
        // The packet goes back to its peer right after processing, so ProcessPacket must copy
        // whatever it wants to keep.
        m_QueryPeer->DeallocatePacket(packet);
    }
}

void MasterServerInterface::NetworkOnApplicationQuit()
{
    m_QueryPeer->Shutdown(100, 0, kLowPriority);
    m_HostList.clear();
    // Back to an unresolved address, so the next request looks the default name up again, even
    // after a redirection.
    m_MasterServerAddress = SystemAddress();
    m_MasterServerAddress.port = kDefaultPort;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingHostConnection = false;
    m_PendingQuery = false;
    m_Registered = false;
    m_Identifier = -1;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

void MasterServerInterface::ProcessPacket(const NetPacket& packet)
{
    // The first byte is the identifier, so an empty packet has nothing to dispatch on, and length
    // - 1 below would wrap around.
    if (packet.length == 0 || !packet.data)
        return;
    const std::string sender = packet.systemAddress.ToString();
    BitStream body(packet.data + 1, packet.length - 1);
    switch (packet.data[0])
    {
    case kConnectionRequestAccepted:
        NetLogInfo(FormatString("Connected to master server at %s", sender.c_str()));
        if (m_PendingHostConnection)
        {
            // Cleared before the call, because DoRegisterHost may have to connect again and then
            // sets the flag anew.
            m_PendingHostConnection = false;
            // The continuation of an accepted registration; the interval between
            // registrations only holds back new calls.
            DoRegisterHost();
        }
        if (m_PendingQuery)
        {
            // Must be cleared first: QueryHostList returns at once while a query is pending.
            m_PendingQuery = false;
            QueryHostList(m_GameType);
        }
        break;
    case kConnectionAttemptFailed:
        ErrorString(FormatString("Failed to connect to master server at %s", sender.c_str()).c_str());
        SendMasterServerMessage(kOnFailedToConnectToMasterServer, kConnectionAttemptFailed);
        m_PendingHostConnection = false;
        m_PendingQuery = false;
        // Stops the periodic updates, so after a failed attempt the game must register again
        // itself.
        m_Registered = false;
        break;
    case kAlreadyConnected:
        NetLogError(
            "Already connected to the master server, the server probably hasn't cleaned up because of an "
            "abrupt disconnection.");
        SendMasterServerMessage(kOnFailedToConnectToMasterServer, kAlreadyConnected);
        m_PendingQuery = false;
        break;
    case kDisconnectionNotification:
        NetLogInfo("Disconnected from master server");
        SendMasterServerMessage(kOnDisconnectedFromMasterServer, kDisconnectionNotification);
        m_PendingQuery = false;
        break;
    case kConnectionLost:
        if (NetworkPeerHosts())
        {
            NetLogInfo("Lost connection to master server, reconnecting and resending host info");
            m_PendingHostConnection = false;
            m_Registered = false;
            // With the connection gone, this only starts a new one. Its acceptance then sends a
            // full registration, which does not depend on the row having changed.
            SendHostUpdate();
        }
        else
        {
            ErrorString("Connection with master server lost");
            SendMasterServerMessage(kOnDisconnectedFromMasterServer, kConnectionLost);
            m_PendingQuery = false;
        }
        break;
    case kConnectionBanned:
        ErrorString("Temporarily banned from the master server");
        SendMasterServerMessage(kOnFailedToConnectToMasterServer, kConnectionBanned);
        break;
    case kDatabaseQueryReply:
        NetLogInfo("Incoming host list query response from master server.");
        ReadHostList(packet);
        break;
    case kDatabaseUnknownTable:
        ErrorString("Unkown game type");
        break;
    case kDatabaseIncorrectPassword:
        ErrorString("Incorrect master server password");
        break;
    case kMasterServerIdentifier:
    {
        uint32_t identifier;
        if (!body.ReadUInt32(identifier))
        {
            ErrorString("Received malformed data from the master server");
            break;
        }
        NetLogInfo(FormatString("Received identifier %u from master server", identifier));
        // Success is announced here and not when the registration is sent, since the identifier is
        // the master server's answer. Later updates carry it.
        SendMasterServerMessage(kOnMasterServerEvent, kRegistrationSucceeded);
        m_Identifier = int32_t(identifier);
        break;
    }
    case kMasterServerRedirection:
        Redirect(packet);
        break;
    case kMasterServerMessage:
    {
        uint32_t length;
        // The announced length is checked against what the packet still holds before a string of
        // that size is allocated.
        if (!body.ReadUInt32(length) || length > body.GetUnreadSize())
        {
            ErrorString("Received malformed data from the master server");
            break;
        }
        std::string text(length, '\0');
        body.ReadBytes(text.data(), length);
        if (length > 0)
            LogString(FormatString("Message from master server: %s", text.c_str()).c_str());
        break;
    }
    default:
        NetLogError(
            FormatString("Unknown message from master server (%s) %d", sender.c_str(), int(packet.data[0])));
        break;
    }
}

void MasterServerInterface::ReadHostList(const NetPacket& packet)
{
    // Cleared before parsing, so an unreadable table leaves an empty list instead of an outdated
    // one, and no event is sent for it.
    m_HostList.clear();
    BitStream body(packet.data + 1, packet.length - 1);
    DataTable table;
    if (!table.Deserialize(body))
    {
        ErrorString("Received malformed data in the host list from the master server\n");
        return;
    }
    for (const DataTableRow& row : table.rows)
    {
        const std::vector<DataCell>& cells = row.cells;
        // Pointing at the host row lets the cells be read with the indices BuildHostRow uses:
        // host[6], the port, is cell 10. The size test guarantees that these and the extra cell
        // exist.
        const DataCell* host = cells.size() > kExtraCell ? &cells[kFirstHostCell] : nullptr;
        // A row needs a name, addresses, a non-zero numeric port and the extra text. One that
        // lacks any of them is skipped, and the rest are still read.
        if (!host || !host[1].HasText() || host[5].GetBinarySize() == 0 || host[6].isEmpty ||
            host[6].kind != kNumericCell || host[6].number == 0 || !cells[kExtraCell].HasText())
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostData data;
        data.useNat = int32_t(host[0].number);
        data.gameType = m_GameType;
        data.gameName = host[1].text;
        data.connectedPlayers = int32_t(host[2].number);
        data.playerLimit = int32_t(host[3].number);
        data.passwordProtected = host[4].number != 0;
        data.extraText = cells[kExtraCell].text;
        const std::vector<uint8_t>& addresses = host[5].binary;
        // Only whole slots can be split: 32 bytes hold two addresses, while 40 leave 8 over. In
        // that case the host is still listed, with no addresses.
        if (addresses.size() % kLocalAddressSize != 0)
            ErrorString(FormatString("Malformed data inside IP information packet. Size was %f",
                                     double(addresses.size()))
                            .c_str());
        else
            for (size_t slot = 0; slot < addresses.size() / kLocalAddressSize; ++slot)
            {
                const char* text = reinterpret_cast<const char*>(addresses.data()) + slot * kLocalAddressSize;
                // Slots are filled from the front, so the first empty one ends the list.
                if (text[0] == 0)
                    break;
                // The length is bounded because a slot with no terminating zero would otherwise
                // run on into the next.
                data.IP.emplace_back(text, strnlen(text, kLocalAddressSize));
            }
        data.port = int32_t(host[6].number);
        data.comment = host[7].HasText() ? host[7].text : std::string();
        m_HostList.push_back(std::move(data));
    }
    // Sent once after all rows, even if some were skipped or there were none, so receivers find
    // the finished list.
    SendMasterServerMessage(kOnMasterServerEvent, kHostListReceived);
}

void MasterServerInterface::Redirect(const NetPacket& packet)
{
    BitStream body(packet.data + 1, packet.length - 1);
    SystemAddress masterServer, facilitator;
    // Both addresses are read before anything changes, so a malformed packet leaves the current
    // connection and settings as they are.
    if (!body.ReadAddress(masterServer) || !body.ReadAddress(facilitator))
    {
        ErrorString("Received malformed data from the master server");
        return;
    }
    NetworkManagerInterface& network = GetNetworkManagerInterface();
    // Copied because the member is overwritten below, while the old address is still needed to
    // close that connection.
    const SystemAddress previous = m_MasterServerAddress;
    network.ChangeFacilitatorAddress(facilitator);
    network.SetOldMasterServerAddress(previous);
    m_MasterServerAddress = masterServer;
    m_PendingHostConnection = false;
    // The new master server does not know this host. Periodic updates stop until a registration
    // has been sent there.
    m_Registered = false;
    if (NetworkPeerHosts())
    {
        network.GetPeer()->CloseConnection(previous, true, 0, kLowPriority);
        NetLogInfo(
            FormatString("Redirecting master server host updates to %s", masterServer.ToString().c_str()));
        NetLogInfo(FormatString("Changing facilitator location to %s", facilitator.ToString().c_str()));
        // The address is now the new one, so this starts a connection to it, and its acceptance
        // sends the registration.
        SendHostUpdate();
    }
    else
    {
        NetLogInfo(FormatString("Redirecting master server host list queries to %s",
                                masterServer.ToString().c_str()));
        NetLogInfo(FormatString("Changing facilitator location to %s", facilitator.ToString().c_str()));
        // Only the query peer is restarted, since a client's game connection has no part in this.
        // QueryHostList then attaches the plugin again and asks the new server for the same game
        // type.
        m_QueryPeer->Shutdown(200, 0, kLowPriority);
        m_QueryPeer->DetachPlugin(&m_QueryDatabaseClient);
        QueryHostList(m_GameType);
    }
}

void RegisterClass_MasterServerInterface()
{
    RegisterClassCallbacks(ClassID_MasterServerInterface, &RegisterObjectClass<MasterServerInterface>,
                           nullptr, nullptr, nullptr);
}
