#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Core/Objects/GameObjectTestSupport.h"
#include "LogCapture.h"
#include "NetworkTestSupport.h"
#include "Platform/Network/LightweightDatabaseClient.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/NetworkManagerInterface.h"
#include "Runtime/Player/Network/MasterServerInterface.h"

using namespace Platform;

namespace
{
const bool g_MasterServerIsReal =
    UseRealClassForTests(ClassID_MasterServerInterface, &RegisterClass_MasterServerInterface);

double g_Now = 1000;
double TestClock()
{
    return g_Now;
}

int g_LocalAddressCount = 1;
int TestAddresses(LocalAddressSlots& slots)
{
    memset(slots, 0, sizeof(slots));
    for (int i = 0; i < g_LocalAddressCount; ++i)
        snprintf(slots[i], kLocalAddressSize, "10.0.0.%d", i + 1);
    return g_LocalAddressCount;
}

// What scripts were told: message name and value.
std::vector<std::pair<std::string, int32_t>> g_ScriptMessages;
void RecordScriptMessage(Object*, int32_t messageID, MessageData& data)
{
    g_ScriptMessages.emplace_back(GetMessageHandler().MessageIDToName(messageID), data.GetInt());
}

// A master server on loopback: answers queries with its table and row updates with
// identifiers from 7 up; can send anything else to whoever it knows.
struct FakeMasterServer
{
    FakeMasterServer() : peer(StartLoopbackPeer(8, 8)) {}
    ~FakeMasterServer() { NetPeer::Destroy(peer); }
    SystemAddress Address() const { return LoopbackAddress(peer->GetLocalPort()); }

    void Pump()
    {
        while (NetPacket* packet = peer->Receive())
        {
            Handle(*packet);
            peer->DeallocatePacket(packet);
        }
    }
    void Handle(const NetPacket& packet)
    {
        BitStream in(packet.data, packet.length);
        BitStream reply;
        if (packet.data[0] == kDatabaseQueryRequest)
        {
            DatabaseQueryRequest query;
            ASSERT_TRUE(query.Deserialize(in, 3));
            queries.push_back(query);
            reply.WriteUInt8(kDatabaseQueryReply);
            table.Serialize(reply);
        }
        else if (packet.data[0] == kDatabaseUpdateRow)
        {
            DatabaseUpdateRequest update;
            ASSERT_TRUE(update.Deserialize(in, 3));
            updates.push_back(update);
            reply.WriteUInt8(kMasterServerIdentifier);
            reply.WriteUInt32(nextIdentifier++);
        }
        else
            return;
        lastClient = packet.systemAddress;
        peer->Send(reply, kHighPriority, kReliableOrdered, 0, packet.systemAddress);
    }

    NetPeer* peer;
    DataTable table;
    std::vector<DatabaseQueryRequest> queries;
    std::vector<DatabaseUpdateRequest> updates;
    uint32_t nextIdentifier = 7;
    SystemAddress lastClient;
};

// A hosting game: its peer listens on loopback and hands what it receives to the client.
struct FakeNetworkManager : NetworkManagerInterface
{
    FakeNetworkManager() : peer(StartLoopbackPeer(8, 8)) {}
    ~FakeNetworkManager() override { NetPeer::Destroy(peer); }
    NetPeer* GetPeer() override { return peer; }
    int32_t GetDebugLevel() const override { return debugLevel; }
    bool IsServer() const override { return server; }
    int32_t GetConnectedPlayerCount() const override { return players; }
    int32_t GetConnectionLimit() const override { return 16; }
    bool GetUseNat() const override { return false; }
    uint16_t GetPort() const override { return peer->GetLocalPort(); }
    bool HasIncomingPassword() const override { return false; }
    void ChangeFacilitatorAddress(const SystemAddress& address) override { facilitator = address; }
    void SetOldMasterServerAddress(const SystemAddress& address) override { oldMasterServer = address; }

    void Pump(MasterServerInterface& client)
    {
        while (NetPacket* packet = peer->Receive())
        {
            client.ProcessPacket(*packet);
            peer->DeallocatePacket(packet);
        }
    }

