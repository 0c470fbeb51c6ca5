/*
 * Exercises tag, layer and sorting-layer lookups by feeding a manager through recorded transfers
 * and then querying it, largely through free functions. Those functions take no manager argument,
 * so the fixture puts its manager in the global slot before each test. Read plays a whole
 * serialized record into Transfer; tests of the written form run Transfer again with a recording
 * writer and inspect the ints and strings it captured. The static defaults are reset before and
 * after each test, so names registered by one test do not reach the next.
 */
#include "Core/Objects/ObjectTestSupport.h"

#include "LogCapture.h"
#include "Runtime/Core/Input/TagManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"

namespace
{
// One sorting layer as a test spells it. The member order matters for the brace lists below:
// {"Back", 7, 11} has userID 7 and uniqueID 11.
struct SortingLayer
{
    std::string name;
    int32_t userID;
    int32_t uniqueID;
};

struct TagManagerTests : ObjectFixture
{
    void SetUp() override
    {
        ObjectFixture::SetUp();
        manager = static_cast<TagManager*>(Make(ClassID_TagManager));
        GlobalManagerTable::SetSlot(kTagManagerSlot, manager);
        TagManager::ResetDefaults();
    }
    void TearDown() override
    {
        ObjectFixture::TearDown();
        // ResetDefaults is static, so it can still run after the base fixture has torn down and
        // needs no manager pointer.
        TagManager::ResetDefaults();
    }

    // Reads the manager from its serialized fields, in their order.
    void Read(const std::vector<std::string>& tags, const std::map<int, std::string>& layers,
              const std::vector<SortingLayer>& sortingLayers)
    {
        RecordingTransfer transfer(RecordingTransfer::kRead, kReadWriteFromSerializedFile);
        // Ints and strings go into separate lists, so order counts only within each kind. The ints
        // are the tag count, the sorting layer count, then a userID and uniqueID pair for each
        // sorting layer.
        transfer.ints.push_back(int32_t(tags.size()));
        transfer.strings = tags;
        // Layer names have no count in front of them, so each of the 32 must be supplied. A layer
        // missing from the map is sent as an empty string; skipping it would shift the strings
        // that follow.
        for (int layer = 0; layer < kLayerCount; ++layer)
            transfer.strings.push_back(layers.count(layer) ? layers.at(layer) : "");
        transfer.ints.push_back(int32_t(sortingLayers.size()));
        for (const SortingLayer& entry : sortingLayers)
        {
            transfer.strings.push_back(entry.name);
            transfer.ints.push_back(entry.userID);
            transfer.ints.push_back(entry.uniqueID);
        }
        manager->Transfer(transfer);
    }

    TagManager* manager = nullptr;
};
} // namespace

TEST_F(TagManagerTests, BuiltInTagsAndLayers)
{
    // The numbering jumps from 3 to 5, because ID 4 has no name.
    const std::pair<const char*, int32_t> tags[] = {{"Untagged", 0},      {"Respawn", 1},    {"Finish", 2},
                                                    {"EditorOnly", 3},    {"MainCamera", 5}, {"Player", 6},
                                                    {"GameController", 7}};
    for (const auto& [name, id] : tags)
    {
        EXPECT_EQ(StringToTag(name), id);
        EXPECT_EQ(TagToString(uint32_t(id)), name);
    }
    EXPECT_EQ(TagToString(4), "");
    // An unknown name gives -1 and not 0, since 0 is the valid ID of "Untagged".
    EXPECT_EQ(StringToTag("Enemy"), -1);

    const char* const layers[8] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
    for (int layer = 0; layer < 8; ++layer)
        EXPECT_EQ(LayerToString(layer), layers[layer]) << layer;
    EXPECT_EQ(LayerNameToIndex("Ignore Raycast"), 2);
    EXPECT_EQ(LayerNameToIndex("Nothing"), -1);
    EXPECT_TRUE(manager->QueryClassFlag());
    // Nothing has been read yet, and still the list holds the default layer.
    ASSERT_EQ(manager->GetSortingLayers().size(), 1u);
    EXPECT_EQ(manager->GetSortingLayers()[0].name, "Default");
}

