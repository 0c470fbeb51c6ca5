/*
 * Checks the glue between the engine's native code and Mono: object wrappers, strings, exceptions,
 * stack traces, class, field and method queries, arrays, and threads attached to the runtime. The
 * tests share one runtime, obtained from GetTestMonoManager instead of a fixture class, and
 * compare the glue's answers with Mono's own functions or with managed classes written for the
 * purpose. Native objects made here belong to the test, which deletes them itself. The thread
 * tests use worker threads, so the main thread's own attachment is left alone.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "Mono/MonoTestSupport.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Files/CurrentDirectory.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingClassQueries.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingTypeRegistry.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Collects up to the oldest generation, so an object that nothing refers to cannot survive just by
// having been promoted.
void FullCollection()
{
    mono_gc_collect(mono_gc_max_generation());
}

// ID 0 leaves the choice of an instance ID to the engine. The caller owns the object and must pass
// it to Object::Delete.
Object* NewGameObject()
{
    Object* object = Object::Produce(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    return object;
}
} // namespace

// Native code reads these two fields straight from the wrapper's memory. If the managed class
// gained or moved a field without the constants following, IDs and pointers would be read from the
// wrong place. Mono counts the offsets from the start of the object, header included.
TEST(ScriptingWrapper, FieldOffsetsMatchTheManagedEngineObject)
{
    MonoClass* objectClass = GetTestMonoManager().GetCommonClasses().engineObject;
    ASSERT_NE(objectClass, nullptr);
    EXPECT_EQ(mono_field_get_offset(mono_class_get_field_from_name(objectClass, "m_InstanceID")),
              kWrapperInstanceIDOffset);
    EXPECT_EQ(mono_field_get_offset(mono_class_get_field_from_name(objectClass, "m_NativeObject")),
              kWrapperCachedPtrOffset);
}

TEST(ScriptingWrapper, OneWrapperPerObjectSurvivesCollectionsAndDiesWithTheObject)
{
    GetTestMonoManager();
    Object* object = NewGameObject();
    MonoObject* wrapper = GetScriptingWrapper(object);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_STREQ(mono_class_get_name(mono_object_get_class(wrapper)), "GameObject");
    // The handle follows the wrapper when the collector moves it, which a raw pointer kept in
    // native code would not.
    const uint32_t handle = object->GetScriptingObjectHandle();
    // Drops the test's own reference, so that it does not keep the wrapper alive in place of the
    // handle.
    wrapper = nullptr;
    // Only the native object's handle keeps the wrapper: collections must neither free nor
    // lose it.
    for (int i = 0; i < 3; ++i)
        FullCollection();
    MonoObject* again = GetScriptingWrapper(object);
    // Compared with the handle's target and not with an address noted earlier, since the
    // collections may have moved the wrapper.
    EXPECT_EQ(again, ScriptingGCHandleGetTarget(handle));
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(again), object);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(again), object->GetInstanceID());
    EXPECT_TRUE(IsScriptingWrapperAlive(again));
    EXPECT_TRUE(CompareBaseObjects(again, again));

    // A strong handle of the test's own, not pinned. Without it nothing would hold the wrapper
    // once the native object is deleted, and the checks below could not look at it.
    const uint32_t keep = mono_gchandle_new(again, false);
    Object::Delete(object);
    MonoObject* dead = mono_gchandle_get_target(keep);
    // Deleting the native object clears the pointer in the wrapper but leaves the instance ID. A
    // wrapper in this state compares equal to null, which is how scripts see a destroyed object,
    // and still equal to itself.
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(dead), nullptr);
    EXPECT_NE(GetInstanceIDFromScriptingWrapper(dead), 0);
    EXPECT_TRUE(CompareBaseObjects(dead, nullptr));
    EXPECT_TRUE(CompareBaseObjects(dead, dead));
    mono_gchandle_free(keep);
}

TEST(ScriptingWrapper, LiveObjectsCompareByInstanceID)
{
    GetTestMonoManager();
    Object* a = NewGameObject();
    Object* b = NewGameObject();
    MonoObject* wrapperA = GetScriptingWrapper(a);
    MonoObject* wrapperB = GetScriptingWrapper(b);
    // Two live objects differ, and a live one is not equal to null, in contrast to the dead
    // wrapper in the test above.
    EXPECT_FALSE(CompareBaseObjects(wrapperA, wrapperB));
    EXPECT_FALSE(CompareBaseObjects(wrapperA, nullptr));
    EXPECT_EQ(GetScriptingWrapper(nullptr), nullptr);
    Object::Delete(a);
    Object::Delete(b);
}

TEST(ScriptingStrings, ConvertBothWaysWithInvalidTextEmpty)
{
    GetTestMonoManager();
    // Lengths on both sides of 256, so that short and long texts are shown to convert alike.
    const std::string ascii256(256, 'a'), ascii257(257, 'b');
    // One malformed sequence empties the whole text: "bad" followed by a lone lead byte loses its
    // three good letters too. The other bad cases are a surrogate encoded as three bytes and an
    // overlong two-byte form of a slash. The accented letter in the third case is a valid two-byte
    // sequence and comes through unchanged.
    struct Case
    {
        std::string text;
        std::string expected;
    } cases[] = {
        {ascii256, ascii256},
        {ascii257, ascii257},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"bad\xC3", ""},
        {"\xED\xA0\x80", ""},
        {"\xC0\xAF", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        MonoString* string = NewScriptingString(c.text);
        // Invalid text still gives a string object, an empty one, so callers need not expect null
        // for it.
        ASSERT_NE(string, nullptr) << c.text;
        EXPECT_EQ(ScriptingStringToUTF8(string), c.expected) << c.text;
    }
    // The same rule for UTF-16: a high surrogate without its partner makes the string empty, and
    // the valid letter before it is lost as well. The final 0 ends the text.
    const uint16_t loneSurrogate[] = {'a', 0xD800, 0};
    EXPECT_EQ(GetScriptingStringLength(NewScriptingStringFromUTF16(loneSurrogate)), 0);
    EXPECT_EQ(ScriptingStringToUTF8(nullptr), "");
}

TEST(ScriptingExceptions, StackTraceFileAndLine)
{
    GetTestMonoManager(); // the current directory is the data folder
    const std::string cwd = GetCurrentDirectory();
    struct Case
    {
        std::string trace;
        std::string file;
        int32_t line;
    } cases[] = {
        {"A:B () (at /elsewhere/X.cs:3)\nC:D () (at Assets/Y.cs:9)\n", "Assets/Y.cs", 9},
        {"A:B () (at " + cwd + "/X.cs:3)\nC:D () (at Assets/Y.cs:9)\n", cwd + "/X.cs", 3},
        {"A:B () (at Assets\\Z.cs:12)\n", "Assets/Z.cs", 12},
        {"A:B ()\n", "unchanged", 7},
    };
    for (const Case& c : cases)
    {
        // Marker values, to show that a trace without any file position leaves both outputs as
        // they were.
        std::string file = "unchanged";
        int32_t line = 7;
        ParseStackTraceFileAndLine(c.trace, file, line);
        EXPECT_EQ(file, c.file) << c.trace;
        EXPECT_EQ(line, c.line) << c.trace;
    }
}

namespace
{
// The native side of an internal call: managed code calls it, and the exception raised here
// travels back to that managed caller.
void RaiseVantuForTests(MonoString* message)
{
    // Raising unwinds this frame without running its destructors: the text must not be a
    // temporary of the frame.
    static std::string s_Message;
    s_Message = ScriptingStringToUTF8(message);
    // The text goes through "%s" and not as the format itself, so a percent sign in a message
    // stays as it is.
    RaiseVantuException("%s", s_Message.c_str());
}
} // namespace

TEST(ScriptingExceptions, VantuExceptionReachesTheManagedCallerCut)
{
    GetTestMonoManager();
    // Registered before the managed method first runs, because Mono has to find the native
    // function when the call is made.
    mono_add_internal_call("VantuTests.Fixtures.Calls::RaiseVantu",
                           reinterpret_cast<const void*>(&RaiseVantuForTests));
    MonoMethod* method = GetFixtureMethod("Calls", "CatchVantu");
    ASSERT_NE(method, nullptr);
    // Longer than a message may be: of the 6000 characters 5119 arrive, while "plain" with its 5
    // passes whole through the same substr in the check.
    const std::string longMessage(6000, 'x');
    for (const std::string& text : {std::string("plain"), longMessage})
    {
        void* arguments[] = {NewScriptingString(text)};
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
        // The managed method catches the exception itself and returns the message, so nothing may
        // escape to the native caller.
        ASSERT_EQ(exception, nullptr);
        EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<MonoString*>(result)), text.substr(0, 5119));
    }
}

TEST(ScriptingClasses, ClassIDsOfManagedClasses)
{
    MonoManager& manager = GetTestMonoManager();
    // This lookup goes up to the nearest engine class, so a script class answers with
    // MonoBehaviour. ScriptingClassToClassID further down wants an exact match and gives -1 for
    // the same class. A class with no engine base, such as String, gives -1 here too.
    EXPECT_EQ(GetClassIDForScriptingClass(GetFixtureClass("TestScript")), ClassID_MonoBehaviour);
    EXPECT_EQ(GetClassIDForScriptingClass(manager.GetCommonClasses().scriptableObject),
              ClassID_MonoBehaviour);
    EXPECT_EQ(GetClassIDForScriptingClass(manager.GetCommonClasses().string), -1);
    // Classes that only stand in for a base have no ID of their own; class 0 maps to Object.
    EXPECT_EQ(manager.ScriptingClassToClassID(GetFixtureClass("TestScript")), -1);
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID_Object), manager.GetCommonClasses().engineObject);
    EXPECT_EQ(manager.ScriptingClassToClassID(manager.GetCommonClasses().component), ClassID_Component);
}

// The registry finds a class wherever the core library or a loaded assembly holds it, whatever
// assembly name it is asked under.
TEST(ScriptingClasses, TheTypeRegistryIgnoresTheAssemblyName)
{
    MonoManager& manager = GetTestMonoManager();
    ScriptingTypeRegistry& registry = manager.GetTypeRegistry();
    EXPECT_EQ(registry.GetType("Elsewhere.dll", "System", "Object"), mono_get_object_class());
    EXPECT_EQ(registry.GetType("mscorlib.dll", "VantuTests.Fixtures", "TestScript"),
              GetFixtureClass("TestScript"));
    // A name that is in none of the assemblies gives null.
    EXPECT_EQ(registry.GetType("mscorlib.dll", "VantuTests.Fixtures", "NoSuchClass"), nullptr);
}

TEST(MonoRuntime, PlatformAssemblyFolders)
{
    const std::string managed = std::string(VANTU_DATA_DIR) + "/Managed";
    std::string backslashed = managed + "\\Some.dll";
    // What decides is the folder: a file directly in the data folder's Managed folder counts, with
    // either kind of slash before its name. The same file name without a folder, or in another
    // one, does not.
    struct Case
    {
        std::string path;
        bool platform;
    } cases[] = {
        {managed + "/Some.dll", true}, {backslashed, true}, {"Some.dll", false}, {"/other/Some.dll", false}};
    GetTestMonoManager();
    LogCapture log;
    for (const Case& c : cases)
        EXPECT_EQ(IsPlatformAssembly(c.path.c_str()), c.platform) << c.path;
}

// Runs on a new thread, which starts out unattached; on the main thread a detach would disturb the
// runtime for the tests that follow.
TEST(MonoRuntime, AttachCountsNestAndDetachWithoutAttachFails)
{
    GetTestMonoManager();
    bool results[4] = {};
    bool attachedBetween = false;
    std::thread worker(
        [&]
        {
            // Nothing has been attached yet, so this detach must fail and must not upset the count
            // for the two attaches below.
            results[0] = DetachCurrentThreadFromRuntime();
            AttachCurrentThreadToRuntime(mono_get_root_domain());
            AttachCurrentThreadToRuntime(mono_get_root_domain());
            // Takes the count from two to one: it succeeds, but the thread remains attached. The
            // next detach reaches zero and really lets go.
            results[1] = DetachCurrentThreadFromRuntime();
            attachedBetween = IsCurrentThreadAttachedToRuntime();
            results[2] = DetachCurrentThreadFromRuntime();
            results[3] = IsCurrentThreadAttachedToRuntime();
        });
    worker.join();
    // The worker wrote the results without a lock; they may be read here because join has
    // returned.
    EXPECT_FALSE(results[0]);
    EXPECT_TRUE(results[1]);
    EXPECT_TRUE(attachedBetween);
    EXPECT_TRUE(results[2]);
    EXPECT_FALSE(results[3]);
}

// A thread the runtime runs without the engine's attach table (as it runs a script's own
// threads) has its stack traces post-processed like the main thread; a thread the runtime does
// not know gets the error and its trace unchanged.
TEST(MonoRuntime, StackTracesArePostprocessedOnThreadsWithARuntimeThreadObject)
{
    GetTestMonoManager();
    const char* trace = "  at Game.Player.Jump () [0x00012] in <0d5c5d1ccd6a44eaad35c6b24f4465db>:0 \n";
    std::string onMain;
    // The main thread's result is the reference for the others. It has to differ from the input,
    // or a thread that did no processing would look right as well.
    PostprocessStacktrace(trace, onMain);
    ASSERT_FALSE(onMain.empty());
    ASSERT_NE(onMain, trace);

    LogCapture log;
    std::string onRuntimeThread = "unchanged";
    std::string onForeignThread = "unchanged";
    std::thread runtimeThread(
        [&]
        {
            // Attaches through Mono directly, so the engine's own attach count knows nothing of
            // this thread.
            MonoThread* thread = mono_thread_attach(mono_get_root_domain());
            PostprocessStacktrace(trace, onRuntimeThread);
            mono_thread_detach(thread);
        });
    runtimeThread.join();
    EXPECT_EQ(onRuntimeThread, onMain);
    // Has to be checked before the second thread starts, since both write to the same log and the
    // second one is expected to cause this message.
    EXPECT_EQ(log.Text().find("Thread is not attached to scripting runtime"), std::string::npos)
        << log.Text();

    std::thread foreignThread([&] { PostprocessStacktrace(trace, onForeignThread); });
    foreignThread.join();
    EXPECT_EQ(onForeignThread, "unchanged");
    EXPECT_NE(log.Text().find("Thread is not attached to scripting runtime"), std::string::npos);
}

namespace
{
// What an engine thread does between its waits: managed allocations in the managed state, from
// frames laid over those of its attach.
__attribute__((noinline, no_sanitize("address"))) void RunManagedWork()
{
    // Written through volatile so that the compiler keeps the zeroing. It overwrites what the
    // attach left on this part of the stack, where a stale pointer could pass for a live
    // reference, as Mono scans stacks conservatively.
    volatile uintptr_t frames[1024];
    for (volatile uintptr_t& word : frames)
        word = 0;
    // Marks the thread as running managed code for the allocations below. The mark ends with the
    // function, so the thread does not carry it into its wait, where it would hold up a
    // collection.
    MonoGCUnsafeRegion managed;
    for (int i = 0; i < 1000; ++i)
        mono_string_new(mono_get_root_domain(), "work");
}
} // namespace

// An attached thread waits in native code while another thread collects, twice in each of two
// attachments: the second attach marks the thread as running native code again (the runtime
// still knows it after its first detach, and unmarked, the first collection would wait for it
// forever), and each detach finds the runtime's thread object the collections moved.
TEST(MonoRuntime, AThreadAttachedAcrossCollectionsDetaches)
{
    GetTestMonoManager();
    std::mutex mutex;
    std::condition_variable changed;
    // The two threads take turns by this number: the worker sets 1 and 3 when it is about to wait,
    // the main thread sets 2 and 4 when its collections are done.
    int stage = 0;
    bool detached[2] = {};
    auto advance = [&](int to)
    {
        std::lock_guard<std::mutex> hold(mutex);
        stage = to;
        changed.notify_all();
    };
    auto await = [&](int at)
    {
        std::unique_lock<std::mutex> hold(mutex);
        // Tests for at least the wanted stage, so a thread that arrives late goes straight on, and
        // a wake-up without cause goes back to waiting.
        changed.wait(hold, [&] { return stage >= at; });
    };
    // The scripts' domain, as the loading thread attaches to it.
    MonoDomain* domain = mono_domain_get();
    std::thread worker(
        [&]
        {
            for (int round = 0; round < 2; ++round)
            {
                AttachCurrentThreadToRuntime(domain);
                RunManagedWork();
                // In round 0 this announces stage 1 and waits for 2; in round 1 it is 3 and 4. The
                // thread stays attached during the wait, which is the state the collections must
                // cope with.
                advance(1 + round * 2);
                await(2 + round * 2);
                detached[round] = DetachCurrentThreadFromRuntime();
            }
        });
    for (int round = 0; round < 2; ++round)
    {
        await(1 + round * 2);
        // Four collections, in turn of the youngest generation and of the oldest. The strings made
        // before each one are garbage at once and give the collector a reason to work.
        for (int collection = 0; collection < 4; ++collection)
        {
            for (int i = 0; i < 20000; ++i)
                mono_string_new(domain, "garbage that fills the nursery again");
            mono_gc_collect(collection % 2 ? mono_gc_max_generation() : 0);
        }
        advance(2 + round * 2);
    }
    worker.join();
    // A false here would mean that the detach no longer found the thread after its runtime object
    // had been moved.
    EXPECT_TRUE(detached[0]);
    EXPECT_TRUE(detached[1]);
}

namespace
{
MonoClassField* FixtureField(const char* className, const char* name)
{
    return mono_class_get_field_from_name(GetFixtureClass(className), name);
}

// The 0 is not a parameter count: Twice takes one parameter and is found with it as well.
ScriptingMethod* FixtureScriptingMethod(const char* className, const char* name)
{
    return GetTestMonoManager().GetMethodRegistry().GetMethod(GetFixtureClass(className), name, 0);
}
} // namespace

TEST(ScriptingGlue, ClassQueries)
{
    MonoManager& manager = GetTestMonoManager();
    MonoClass* glue = GetFixtureClass("Glue");
    MonoClass* base = GetFixtureClass("Base");
    ASSERT_NE(glue, nullptr);
    EXPECT_STREQ(GetScriptingClassName(glue), "Glue");
    EXPECT_STREQ(GetScriptingClassNamespace(glue), "VantuTests.Fixtures");
    // The assembly's name comes without a file extension.
    EXPECT_STREQ(GetScriptingClassAssemblyName(glue), "VantuEngineTests");
    EXPECT_EQ(GetScriptingClassParent(glue), base);
    EXPECT_TRUE(ScriptingClassIsSubclassOf(glue, base));
    // A class counts as a subclass of itself, but the relation does not run from base to derived.
    EXPECT_TRUE(ScriptingClassIsSubclassOf(glue, glue));
    EXPECT_FALSE(ScriptingClassIsSubclassOf(base, glue));
    EXPECT_TRUE(ScriptingClassIsEnum(GetFixtureClass("Shade")));
    EXPECT_FALSE(ScriptingClassIsEnum(glue));
    EXPECT_TRUE(ScriptingClassHasAttribute(glue, GetFixtureClass("MarkAttribute")));
    EXPECT_FALSE(ScriptingClassHasAttribute(base, GetFixtureClass("MarkAttribute")));
    // The short name is looked up among the engine's classes, so "Object" means the engine's own
    // and not System.Object.
    EXPECT_EQ(GetScriptingClassByName("Object"), manager.GetCommonClasses().engineObject);
    EXPECT_EQ(GetScriptingClassForClassID(ClassID_Component), manager.GetCommonClasses().component);
    {
        LogCapture log;
        // The second argument makes a miss silent: the result is null and the log stays empty.
        EXPECT_EQ(GetScriptingClassByName("NoSuchClass", true), nullptr);
        EXPECT_TRUE(log.Messages().empty());
    }

    MonoObject* instance = NewScriptingObject(glue);
    EXPECT_EQ(GetScriptingObjectClass(instance), glue);
    // Goes from the class to its System.Type and back, and must end at the same class.
    MonoObject* type = GetSystemTypeObject(glue);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(GetScriptingClassFromReflectionType(reinterpret_cast<MonoReflectionType*>(type)), glue);

    // Null in, nothing out.
    EXPECT_STREQ(GetScriptingClassName(nullptr), "");
    EXPECT_EQ(GetScriptingClassParent(nullptr), nullptr);
    EXPECT_FALSE(ScriptingClassIsSubclassOf(nullptr, base));
    EXPECT_EQ(GetScriptingObjectClass(nullptr), nullptr);
    EXPECT_EQ(GetSystemTypeObject(nullptr), nullptr);
    EXPECT_EQ(GetScriptingClassFromReflectionType(nullptr), nullptr);
}

TEST(ScriptingGlue, FieldQueries)
{
    MonoClass* glue = GetFixtureClass("Glue");
    MonoClass* mark = GetFixtureClass("MarkAttribute");
    EXPECT_TRUE(IsPublicField(FixtureField("Glue", "marked")));
    EXPECT_FALSE(IsPublicField(FixtureField("Glue", "hidden")));
    EXPECT_TRUE(ScriptingFieldHasAttribute(glue, FixtureField("Glue", "marked"), mark));
    EXPECT_FALSE(ScriptingFieldHasAttribute(glue, FixtureField("Glue", "hidden"), mark));
    MonoClass* list = GetScriptingFieldClass(FixtureField("Glue", "items"));
    EXPECT_TRUE(IsGenericListClass(list));
    EXPECT_FALSE(IsGenericListClass(glue));
    ASSERT_NE(GetListItemsField(list), nullptr);
    // This is the private array inside List<T>. With it, native code can reach the elements
    // without calling into managed code.
    EXPECT_STREQ(mono_field_get_name(GetListItemsField(list)), "_items");
    EXPECT_EQ(GetListItemsField(glue), nullptr);
    // The message gives the enum with its namespace but the class that holds the field by its
    // short name.
    EXPECT_EQ(FormatUnsupportedEnumFieldError(FixtureField("Glue", "shade")),
              "Unsupported enum type 'VantuTests.Fixtures.Shade' used for field 'shade' in class 'Glue'");
}

TEST(ScriptingGlue, MethodQueries)
{
    GetTestMonoManager();
    // A null class has two meanings here: Plain returns nothing, and methods without parameters
    // have no first one. Twice is static, so it is the one that needs no instance.
    struct Case
    {
        const char* name;
        int32_t parameters;
        bool instance;
        MonoClass* returns;
        MonoClass* firstParameter;
        bool marked;
    } cases[] = {
        {"Twice", 1, false, mono_get_int32_class(), mono_get_int32_class(), true},
        {"Name", 0, true, mono_get_string_class(), nullptr, false},
        {"Plain", 0, true, nullptr, nullptr, false},
    };
    for (const Case& c : cases)
    {
        ScriptingMethod* method = FixtureScriptingMethod("Glue", c.name);
        ASSERT_NE(method, nullptr) << c.name;
        EXPECT_STREQ(GetScriptingMethodName(method), c.name);
        EXPECT_EQ(GetScriptingMethodParamCount(method), c.parameters) << c.name;
        EXPECT_EQ(ScriptingMethodIsInstance(method), c.instance) << c.name;
        EXPECT_EQ(GetScriptingMethodReturnClass(method), c.returns) << c.name;
        EXPECT_EQ(GetScriptingMethodParamClass(method), c.firstParameter) << c.name;
        EXPECT_EQ(ScriptingMethodHasAttribute(method, GetFixtureClass("MarkAttribute")), c.marked) << c.name;
    }

    MonoObject* glue = NewScriptingObject(GetFixtureClass("Glue"));
    // Asks with the base class's method and an instance of the derived class, and must get the
    // override that a virtual call would run.
    ScriptingMethod* overridden = GetVirtualMethodForObject(FixtureScriptingMethod("Base", "Kind"), glue);
    ASSERT_NE(overridden, nullptr);
    EXPECT_EQ(mono_method_get_class(overridden->monoMethod), GetFixtureClass("Glue"));

    std::vector<ScriptingMethod*> methods;
    // Gives the methods the class declares itself, in declaration order. Kind is in the list
    // because Glue overrides it, not because it is inherited.
    CollectScriptingClassMethods(GetFixtureClass("Glue"), methods);
    std::vector<std::string> names;
    for (ScriptingMethod* method : methods)
        names.push_back(GetScriptingMethodName(method));
    // The compiler emits the constructor (it holds the field initialisers) first.
    const std::vector<std::string> declared = {".ctor", "Twice", "Name", "Plain", "Kind"};
    EXPECT_EQ(names, declared);
    // A null method is allowed and gives an empty name or a null class, as the class queries do
    // for a null class.
    EXPECT_STREQ(GetScriptingMethodName(nullptr), "");
    EXPECT_EQ(GetScriptingMethodReturnClass(nullptr), nullptr);
}

TEST(ScriptingGlue, ArraysOfReferences)
{
    GetTestMonoManager();
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_object_class(), 3);
    EXPECT_EQ(GetScriptingArrayLength(array), 3u);
    EXPECT_EQ(GetScriptingArrayLength(nullptr), 0u);
    MonoObject* text = reinterpret_cast<MonoObject*>(NewScriptingString("element"));
    SetScriptingArrayElement(array, 1, text);
    EXPECT_EQ(GetScriptingArrayElement(array, 1), text);
    // Elements that were never set are null, as in any new managed array.
    EXPECT_EQ(GetScriptingArrayElement(array, 0), nullptr);
    // The glue's address arithmetic must agree with Mono's, or native writes would land in the
    // wrong element.
    EXPECT_EQ(static_cast<void*>(GetScriptingArrayElementPointer(array, 2)),
              mono_array_addr_with_size(array, sizeof(MonoObject*), 2));
    // The general form takes the element size from the caller; with the size of a reference it
    // must give the same address as the form made for references.
    EXPECT_EQ(GetScriptingArrayElementAddress(array, 1, sizeof(MonoObject*)),
              static_cast<void*>(GetScriptingArrayElementPointer(array, 1)));

    Object* object = NewGameObject();
    // An object has one wrapper, so the callback form must hand out the same one as the direct
    // call.
    EXPECT_EQ(GetScriptingWrapperCallback(object, nullptr), GetScriptingWrapper(object));
    Object::Delete(object);
}
