// The native side of the input, screen, preference, keyboard, notification and banner internal
// calls, through the engine assembly's own members, with the platform seams replaced by
// recorders or left at their defaults.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Mono/MonoTestSupport.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIStyleRecord.h"
#include "Runtime/Mono/Bindings/BannerAdInterface.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/DeviceServicesInterface.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/Bindings/OnScreenKeyboardInterface.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
MonoClass* EngineClass(const char* name)
{
    return GetTestMonoManager().FindClass(name, "VantuEngine");
}

// Calls a method of an engine class; the exception it raised, or null.
MonoObject* Call(const char* className, const char* methodName, MonoObject* target,
                 std::vector<void*> arguments, MonoObject** result = nullptr)
{
    MonoClass* klass = EngineClass(className);
    MonoMethod* method =
        klass ? mono_class_get_method_from_name(klass, methodName, int(arguments.size())) : nullptr;
    EXPECT_NE(method, nullptr) << className << "." << methodName;
    // A missing method also returns null, like a call without an exception, but the expectation
    // above has already failed the test. In that case the caller's result is left untouched.
    if (!method)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* returned = mono_runtime_invoke(method, target, arguments.data(), &exception);
    if (result)
        *result = returned;
    return exception;
}

// Calls a method returning a boolean and fails the test when it raises. A null result reads as
// false, so a false answer means something only when no expectation failed.
bool CallBool(const char* className, const char* methodName, MonoObject* target,
              std::vector<void*> arguments = {})
{
    MonoObject* result = nullptr;
    EXPECT_EQ(Call(className, methodName, target, arguments, &result), nullptr) << methodName;
    return result && *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;
}

// Records requests as text without acting on them: a request to leave full screen does not change
// what IsFullScreen answers, which stays at its initial true.
struct RecordingDevice : DeviceServicesInterface
{
    void RequestResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override
    {
        requests.push_back(std::to_string(width) + "x" + std::to_string(height) +
                           (fullScreen ? " full " : " window ") + std::to_string(refreshRate));
    }
    bool IsFullScreen() override { return fullScreen; }
    void RequestSetFullscreen(bool value) override { requests.push_back(value ? "full" : "window"); }
    bool fullScreen = true;
    std::vector<std::string> requests;
};

// Each object records what is asked of it, under the name of the text it was opened with.
struct RecordingKeyboard : OnScreenKeyboardInterface
{
    // Refers to the keyboard that opened it and writes to it even from its destructor, so each
    // object must be destroyed before that keyboard is.
    struct Object : ScriptKeyboardObject
    {
        Object(RecordingKeyboard& keyboard, const std::string& name) : keyboard(keyboard), name(name) {}
        ~Object() override { keyboard.calls.push_back("delete " + name); }
        // The text, done and cancelled answers are fixed at values other than empty and false, so
        // an empty or false answer after Destroy cannot have come from this object.
        std::string GetText() override { return "shown text"; }
        void SetText(const std::string& text) override { keyboard.calls.push_back(name + " set " + text); }
        bool IsActive() override { return keyboard.active; }
        bool IsDone() override { return true; }
        bool WasCanceled() override { return true; }
        void SetActive(bool active) override
        {
            keyboard.calls.push_back(name + (active ? " show again" : " hide"));
            // The flag belongs to the keyboard, not to the object: hiding one object makes the
            // others answer inactive too.
            keyboard.active = active;
        }
        RecordingKeyboard& keyboard;
        std::string name;
    };
    ScriptKeyboardObject* Open(const std::string& text, const std::string&,
                               const OnScreenKeyboardOptions&) override
    {
        calls.push_back("open " + text);
        active = true;
        // Ownership passes to the caller. The recorder keeps no pointer, so an object's end is
        // seen only through the "delete" entry its destructor writes.
        return new Object(*this, text);
    }
    bool active = false;
    std::vector<std::string> calls;
};