TEST_F(TagManagerTests, LayerIndexOutOfBoundsIsReportedAndGivesNoName)
{
    // Valid indices run from 0 to 31, so 32 is the first one past the end. A new capture for each
    // index makes each one produce its own message.
    for (int32_t index : {32, -1, 1000})
    {
        LogCapture log;
        EXPECT_EQ(LayerToString(index), "");
        EXPECT_TRUE(log.Saw("Layer index out of bounds")) << index;
    }
}

TEST_F(TagManagerTests, ProjectTagsGetIDsFrom20000AndWriteBackWithTheTrailingBlank)
{
    LogCapture log;
    // "Player" is already built-in tag 6. The project entry still takes ID 20000 for the lookup
    // from ID to name, while the name itself goes on resolving to 6.
    Read({"Player", ""}, {}, {});
    EXPECT_TRUE(log.Saw("Default GameObject Tag: Player already registered"));
    EXPECT_EQ(StringToTag("Player"), 6);
    EXPECT_EQ(TagToString(20000), "Player");
    EXPECT_EQ(TagToString(20001), "");

    RecordingTransfer writer(RecordingTransfer::kWrite, kReadWriteFromSerializedFile);
    manager->Transfer(writer);
    ASSERT_GE(writer.strings.size(), 2u);
    // The list that was read already ends in a blank, so the count stays 2 and no second blank is
    // added.
    EXPECT_EQ(writer.ints[0], 2);
    EXPECT_EQ(writer.strings[0], "Player");
    EXPECT_EQ(writer.strings[1], "");
    EXPECT_EQ(writer.strings[2], "Default"); // then the 32 layer names
}

TEST_F(TagManagerTests, WritingAppendsABlankTagOnlyWhenMissing)
{
    Read({"Enemy", "Pickup"}, {}, {});
    RecordingTransfer writer(RecordingTransfer::kWrite, kReadWriteFromSerializedFile);
    manager->Transfer(writer);
    // Two tags were read and neither is blank, so the writer adds one and the count becomes 3.
    EXPECT_EQ(writer.ints[0], 3);
    EXPECT_EQ(std::vector<std::string>(writer.strings.begin(), writer.strings.begin() + 3),
              (std::vector<std::string>{"Enemy", "Pickup", ""}));
    // The ID is 20000 plus the position in the list, here 20000 + 1.
    EXPECT_EQ(StringToTag("Pickup"), 20001);
}

TEST_F(TagManagerTests, ReadingRegistersTagsPastTheWrittenRangeUpToTheLastObjectTag)
{
    std::vector<std::string> tags;
    // Numbered from 20000, these tags would need the IDs 20000 to 65539. The largest 16-bit value
    // is 65535, which falls to T45535 (20000 + 45535); the last four tags get no ID.
    for (int i = 0; i < 45540; ++i)
        tags.push_back("T" + std::to_string(i));
    Read(tags, {}, {});
    EXPECT_EQ(StringToTag("T10001"), 30001);
    EXPECT_EQ(TagToString(65535), "T45535");
    EXPECT_EQ(StringToTag("T45536"), -1) << "no game object could hold its ID";
    // Writing keeps to the range the format gives.
    RecordingTransfer writer(RecordingTransfer::kWrite, kReadWriteFromSerializedFile);
    manager->Transfer(writer);
    // The written count stops at 10002 although far more tags are registered, so a written record
    // does not carry every tag that was read.
    EXPECT_EQ(writer.ints[0], 10002);
}

TEST_F(TagManagerTests, UserLayersKeepTheFirstNameAndBuiltInNamesWin)
{
    LogCapture log;
    // Two layers share "Enemies": both indices answer with the name, but the name answers only
    // with the lower index, 8. "Renamed" is sent for built-in layer 0 and is dropped in both
    // directions.
    Read({}, {{0, "Renamed"}, {8, "Enemies"}, {9, "Enemies"}, {31, "Last"}}, {});
    EXPECT_TRUE(log.Saw("Default GameObject BitMask: Enemies already registered"));
    EXPECT_EQ(LayerToString(8), "Enemies");
    EXPECT_EQ(LayerToString(9), "Enemies");
    EXPECT_EQ(LayerNameToIndex("Enemies"), 8);
    EXPECT_EQ(LayerToString(0), "Default");
    EXPECT_EQ(LayerNameToIndex("Renamed"), -1);
    EXPECT_EQ(LayerNameToIndex("Last"), 31);
}

