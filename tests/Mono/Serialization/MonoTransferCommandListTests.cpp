#include <atomic>
#include <thread>

#include "Mono/Serialization/ManagedFieldTestSupport.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Runtime/Player/Serialize/RemapPPtrTransfer.h"

namespace
{
std::vector<std::string> SerializedFieldNames(ManagedFieldFixture& fixture, const char* className)
{
    return ChildNames(fixture.BuildTree(NewFixtureInstance(className)));
}

void FullCollection()
{
    mono_gc_collect(mono_gc_max_generation());
}

// Out of line, so that no pointer to the instance stays in the test's frame, where the
// collector's stack scan would pin it in the nursery.
__attribute__((noinline)) uint32_t NewOldInstance(const char* className)
{
    const uint32_t handle = mono_gchandle_new(NewFixtureInstance(className), false);
    return handle;
}

__attribute__((noinline)) void ClobberStack()
{
    volatile char scratch[16384];
    for (size_t i = 0; i < sizeof(scratch); ++i)
        scratch[i] = 0;
}
} // namespace

TEST_F(ManagedFieldFixture, OnlyPublicOrMarkedInstanceFieldsOfSupportedTypesAreSerialized)
{
    struct Case
    {
        const char* className;
        std::vector<std::string> fields;
    } cases[] = {
        {"Selection", {"visible", "marked", "longEnum", "last"}},
        {"PrivateSelection", {"hidden"}},
        {"DerivedScript", {"baseField", "derivedField"}},
        {"NodeHolder", {"node"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SerializedFieldNames(*this, c.className), c.fields) << c.className;
        ForgetScriptCaches();
    }
    // A field typed as its own class never nests; another serializable class does.
    const TypeTree tree = BuildTree(NewFixtureInstance("NodeHolder"));
    EXPECT_EQ(ChildNames(*FindTypeTreeChildByPath(tree, "node")), (std::vector<std::string>{"id", "other"}));
}

TEST_F(ManagedFieldFixture, EnumsOnOtherIntegersAreReportedForEveryListBuiltAndWriteNothing)
{
    MonoObject* instance = NewFixtureInstance("Selection");
    SetFieldValue<int32_t>(instance, "visible", 1);
    SetFieldValue<int32_t>(instance, "last", 2);
    const std::vector<uint8_t> bytes = Write(instance);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 4u); // read, write, type tree and remap lists
    EXPECT_NE(lines[0].find("Unsupported enum type 'Int64' used for field 'longEnum' in class 'Selection'"),
              std::string::npos)
        << lines[0];
    // The enum's own value field is of no supported type: a struct without data.
    EXPECT_EQ(bytes, StreamBuilder().Int(1).Int(0).Int(2).bytes);
    EXPECT_TRUE(FindTypeTreeChildByPath(BuildTree(instance), "longEnum")->m_Children.empty());
    EXPECT_TRUE(log.Take().empty()); // cached: no second report
}

TEST_F(ManagedFieldFixture, NestingStopsForReferencesAndArraysAtDepthEight)
{
    const TypeTree tree = BuildTree(NewFixtureInstance("DeepScript"));
    const char* depth7 = "first.next.next.next.next.next.next";
    const TypeTree* seventh = FindTypeTreeChildByPath(tree, depth7);
    ASSERT_NE(seventh, nullptr);
    EXPECT_EQ(ChildNames(*seventh), (std::vector<std::string>{"array", "reference", "value", "next"}));
    EXPECT_EQ(ChildNames(*FindTypeTreeChildByPath(*seventh, "next")), (std::vector<std::string>{"value"}));
}

TEST_F(ManagedFieldFixture, SerializationCallbacksFrameTheirOwnClassesFields)
{
    struct Case
    {
        const char* what;
        std::string log;
    } cases[] = {
        {"write", "before;inner.before;"},
        {"read", "inner.after;after;"},
        {"type tree", ""},
        {"remap", "before;inner.before;"},
        {"remap with write-back", "before;inner.before;inner.after;after;"},
    };
    MonoObject* instance = NewFixtureInstance("CallbackScript");
    const std::vector<uint8_t> bytes = Write(instance);
    for (const Case& c : cases)
    {
        SetStaticString("CallbackScript", "log", "");
        const std::string what = c.what;
        if (what == "write")
            Write(instance);
        else if (what == "read")
            Read(instance, bytes);
        else if (what == "type tree")
            BuildTree(instance);
        else
        {
            RemapPPtrTransfer transfer(0, what != "remap");
            TransferMonoFields(transfer, instance, mono_object_get_class(instance), ScriptCacheOf(instance));
        }
        EXPECT_EQ(GetStaticString("CallbackScript", "log"), c.log) << c.what;
    }
}

