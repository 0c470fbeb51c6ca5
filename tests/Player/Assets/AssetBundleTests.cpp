/*
 * Drives the asset bundle code from end to end against serialized files built in memory. Test
 * objects and a bundle object are written to bytes, a fake stream cuts those bytes into memory
 * blocks, and LoadAssetBundle registers them with the persistent manager. The tests then look at
 * four shared places: the manager's open files, the live objects, the stream's reference count and
 * bundle ID, and the captured log. File names matter across streams, since a name that is still
 * registered makes a later load fail. Streams must therefore be unloaded before a test reuses
 * their names.
 */
#include "Runtime/Player/Assets/AssetBundle.h"

#include <algorithm>
#include <memory>

#include "Player/Serialize/PersistentManagerTestSupport.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"
#include "Runtime/Player/Settings/BuildSettings.h"

namespace
{
// Set during static initialisation, before a test body can run, so the real class is in place when
// the first fixture starts. SetUp asserts the result.
const bool g_AssetBundleIsReal = UseRealClassForTests(ClassID_AssetBundle, &RegisterAssetBundleClass);

// A downloaded bundle as its stream holds it: each file's bytes in memory blocks.
class TestStream : public AssetBundleSourceOwner
{
  public:
    // Counting is all these two do. Nothing is deleted at zero, so a test can still read the
    // stream after the bundle has let go of it.
    void Retain() override { ++references; }
    void Release() override { --references; }
    int32_t GetAssetBundleInstanceID() const override { return bundleID; }
    // LoadAssetBundle records the bundle's instance ID here, which ties the stream to the bundle
    // object already made from it.
    void SetAssetBundleInstanceID(int32_t instanceID) override { bundleID = instanceID; }
    // A plain switch for the tests: with false, Unload treats the data as already gone and changes
    // nothing.
    bool KeepsDataInMemory() const override { return inMemory; }

    // Adds a file; its bytes start `offset` bytes into the first block, as in a stream whose
    // blocks hold several files.
    void AddFile(const std::string& name, const std::string& bytes, uint32_t offset = 0)
    {
        const size_t blockSize = SerializedFile::kMemoryBlockSize;
        // Always at least one block, even for an empty file. When offset plus size is an exact
        // multiple of the block size there is one spare block: two full blocks' worth gives three.
        const size_t blockCount = (offset + bytes.size()) / blockSize + 1;
        // The trailing parentheses zero the memory, so the bytes before the offset and after the
        // end of the file are defined.
        storage.emplace_back(new uint8_t[blockCount * blockSize]());
        std::copy(bytes.begin(), bytes.end(), storage.back().get() + offset);
        // The entry below keeps a raw pointer to this table. Growing the vectors moves the
        // unique_ptrs but not the arrays they own, so entries added earlier stay valid.
        tables.emplace_back(new uint8_t*[blockCount]);
        // The blocks lie next to each other in one allocation, but the entry hands out just the
        // pointer table, as it would for scattered blocks.
        for (size_t i = 0; i < blockCount; ++i)
            tables.back()[i] = storage.back().get() + i * blockSize;
        AssetBundleSourceEntry entry;
        entry.name = name;
        entry.blocks = tables.back().get();
        entry.offset = offset;
        entry.size = uint32_t(bytes.size());
        // The order of the AddFile calls is the order of the directory, and that order takes part
        // in deciding whether the stream counts as a bundle.
        source.entries.push_back(entry);
    }

    AssetBundleSource source;
    int references = 0;
    int32_t bundleID = 0;
    bool inMemory = true;
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    std::vector<std::unique_ptr<uint8_t*[]>> tables;