TEST_F(TagManagerTests, SortingLayerValuesCountFromTheDefaultLayer)
{
    Read({}, {}, {{"Back", 7, 11}, {"Default", 0, 0}, {"Front", 3, 12}});
    EXPECT_EQ(manager->GetDefaultSortingLayerIndex(), 1);
    // A layer's value is its list position minus that of the default layer, which is 1 here.
    // "Back" gives 0 - 1 = -1 and "Front" gives 2 - 1 = 1; the IDs play no part in the order.
    EXPECT_EQ(GetSortingLayerValueFromUniqueID(11), -1);
    EXPECT_EQ(GetSortingLayerValueFromUniqueID(12), 1);
    EXPECT_EQ(GetSortingLayerValueFromUniqueID(0), 0);
    // An unknown uniqueID yields 0, the same value as the default layer, so the result alone
    // cannot tell the two apart.
    EXPECT_EQ(GetSortingLayerValueFromUniqueID(99), 0);
    EXPECT_EQ(GetSortingLayerUniqueIDFromUserID(3), 12u);
    EXPECT_EQ(GetSortingLayerUniqueIDFromUserID(5), 0u);
}

TEST_F(TagManagerTests, SortingLayersWithoutADefaultGetOneInFront)
{
    Read({}, {}, {{"Back", 7, 11}, {"Front", 3, 12}});
    const dynamic_array<SortingLayerEntry>& layers = manager->GetSortingLayers();
    // The inserted default takes index 0 and moves "Back" to 1 and "Front" to 2, which makes the
    // value of "Front" 2 - 0 = 2.
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].name, "Default");
    EXPECT_EQ(layers[0].uniqueID, 0u);
    EXPECT_EQ(layers[1].name, "Back");
    EXPECT_EQ(manager->GetDefaultSortingLayerIndex(), 0);
    EXPECT_EQ(GetSortingLayerValueFromUniqueID(12), 2);
}

TEST_F(TagManagerTests, HostileTagCountReadsAsEmpty)
{
    RecordingTransfer transfer(RecordingTransfer::kRead, kReadWriteFromSerializedFile);
    transfer.maxArraySize = 10;
    // The first int is the tag count, far above the limit of 10, and the second is the sorting
    // layer count, which is negative. Both arrays must come out empty.
    transfer.ints = {0x7FFFFFFF, -5};
    manager->Transfer(transfer);
    EXPECT_EQ(TagToString(20000), "");
    EXPECT_EQ(manager->GetSortingLayers().size(), 1u); // the default inserted
}

TEST_F(TagManagerTests, SerializedFieldsInOrder)
{
    RecordingTransfer typeTree(RecordingTransfer::kTypeTree, 0);
    manager->Transfer(typeTree);
    std::vector<std::string> topLevel;
    for (const RecordingTransfer::Field& field : typeTree.fields)
        if (field.depth == 0)
            topLevel.push_back(field.name + ":" + field.type + ":" + std::to_string(field.metaFlags));
    // One tag array, 32 layer names and one sorting layer array make 34. Layer n therefore sits at
    // index n + 1, which puts layer 7 at 8 and layer 31 at 32.
    ASSERT_EQ(topLevel.size(), 34u);
    EXPECT_EQ(topLevel[0], "tags:vector:2048");
    EXPECT_EQ(topLevel[1], "Builtin Layer 0:string:16");
    EXPECT_EQ(topLevel[8], "Builtin Layer 7:string:16");
    EXPECT_EQ(topLevel[9], "User Layer 8:string:0");
    EXPECT_EQ(topLevel[32], "User Layer 31:string:0");
    EXPECT_EQ(topLevel[33], "m_SortingLayers:vector:0");

    // Below "m_SortingLayers" > "Array".
    std::vector<std::string> entry;
    size_t sorting = 0;
    while (typeTree.fields[sorting].name != "m_SortingLayers")
        ++sorting;
    // Adding 2 skips the "m_SortingLayers" field and its "Array" child. It is the last top-level
    // field, so the rest of the list belongs to it.
    for (size_t i = sorting + 2; i < typeTree.fields.size(); ++i)
        entry.push_back(typeTree.fields[i].name + ":" + typeTree.fields[i].type);
    EXPECT_EQ(entry, (std::vector<std::string>{"size:int", "data:SortingLayerEntry", "name:string",
                                               "userID:unsigned int", "uniqueID:unsigned int"}));
}