TEST_F(ManagedFieldFixture, ACallbackThatThrowsIsLoggedAndTheTransferGoesOn)
{
    MonoObject* instance = NewFixtureInstance("CallbackScript");
    SetFieldValue<int32_t>(instance, "value", -1);
    const std::vector<uint8_t> bytes = Write(instance);
    log.Take();
    MonoObject* target = NewFixtureInstance("CallbackScript");
    EXPECT_EQ(Read(target, bytes), bytes.size());
    EXPECT_EQ(GetFieldValue<int32_t>(target, "value"), -1);
    const std::vector<std::string> lines = log.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("bad value"), std::string::npos) << lines[0];
}

TEST_F(ManagedFieldFixture, TheFourListsArePublishedOnceAndShared)
{
    MonoScriptCache* cache = ScriptCacheOf(GetFixtureClass("EveryValue"));
    const MonoTransferKey read = MonoTransferKeyForKind(kMonoTransferRead);
    EXPECT_EQ(GetMonoTransferCommands(nullptr, read), nullptr);
    ASSERT_EQ(cache->serializationData.load(), nullptr);

    // Threads that race to the first look-up of a fresh script cache build the lists, and all
    // end up with the published ones.
    std::atomic<int> ready{0};
    const MonoTransferCommandList* seen[4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                mono_thread_attach(mono_get_root_domain());
                ++ready;
                while (ready.load() < 4)
                {
                }
                seen[i] = GetMonoTransferCommands(cache, read);
                mono_thread_detach(mono_thread_current());
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    MonoTransferCommandCache* table = cache->serializationData.load();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->count, 4);
    const MonoTransferKind order[] = {kMonoTransferRead, kMonoTransferWrite, kMonoTransferTypeTree,
                                      kMonoTransferRemap};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(table->entries[i].key, MonoTransferKeyForKind(order[i]));
        EXPECT_EQ(seen[i], &table->entries[0].list);
    }
    EXPECT_EQ(table->entries[3].key.referencesOnly, 1);
    // The remap list keeps only the reference field.
    EXPECT_EQ(table->entries[3].list.size(), 1u);
    EXPECT_EQ(table->entries[0].list.size(), 21u + 4u); // with the nested classes' fields
    EXPECT_EQ(GetMonoTransferCommands(cache, MonoTransferKey{3, 1}), nullptr);
}

TEST_F(ManagedFieldFixture, ListsBuiltWithoutACacheServeOneTransfer)
{
    MonoObject* instance = NewFixtureInstance("DerivedScript");
    SetFieldValue<int32_t>(instance, "baseField", 1);
    SetFieldValue<int32_t>(instance, "derivedField", 2);
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetWriter().Begin(sink);
    TransferMonoFields(transfer, instance, mono_object_get_class(instance), nullptr);
    transfer.GetWriter().End();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), StreamBuilder().Int(1).Int(2).bytes);
}

TEST_F(ManagedFieldFixture, ReadReferencesSurviveCollectionsOfAnOldInstance)
{
    Object* gameObject = NewGameObject();
    // The instance is held by a handle only and moved to the old generation first, so that
    // the new strings, arrays and nested objects stored into it are found only through the
    // write barriers.
    const uint32_t handle = NewOldInstance("EveryArray");
    ClobberStack();
    FullCollection();
    FullCollection();
    StreamBuilder stream;
    stream.Int(1).Int(11);                                 // numbers
    stream.Int(2).Int(12).Int(13);                         // numberList
    stream.Int(0);                                         // flags
    stream.Int(2).Text("one").Text("two");                 // texts
    stream.Int(0).Int(0);                                  // matrices, points
    stream.Int(1).Int(gameObject->GetInstanceID()).Int(0); // targets
    stream.Int(0);                                         // targetList
    stream.Int(1).Int(5).Text("five");                     // inners
    stream.Int(0);                                         // innerStructs
    Read(mono_gchandle_get_target(handle), stream.bytes);
    ClobberStack();
    for (int i = 0; i < 3; ++i)
    {
        // Fill the nursery in between so that unreferenced young objects would be reused.
        for (int j = 0; j < 2000; ++j)
            NewScriptingString("garbage garbage garbage");
        mono_gc_collect(0);
    }
    FullCollection();
    MonoObject* instance = mono_gchandle_get_target(handle);
    EXPECT_EQ(IntArrayValues(GetFieldValue<MonoArray*>(instance, "numbers")), (std::vector<int32_t>{11}));
    MonoObject* list = GetFieldValue<MonoObject*>(instance, "numberList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(IntArrayValues(GetFieldValue<MonoArray*>(list, "_items")), (std::vector<int32_t>{12, 13}));
    MonoArray* texts = GetFieldValue<MonoArray*>(instance, "texts");
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(ScriptingStringToUTF8(mono_array_get(texts, MonoString*, 1)), "two");
    MonoArray* targets = GetFieldValue<MonoArray*>(instance, "targets");
    EXPECT_EQ(mono_array_get(targets, MonoObject*, 0), GetScriptingWrapper(gameObject));
    MonoObject* inner = mono_array_get(GetFieldValue<MonoArray*>(instance, "inners"), MonoObject*, 0);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(GetStringField(inner, "label"), "five");
    EXPECT_EQ(Write(instance), stream.bytes);
    mono_gchandle_free(handle);
}