    // The source points back at this object, so a copied or moved stream would carry an owner
    // pointer to the old one. NewStream keeps streams on the heap for that reason too.
    TestStream() { source.owner = this; }
    virtual ~TestStream() = default;
};

// Scripts the runtime knows, with their properties hashes.
class TestScriptHost : public ScriptingHostInterface
{
  public:
    // The key is assembly, namespace and class joined by colons. An empty namespace leaves two
    // colons together, as in "Game.dll::Jumper". For an unknown script the hash argument is left
    // untouched.
    bool FindScriptPropertiesHash(const std::string& className, const std::string& nameSpace,
                                  const std::string& assemblyName, uint32_t& hash) override
    {
        std::map<std::string, uint32_t>::const_iterator found =
            scripts.find(assemblyName + ":" + nameSpace + ":" + className);
        if (found == scripts.end())
            return false;
        hash = found->second;
        return true;
    }
    std::map<std::string, uint32_t> scripts;
};

// FileBytes writes the bundle object here, so assets stored beside a bundle need other path IDs. A
// file without a bundle may use 1 for an ordinary test object.
constexpr int32_t kBundlePathID = 1;

struct AssetBundleTests : PersistentManagerFixture
{
    void SetUp() override
    {
        PersistentManagerFixture::SetUp();
        ASSERT_TRUE(g_AssetBundleIsReal);
        // The host is registered as a pointer to a member of this fixture, so TearDown has to
        // clear it before the fixture is destroyed.
        SetScriptingHostInterface(&scripts);
    }
    void TearDown() override
    {
        // The global pointers are cleared before the base fixture tears down, so nothing global
        // still leads to this fixture's host or to a test's BuildSettings object.
        SetScriptingHostInterface(nullptr);
        GlobalManagerTable::SetSlot(kBuildSettingsSlot, nullptr);
        DestroyLoadingOperationManager();
        PersistentManagerFixture::TearDown();
    }

    // A reference written into the file as (0, pathID) of the file itself.
    static PPtr<Object> Local(int32_t pathID) { return PPtr<Object>(-3000000 - pathID * 2); }

    // A new bundle object to be written; compatible, without assets.
    AssetBundle* NewBundle()
    {
        AssetBundle* bundle = static_cast<AssetBundle*>(Make(ClassID_AssetBundle));
        bundle->SetName("bundle");
        return bundle;
    }

    // The bytes of a file holding the bundle object (unless null) under path ID 1 and test
    // objects (value = path ID × 10) under the asset path IDs.
    std::string FileBytes(AssetBundle* bundle, const std::vector<int32_t>& assets)
    {
        // Each asset's made-up instance ID is mapped to its path in the same file. For path ID 3,
        // Local gives -3000006, and a reference with that ID is written as (0, 3).
        TestFileWriter writer;
        for (int32_t pathID : assets)
            writer.Refer(Local(pathID).GetInstanceID(), 0, pathID);
        if (bundle)
            writer.Add(kBundlePathID, *bundle);
        // The value lets a test recognise the object after loading: path ID 2 holds 20.
        for (int32_t pathID : assets)
            writer.Add(pathID, *NewTestObject(pathID * 10));
        dynamic_array<uint8_t> bytes;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // can't be used in a function that returns a string.
        EXPECT_TRUE(writer.WriteToBytes(bytes));
        return std::string(bytes.begin(), bytes.end());
    }

    // A bundle whose main asset (path ID 2) preloads itself and 3; "tex" names 4 and 5.
    std::string StandardBundleBytes()
    {
        AssetBundle* bundle = NewBundle();
        // Table indices 0 to 3 stand for path IDs 2 to 5. The main asset's range starts at 0 with
        // size 2 and so covers paths 2 and 3.
        bundle->m_PreloadTable = {Local(2), Local(3), Local(4), Local(5)};
        bundle->m_MainAsset.asset = Local(2);
        bundle->m_MainAsset.preloadIndex = 0;
        bundle->m_MainAsset.preloadSize = 2;
        // Both entries share a name and keep their order of insertion. The first, index 2, leads
        // to path 4 and the second, index 3, to path 5. The preload test depends on path 4 coming
        // first.
        bundle->m_Container.emplace("tex", AssetInfo{2, 1, Local(4)});
        bundle->m_Container.emplace("tex", AssetInfo{3, 1, Local(5)});
        return FileBytes(bundle, {2, 3, 4, 5});
    }

    // Looks up the ID and asks whether a live object has it. This does not load the object, so the
    // check can be made before and after a preload without changing the outcome.
    bool Loaded(int32_t pathID, const std::string& file = "CAB-main")
    {
        return Object::IDToPointer(manager->GetInstanceIDForPath(file.c_str(), pathID)) != nullptr;
    }

