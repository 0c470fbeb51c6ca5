#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetworkTestSupport.h"
#include "Platform/Network/BitStream.h"
#include "Platform/Network/DataTable.h"

using namespace Platform;

namespace
{
// Every packet a peer hands over, as identifier and payload.
struct Received
{
    uint8_t identifier;
    std::string payload;
    SystemAddress from;
};

void Drain(NetPeer* peer, std::vector<Received>& into)
{
    while (NetPacket* packet = peer->Receive())
    {
        into.push_back({packet->data[0],
                        std::string(reinterpret_cast<char*>(packet->data) + 1, packet->length - 1),
                        packet->systemAddress});
        peer->DeallocatePacket(packet);
    }
}

bool Has(const std::vector<Received>& packets, uint8_t identifier)
{
    for (const Received& packet : packets)
        if (packet.identifier == identifier)
            return true;
    return false;
}

struct PeerPair : ::testing::Test
{
    void SetUp() override
    {
        server = StartLoopbackPeer(4, 4);
        client = StartLoopbackPeer(1, 0);
        ASSERT_TRUE(server->IsActive() && client->IsActive());
        serverAddress = LoopbackAddress(server->GetLocalPort());
    }
    void TearDown() override
    {
        NetPeer::Destroy(client);
        NetPeer::Destroy(server);
    }
    void Pump()
    {
        Drain(server, atServer);
        Drain(client, atClient);
    }
    bool Connect()
    {
        return client->Connect("127.0.0.1", server->GetLocalPort(), 5, 100) &&
               RunUntil([this] { Pump(); }, [this] { return Has(atClient, kConnectionRequestAccepted); });
    }
    NetPeer* server = nullptr;
    NetPeer* client = nullptr;
    SystemAddress serverAddress;
    std::vector<Received> atServer, atClient;
};
} // namespace

TEST(BitStreamTests, ValuesComeBackInOrderAndAddressesAreInverted)
{
    BitStream out;
    out.WriteUInt8(7);
    out.WriteUInt16(0x1234);
    out.WriteUInt32(0xDEADBEEF);
    out.WriteDouble(-2.5);
    out.WriteString("text");
    SystemAddress address = LoopbackAddress(23466);
    out.WriteAddress(address);
    // Network byte order, and the address bytes bitwise inverted.
    const std::vector<uint8_t> head(out.GetData() + 1, out.GetData() + 7);
    EXPECT_EQ(head, (std::vector<uint8_t>{0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF}));
    const uint8_t* encodedAddress = out.GetData() + out.GetSize() - 6;
    EXPECT_EQ(std::vector<uint8_t>(encodedAddress, encodedAddress + 6),
              (std::vector<uint8_t>{0x80, 0xFF, 0xFF, 0xFE, 0x5B, 0xAA}));

    BitStream in(out.GetData(), out.GetSize());
    uint8_t u8;
    uint16_t u16;
    uint32_t u32;
    double d;
    std::string text;
    SystemAddress back;
    ASSERT_TRUE(in.ReadUInt8(u8) && in.ReadUInt16(u16) && in.ReadUInt32(u32) && in.ReadDouble(d) &&
                in.ReadString(text) && in.ReadAddress(back));
    EXPECT_EQ(u8, 7);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(text, "text");
    EXPECT_EQ(back, address);
    EXPECT_EQ(back.ToString(), "127.0.0.1:23466");
    EXPECT_FALSE(in.ReadUInt8(u8));
}

TEST(BitStreamTests, AStringLongerThanWhatRemainsIsNotRead)
{
    BitStream out;
    out.WriteUInt32(1000);
    out.WriteBytes("abc", 3);
    BitStream in(out.GetData(), out.GetSize());
    std::string text = "unchanged";
    EXPECT_FALSE(in.ReadString(text));
    EXPECT_EQ(text, "unchanged");
    // The failed read consumed nothing.
    uint32_t length;
    EXPECT_TRUE(in.ReadUInt32(length));
    EXPECT_EQ(length, 1000u);
}

TEST(DataTableTests, ATableSurvivesItsEncodingAndNoTruncationOfItIsAccepted)
{
    DataTable table;
    table.columns = {{"name", kTextCell}, {"count", kNumericCell}, {"blob", kBinaryCell}};
    DataTableRow row;
    row.rowId = 9;
    row.cells.resize(3);
    row.cells[0].Set(std::string("host"));
    row.cells[1].Set(3.0);
    row.cells[2].Set("\x01\x00\x02", 3);
    table.rows = {row, DataTableRow{10, std::vector<DataCell>(3)}};
    BitStream out;
    table.Serialize(out);

    BitStream in(out.GetData(), out.GetSize());
    DataTable back;
    ASSERT_TRUE(back.Deserialize(in));
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.columns[2].name, "blob");
    EXPECT_EQ(back.rows[0].rowId, 9u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(back.rows[0].cells[i], row.cells[i]) << i;
    EXPECT_TRUE(back.rows[1].cells[1].isEmpty);

    for (size_t size = 0; size < out.GetSize(); ++size)
    {
        BitStream truncated(out.GetData(), size);
        DataTable partial;
        EXPECT_FALSE(partial.Deserialize(truncated)) << size;
        EXPECT_TRUE(partial.rows.empty() && partial.columns.empty());
    }
}

TEST(DataTableTests, CountsBeyondTheReceivedBytesAreRejectedBeforeAllocating)
{
    BitStream out;
    out.WriteUInt32(0);          // no columns
    out.WriteUInt32(0xFFFFFFFF); // rows claimed
    BitStream in(out.GetData(), out.GetSize());
    DataTable table;
    EXPECT_FALSE(table.Deserialize(in));
    EXPECT_TRUE(table.rows.empty());
}