// Answers with a 300 by 40 banner in a 1000 by 500 parent, from which the expected centres are
// worked out, and records where the banner is placed.
struct RecordingBanner : BannerAdInterface
{
    void GetBannerSize(void*, float& width, float& height) override { width = 300.0f, height = 40.0f; }
    void GetParentSize(void*, float& width, float& height) override { width = 1000.0f, height = 500.0f; }
    void PositionForUserLayout(void*, float x, float y) override { placed.push_back({x, y}); }
    bool SupportsMediumRectangle() override { return mediumRectangle; }
    bool mediumRectangle = false;
    std::vector<Vector2f> placed;
};
} // namespace

TEST(DeviceServicesBindings, FullScreenRequestsOnlyChangesAndResolutionsForwardTheirRate)
{
    GetTestMonoManager();
    RecordingDevice device;
    SetDeviceServicesInterface(&device);
    MonoBoolean yes = 1, no = 0;
    // The device already reports full screen, so this call must leave no request. The next one
    // differs from the device's state and gives "window".
    Call("Screen", "set_fullScreen", nullptr, {&yes});
    Call("Screen", "set_fullScreen", nullptr, {&no});
    int32_t width = 320, height = 480, rate = 30;
    // Three arguments select the overload without a rate, which reaches the device as 0. Four
    // select the one that forwards 30.
    Call("Screen", "SetResolution", nullptr, {&width, &height, &yes});
    Call("Screen", "SetResolution", nullptr, {&width, &height, &no, &rate});
    // Uninstalled before the comparison, as the device is a local of this test.
    SetDeviceServicesInterface(nullptr);
    const std::vector<std::string> expected = {"window", "320x480 full 0", "320x480 window 30"};
    EXPECT_EQ(device.requests, expected);
}

TEST(DeviceServicesBindings, ARefusedPreferenceRaisesTheExceptionAndReadsAnswerTheirDefaults)
{
    GetTestMonoManager();
    // The default store (no platform installed here) refuses every write.
    int32_t value = 3;
    float number = 1.5f;
    const struct
    {
        const char* setter;
        // Numbers are given by address and the string as the object itself, so one loop can pass
        // all three setters their argument.
        void* value;
    } setters[] = {{"SetInt", &value}, {"SetFloat", &number}, {"SetString", NewScriptingString("text")}};
    for (const auto& s : setters)
    {
        MonoObject* exception = Call("PlayerPrefs", s.setter, nullptr, {NewScriptingString("key"), s.value});
        ASSERT_NE(exception, nullptr) << s.setter;
        EXPECT_STREQ(mono_class_get_name(mono_object_get_class(exception)), "PlayerPrefsException");
        // The extracted message begins with the exception's class name and a colon, followed by
        // the text it was raised with.
        EXPECT_EQ(ExtractExceptionMessageAndStackTrace(exception).message,
                  "PlayerPrefsException: Could not store preference value");
    }
    MonoObject* result = nullptr;
    // Differs from the 3 that SetInt tried to store under the same key, so 9 shows that the
    // refused write left nothing behind.
    int32_t fallback = 9;
    Call("PlayerPrefs", "GetInt", nullptr, {NewScriptingString("key"), &fallback}, &result);
    EXPECT_EQ(*static_cast<int32_t*>(mono_object_unbox(result)), 9);
    Call("PlayerPrefs", "GetString", nullptr, {NewScriptingString("key")}, &result);
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<MonoString*>(result)), "");
    EXPECT_FALSE(CallBool("PlayerPrefs", "HasKey", nullptr, {NewScriptingString("key")}));
}