    // Owned by the fixture: a bundle still alive at the end of a test releases its stream
    // when the fixture deletes it.
    TestStream& NewStream()
    {
        // Each stream has its own heap allocation, so the returned reference survives later calls
        // that grow the vector.
        streams.emplace_back(new TestStream());
        return *streams.back();
    }

    // The captured messages without their file and line.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        // If a line lacks the file marker, find returns npos and substr keeps the whole line.
        for (const std::string& line : log.Take())
        {
            // The text, then the console's empty stack-trace line.
            std::string message = line.substr(0, line.find(" \n(Filename"));
            // Exactly one newline is removed. A message that itself ends in a newline keeps its
            // own, which is why the expected hash warnings still end in one.
            if (!message.empty() && message.back() == '\n')
                message.pop_back();
            messages.push_back(message);
        }
        return messages;
    }

    TestScriptHost scripts;
    // Destroyed with the fixture object, which happens after TearDown, so a bundle deleted during
    // TearDown can still call Release on its stream.
    std::vector<std::unique_ptr<TestStream>> streams;
};
} // namespace

// The field order is the binary layout, so a change here would make existing data unreadable.
// m_RuntimeCompatibility also has to stay last, because the test of older data cuts off the final
// four bytes to remove it.
TEST_F(AssetBundleTests, SerializedFormHasItsFieldsInOrderAndRoundTrips)
{
    AssetBundle* bundle = NewBundle();
    EXPECT_EQ(bundle->GetHideFlags(), 4u);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    EXPECT_TRUE(bundle->QueryClassFlag());
    bundle->m_PreloadTable = {PPtr<Object>(8)};
    // Added as b, a, b on purpose: the copy must come back sorted by name, with the two b entries
    // still in the order 8, 12.
    bundle->m_Container.emplace("b", AssetInfo{0, 1, PPtr<Object>(8)});
    bundle->m_Container.emplace("a", AssetInfo{0, 0, PPtr<Object>(10)});
    bundle->m_Container.emplace("b", AssetInfo{0, 0, PPtr<Object>(12)});
    bundle->m_ScriptCompatibility.push_back(
        AssetBundleScriptInfo{"Player", "Game", "Assembly-CSharp", 0x1234});
    bundle->m_ClassCompatibility = {{1, 0x55}, {4, 0x66}};
    // Differs from the default of 1, so a field that was not read would show in the copy.
    bundle->m_RuntimeCompatibility = 9;

    TypeTree tree;
    BuildTypeTreeOfObject(*bundle, tree, 0);
    EXPECT_EQ(tree.m_Type, "AssetBundle");
    EXPECT_EQ(tree.m_Version, 3);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name:string", "m_PreloadTable:vector", "m_Container:map",
                                                "m_MainAsset:AssetInfo", "m_ScriptCompatibility:vector",
                                                "m_ClassCompatibility:vector",
                                                "m_RuntimeCompatibility:unsigned int"}));
    struct Path
    {
        const char* path;
        const char* type;
    } paths[] = {
        {"m_Container.Array.data", "pair"},
        {"m_Container.Array.data.first", "string"},
        {"m_Container.Array.data.second.preloadSize", "int"},
        {"m_Container.Array.data.second.asset", "PPtr<Object>"},
        {"m_ScriptCompatibility.Array.data.nameSpace", "string"},
        {"m_ScriptCompatibility.Array.data.hash", "unsigned int"},
        {"m_ClassCompatibility.Array.data.second", "unsigned int"},
    };
    for (const Path& p : paths)
    {
        // Fatal on null, since the next line dereferences the node.
        const TypeTree* node = FindTypeTreeChildByPath(tree, p.path);
        ASSERT_NE(node, nullptr) << p.path;
        EXPECT_EQ(std::string(node->m_Type.c_str()), p.type) << p.path;
    }

    dynamic_array<uint8_t> bytes = WriteToBytes(*bundle);
    AssetBundle* copy = NewBundle();
    // Reading has to replace the container's content. Were the entries merged instead, "stale"
    // would turn up in the comparison below.
    copy->m_Container.emplace("stale", AssetInfo{});
    // Equal sizes show that the read consumed exactly what the write produced.
    EXPECT_EQ(ReadFromBytes(*copy, bytes), bytes.size());
    std::vector<std::pair<std::string, int32_t>> container;
    for (const AssetBundle::Container::value_type& entry : copy->m_Container)
        container.emplace_back(entry.first, entry.second.asset.GetInstanceID());
    EXPECT_EQ(container, (std::vector<std::pair<std::string, int32_t>>{{"a", 10}, {"b", 8}, {"b", 12}}));
    EXPECT_EQ(copy->m_ScriptCompatibility[0].assemblyName, "Assembly-CSharp");
    EXPECT_EQ(copy->m_ClassCompatibility, bundle->m_ClassCompatibility);
    EXPECT_EQ(copy->m_RuntimeCompatibility, 9u);
}

