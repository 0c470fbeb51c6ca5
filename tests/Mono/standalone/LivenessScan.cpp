// The reachability scan and the runtime additions, on objects made by a small managed fixture
// assembly. The runtime starts once for the whole process, so these tests have their own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-gc.h>

#include "LogCapture.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/Liveness/MonoLiveness.h"
#include "Runtime/Mono/Liveness/RuntimeAdditions.h"
#include "Runtime/Mono/Liveness/vantu_liveness.h"

namespace
{
MonoDomain* g_Domain;
MonoImage* g_Image;
MonoClass* g_Fixtures;
MonoClass* g_EngineObject;
MonoClass* g_Style;

MonoClass* FixtureClass(const char* name)
{
    return mono_class_from_name(g_Image, "LivenessFixtures", name);
}

MonoObject* Call(const char* method, void** args = nullptr, int argCount = 0)
{
    MonoMethod* found = mono_class_get_method_from_name(g_Fixtures, method, argCount);
    EXPECT_NE(found, nullptr) << method;
    MonoObject* exception = nullptr;
    MonoObject* result = found ? mono_runtime_invoke(found, nullptr, args, &exception) : nullptr;
    EXPECT_EQ(exception, nullptr) << method;
    return result;
}

MonoObject* CallWithInt(const char* method, int value)
{
    void* args[] = {&value};
    return Call(method, args, 1);
}

int32_t IntField(MonoObject* object, const char* name)
{
    int32_t value = 0;
    mono_field_get_value(object, mono_class_get_field_from_name(mono_object_get_class(object), name), &value);
    return value;
}

// What the callback received, read while the scan still holds the heap still.
struct Reports
{
    std::vector<int> batches;
    std::set<int> ids;                // of reported engine objects
    std::set<std::string> strings;    // texts of reported strings
    std::vector<MonoObject*> flagged; // reported with bit 0 set
    int others = 0;

    static void Receive(void** values, int count, void* self)
    {
        Reports& reports = *static_cast<Reports*>(self);
        reports.batches.push_back(count);
        for (int i = 0; i < count; ++i)
        {
            const uintptr_t value = reinterpret_cast<uintptr_t>(values[i]);
            MonoObject* object = reinterpret_cast<MonoObject*>(value & ~uintptr_t(1));
            if (value & 1)
                reports.flagged.push_back(object);
            if (mono_object_isinst(object, g_EngineObject))
                reports.ids.insert(IntField(object, "Id"));
            else if (mono_object_get_class(object) == mono_get_string_class())
            {
                char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(object));
                reports.strings.insert(text);
                mono_free(text);
            }
            else
                ++reports.others;
        }
    }
};

Reports ScanStatics(MonoClass* filter)
{
    Reports reports;
    LivenessState* state = liveness_state_new(filter, 0, &Reports::Receive, &reports);
    EXPECT_NE(state, nullptr);
    liveness_scan_statics(state);
    liveness_state_free(state);
    return reports;
}

class LivenessScanTest : public ::testing::Test
{
  protected:
    void SetUp() override { Call("Reset"); }
};