    NetPeer* peer;
    int32_t debugLevel = 0;
    bool server = true;
    int32_t players = 2;
    SystemAddress facilitator, oldMasterServer;
};

NetPacket MakePacket(const BitStream& bytes)
{
    NetPacket packet;
    packet.systemAddress = LoopbackAddress(23466);
    packet.length = uint32_t(bytes.GetSize());
    packet.data = const_cast<uint8_t*>(bytes.GetData());
    return packet;
}

struct MasterServerFixture : GameObjectFixture
{
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        g_Now = 1000;
        g_LocalAddressCount = 1;
        g_ScriptMessages.clear();
        CreateMessageHandler();
        for (const MessageIdentifier* message :
             {&kOnFailedToConnectToMasterServer, &kOnDisconnectedFromMasterServer, &kOnMasterServerEvent})
            RegisterMessageCallback(ClassID_Light, *message, &RecordScriptMessage, kIntArgument);
        BuildMessageTables();
        NewGameObject("listener", nullptr, {ClassID_Light});
        client = static_cast<MasterServerInterface*>(Make(ClassID_MasterServerInterface));
        client->SetClock(&TestClock);
        client->SetLocalAddressSource(&TestAddresses);
        client->SetMasterServerAddress(masterServer.Address());
        SetNetworkManagerInterface(&network);
        defaultHostName = MasterServerInterface::GetDefaultHostName();
    }
    void TearDown() override
    {
        MasterServerInterface::SetDefaultHostName(defaultHostName);
        SetNetworkManagerInterface(nullptr);
        CreateMessageHandler();
        BuildMessageTables();
        GameObjectFixture::TearDown();
    }
    void Pump()
    {
        client->NetworkUpdate();
        network.Pump(*client);
        masterServer.Pump();
    }
    bool PumpUntil(const std::function<bool()>& done)
    {
        return RunUntil([this] { Pump(); }, done);
    }
    bool Register(const char* name = "Game one")
    {
        client->RegisterHost("puzzle", name, "come in");
        return PumpUntil([this] { return client->GetIdentifier() != -1; });
    }
    // A host-list row as the master server keeps it: four cells of its own, the host row,
    // its extra column.
    static DataTableRow HostRow(const char* name, const std::string& addresses, double port,
                                const char* extra)
    {
        DataTableRow row;
        row.cells.resize(13);
        row.cells[4].Set(1.0);
        if (name)
            row.cells[5].Set(std::string(name));
        row.cells[6].Set(3.0);
        row.cells[7].Set(8.0);
        row.cells[8].Set(1.0);
        row.cells[9].Set(addresses.data(), addresses.size());
        row.cells[10].Set(port);
        row.cells[11].Set(std::string("a comment"));
        if (extra)
            row.cells[12].Set(std::string(extra));
        return row;
    }
    static std::string Slots(std::initializer_list<const char*> addresses)
    {
        std::string bytes;
        for (const char* address : addresses)
        {
            std::string slot(address);
            slot.resize(16, '\0');
            bytes += slot;
        }
        return bytes;
    }
    void Receive(std::initializer_list<uint8_t> bytes)
    {
        BitStream stream;
        for (uint8_t byte : bytes)
            stream.WriteUInt8(byte);
        client->ProcessPacket(MakePacket(stream));
    }

    FakeMasterServer masterServer;
    FakeNetworkManager network;
    MasterServerInterface* client = nullptr;
    std::string defaultHostName;
    LogCapture log;
};
} // namespace