TEST_F(AssetBundleTests, RemapVisitsThePreloadTableTheContainerAndTheMainAsset)
{
    // Records each ID in the order visited and answers with the ID plus 100, so the test can check
    // both the visiting order and that the new IDs were stored.
    struct Shift : GenerateIDFunctor
    {
        int32_t MapInstanceID(int32_t instanceID, uint32_t) override
        {
            seen.push_back(instanceID);
            return instanceID + 100;
        }
        std::vector<int32_t> seen;
    } functor;
    AssetBundle* bundle = NewBundle();
    bundle->m_PreloadTable = {PPtr<Object>(8), PPtr<Object>(10)};
    bundle->m_Container.emplace("x", AssetInfo{0, 1, PPtr<Object>(12)});
    bundle->m_Container.emplace("x", AssetInfo{1, 1, PPtr<Object>(14)});
    bundle->m_MainAsset.asset = PPtr<Object>(16);
    // Script entries hold names and a hash but no object references, so this one must add nothing
    // to the seen list.
    bundle->m_ScriptCompatibility.push_back(AssetBundleScriptInfo{"A", "", "B", 1});

    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    bundle->TransferRemap(remap);
    // Five references for five IDs: table first, then the container in its order, then the main
    // asset. An ID that appears in several places would be visited at each of them.
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{8, 10, 12, 14, 16}));
    EXPECT_EQ(bundle->m_PreloadTable[1].GetInstanceID(), 110);
    EXPECT_EQ(bundle->GetPathRange("x").first->second.asset.GetInstanceID(), 112);
    EXPECT_EQ(std::next(bundle->GetPathRange("x").first)->second.asset.GetInstanceID(), 114);
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 116);
}

// The order must not depend on whether char is signed. As a signed value 0xC3 is -61 and would
// sort before every ASCII name.
TEST_F(AssetBundleTests, NamesAreOrderedBytewise)
{
    AssetBundle* bundle = NewBundle();
    for (const char* name : {"b", "\xC3\xA9", "ab", "a", "B"})
        bundle->m_Container.emplace(name, AssetInfo{});
    std::vector<std::string> names;
    for (const AssetBundle::Container::value_type& entry : bundle->m_Container)
        names.push_back(entry.first);
    // Bytes above 0x7F sort after ASCII; a prefix before the longer name.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "ab", "b", "\xC3\xA9"}));
    // The range matches whole names, so "ab" is not part of "a". An absent name gives an empty
    // range with two equal iterators, here for "A", which also shows that case counts.
    EXPECT_EQ(std::distance(bundle->GetPathRange("a").first, bundle->GetPathRange("a").second), 1);
    EXPECT_EQ(bundle->GetPathRange("A").first, bundle->GetPathRange("A").second);
}