TEST_F(LivenessScanTest, StaticsOfGameClassesAreRootsButThreadAndCoreLibraryStaticsAreNot)
{
    // 1 to 7 are held directly, through an object chain, an object array, a struct static,
    // a struct array, a generic list and a generic class holding a struct; 100 only by a
    // thread static and 101 only through a core-library static event.
    Call("HoldThroughStatics");
    const Reports reports = ScanStatics(g_EngineObject);
    EXPECT_EQ(reports.ids, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(reports.strings.empty());
    EXPECT_EQ(reports.others, 0);
}

TEST_F(LivenessScanTest, StringsAreVisitedOnlyThroughFieldsNotTypedString)
{
    // Without a filter every visited object is reported.
    Call("HoldStrings");
    const Reports reports = ScanStatics(nullptr);
    EXPECT_EQ(reports.strings, (std::set<std::string>{"object field", "string array element"}));
}

TEST_F(LivenessScanTest, EachObjectIsReportedOncePerStateAndRootsOnlyWhenReachedAgain)
{
    MonoArray* roots = reinterpret_cast<MonoArray*>(Call("MakeRoots"));
    // The roots are held by handles only, as the engine holds script instances; their
    // addresses are taken once the scan has stopped the heap.
    const uint32_t a = mono_gchandle_new(mono_array_get(roots, MonoObject*, 0), false);
    const uint32_t b = mono_gchandle_new(mono_array_get(roots, MonoObject*, 1), false);
    roots = nullptr;

    std::vector<std::set<int>> scans;
    Reports reports;
    auto scan = [&](ScriptingHostInterface::LivenessState* state, uint32_t root)
    {
        reports.ids.clear();
        MonoLivenessScanFromRoot(state, reinterpret_cast<ScriptingObject*>(mono_gchandle_get_target(root)));
        scans.push_back(reports.ids);
    };

    ScriptingHostInterface::LivenessState* state = MonoLivenessStateNew(
        reinterpret_cast<ScriptingClassPtr>(g_EngineObject), 10, &Reports::Receive, &reports);
    ASSERT_NE(state, nullptr);
    scan(state, a); // a holds 11 and 12
    scan(state, b); // b holds 11 and a (20)
    scan(state, a);
    MonoLivenessStateFree(state);

    state = MonoLivenessStateNew(reinterpret_cast<ScriptingClassPtr>(g_EngineObject), 10, &Reports::Receive,
                                 &reports);
    scan(state, b);
    MonoLivenessStateFree(state);

    EXPECT_EQ(scans, (std::vector<std::set<int>>{{11, 12}, {20}, {}, {11, 12, 20}}));
    mono_gchandle_free(a);
    mono_gchandle_free(b);
}

TEST_F(LivenessScanTest, AlwaysReportedClassesAreReportedWithBitZeroWhateverTheFilter)
{
    // Objects outside the filter class are otherwise not reported (the Holder objects of the
    // statics case). The engine marks the class through an instance that registers itself;
    // the mark lasts for the process.
    Call("HoldStyle");
    MonoLivenessMarkClassAlwaysReported(reinterpret_cast<ScriptingObject*>(CallWithInt("MakeStyle", 51)));
    const Reports reports = ScanStatics(g_EngineObject);
    ASSERT_EQ(reports.flagged.size(), 1u);
    EXPECT_EQ(mono_object_get_class(reports.flagged[0]), g_Style);
    EXPECT_EQ(IntField(reports.flagged[0], "Id"), 50);
}

TEST_F(LivenessScanTest, ReportsComeInBatchesOf64)
{
    const struct
    {
        int objects;
        std::vector<int> batches;
    } cases[] = {{63, {63}}, {64, {64}}, {65, {64, 1}}, {128, {64, 64}}};
    for (const auto& c : cases)
    {
        CallWithInt("HoldMany", c.objects);
        EXPECT_EQ(ScanStatics(g_EngineObject).batches, c.batches) << c.objects << " objects";
    }
}

TEST_F(LivenessScanTest, CollectionsOfOtherThreadsWaitUntilTheStateIsFreed)
{
#if defined(__SANITIZE_THREAD__)
    // The runtime stops threads with signals, which the thread sanitizer holds back from a
    // thread blocked on a lock: the first collection that races another never completes.
    GTEST_SKIP() << "the runtime's thread suspension does not work under the thread sanitizer";
#endif
    using namespace std::chrono;
    const auto waitFor = [](auto done)
    {
        const auto deadline = steady_clock::now() + seconds(10);
        while (!done() && steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(5));
        return done();
    };
    Call("StartChurn");
    const int before = mono_gc_collection_count(0);
    ASSERT_TRUE(waitFor([&] { return mono_gc_collection_count(0) > before; })) << "the churn never collects";

    Reports reports;
    LivenessState* state = liveness_state_new(g_EngineObject, 0, &Reports::Receive, &reports);
    const int held = mono_gc_collection_count(0);
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(mono_gc_collection_count(0), held);
    liveness_state_free(state);

    EXPECT_TRUE(waitFor([&] { return mono_gc_collection_count(0) > held; }));
    Call("StopChurn");
}

TEST_F(LivenessScanTest, BadUseIsReportedAndChangesNothing)
{
    CallWithInt("HoldEngineObject", 1);
    LogCapture log;
    Reports reports;
    LivenessState* state = liveness_state_new(g_EngineObject, 0, &Reports::Receive, &reports);
    ASSERT_NE(state, nullptr);
    // A second state while one lives would release the first one's hold when freed.
    EXPECT_EQ(liveness_state_new(g_EngineObject, 0, &Reports::Receive, &reports), nullptr);
    // A root that is not a managed object alive at the start is not followed.
    int notAnObject[4] = {};
    liveness_scan_from_root(reinterpret_cast<MonoObject*>(notAnObject), state);
    EXPECT_TRUE(reports.batches.empty());
    liveness_state_free(state);

    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("A reachability scan is already running"), std::string::npos);
    EXPECT_NE(lines[1].find("Reachability scan root is not a managed object"), std::string::npos);
}