TEST(DeviceServicesBindings, EachScriptKeyboardOwnsItsObjectAndAnswersEmptyAfterDestroy)
{
    GetTestMonoManager();
    RecordingKeyboard keyboard;
    SetOnScreenKeyboardInterface(&keyboard);
    MonoClass* klass = EngineClass("TouchScreenKeyboard");
    // The seven parameters are the text, the type, four flags and a last reference argument, which
    // the lambda below passes as null.
    MonoMethod* ctor = mono_class_get_method_from_name(klass, ".ctor", 7);
    int32_t type = 0;
    MonoBoolean no = 0, yes = 1;
    auto open = [&](const char* text)
    {
        // The constructor is invoked separately on the new object, and it is this call that opens
        // the keyboard and adds the "open" entry.
        MonoObject* object = NewScriptingObject(klass);
        MonoObject* exception = nullptr;
        void* arguments[] = {NewScriptingString(text), &type, &no, &no, &no, &no, nullptr};
        mono_runtime_invoke(ctor, object, arguments, &exception);
        EXPECT_EQ(exception, nullptr) << text;
        return object;
    };
    MonoObject* first = open("first");
    MonoObject* second = open("second");
    // True because opening a keyboard sets the recorder's shared flag.
    EXPECT_TRUE(CallBool("TouchScreenKeyboard", "get_active", first));
    EXPECT_TRUE(CallBool("TouchScreenKeyboard", "get_done", first));
    // Each call reaches the object of the script keyboard it is made on.
    Call("TouchScreenKeyboard", "set_active", first, {&no});
    Call("TouchScreenKeyboard", "set_active", first, {&yes});
    Call("TouchScreenKeyboard", "set_text", second, {NewScriptingString("typed")});
    Call("TouchScreenKeyboard", "set_active", second, {&no});

    Call("TouchScreenKeyboard", "Destroy", first, {});
    Call("TouchScreenKeyboard", "Destroy", first, {}); // twice: nothing left to free
    MonoObject* text = nullptr;
    Call("TouchScreenKeyboard", "get_text", first, {}, &text);
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<MonoString*>(text)), "");
    EXPECT_FALSE(CallBool("TouchScreenKeyboard", "get_active", first));
    EXPECT_FALSE(CallBool("TouchScreenKeyboard", "get_done", first));
    EXPECT_FALSE(CallBool("TouchScreenKeyboard", "get_wasCanceled", first));
    // With its object gone, neither this call nor the next may reach the recorder: the expected
    // list has no "first set ignored" and no second "first show again".
    Call("TouchScreenKeyboard", "set_text", first, {NewScriptingString("ignored")});
    Call("TouchScreenKeyboard", "set_active", first, {&yes});
    // Destroyed while the recorder is still alive, since the object's destructor appends to its
    // list.
    Call("TouchScreenKeyboard", "Destroy", second, {});
    SetOnScreenKeyboardInterface(nullptr);
    // The exact order is compared, so a repeated "delete first" from the second Destroy would fail
    // as surely as a missing entry.
    const std::vector<std::string> expected = {"open first",       "open second",      "first hide",
                                               "first show again", "second set typed", "second hide",
                                               "delete first",     "delete second"};
    EXPECT_EQ(keyboard.calls, expected);
}

TEST(DeviceServicesBindings, ReleasesFromOtherThreadsWaitForTheMainThreadInOrder)
{
    // Static so that the lambda below can use it without a capture, as only a captureless lambda
    // converts to a plain function pointer. It outlives the test body, hence the clear for a
    // repeated run.
    static std::vector<intptr_t> released;
    released.clear();
    HandleRecordRelease record = [](void* r) { released.push_back(reinterpret_cast<intptr_t>(r)); };
    std::thread finalizer(
        [&]
        {
            // The small integers are only tags for the order of release and are never
            // dereferenced. The null record must be dropped, as no 0 appears in the expected list.
            ReleaseHandleRecordOnMainThread(record, reinterpret_cast<void*>(1));
            ReleaseHandleRecordOnMainThread(record, reinterpret_cast<void*>(2));
            ReleaseHandleRecordOnMainThread(record, nullptr);
        });
    // Joining first makes the check below free of a race: whatever the thread released directly
    // would be in the list by now.
    finalizer.join();
    EXPECT_TRUE(released.empty());
    // A release on the main thread first runs the waiting ones, then its own, which gives 1, 2, 3
    // rather than 3 first.
    ReleaseHandleRecordOnMainThread(record, reinterpret_cast<void*>(3));
    const std::vector<intptr_t> expected = {1, 2, 3};
    EXPECT_EQ(released, expected);
}

