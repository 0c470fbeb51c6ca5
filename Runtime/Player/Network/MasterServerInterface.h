#pragma once
// The master-server client: a hosting game announces itself to the master server and keeps
// the announcement current; a client asks the master server for the hosts of a game type.
// Host-list queries go over a peer of the client's own, registrations over the game's peer
// (the network manager's, see NetworkManagerInterface.h), both through lightweight-database
// clients. Results reach scripts as messages to every active game object. Main thread only.
//
// Entry points: the player loop calls UpdateNetworking (NetworkUpdate) every frame and
// ShutdownNetworking (NetworkOnApplicationQuit) at quit; the network manager hands the
// packets its peer receives from the master server to ProcessPacket.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Network/LightweightDatabaseClient.h"
#include "Platform/Network/NetPeer.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Player/Network/LocalAddresses.h"

struct MessageIdentifier;

// One host of a host-list reply.
struct HostData
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> IP;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    // The text of the column the master server adds after the host row.
    std::string extraText;
};

// Values of "OnMasterServerEvent".
enum MasterServerEvent : int32_t
{
    kRegistrationFailedGameType = 0,
    kRegistrationFailedGameName = 1,
    kRegistrationFailedNoServer = 2,
    kRegistrationSucceeded = 3,
    kHostListReceived = 4,
};

// The master server's own messages (the database's are in Platform/Network/PacketIdentifiers.h).
enum MasterServerPacket : uint8_t
{
    kMasterServerIdentifier = 200,
    kMasterServerRedirection = 201,
    kMasterServerMessage = 202,
};

class MasterServerInterface : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(MasterServerInterface, GlobalGameManager)
  public:
    static constexpr uint16_t kDefaultPort = 23466;
    static constexpr int kHostRowCells = 8;

    explicit MasterServerInterface(MemoryLabel label);
    ~MasterServerInterface() override;

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void QueryHostList(const std::string& gameType);
    void SendHostUpdate();
    void NetworkUpdate();
    void NetworkOnApplicationQuit();
    void ProcessPacket(const Platform::NetPacket& packet);
    void ResolveAddress();

    void UpdateNetworking() override { NetworkUpdate(); }
    void ShutdownNetworking() override { NetworkOnApplicationQuit(); }

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    bool IsRegistered() const { return m_Registered; }
    int32_t GetIdentifier() const { return m_Identifier; }
    bool IsHostConnectionPending() const { return m_PendingHostConnection; }
    bool IsQueryPending() const { return m_PendingQuery; }
    const Platform::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    void SetMasterServerAddress(const Platform::SystemAddress& address) { m_MasterServerAddress = address; }
    Platform::NetPeer* GetQueryPeer() const { return m_QueryPeer; }

    // The host name resolved while no address is set. A setting of the build.
    static void SetDefaultHostName(const std::string& hostName);
    static const std::string& GetDefaultHostName();
    // Where the time comes from (seconds of the system clock); tests run their own clock.
    typedef double (*Clock)();
    void SetClock(Clock clock) { m_Clock = clock; }
    // Where the device's addresses come from; GetLocalIPv4Addresses unless a test says otherwise.
    typedef int (*LocalAddressSource)(LocalAddressSlots& addresses);
    void SetLocalAddressSource(LocalAddressSource source) { m_LocalAddresses = source; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

  private:
    enum HostRowState
    {
        kNoLocalAddress,
        kHostRowUnchanged,
        kHostRowChanged,
    };

    void DoRegisterHost();
    bool EnsureHostConnection();
    HostRowState BuildHostRow();
    void SendRowUpdate(bool withIdentifier);
    void ReadHostList(const Platform::NetPacket& packet);
    void Redirect(const Platform::NetPacket& packet);
    double Now() const { return m_Clock(); }

    Platform::NetPeer* m_QueryPeer;
    Platform::LightweightDatabaseClient m_QueryDatabaseClient;
    Platform::LightweightDatabaseClient m_HostDatabaseClient;
    bool m_PendingHostConnection = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int32_t m_Identifier = -1;
    bool m_Registered = false;
    double m_LastUpdateTime = 0;
    Platform::SystemAddress m_MasterServerAddress;
    std::vector<uint8_t> m_ProtocolVersion{2, 0, 0};
    int32_t m_UpdateRate = 10;
    Platform::DatabaseCellUpdate m_HostRow[kHostRowCells];
    bool m_HostRowSet = false;
    bool m_DedicatedServer = false;
    double m_LastQueryTime = 0;
    Clock m_Clock;
    LocalAddressSource m_LocalAddresses = &GetLocalIPv4Addresses;
};

// Broadcasts one of the three master-server messages with its value.
void SendMasterServerMessage(const MessageIdentifier& message, int32_t value);

void RegisterClass_MasterServerInterface();