TEST_F(MasterServerFixture, AQueryConnectsSendsItsRequestAndReadsTheHostList)
{
    masterServer.table.columns.resize(13);
    masterServer.table.rows = {HostRow("Game one", Slots({"10.0.0.1", "192.168.1.4"}), 25000, "extra")};
    client->QueryHostList("puzzle");
    EXPECT_TRUE(client->IsQueryPending());
    ASSERT_TRUE(PumpUntil([] { return !g_ScriptMessages.empty(); }));

    ASSERT_EQ(masterServer.queries.size(), 1u);
    EXPECT_EQ(masterServer.queries[0].header, (std::vector<uint8_t>{2, 0, 0}));
    EXPECT_EQ(masterServer.queries[0].tableName, "puzzle");
    EXPECT_EQ(masterServer.queries[0].password, "");
    EXPECT_FALSE(client->IsQueryPending());
    EXPECT_EQ(g_ScriptMessages, (decltype(g_ScriptMessages){{"OnMasterServerEvent", 4}}));
    ASSERT_EQ(client->GetHostList().size(), 1u);
    const HostData& host = client->GetHostList()[0];
    EXPECT_EQ(host.useNat, 1);
    EXPECT_EQ(host.gameType, "puzzle");
    EXPECT_EQ(host.gameName, "Game one");
    EXPECT_EQ(host.connectedPlayers, 3);
    EXPECT_EQ(host.playerLimit, 8);
    EXPECT_EQ(host.IP, (std::vector<std::string>{"10.0.0.1", "192.168.1.4"}));
    EXPECT_EQ(host.port, 25000);
    EXPECT_TRUE(host.passwordProtected);
    EXPECT_EQ(host.comment, "a comment");
    EXPECT_EQ(host.extraText, "extra");

    // Connected: the next query goes straight to the master server.
    g_ScriptMessages.clear();
    client->QueryHostList("puzzle");
    EXPECT_FALSE(client->IsQueryPending());
    ASSERT_TRUE(PumpUntil([this] { return masterServer.queries.size() == 2; }));
}

TEST_F(MasterServerFixture, MalformedHostRowsAreSkippedWithAnError)
{
    const std::string one = Slots({"10.0.0.1"});
    struct Case
    {
        DataTableRow row;
        bool kept;
    };
    const Case cases[] = {
        {HostRow(nullptr, one, 25000, "x"), false},          // no game name
        {HostRow("g", "", 25000, "x"), false},               // no addresses
        {HostRow("g", one, 0, "x"), false},                  // no port
        {HostRow("g", one, 25000, nullptr), false},          // no extra column
        {DataTableRow{1, std::vector<DataCell>(12)}, false}, // too few cells
        {HostRow("g", std::string(20, '1'), 25000, "x"), true},
        {HostRow("g", Slots({"10.0.0.1", "", "10.0.0.3"}), 25000, "x"), true},
    };
    DataTable table;
    table.columns.resize(13);
    for (const Case& c : cases)
        table.rows.push_back(c.row);
    BitStream reply;
    reply.WriteUInt8(kDatabaseQueryReply);
    table.Serialize(reply);
    client->ProcessPacket(MakePacket(reply));

    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "Received malformed data in the host list from the master server\n"),
              5);
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Malformed data inside IP information packet. Size was 20.000000"),
              messages.end());
    ASSERT_EQ(client->GetHostList().size(), 2u);
    EXPECT_TRUE(client->GetHostList()[0].IP.empty());
    // Addresses stop at the first empty slot.
    EXPECT_EQ(client->GetHostList()[1].IP, (std::vector<std::string>{"10.0.0.1"}));

    // A reply that does not decode empties the list.
    const std::vector<uint8_t> cut(reply.GetData(), reply.GetData() + reply.GetSize() / 2);
    client->ProcessPacket(MakePacket(BitStream(cut.data(), cut.size())));
    EXPECT_TRUE(client->GetHostList().empty());
}

TEST_F(MasterServerFixture, AQueryWithAnEmptyGameTypeChangesNothing)
{
    client->QueryHostList("");
    EXPECT_TRUE(log.Saw("Empty game type given in QueryHostList(), aborting query."));
    EXPECT_FALSE(client->IsQueryPending());
    EXPECT_FALSE(client->GetQueryPeer()->IsActive());
    EXPECT_TRUE(g_ScriptMessages.empty());
}

TEST_F(MasterServerFixture, AFailedConnectionIsReportedAndTheNextQueryConnectsAgain)
{
    client->QueryHostList("puzzle");
    Receive({kConnectionAttemptFailed});
    EXPECT_TRUE(log.Saw("Failed to connect to master server at 127.0.0.1:23466"));
    EXPECT_EQ(g_ScriptMessages, (decltype(g_ScriptMessages){{"OnFailedToConnectToMasterServer", 15}}));
    EXPECT_FALSE(client->IsQueryPending());
    client->QueryHostList("puzzle");
    EXPECT_TRUE(client->IsQueryPending());
    ASSERT_TRUE(PumpUntil([this] { return masterServer.queries.size() == 1; }));
}