// The table pins prefix and position. "CAB-" counts in the first entry but not when it follows
// another file, while "BuildPlayer-" is also accepted as the second entry. Case matters, and an
// empty directory is no bundle.
TEST_F(AssetBundleTests, EntryNamesDecideWhatIsABundle)
{
    struct Case
    {
        std::vector<std::string> names;
        bool bundle;
    } cases[] = {
        {{"CAB-1234"}, true},
        {{"CustomAssetBundle-x"}, true},
        {{"BuildPlayer-Level"}, true},
        {{"sharedassets0.assets", "BuildPlayer-Level"}, true},
        {{"sharedassets0.assets"}, false},
        {{"sharedassets0.assets", "CAB-1"}, false},
        {{"cab-lower"}, false},
        {{}, false},
    };
    for (const Case& c : cases)
    {
        std::vector<AssetBundleSourceEntry> entries;
        for (const std::string& name : c.names)
            entries.push_back(AssetBundleSourceEntry{name});
        EXPECT_EQ(IsAssetBundleDirectory(entries), c.bundle) << (c.names.empty() ? "" : c.names[0]);
    }

    TestStream& stream = NewStream();
    // The file does hold a valid bundle object; its name alone causes the refusal, and no file may
    // stay open afterwards.
    stream.AddFile("level.assets", FileBytes(NewBundle(), {}));
    EXPECT_EQ(LoadAssetBundle(&stream.source, "http://host/x.vantu3d", true), nullptr);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The vantu3d file is not a valid asset bundle."}));
    EXPECT_FALSE(manager->IsFileOpen("level.assets"));
    EXPECT_EQ(LoadAssetBundle(nullptr, "x", true), nullptr);
    // A source without its directory yields null, just like a null source.
    stream.source.hasDirectory = false;
    EXPECT_EQ(LoadAssetBundle(&stream.source, "x", true), nullptr);
}

TEST_F(AssetBundleTests, LoadingRegistersTheFilesAndYieldsTheSameBundleTwice)
{
    TestStream& stream = NewStream();
    // Starts 4000 bytes into its first block, so the reader has to honour the entry's offset
    // instead of reading from the start of the block.
    stream.AddFile("CAB-main", StandardBundleBytes(), 4000);
    stream.AddFile("CAB-extra", FileBytes(nullptr, {1}));
    log.Clear();

    AssetBundle* bundle = LoadAssetBundle(&stream.source, "http://host/level.vantu3d", true);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(manager->IsMemoryFile("CAB-main"));
    EXPECT_TRUE(manager->IsMemoryFile("CAB-extra"));
    EXPECT_EQ(bundle->GetInstanceID(), manager->GetInstanceIDForPath("CAB-main", kBundlePathID));
    // One reference for the bundle, not one per file, although two files were registered.
    EXPECT_EQ(stream.references, 1);
    EXPECT_EQ(stream.bundleID, bundle->GetInstanceID());
    EXPECT_EQ(bundle->GetStream(), &stream);

    // The same stream again: the same object, nothing registered twice.
    EXPECT_EQ(LoadAssetBundle(&stream.source, "http://host/level.vantu3d", true), bundle);
    EXPECT_EQ(stream.references, 1);
    EXPECT_TRUE(log.Take().empty());

    // Another stream with a file of the same name is refused.
    TestStream& second = NewStream();
    // The harmless file is listed before the clashing one. A loader that registered files as it
    // went would leave CAB-other open, which is checked below.
    second.AddFile("CAB-other", FileBytes(NewBundle(), {}));
    second.AddFile("CAB-main", FileBytes(NewBundle(), {}));
    EXPECT_EQ(LoadAssetBundle(&second.source, "second", true), nullptr);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"The asset bundle 'second' can't be loaded because another "
                                        "asset bundle with the same files are already loaded"}));
    EXPECT_FALSE(manager->IsFileOpen("CAB-other"));
    // A refused stream is not retained, so its owner may drop it at once.
    EXPECT_EQ(second.references, 0);
}