TEST(RuntimeAdditionsTest, SocketSecurityAnswersWhatWasSet)
{
    for (bool enabled : {true, false})
    {
        SetSocketSecurityEnabled(enabled);
        MonoObject* answer = Call("SocketSecurity");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(*static_cast<MonoBoolean*>(mono_object_unbox(answer)) != 0, enabled);
    }
}

TEST(RuntimeAdditionsTest, EmbeddingHostNameIsMono)
{
    MonoString* first = reinterpret_cast<MonoString*>(Call("HostName"));
    char* text = mono_string_to_utf8(first);
    EXPECT_STREQ(text, "mono");
    mono_free(text);
    EXPECT_NE(reinterpret_cast<MonoObject*>(first), Call("HostName")) << "each call makes a new string";
}

// What the managed log writer puts on standard output.
std::string WrittenToStdout(MonoString* text)
{
    fflush(stdout);
    char path[] = "/tmp/vantu-logwriter-XXXXXX";
    const int file = mkstemp(path);
    const int saved = dup(1);
    dup2(file, 1);
    void* args[] = {text};
    Call("WriteLog", args, 1);
    dup2(saved, 1);
    close(saved);
    std::string written(size_t(lseek(file, 0, SEEK_END)), '\0');
    pread(file, written.data(), written.size(), 0);
    close(file);
    unlink(path);
    return written;
}

MonoString* UTF16String(const std::u16string& units)
{
    return mono_string_new_utf16(g_Domain, reinterpret_cast<const mono_unichar2*>(units.data()),
                                 int32_t(units.size()));
}

TEST(RuntimeAdditionsTest, LogWriterWritesTheTextVerbatim)
{
    using namespace std::string_literals;
    const struct
    {
        std::u16string text;
        std::string written;
    } cases[] = {
        {u"Gr\u00FC\u00DFe\nno end", "Gr\xC3\xBC\xC3\x9F"
                                     "e\nno end"},
        {u"a\0b\n"s, "a\0b\n"s},
        {u"\U0001F600 pair", "\xF0\x9F\x98\x80 pair"},
        // UTF-8 cannot hold a lone surrogate: it goes out as U+FFFD, the rest of the line kept.
        {u"score \xD800 1\n", "score \xEF\xBF\xBD 1\n"},
        {u"end \xDC00", "end \xEF\xBF\xBD"},
        {u"high last \xD83D", "high last \xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrittenToStdout(UTF16String(c.text)), c.written);
    EXPECT_EQ(WrittenToStdout(nullptr), "");
}

TEST(RuntimeAdditionsTest, ClassTests)
{
    // The parameter T of Box<T>.Take, as the class of a generic parameter.
    MonoMethod* take = mono_class_get_method_from_name(FixtureClass("Box`1"), "Take", 1);
    ASSERT_NE(take, nullptr);
    void* iter = nullptr;
    MonoClass* parameter =
        mono_class_from_mono_type(mono_signature_get_params(mono_method_signature(take), &iter));

    const struct
    {
        MonoClass* klass;
        bool interfaceOrParameter;
        bool abstract;
    } cases[] = {
        {FixtureClass("IThing"), true, true},
        {FixtureClass("AbstractThing"), false, true},
        {g_EngineObject, false, false},
        {parameter, true, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(class_is_interface_or_generic_parameter(c.klass), c.interfaceOrParameter)
            << mono_class_get_name(c.klass);
        EXPECT_EQ(class_is_abstract(c.klass), c.abstract) << mono_class_get_name(c.klass);
    }
}
} // namespace

int main(int argc, char** argv)
{
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    ::testing::InitGoogleTest(&argc, argv);

    mono_set_dirs("/usr/lib", "/etc");
    mono_config_parse(nullptr);
    g_Domain = mono_jit_init_version("Liveness Tests", "v4.0.30319");
    if (!g_Domain)
        return 1;
    InitializeLivenessScan();
    RegisterRuntimeAdditions();
    MonoAssembly* fixtures = mono_domain_assembly_open(g_Domain, VANTU_LIVENESS_FIXTURES);
    if (!fixtures)
        return 1;
    g_Image = mono_assembly_get_image(fixtures);
    g_Fixtures = FixtureClass("Fixtures");
    g_EngineObject = FixtureClass("EngineObject");
    g_Style = FixtureClass("Style");
    return RUN_ALL_TESTS();
}