TEST_F(MasterServerFixture, ARefusedConnectionRequestLeavesNothingPending)
{
    Platform::SystemAddress nowhere;
    nowhere.port = 23466;
    client->SetMasterServerAddress(nowhere);
    MasterServerInterface::SetDefaultHostName("");
    client->QueryHostList("puzzle");
    EXPECT_TRUE(log.Saw("Cannot resolve master server address"));
    EXPECT_TRUE(log.Saw("Internal error while attempting to connect to master server."));
    EXPECT_EQ(g_ScriptMessages, (decltype(g_ScriptMessages){{"OnFailedToConnectToMasterServer", -3}}));
    EXPECT_FALSE(client->IsQueryPending());

    // Once the name resolves, the next query goes through.
    MasterServerInterface::SetDefaultHostName("127.0.0.1");
    nowhere.port = masterServer.Address().port;
    client->SetMasterServerAddress(nowhere);
    client->QueryHostList("puzzle");
    EXPECT_EQ(client->GetMasterServerAddress(), masterServer.Address());
    ASSERT_TRUE(PumpUntil([this] { return masterServer.queries.size() == 1; }));
}

TEST_F(MasterServerFixture, AnIdleQueryPeerIsShutDown)
{
    client->QueryHostList("puzzle");
    ASSERT_TRUE(PumpUntil([this] { return !client->GetHostList().empty() || !g_ScriptMessages.empty(); }));
    g_Now += 20;
    client->NetworkUpdate();
    EXPECT_TRUE(client->GetQueryPeer()->IsActive());
    g_Now += 1;
    client->NetworkUpdate();
    EXPECT_FALSE(client->GetQueryPeer()->IsActive());
}