TEST_F(PeerPair, MessagesArriveInOrderAndACloseNotifiesTheOtherSide)
{
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(client->IsConnected(serverAddress));
    for (int i = 0; i < 20; ++i)
    {
        BitStream message;
        message.WriteUInt8(kFirstUserPacketIdentifier);
        message.WriteUInt8(uint8_t(i));
        EXPECT_TRUE(client->Send(message, kHighPriority, kReliableOrdered, 0, serverAddress));
    }
    ASSERT_TRUE(RunUntil([this] { Pump(); }, [this] { return atServer.size() == 20; }));
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(atServer[i].identifier, kFirstUserPacketIdentifier);
        EXPECT_EQ(atServer[i].payload, std::string(1, char(i)));
    }
    const SystemAddress clientAddress = atServer[0].from;
    EXPECT_TRUE(server->IsConnected(clientAddress));

    client->CloseConnection(serverAddress, true);
    EXPECT_FALSE(client->IsConnected(serverAddress));
    ASSERT_TRUE(RunUntil([this] { Pump(); }, [&] { return Has(atServer, kDisconnectionNotification); }));
    EXPECT_FALSE(server->IsConnected(clientAddress));
    BitStream late;
    late.WriteUInt8(kFirstUserPacketIdentifier);
    EXPECT_FALSE(server->Send(late, kHighPriority, kReliableOrdered, 0, clientAddress));
}

TEST_F(PeerPair, AConnectionToNobodyFailsAfterItsAttempts)
{
    NetPeer* nobody = StartLoopbackPeer(1, 0);
    const uint16_t silentPort = nobody->GetLocalPort();
    NetPeer::Destroy(nobody);
    ASSERT_TRUE(client->Connect("127.0.0.1", silentPort, 2, 20));
    EXPECT_EQ(client->NumberOfConnections(), 1u);
    // A second request while one is under way is the same request.
    EXPECT_TRUE(client->Connect("127.0.0.1", silentPort, 2, 20));
    ASSERT_TRUE(RunUntil([this] { Pump(); }, [this] { return Has(atClient, kConnectionAttemptFailed); }));
    EXPECT_EQ(client->NumberOfConnections(), 0u);
}

TEST_F(PeerPair, RequestsThatCannotBeMadeAreRefused)
{
    NetPeer* inactive = NetPeer::Create();
    EXPECT_FALSE(inactive->Connect("127.0.0.1", server->GetLocalPort(), 1, 10));
    NetPeer::Destroy(inactive);
    EXPECT_FALSE(client->Connect("", server->GetLocalPort(), 1, 10));
    EXPECT_FALSE(client->Connect("127.0.0.1", 0, 1, 10));
    ASSERT_TRUE(Connect());
    EXPECT_FALSE(client->Connect("127.0.0.1", server->GetLocalPort(), 1, 10)); // already connected
    EXPECT_FALSE(client->Connect("127.0.0.2", 9, 1, 10));                      // its one connection is used
}

TEST_F(PeerPair, APeerThatTakesNoIncomingConnectionsLetsAttemptsFail)
{
    server->SetMaximumIncomingConnections(0);
    ASSERT_TRUE(client->Connect("127.0.0.1", server->GetLocalPort(), 2, 20));
    ASSERT_TRUE(RunUntil([this] { Pump(); }, [this] { return Has(atClient, kConnectionAttemptFailed); }));
    EXPECT_FALSE(Has(atClient, kConnectionRequestAccepted));
}

TEST_F(PeerPair, ReconnectingWhileTheOtherSideStillHoldsTheConnectionIsAlreadyConnected)
{
    ASSERT_TRUE(Connect());
    // Dropped without a word: the server still holds the old connection.
    client->CloseConnection(serverAddress, false);
    atClient.clear();
    ASSERT_TRUE(client->Connect("127.0.0.1", server->GetLocalPort(), 5, 100));
    ASSERT_TRUE(RunUntil([this] { Pump(); }, [this] { return Has(atClient, kAlreadyConnected); }));
    EXPECT_FALSE(client->IsConnected(serverAddress));
}

TEST_F(PeerPair, ASilentPeerIsLost)
{
    ASSERT_TRUE(Connect());
    server->SetTimeoutTime(100);
    // The client stops working its socket, so nothing reaches the server any more.
    ASSERT_TRUE(
        RunUntil([this] { Drain(server, atServer); }, [this] { return Has(atServer, kConnectionLost); }));
    EXPECT_EQ(server->NumberOfConnections(), 0u);
}

TEST_F(PeerPair, ShutdownNotifiesConnectedPeersAndDropsWhatWasNotReceived)
{
    ASSERT_TRUE(Connect());
    BitStream message;
    message.WriteUInt8(kFirstUserPacketIdentifier);
    client->Send(message, kHighPriority, kReliableOrdered, 0, serverAddress);
    // Accept the connection on the server's side first, then shut it down.
    ASSERT_TRUE(RunUntil([this] { Drain(server, atServer); }, [this] { return !atServer.empty(); }));
    server->Send(message, kHighPriority, kReliableOrdered, 0, atServer[0].from);
    server->Shutdown(500);
    EXPECT_FALSE(server->IsActive());
    EXPECT_EQ(server->Receive(), nullptr);
    ASSERT_TRUE(RunUntil([this] { Drain(client, atClient); },
                         [this] { return Has(atClient, kDisconnectionNotification); }));
    // What was sent before the shutdown arrived first.
    EXPECT_EQ(atClient[atClient.size() - 2].identifier, kFirstUserPacketIdentifier);
}
