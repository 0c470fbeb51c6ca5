// The terrain data asset: its stored form (round trip, the empty asset, byte-vector padding,
// the unprefixed grass tint), its users' change messages and the terrain manager's records
// and height query.
#include <cmath>
#include <cstring>

#include "LogCapture.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Serialize/TypeTree.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
// Serializes through a temporary buffer and returns a plain vector, so results can be compared
// with == and measured. The flag is the one the round trip passes to ReadObjectFromBuffer, so
// bytes from here can be read back.
std::vector<uint8_t> BytesOf(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(object, bytes, kReadWriteFromSerializedFile);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The index counts 4-byte words, not bytes, and must stay below bytes.size() / 4. Copying with
// memcpy avoids any alignment demand on the buffer.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t index)
{
    uint32_t word = 0;
    memcpy(&word, bytes.data() + index * 4, 4);
    return word;
}

// Lets floats stand in the same word tables as integers and be compared exactly, without a
// tolerance: 1.0f gives 0x3F800000.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

// Searches direct children only and returns the first match, or null if there is none. The pointer
// refers into the node's own child list, so it lasts only while that tree is kept unchanged.
const TypeTree* Child(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
        if (std::string(child.m_Name.c_str()) == name)
            return &child;
    return nullptr;
}

TEST_F(TerrainFixture, StoredFormRoundTripsAndTheEmptyAssetIsAsListed)
{
    TerrainData* empty = static_cast<TerrainData*>(Make(ClassID_TerrainData));
    terrainData.push_back(empty->GetInstanceID());
    const std::vector<uint8_t> bytes = BytesOf(*empty);
    // The checks below index by whole words, so the size must divide by four first.
    ASSERT_EQ(bytes.size() % 4, 0u);
    // The first 23 words in stored order, beginning with the name and the splat database, as the
    // field list further down confirms.
    const uint32_t head[] = {0,
                             0,
                             0,
                             512,
                             512,
                             0,
                             0,
                             0,
                             8,
                             0,
                             FloatBits(0.7f),
                             FloatBits(0.6f),
                             FloatBits(0.5f),
                             0,
                             FloatBits(0.5f),
                             FloatBits(0.5f),
                             FloatBits(0.5f),
                             0,
                             0,
                             0,
                             0,
                             0,
                             0};
    for (size_t i = 0; i < std::size(head); ++i)
        EXPECT_EQ(WordAt(bytes, i), head[i]) << "word " << i;
    const size_t words = bytes.size() / 4;
    // Compared from the end of the data, at words - 6 to words - 1, so the length of the middle
    // part need not be known here.
    const uint32_t tail[] = {0, 0, 0, FloatBits(1), FloatBits(1), FloatBits(1)};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(WordAt(bytes, words - 6 + i), tail[i]) << "tail word " << i;
    // Covers what lies between the two tables, from word 23 to words - 7, and requires zeros there
    // without fixing how many there are.
    for (size_t i = std::size(head); i < words - 6; ++i)
        EXPECT_EQ(WordAt(bytes, i), 0u) << "material reference word " << i;

    TypeTree tree;
    BuildTypeTreeOfObject(*empty, tree, 0);
    const char* fields[] = {"m_Name", "m_SplatDatabase", "m_DetailDatabase", "m_Heightmap"};
    // This has to stop the test on a mismatch, because the loop below indexes the four names with
    // a running counter.
    ASSERT_EQ(tree.m_Children.size(), 4u);
    size_t field = 0;
    for (const TypeTree& child : tree.m_Children)
        EXPECT_EQ(std::string(child.m_Name.c_str()), fields[field++]);
    const TypeTree* details = Child(tree, "m_DetailDatabase");
    ASSERT_NE(details, nullptr);
    // Masked so that only this bit is tested; other flags on the node may be set or clear.
    EXPECT_EQ(details->m_MetaFlag & 1, 1u);
    ASSERT_NE(Child(*details, "WavingGrassTint"), nullptr);
    EXPECT_EQ(std::string(Child(*details, "WavingGrassTint")->m_Type.c_str()), "ColorRGBA");
    // Checked together with the lookup above, so that adding the prefix fails and so does storing
    // the tint under both names.
    EXPECT_EQ(Child(*details, "m_WavingGrassTint"), nullptr);
    const TypeTree* heightmap = Child(tree, "m_Heightmap");
    ASSERT_NE(heightmap, nullptr);
    EXPECT_EQ(std::string(heightmap->m_Type.c_str()), "Heightmap");
    EXPECT_EQ(Child(*heightmap, "m_Scale")->m_MetaFlag & 0x200000, 0x200000u);

    // A filled asset writes, reads and writes the same bytes.
    TerrainData* data = NewTerrainData(
        1, [](int32_t x, int32_t z) { return int16_t(x * 3 - z); }, Vector3f(2, 9, 4));
    data->SetName("Hills");
    data->GetSplatDatabase().splats.resize(3);
    data->GetSplatDatabase().splats[1].tileSize = Vector2f(4, 5);
    data->GetSplatDatabase().alphaTextures.resize(1);
    data->GetSplatDatabase().baseMapResolution = 256;
    DetailDatabase& detail = data->GetDetailDatabase();
    detail.patches.resize(1);
    // Three one-byte entries are not a multiple of four, so the round trip also passes through a
    // padded vector.
    detail.patches[0].layerIndices = {0, 1, 2};
    detail.patches[0].numberOfObjects.assign(7, 2);
    detail.prototypes.resize(1);
    detail.prototypes[0].renderMode = 0;
    detail.wavingGrassTint = ColorRGBAf{0.1f, 0.2f, 0.3f, 0.4f};
    detail.randomRotations.resize(2, Vector3f(1, 2, 3));
    data->GetTreeDatabase().prototypes.resize(2);
    data->GetTreeDatabase().instances.resize(1);
    data->GetTreeDatabase().instances[0].index = 1;
    data->GetTreeDatabase().instances[0].color = ColorRGBA(1, 2, 3, 4);
    const std::vector<uint8_t> written = BytesOf(*data);
    TerrainData* copy = static_cast<TerrainData*>(Make(ClassID_TerrainData));
    terrainData.push_back(copy->GetInstanceID());
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.assign(written.begin(), written.end());
    ReadObjectFromBuffer(*copy, buffer, kReadWriteFromSerializedFile);
    // Runs before the second write, so whatever awakening does to a loaded asset must leave its
    // stored bytes as they were.
    copy->AwakeAfterLoad(0);
    // Equal bytes show that reading loses nothing that was written. A field skipped by both
    // directions would still pass, which is why single values are compared below as well.
    EXPECT_EQ(BytesOf(*copy), written);
    EXPECT_EQ(std::string(copy->GetName()), "Hills");
    EXPECT_EQ(copy->GetHeightmap().GetHeight(5, 2), data->GetHeightmap().GetHeight(5, 2));
    EXPECT_TRUE(copy->GetHeightmap().IsValid());
    EXPECT_EQ(copy->GetTreeDatabase().instances[0].color, ColorRGBA(1, 2, 3, 4));
    EXPECT_EQ(copy->GetDetailDatabase().wavingGrassTint.b, 0.3f);
}

TEST_F(TerrainFixture, ByteVectorsPadToFourBytes)
{
    TerrainData* data = static_cast<TerrainData*>(Make(ClassID_TerrainData));
    terrainData.push_back(data->GetInstanceID());
    data->GetDetailDatabase().patches.resize(1);
    // Measured with the patch present and its vectors empty, so the differences below are element
    // bytes plus padding: 5 entries take 5 + 3 = 8 bytes, and 8 entries need no padding.
    const size_t base = BytesOf(*data).size();
    struct Case
    {
        size_t count, added;
    } cases[] = {{0, 0}, {5, 8}, {8, 8}};
    for (const Case& c : cases)
    {
        data->GetDetailDatabase().patches[0].layerIndices.assign(c.count, 1);
        EXPECT_EQ(BytesOf(*data).size() - base, c.added) << c.count;
    }
}

// Users of the test below: what each received, and whether the asset's records were intact.
struct Received
{
    int32_t gameObject;
    int32_t flags;
    // Taken while the message is being delivered, so it tells whether the asset still had its
    // splats at that moment.
    size_t splatsThen;
};
// The callback is a plain function without a context argument, so the test hands it its state
// through these globals. This one must point to a live vector whenever a message can arrive;
// g_Watched may be null, which records 0 splats.
std::vector<Received>* g_Received = nullptr;
TerrainData* g_Watched = nullptr;

void RecordTerrainChange(Object* receiver, int32_t, MessageData& data)
{
    Vantu::Component* component = static_cast<Vantu::Component*>(receiver);
    g_Received->push_back({component->GetGameObjectInstanceID(), int32_t(data.data),
                           g_Watched ? g_Watched->GetSplatDatabase().splats.size() : 0});
}

TEST_F(TerrainFixture, UsersHearLoadsAndDestructionBeforeTheRecordsGo)
{
    CreateMessageHandler();
    RegisterPhysicsMessageHandlers();
    // Lights serve as the listeners here. The callback is registered before BuildMessageTables is
    // called.
    RegisterMessageCallback(ClassID_Light, kOnTerrainChanged, &RecordTerrainChange, kIntArgument);
    BuildMessageTables();
    std::vector<Received> received;
    g_Received = &received;

    TerrainData* data = NewTerrainData(
        0, [](int32_t, int32_t) { return int16_t(0); }, Vector3f(1, 1, 1));
    data->GetSplatDatabase().splats.resize(2);
    g_Watched = data;
    Vantu::GameObject* first = NewGameObject("first", nullptr, {ClassID_Light});
    Vantu::GameObject* second = NewGameObject("second", nullptr, {ClassID_Light});
    Vantu::GameObject* gone = NewGameObject("gone", nullptr, {ClassID_Light});
    // Users are added out of creation order, so delivery by ascending instance ID can be told from
    // delivery in the order of adding.
    for (Vantu::GameObject* user : {second, first, gone})
        data->AddUser(user->GetInstanceID());
    // The ID is kept because the pointer is useless after the deletion. The asset is never told to
    // drop this user, so it has to pass over an ID that no longer resolves: two rounds to two live
    // users make the four messages expected.
    const int32_t goneID = gone->GetInstanceID();
    Object::Delete(gone);
    data->AwakeAfterLoad(0);
    // Once when the tree prototypes were refreshed, once after the load.
    ASSERT_EQ(received.size(), 4u);
    for (const Received& r : received)
        EXPECT_EQ(r.flags, 8);
    EXPECT_LT(received[0].gameObject, received[1].gameObject); // ascending instance IDs
    // Entry 2 opens the second round, which must start with the same user as the first.
    EXPECT_EQ(received[2].gameObject, received[0].gameObject);
    received.clear();
    Object::Delete(data);
    ASSERT_EQ(received.size(), 2u);
    for (const Received& r : received)
    {
        EXPECT_EQ(r.flags, 256);
        EXPECT_NE(r.gameObject, goneID);
        // The callback reads the asset through g_Watched during its deletion, so the message has
        // to go out while the splat list still holds its two entries.
        EXPECT_EQ(r.splatsThen, 2u);
    }
    // Both targets are gone or about to go: the vector is a local and the asset has been deleted.
    g_Received = nullptr;
    g_Watched = nullptr;
}

TEST_F(TerrainFixture, ManagerHeightsAndTerrainList)
{
    // The grid has 16 cells a side, so the terrain is 32 wide along x and 16 along z. A height
    // scale of 32766 makes one stored unit one world unit.
    TerrainData* data = NewTerrainData(
        0, [](int32_t x, int32_t) { return int16_t(x * 1000); }, Vector3f(2, 32766, 1));
    ITerrainManager* terrains = GetTerrainManager();
    ASSERT_NE(terrains, nullptr);
    const float position[3] = {10, 5, 20};
    struct Case
    {
        const char* what;
        float x, z;
        bool found;
        float height;
    } cases[] = {
        {"inside", 13, 24, true, 5 + 1500},          {"far edge u = 1", 42, 20, true, 5 + 16000},
        {"just above u = 1", 42.01f, 20, false, -1}, {"before the rectangle", 9.9f, 21, false, -1},
        {"beyond v = 1", 11, 36.5f, false, -1},      {"NaN", NAN, 21, false, -1},
    };
    for (const Case& c : cases)
    {
        const float point[3] = {c.x, 0, c.z};
        // Reset for each case, so the -1 expected of a miss shows that the output was left
        // unwritten.
        float height = -1;
        EXPECT_EQ(terrains->GetHeightAt(data, position, point, height), c.found) << c.what;
        EXPECT_NEAR(height, c.height, 1e-2f) << c.what;
    }
    const float point[3] = {11, 0, 21};
    float height = -1;
    EXPECT_FALSE(terrains->GetHeightAt(manager, position, point, height)); // not terrain data
    EXPECT_FALSE(terrains->GetHeightAt(nullptr, position, point, height));
    TerrainData* empty = static_cast<TerrainData*>(Make(ClassID_TerrainData));
    terrainData.push_back(empty->GetInstanceID());
    EXPECT_FALSE(terrains->GetHeightAt(empty, position, point, height)); // no size
    // None of the three refused queries above may touch the output.
    EXPECT_EQ(height, -1);

    TerrainManager& list = *static_cast<TerrainManager*>(terrains);
    // The list keeps the addresses of these locals, so both are removed again before the test
    // ends.
    SceneTerrain a, b;
    list.AddTerrain(&a);
    list.AddTerrain(&b);
    // Adding a terrain twice must not give it a second entry; otherwise the single removal at the
    // end would not empty the list.
    list.AddTerrain(&a);
    EXPECT_EQ(list.GetTerrainList().size(), 2u);
    EXPECT_EQ(list.GetActiveTerrain(), &a);
    list.RemoveTerrain(&b);
    EXPECT_EQ(list.GetActiveTerrain(), &a);
    list.SetLightmapIndexForAll(3);
    EXPECT_EQ(a.lightmapIndex, 3);
    list.RemoveTerrain(&a);
    EXPECT_EQ(list.GetActiveTerrain(), nullptr);
    EXPECT_TRUE(list.GetTerrainList().empty());
}
} // namespace