TEST_F(MasterServerFixture, ARegistrationSendsTheHostRowAndTakesTheIdentifier)
{
    network.debugLevel = 2;
    ASSERT_TRUE(Register());
    EXPECT_TRUE(client->IsRegistered());
    EXPECT_EQ(client->GetIdentifier(), 7);
    EXPECT_EQ(g_ScriptMessages, (decltype(g_ScriptMessages){{"OnMasterServerEvent", 3}}));
    ASSERT_EQ(masterServer.updates.size(), 1u);
    const DatabaseUpdateRequest& update = masterServer.updates[0];
    EXPECT_EQ(update.header, (std::vector<uint8_t>{2, 0, 0}));
    EXPECT_EQ(update.tableName, "puzzle");
    EXPECT_EQ(update.mode, 1);
    EXPECT_FALSE(update.hasRowId);
    ASSERT_EQ(update.cells.size(), 8u);
    const char* columns[] = {
        "NAT",  "Game name", "Connected players", "Player limit", "Password protected", "IP address",
        "Port", "Comment"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(update.cells[i].columnName, columns[i]);
    EXPECT_EQ(update.cells[0].cell.number, 0);
    EXPECT_EQ(update.cells[1].cell.text, "Game one");
    EXPECT_EQ(update.cells[2].cell.number, 3); // the host counts as a player
    EXPECT_EQ(update.cells[3].cell.number, 17);
    EXPECT_EQ(update.cells[4].cell.number, 0);
    const std::string addresses = Slots({"10.0.0.1"});
    EXPECT_EQ(update.cells[5].cell.binary, std::vector<uint8_t>(addresses.begin(), addresses.end()));
    EXPECT_EQ(update.cells[6].cell.number, network.GetPort());
    EXPECT_EQ(update.cells[7].cell.text, "come in");
    EXPECT_TRUE(log.Saw("Attempting to connect to master server at 127.0.0.1:"));
    EXPECT_TRUE(log.Saw("Sent host registration to master server, registering a non-NAT assisted game as\n "
                        "\"Game one\", 3, 17, not password protected, \"come in\""));
    EXPECT_TRUE(log.Saw("Received identifier 7 from master server"));
}

TEST_F(MasterServerFixture, RegistrationsWhilePendingOrWithinTwoSecondsAreIgnored)
{
    client->RegisterHost("puzzle", "Game one", "first");
    EXPECT_TRUE(client->IsHostConnectionPending());
    client->RegisterHost("puzzle", "Other", "second");
    ASSERT_TRUE(PumpUntil([this] { return client->GetIdentifier() != -1; }));
    ASSERT_EQ(masterServer.updates.size(), 1u);
    EXPECT_EQ(masterServer.updates[0].cells[7].cell.text, "first");

    g_Now += 1.9;
    log.Clear();
    client->RegisterHost("puzzle", "Game one", "again");
    g_Now += 0.05;
    client->RegisterHost("", "", "");
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(g_ScriptMessages.size(), 1u);
}

TEST_F(MasterServerFixture, RegistrationsThatCannotBeMadeTellScriptsWhy)
{
    struct Case
    {
        const char* gameType;
        const char* gameName;
        bool hosting;
        const char* error;
        int32_t event;
    } cases[] = {
        {"", "Game", true, "Empty game type given during host registration, aborting", 0},
        {"puzzle", "", true, "Empty game name given during host registration, aborting", 1},
        {"puzzle", "Game", false, "It's not possible to register a host until it is running.", 2},
    };
    for (const Case& c : cases)
    {
        SetNetworkManagerInterface(c.hosting ? &network : nullptr);
        g_ScriptMessages.clear();
        log.Clear();
        client->RegisterHost(c.gameType, c.gameName, "");
        EXPECT_TRUE(log.Saw(c.error)) << c.error;
        EXPECT_EQ(g_ScriptMessages, (decltype(g_ScriptMessages){{"OnMasterServerEvent", c.event}}));
        EXPECT_FALSE(client->IsHostConnectionPending());
    }
}

TEST_F(MasterServerFixture, WithoutALocalAddressNothingIsSent)
{
    g_LocalAddressCount = 0;
    client->RegisterHost("puzzle", "Game one", "");
    ASSERT_TRUE(PumpUntil([this] { return !client->IsHostConnectionPending(); }));
    EXPECT_TRUE(log.Saw("Could not retrieve internal IP address. Host registration failed."));
    EXPECT_FALSE(client->IsRegistered());
    masterServer.Pump();
    EXPECT_TRUE(masterServer.updates.empty());
}

TEST_F(MasterServerFixture, PeriodicUpdatesSendOnlyAChangedRow)
{
    ASSERT_TRUE(Register());
    g_Now += 11;
    Pump();
    masterServer.Pump();
    EXPECT_EQ(masterServer.updates.size(), 1u);

    network.players = 5;
    g_Now += 1;
    ASSERT_TRUE(PumpUntil([this] { return masterServer.updates.size() == 2; }));
    const DatabaseUpdateRequest& update = masterServer.updates[1];
    EXPECT_TRUE(update.hasRowId);
    EXPECT_EQ(update.rowId, 7u);
    EXPECT_EQ(update.cells[2].cell.number, 6);
}

TEST_F(MasterServerFixture, AOneCharacterGameNameIsNeverUpdatedPeriodically)
{
    ASSERT_TRUE(Register("G"));
    network.players = 5;
    g_Now += 30;
    for (int i = 0; i < 20; ++i)
        Pump();
    EXPECT_EQ(masterServer.updates.size(), 1u);
}

TEST_F(MasterServerFixture, PacketsFromTheMasterServerAreReportedByKind)
{
    network.debugLevel = 1;
    network.server = false;
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* log;
        std::vector<std::pair<std::string, int32_t>> messages;
    } cases[] = {
        {{kAlreadyConnected},
         "Already connected to the master server, the server probably hasn't cleaned up",
         {{"OnFailedToConnectToMasterServer", 16}}},
        {{kDisconnectionNotification},
         "Disconnected from master server",
         {{"OnDisconnectedFromMasterServer", 19}}},
        {{kConnectionLost}, "Connection with master server lost", {{"OnDisconnectedFromMasterServer", 20}}},
        {{kConnectionBanned},
         "Temporarily banned from the master server",
         {{"OnFailedToConnectToMasterServer", 22}}},
        {{kDatabaseUnknownTable}, "Unkown game type", {}},
        {{kDatabaseIncorrectPassword}, "Incorrect master server password", {}},
        {{kMasterServerMessage, 0, 0, 0, 2, 'h', 'i'}, "Message from master server: hi", {}},
        {{kMasterServerMessage, 0, 0, 0, 9, 'h', 'i'}, "Received malformed data from the master server", {}},
        {{kMasterServerIdentifier, 0, 0}, "Received malformed data from the master server", {}},
        {{99}, "Unknown message from master server (127.0.0.1:23466) 99", {}},
    };
    for (const Case& c : cases)
    {
        g_ScriptMessages.clear();
        log.Clear();
        BitStream bytes;
        bytes.WriteBytes(c.bytes.data(), c.bytes.size());
        client->ProcessPacket(MakePacket(bytes));
        EXPECT_TRUE(log.Saw(c.log)) << c.log;
        EXPECT_EQ(g_ScriptMessages, c.messages) << c.log;
    }
}