// The valid file comes first and the unreadable one second, so the load fails after CAB-main could
// already be registered. Everything done up to that point has to be undone.
TEST_F(AssetBundleTests, AFileThatCannotBeOpenedLeavesNoFileOfTheBundleRegistered)
{
    TestStream& stream = NewStream();
    stream.AddFile("CAB-main", StandardBundleBytes());
    stream.AddFile("CAB-broken", std::string(600, '\xEE'));
    log.Clear();
    EXPECT_EQ(LoadAssetBundle(&stream.source, "broken", true), nullptr);
    // Only the last message is compared, as opening the bad file may log lines of its own first.
    std::vector<std::string> lines = Messages();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "The asset bundle 'broken' can't be loaded because it was not built with the right "
              "version or build target.");
    EXPECT_FALSE(manager->IsFileOpen("CAB-main"));
    EXPECT_FALSE(manager->IsMemoryFile("CAB-main"));
    EXPECT_EQ(stream.references, 0);

    // A corrected download of the same files loads.
    TestStream& fixed = NewStream();
    // Uses the same names again. Had CAB-main stayed registered, this load would be refused as a
    // duplicate.
    fixed.AddFile("CAB-main", StandardBundleBytes());
    fixed.AddFile("CAB-broken", FileBytes(nullptr, {1}));
    EXPECT_NE(LoadAssetBundle(&fixed.source, "fixed", true), nullptr);
}

// Calls the check directly, without loading files. Scripts are compared with the script host and
// classes with the hashes in BuildSettings, so both are filled in first.
TEST_F(AssetBundleTests, CompatibilityChecksScriptsClassesAndRuntime)
{
    BuildSettings* settings = static_cast<BuildSettings*>(Make(ClassID_BuildSettings));
    settings->SetRuntimeClassHashes({{1, 0x11}, {4, 0x44}});
    GlobalManagerTable::SetSlot(kBuildSettingsSlot, settings);
    scripts.scripts["Game.dll:AI:Walker"] = 0xAAAA;
    scripts.scripts["Game.dll::Jumper"] = 0xBBBB;

    // In the first case a script unknown to the host and a class without a known hash both pass:
    // only a hash that is known and different counts. The "scripts" case also has a wrong class
    // hash and runtime 0, yet reports scripts alone, so that check comes first and ends the test
    // of the bundle. In "classes", ID 4 appears twice and just the 0x45 pair is reported, so pairs
    // are compared one by one.
    struct Case
    {
        const char* name;
        std::vector<AssetBundleScriptInfo> scripts;
        std::vector<std::pair<int32_t, uint32_t>> classes;
        uint32_t runtime;
        std::vector<std::string> warnings;
        const char* error; // "" when compatible
    } cases[] = {
        {"compatible",
         {{"Walker", "AI", "Game.dll", 0xAAAA}, {"Missing", "", "Game.dll", 5}},
         {{1, 0x11}, {20, 0x99}},
         1,
         {},
         ""},
        {"scripts",
         {{"Walker", "AI", "Game.dll", 0xAAAB}, {"Jumper", "", "Game.dll", 0xC}},
         {{1, 0x12}},
         0,
         {"AssetBundle loading failed because the AI.Walker script serialization hash does not match. "
          "Supported: "
          "0000aaaa, loading: 0000aaab\n",
          "AssetBundle loading failed because the Jumper script serialization hash does not match. "
          "Supported: "
          "0000bbbb, loading: 0000000c\n"},
         "The asset bundle 'b' could not be loaded because it references scripts that are not compatible "
         "with the "
         "currently loaded ones. Rebuild the AssetBundle to fix this error."},
        {"classes",
         {},
         {{1, 0x12}, {4, 0x44}, {4, 0x45}},
         1,
         {"AssetBundle loading failed because the GameObject class serialization hash does not match. "
          "Supported: "
          "00000011, loading: 00000012\n",
          "AssetBundle loading failed because the Transform class serialization hash does not match. "
          "Supported: "
          "00000044, loading: 00000045\n"},
         "The asset bundle 'b' could not be loaded because it contains run-time classes of incompatible "
         "version. "
         "Rebuild the AssetBundle to fix this error."},
        {"runtime",
         {},
         {},
         0,
         {},
         "The asset bundle 'b' could not be loaded because it is not compatible with this newer version of "
         "the Vantu "
         "runtime. Rebuild the AssetBundle to fix this error."},
    };
    for (const Case& c : cases)
    {
        AssetBundle* bundle = NewBundle();
        bundle->m_ScriptCompatibility = c.scripts;
        bundle->m_ClassCompatibility = c.classes;
        bundle->m_RuntimeCompatibility = c.runtime;
        log.Clear();
        // Starts with text in it to show that a compatible bundle clears the string and an
        // incompatible one replaces it.
        std::string error = "left over";
        EXPECT_EQ(CheckAssetBundleCompatibility(*bundle, "b", error), *c.error == '\0') << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(Messages(), c.warnings) << c.name;
    }
}