// A GUI window keeps its style record's address between the events that declare it: the style's
// finalizer, on the collector's thread, leaves the record to the main thread's next release.
TEST(DeviceServicesBindings, AStyleFinalizedOnAnotherThreadKeepsItsRecordUntilTheMainThreadReleases)
{
    GetTestMonoManager();
    MonoObject* style = mono_object_new(mono_get_root_domain(), EngineClass("GUIStyle"));
    ASSERT_NE(style, nullptr);
    // mono_object_new only allocates, so the constructor has to be called before the style has a
    // record.
    ASSERT_EQ(Call("GUIStyle", ".ctor", style, {}), nullptr);
    ASSERT_EQ(Call("GUIStyle", "set_name", style, {NewScriptingString("title")}), nullptr);
    // The address is taken now because the style no longer gives it after Cleanup.
    const GUIStyle* record = static_cast<const GUIStyle*>(GetHandleRecord(style));
    ASSERT_NE(record, nullptr);
    std::thread finalizer(
        [&]
        {
            // A thread the runtime did not start has to be attached before it runs managed code,
            // and is detached again before it ends.
            AttachCurrentThreadToRuntime(mono_get_root_domain());
            EXPECT_EQ(Call("GUIStyle", "Cleanup", style, {}), nullptr);
            DetachCurrentThreadFromRuntime();
        });
    finalizer.join();
    // The style lets go of its record at once, while the record itself lives on. Reading the name
    // through the old address is valid only up to the deferred release below.
    EXPECT_EQ(GetHandleRecord(style), nullptr);
    EXPECT_EQ(record->name, "title") << "the record is still there for the main thread";
    ProcessDeferredHandleReleases();
}

TEST(DeviceServicesBindings, BannerPlacementAndTypesFollowThePlatform)
{
    GetTestMonoManager();
    RecordingBanner banner;
    SetBannerAdInterface(&banner);
    const struct
    {
        Vector2f normalized;
        // The horizontal position is ignored: x is half the parent's width, 500, even for 0.7. The
        // vertical one gives the top edge, to which half the banner's height is added: 0.5 * 500 +
        // 20 = 270, and 1.0 * 500 + 20 = 520.
        Vector2f centre;
    } moves[] = {
        {{0.0f, 0.0f}, {500.0f, 20.0f}}, {{0.7f, 1.0f}, {500.0f, 520.0f}}, {{0.0f, 0.5f}, {500.0f, 270.0f}}};
    // An arbitrary value that is not null. The recorder ignores the banner it is given, so the
    // handle is never dereferenced there.
    void* handle = reinterpret_cast<void*>(8);
    for (const auto& move : moves)
    {
        Vector2f position = move.normalized;
        Call("ADBannerView", "INTERNAL_CALL_Native_MoveBanner", nullptr, {&handle, &position});
    }
    // Ends the test on a wrong count, since the loop below indexes three placements.
    ASSERT_EQ(banner.placed.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(banner.placed[i], moves[i].centre) << i;

    const struct
    {
        int32_t type;
        bool medium;
        bool available;
    } types[] = {{0, false, true}, {1, false, false}, {1, true, true}, {2, true, false}, {-1, true, false}};
    // Type 0 is available without medium rectangles and type 1 only with them. Types 2 and -1 are
    // refused even where the platform supports them. The copy gives the call an address that is
    // not const.
    for (auto t : types)
    {
        banner.mediumRectangle = t.medium;
        EXPECT_EQ(CallBool("ADBannerView", "Native_BannerTypeAvailable", nullptr, {&t.type}), t.available)
            << t.type;
    }
    SetBannerAdInterface(nullptr);
}