TEST_F(MasterServerFixture, ALostConnectionOfAHostReconnectsAndRegistersAgain)
{
    ASSERT_TRUE(Register());
    // Both sides have dropped the connection, as after a time-out.
    network.peer->CloseConnection(masterServer.Address(), false);
    masterServer.peer->CloseConnection(masterServer.lastClient, false);
    Receive({kConnectionLost});
    EXPECT_FALSE(client->IsRegistered());
    EXPECT_TRUE(client->IsHostConnectionPending());
    ASSERT_TRUE(PumpUntil([this] { return masterServer.updates.size() == 2; }));
    EXPECT_TRUE(client->IsRegistered());
    EXPECT_TRUE(g_ScriptMessages.empty() || g_ScriptMessages[0].first == "OnMasterServerEvent");
}

TEST_F(MasterServerFixture, ARedirectionMovesHostUpdatesToTheNewMasterServer)
{
    ASSERT_TRUE(Register());
    FakeMasterServer second;
    SystemAddress facilitator = LoopbackAddress(50000);
    BitStream redirect;
    redirect.WriteUInt8(kMasterServerRedirection);
    redirect.WriteAddress(second.Address());
    redirect.WriteAddress(facilitator);
    client->ProcessPacket(MakePacket(redirect));

    EXPECT_EQ(client->GetMasterServerAddress(), second.Address());
    EXPECT_EQ(network.facilitator, facilitator);
    EXPECT_EQ(network.oldMasterServer, masterServer.Address());
    EXPECT_FALSE(network.peer->IsConnected(masterServer.Address()));
    // Right after the first registration: the new master server still gets one.
    ASSERT_TRUE(RunUntil(
        [&]
        {
            Pump();
            second.Pump();
        },
        [&] { return second.updates.size() == 1; }));
    EXPECT_EQ(second.updates[0].cells[1].cell.text, "Game one");
}

TEST_F(MasterServerFixture, ARedirectionOfAClientQueriesTheNewMasterServer)
{
    network.server = false;
    client->QueryHostList("puzzle");
    ASSERT_TRUE(PumpUntil([this] { return masterServer.queries.size() == 1; }));
    FakeMasterServer second;
    BitStream redirect;
    redirect.WriteUInt8(kMasterServerRedirection);
    redirect.WriteAddress(second.Address());
    redirect.WriteAddress(LoopbackAddress(50000));
    client->ProcessPacket(MakePacket(redirect));
    ASSERT_TRUE(RunUntil(
        [&]
        {
            Pump();
            second.Pump();
        },
        [&] { return second.queries.size() == 1; }));
    EXPECT_EQ(second.queries[0].tableName, "puzzle");
}

TEST_F(MasterServerFixture, QuittingForgetsEverything)
{
    ASSERT_TRUE(Register());
    client->NetworkOnApplicationQuit();
    EXPECT_FALSE(client->IsRegistered());
    EXPECT_EQ(client->GetIdentifier(), -1);
    EXPECT_TRUE(client->GetHostList().empty());
    EXPECT_EQ(client->GetMasterServerAddress().binaryAddress, 0u);
    EXPECT_EQ(client->GetMasterServerAddress().port, 23466);
    EXPECT_FALSE(client->GetQueryPeer()->IsActive());
}

TEST(LocalAddressesTests, SlotsHoldDottedAddressesOtherThanLoopbackAndZerosAfter)
{
    LocalAddressSlots slots;
    memset(slots, 0x7F, sizeof(slots));
    const int count = GetLocalIPv4Addresses(slots);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, kMaxLocalAddresses);
    for (int i = 0; i < kMaxLocalAddresses; ++i)
    {
        const std::string text(slots[i], strnlen(slots[i], kLocalAddressSize));
        if (i >= count)
        {
            EXPECT_EQ(text, "") << i;
            continue;
        }
        in_addr parsed;
        EXPECT_EQ(inet_pton(AF_INET, text.c_str(), &parsed), 1) << text;
        EXPECT_NE(text, "127.0.0.1");
    }
}