TEST_F(AssetBundleTests, IncompatibleBundlesAreUnloadedAtOnce)
{
    // Older data without the runtime field: the bundle reads as incompatible.
    AssetBundle* old = NewBundle();
    dynamic_array<uint8_t> data = WriteToBytes(*old, kReadWriteFromSerializedFile);
    // Cuts the last field, a four-byte unsigned int. The load below then fails as it does for
    // runtime value 0, not with the default of 1 that a new bundle has.
    data.resize(data.size() - 4);
    TestFileWriter writer;
    // Stores the shortened bytes as they are, since writing the object normally would put the
    // field back.
    writer.AddData(kBundlePathID, ClassID_AssetBundle, std::vector<uint8_t>(data.begin(), data.end()));
    writer.Add(2, *NewTestObject(20));
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToBytes(bytes));

    TestStream& stream = NewStream();
    stream.AddFile("CAB-old", std::string(bytes.begin(), bytes.end()));
    log.Clear();
    EXPECT_EQ(LoadAssetBundle(&stream.source, "old", true), nullptr);
    std::vector<std::string> lines = Messages();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "The asset bundle 'old' could not be loaded because it is not compatible with this "
              "newer version of the Vantu runtime. Rebuild the AssetBundle to fix this error.");
    EXPECT_FALSE(manager->IsFileOpen("CAB-old"));
    // Whatever ID the stream is left with, no live object answers to it: the rejected bundle was
    // destroyed, not just withheld from the caller.
    EXPECT_EQ(Object::IDToPointer(stream.bundleID), nullptr);
    EXPECT_EQ(stream.references, 0);

    // Unchecked, the same files load (and a file without a bundle object gets a new one).
    TestStream& unchecked = NewStream();
    unchecked.AddFile("CAB-plain", FileBytes(nullptr, {2}));
    log.Clear();
    AssetBundle* created = LoadAssetBundle(&unchecked.source, "plain", false);
    ASSERT_NE(created, nullptr);
    EXPECT_LT(created->GetInstanceID(), 0); // made in code, not read from the file
    // Zero is the value the compatibility check rejects, which is why the checked load of the same
    // content fails at the end of this test.
    EXPECT_EQ(created->m_RuntimeCompatibility, 0u);
    // Frees the name CAB-plain. Without this the next load would be refused as a duplicate and its
    // null result would say nothing about compatibility.
    created->Unload(true);
    TestStream& checked = NewStream();
    checked.AddFile("CAB-plain", FileBytes(nullptr, {2}));
    EXPECT_EQ(LoadAssetBundle(&checked.source, "plain", true), nullptr);
}

// The file holds path IDs 2 to 5 at table indices 0 to 3. Loading the bundle creates none of them;
// each step below then loads one range and checks that its neighbours stay unloaded.
TEST_F(AssetBundleTests, MainAssetLoadsItsPreloadRangeOnce)
{
    TestStream& stream = NewStream();
    stream.AddFile("CAB-main", StandardBundleBytes());
    AssetBundle* bundle = LoadAssetBundle(&stream.source, "b", true);
    ASSERT_NE(bundle, nullptr);
    EXPECT_FALSE(Loaded(2));

    Object* main = bundle->GetMainAsset();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(AsTestObject(main)->m_Value, 20);
    EXPECT_TRUE(Loaded(3));
    EXPECT_FALSE(Loaded(4));

    // With the main asset loaded, the preload table is not touched again.
    Object::Delete(Object::IDToPointer(manager->GetInstanceIDForPath("CAB-main", 3)));
    // Object 3 was deleted just before. It stays gone, because a main asset that is already loaded
    // is returned without another preload.
    EXPECT_EQ(bundle->GetMainAsset(), main);
    EXPECT_FALSE(Loaded(3));

    // By name: the first entry of the name; unknown names load nothing.
    bundle->PreloadAsset("nothing");
    bundle->PreloadAsset("tex");
    EXPECT_TRUE(Loaded(4));
    EXPECT_FALSE(Loaded(5));

    // A range that reaches past the table (hostile data) loads what lies inside it.
    bundle->m_Container.emplace("wide", AssetInfo{3, 1000, Local(9)});
    // Covers indices -5 and -4, both before the table, so nothing may load.
    bundle->m_Container.emplace("negative", AssetInfo{-5, 2, Local(9)});
    // Runs before "wide", which loads object 5; in the other order a wrong load by this call could
    // not be noticed.
    bundle->PreloadAsset("negative");
    EXPECT_FALSE(Loaded(5));
    // Starts at index 3 and asks for 1000 entries, but the table has four, so index 3, path ID 5,
    // is all that is left to load.
    bundle->PreloadAsset("wide");
    EXPECT_TRUE(Loaded(5));
}

// Both modes delete the bundle, close its file and release the stream. They differ in the main
// asset, which dies with true and lives on with false.
TEST_F(AssetBundleTests, UnloadDestroysOrDetachesTheLoadedObjects)
{
    for (bool unloadAll : {true, false})
    {
        TestStream& stream = NewStream();
        stream.AddFile("CAB-main", StandardBundleBytes());
        AssetBundle* bundle = LoadAssetBundle(&stream.source, "b", true);
        ASSERT_NE(bundle, nullptr);
        // IDs are saved before Unload, because the bundle pointer, and with true the main pointer
        // too, must not be used afterwards.
        const int32_t bundleID = bundle->GetInstanceID();
        Object* main = bundle->GetMainAsset();
        ASSERT_NE(main, nullptr);
        const int32_t mainID = main->GetInstanceID();

        bundle->Unload(unloadAll);
        EXPECT_EQ(Object::IDToPointer(bundleID), nullptr);
        EXPECT_FALSE(manager->IsFileOpen("CAB-main"));
        EXPECT_EQ(stream.references, 0);
        EXPECT_EQ(Object::IDToPointer(mainID) != nullptr, !unloadAll) << unloadAll;

        // Loaded again, the bundle's objects are new objects.
        TestStream& again = NewStream();
        again.AddFile("CAB-main", StandardBundleBytes());
        AssetBundle* reloaded = LoadAssetBundle(&again.source, "b", true);
        ASSERT_NE(reloaded, nullptr);
        Object* newMain = reloaded->GetMainAsset();
        ASSERT_NE(newMain, nullptr);
        const int32_t newMainID = newMain->GetInstanceID();
        // The path gets a new instance ID after the reload. With false the old object still holds
        // the old ID, so sharing it would let one object hide the other.
        EXPECT_NE(newMainID, mainID);
        if (!unloadAll)
        {
            // The survivor kept its value after its file was closed. It is reached through its
            // saved ID, as the path now leads to the new main asset.
            EXPECT_EQ(AsTestObject(Object::IDToPointer(mainID))->m_Value, 20);
            Object::Delete(Object::IDToPointer(mainID));
        }
        reloaded->Unload(true);
        EXPECT_EQ(Object::IDToPointer(newMainID), nullptr);
    }
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(AssetBundleTests, UnloadWithoutAnInMemoryStreamChangesNothing)
{
    TestStream& stream = NewStream();
    stream.AddFile("CAB-main", StandardBundleBytes());
    AssetBundle* bundle = LoadAssetBundle(&stream.source, "b", true);
    ASSERT_NE(bundle, nullptr);
    // Switched off after a normal load, so the bundle still has its stream and just the data
    // counts as gone.
    stream.inMemory = false;
    log.Clear();
    bundle->Unload(true);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Resource file has already been unloaded."}));
    // The failed Unload must leave the bundle alive and its file registered, so that it can be
    // tried again.
    EXPECT_EQ(Object::IDToPointer(stream.bundleID), bundle);
    EXPECT_TRUE(manager->IsFileOpen("CAB-main"));
    // With the data back in memory the same call on the same bundle goes through and closes the
    // file.
    stream.inMemory = true;
    bundle->Unload(true);
    EXPECT_FALSE(manager->IsFileOpen("CAB-main"));
}
