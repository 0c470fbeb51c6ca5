/*
 * Gives the managed tests a small player to run in: a clock that moves only when told, in-memory
 * touches, keyboard, notifications and displays, and the global managers that scripts need.
 * StartManagedTestPlatform creates and installs all of this and registers the internal calls
 * behind VantuTests.TestPlatform. Tests change the state through those calls, and a frame, begun
 * by BeginManagedTestFrame, moves the clock and shows the touches and mouse set since the last
 * one. The services are handed over by address, so they are globals that live as long as the
 * process. DrainManagedTestPlatform comes after the last test, to let finalizers run and release
 * what they held.
 */
#include "ManagedHost/ManagedTestPlatform.h"
#include "ManagedHost/ManagedTestAssets.h"
#include "ManagedHost/ManagedTestAudio.h"
#include "ManagedHost/ManagedTestFrames.h"
#include "ManagedHost/ManagedTestGameCenter.h"
#include "ManagedHost/ManagedTestGUI.h"
#include "ManagedHost/ManagedTestRendering.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/UI/VantuAds.h"
#include "Classes/Vantu/iPhoneWWW.h"
#include "Platform/System/SystemInfo.h"
#include "Platform/Threads/MainQueue.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ParticleSystemInterface.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"
#include "Runtime/GfxDevice/TriangleStripifier.h"
#include "Runtime/Mono/Bindings/BannerAdInterface.h"
#include "Runtime/Mono/Bindings/DeviceServicesInterface.h"
#include "Runtime/Mono/Bindings/DisplayListInterface.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/Bindings/LocalNotificationInterface.h"
#include "Runtime/Mono/Bindings/OnScreenKeyboardInterface.h"
#include "Runtime/Mono/Bindings/TouchInputInterface.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/NativeMessages.h"
#include "Runtime/Mono/PendingStaticCallbacks.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Player/Loading/AsyncOperation.h"
#include "Runtime/Player/Startup/PlayerLoopHooks.h"
#include "Runtime/Shaders/Textures/Image.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Platform/Network/Reachability.h"
#include "Platform/UI/AlertView.h"

namespace
{
// Seconds since the start, moved on only by BeginManagedTestFrame. Game time therefore stands
// still between frames, however long a test really takes.
double g_Clock = 0.0;

double TestClock()
{
    return g_Clock;
}

// Touches set during a frame become visible in the next one, as the platform's table does.
class TestTouchTable : public TouchInputInterface
{
  public:
    // Counts the touches of the current frame only; those still pending stay unseen until
    // NewFrame.
    int32_t GetTouchCount() override { return int32_t(visible.size()); }
    bool GetTouch(int32_t index, ScriptTouch& touch) override
    {
        // An index outside the list leaves the caller's touch as it was.
        if (index < 0 || index >= int32_t(visible.size()))
            return false;
        touch = visible[index];
        return true;
    }
    // The size is that of the member array, three floats. The parameter is really a pointer, so
    // its own sizeof would give the size of an address.
    void GetAcceleration(float out[3]) override { std::memcpy(out, acceleration, sizeof(acceleration)); }
    void SetCompensateSensors(bool value) override { compensate = value; }

    // A touch lasts for one frame: a finger set before frame 1 and not again before frame 2 is
    // counted in frame 1 and gone in frame 2. To hold a finger down, a test sets it before every
    // frame.
    void NewFrame()
    {
        visible.clear();
        // The map runs in rising order of finger, so index 0 is the lowest finger, in whatever
        // order the test set them.
        for (auto& [finger, touch] : pending)
            visible.push_back(touch);
        pending.clear();
    }

    // One entry for each finger, so setting a finger twice before a frame keeps the later touch
    // only.
    std::map<int32_t, ScriptTouch> pending;
    std::vector<ScriptTouch> visible;
    float acceleration[3] = {};
    bool compensate = false;
};

// The one keyboard that every script keyboard's object drives.
class TestKeyboard : public OnScreenKeyboardInterface
{
  public:
    // Starts a new showing: the result of the previous one is cleared, and shows counts it whether
    // it came from Open or from an existing object's SetActive.
    void Show(const std::string& shownText, const std::string& shownPlaceholder,
              const OnScreenKeyboardOptions& shownOptions)
    {
        text = shownText;
        placeholder = shownPlaceholder;
        options = shownOptions;
        active = true;
        done = canceled = false;
        ++shows;
    }
    ScriptKeyboardObject* Open(const std::string& shownText, const std::string& shownPlaceholder,
                               const OnScreenKeyboardOptions& shownOptions) override
    {
        Show(shownText, shownPlaceholder, shownOptions);
        // Inside this class, Object means the nested keyboard object below and not the engine's
        // Object. The test keyboard keeps no pointer to it and never deletes it.
        return new Object(*this, shownPlaceholder, shownOptions);
    }
    void SetInputHidden(bool hidden) override { inputHidden = hidden; }

    // The state of the keyboard on the screen, shared by all script objects. KeyboardState reads
    // it, and FinishKeyboard changes it as the user would.
    std::string text, placeholder;
    OnScreenKeyboardOptions options;
    bool active = false, done = false, canceled = false, inputHidden = false;
    int shows = 0;

  private:
    // Shown again as it was opened, without a text of its own.
    class Object : public ScriptKeyboardObject
    {
      public:
        // Placeholder and options are copied, so this object can be shown again as it was opened
        // even when another keyboard has been opened since.
        Object(TestKeyboard& keyboard, const std::string& placeholder, const OnScreenKeyboardOptions& options)
            : m_Keyboard(keyboard), m_Placeholder(placeholder), m_Options(options)
        {
        }
        // Text and flags come from the shared keyboard: after two Opens, both objects report the
        // text of the second.
        std::string GetText() override { return m_Keyboard.text; }
        void SetText(const std::string& value) override { m_Keyboard.text = value; }
        bool IsActive() override { return m_Keyboard.active; }
        bool IsDone() override { return m_Keyboard.done; }
        bool WasCanceled() override { return m_Keyboard.canceled; }
        // Showing again empties the text and clears done and canceled. Hiding changes only active,
        // so a result set by FinishKeyboard can still be read.
        void SetActive(bool shown) override
        {
            if (shown)
                m_Keyboard.Show("", m_Placeholder, m_Options);
            else
                m_Keyboard.active = false;
        }

      private:
        TestKeyboard& m_Keyboard;
        std::string m_Placeholder;
        OnScreenKeyboardOptions m_Options;
    };
};

// The defaults tell what a script never set: "(none)" means that no text was given, while "(null)"
// means that a null was passed.
struct TestNotification
{
    double fireDate = -1.0;
    std::string body = "(none)";
    std::string action = "(none)";
};

// Each notification is a heap object behind an opaque pointer, which must come from
// CreateNotification. The live count shows a test whether scripts released all that they created.
class TestNotifications : public LocalNotificationInterface
{
  public:
    void* CreateNotification() override
    {
        ++live;
        return new TestNotification();
    }
    void ReleaseNotification(void* notification) override
    {
        --live;
        delete static_cast<TestNotification*>(notification);
    }
    void SetFireDate(void* notification, double seconds) override
    {
        static_cast<TestNotification*>(notification)->fireDate = seconds;
    }
    void SetAlertBody(void* notification, const char* text) override
    {
        // A null is replaced by a visible text, since a std::string cannot be assigned from a null
        // pointer.
        static_cast<TestNotification*>(notification)->body = text ? text : "(null)";
    }
    void SetAlertAction(void* notification, const char* text) override
    {
        static_cast<TestNotification*>(notification)->action = text ? text : "(null)";
    }
    void Schedule(void* notification) override
    {
        // A copy is stored, so changing or releasing the notification afterwards does not alter
        // what was scheduled.
        scheduled.push_back(*static_cast<TestNotification*>(notification));
    }
    bool SupportsScheduledNotifications() override { return true; }
    // Only the schedule is emptied; live notifications and the received count stay.
    void CancelAll() override { scheduled.clear(); }
    int32_t GetReceivedCount() override { return received; }
    void ClearReceived() override { received = 0; }

    int live = 0;
    int received = 0;
    std::vector<TestNotification> scheduled;
};

// Handles are small numbers; display n is n * 100 by n * 10 pixels.
class TestDisplays : public DisplayListInterface
{
  public:
    void GetRenderingSize(void* display, int32_t& width, int32_t& height) override
    {
        const intptr_t n = reinterpret_cast<intptr_t>(display);
        // The null handle gets the interface's default answer, since the rule below would give it
        // a size of 0 by 0.
        if (n == 0)
            return DisplayListInterface::GetRenderingSize(display, width, height);
        width = int32_t(n * 100);
        height = int32_t(n * 10);
    }
    // Above 32 bits, so that a handle cut to a word shows.
    void GetRenderingBuffers(void* display, void*& color, void*& depth) override
    {
        // Display 3 gets the high bit plus 6 for colour and plus 7 for depth. Colour is always
        // even and depth odd, so no two buffers share a handle.
        const uintptr_t n = uintptr_t(display);
        color = reinterpret_cast<void*>(kHighHandleBits | (n * 2));
        depth = reinterpret_cast<void*>(kHighHandleBits | (n * 2 + 1));
    }
    // Bit 40 needs a 64-bit uintptr_t. A handle cut to 32 bits loses it: display 3's colour would
    // come back as plain 6.
    static constexpr uintptr_t kHighHandleBits = uintptr_t(1) << 40;
};

TestTouchTable g_Touches;
TestKeyboard g_Keyboard;
TestNotifications g_Notifications;
TestDisplays g_Displays;
} // namespace

// The start shared by NextFrame here and by FrameStep, which adds the scripts' passes. The order
// matters: the input's new frame, then what the test set, then the clock, then the processing of
// the input.
void BeginManagedTestFrame(float seconds)
{
    // Runs first, so that what the platform's services posted since the last frame has taken
    // effect before this frame's input and scripts.
    Platform::RunMainThreadCalls();
    if (InputManager* input = GetInputManager())
        input->NewInputFrame();
    // What SetTouch stored since the last frame becomes the current touches here, and older
    // touches end.
    g_Touches.NewFrame();
    ApplyManagedTestMouse();
    // Moved before the time manager's update, which reads it through TestClock; the other way
    // round, each frame would report the step of the frame before.
    g_Clock += seconds;
    if (TimeManager* time = GetTimeManager())
        time->Update();
    if (InputManager* input = GetInputManager())
        input->ProcessInput();
}

namespace
{
// One frame as the player loop orders it, without the scripts' passes: what the platform's
// services delivered to the main thread, the input and the clock of the new frame, then the
// delayed calls (coroutines, delayed destruction) at each of the loop's points; the particle
// systems are stepped around the late point, as the player loop does.
void TestPlatform_NextFrame(float seconds)
{
    // Unlike FrameStep, this runs no behaviour's Update, FixedUpdate or LateUpdate; what moves on
    // is the animation, the delayed calls and the particles.
    BeginManagedTestFrame(seconds);
    // Animations advance (and fire their events) in the frame, before the delayed calls.
    if (PlayerLoopHook animate = GetPlayerLoopHooks().LegacyAnimationUpdate)
        animate();
    // May be null, in which case the frame goes on without delayed calls. The points are visited
    // once each in the order listed, so the fixed-step point also runs once, however many fixed
    // steps the seconds would hold.
    DelayedCallManager* calls = GetDelayedCallManager();
    if (calls)
        for (int32_t point : {kCallAtFrameStart, kCallAfterFixedStep, kCallAfterUpdate})
            calls->Update(point);
    GetParticleSystemInterface().BeginUpdateAll();
    GetParticleSystemInterface().EndUpdateAll();
    // Last, so that calls waiting for the end of the frame come after everything else in it.
    if (calls)
        calls->Update(kCallAtEndOfFrame);
}

// Waits up to the seconds for a call posted to the main thread (a web request's events), then
// runs what is queued; true when something arrived.
MonoBoolean TestPlatform_PumpMainThread(float seconds)
{
    // The answer is kept before the calls run, because running them empties the queue. Neither the
    // clock nor the input moves here, so a test can wait for an event without a frame passing.
    const bool arrived = Platform::WaitForMainThreadCalls(seconds);
    Platform::RunMainThreadCalls();
    return arrived ? 1 : 0;
}

// The console text printed while capturing, still printed as usual. The kit's callbacks print
// from its own threads too (one line per achievement image), so the text is appended under a lock.
std::mutex g_ConsoleLock;
// Read and written only while g_ConsoleLock is held.
std::string g_Console;
// Used only by TestPlatform_CaptureConsole; the hook, which may run on other threads, does not
// look at it.
bool g_Capturing = false;

// Takes a line as a format and its arguments, as vprintf does, and may run on any thread that
// prints. It returns 1 in every case, also when nothing was appended.
int CaptureConsoleLine(int, const char* format, va_list args)
{
    // An argument list can be walked only once, so the measuring pass uses a copy and leaves the
    // original for the real formatting.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // An empty line, or a negative length from a failed format, adds nothing.
    if (length > 0)
    {
        // One byte more for the terminator that vsnprintf writes: "abc" has length 3, needs a
        // buffer of 4 and is cut back to 3 before it is appended.
        std::string text(size_t(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(size_t(length));
        // The text is already formatted, so other threads wait only while it is appended.
        std::lock_guard<std::mutex> lock(g_ConsoleLock);
        g_Console += text;
    }
    return 1;
}

// Switching off empties the text just as switching on does, so a test reads CapturedConsole before
// it stops capturing.
void TestPlatform_CaptureConsole(MonoBoolean on)
{
    g_Capturing = on != 0;
    {
        std::lock_guard<std::mutex> lock(g_ConsoleLock);
        g_Console.clear();
    }
    // Set after the text is cleared, so that a line printed as soon as the hook is in place is not
    // lost.
    SetConsolePrintHook(g_Capturing ? &CaptureConsoleLine : nullptr);
}

MonoString* TestPlatform_CapturedConsole()
{
    std::string text;
    {
        // Copied under the lock and turned into a managed string after it, so printing threads do
        // not wait for the managed allocation.
        std::lock_guard<std::mutex> lock(g_ConsoleLock);
        text = g_Console;
    }
    return NewScriptingString(text);
}

// Goes straight to the input manager, unlike touches and the mouse, which are kept until the next
// frame begins.
void TestPlatform_SetKey(int32_t code, MonoBoolean down)
{
    if (InputManager* input = GetInputManager())
        input->SetKeyState(code, down != 0);
}

// Stores the finger's touch for the next frame; the position and the raw position are the same
// here.
void TestPlatform_SetTouch(int32_t finger, float x, float y, int32_t phase, int32_t taps)
{
    ScriptTouch touch = {};
    touch.fingerId = finger;
    touch.position[0] = touch.rawPosition[0] = x;
    touch.position[1] = touch.rawPosition[1] = y;
    touch.tapCount = taps;
    touch.phase = phase;
    // The movement since the finger's touch of the frame shown now, as the platform reports it.
    if (phase != 0)
        for (const ScriptTouch& shown : g_Touches.visible)
            if (shown.fingerId == finger)
            {
                touch.deltaPosition[0] = x - shown.position[0];
                touch.deltaPosition[1] = y - shown.position[1];
            }
    g_Touches.pending[finger] = touch;
}

void TestPlatform_TypeText(MonoString* text)
{
    if (InputManager* input = GetInputManager())
        input->AddInputString(ScriptingStringToUTF8(text));
}

// Visible at once and kept until set again, as no frame copies or clears it.
void TestPlatform_SetAcceleration(float x, float y, float z)
{
    g_Touches.acceleration[0] = x;
    g_Touches.acceleration[1] = y;
    g_Touches.acceleration[2] = z;
}

// The device language the player reads from its environment; null goes back to the environment's.
void TestPlatform_SetDeviceLanguage(MonoString* code)
{
    // Null is handled apart, because the conversion gives a std::string, which could pass an empty
    // code but never a null pointer.
    if (code)
        Platform::SetDeviceLanguage(ScriptingStringToUTF8(code).c_str());
    else
        Platform::SetDeviceLanguage(nullptr);
}

MonoBoolean TestPlatform_SensorsCompensated()
{
    return g_Touches.compensate;
}

void TestPlatform_SetScreenSize(int32_t width, int32_t height)
{
    UpdateRenderingResolution(uint32_t(width), uint32_t(height));
}

// The dots per inch the device model gives, replaced while a test needs another (0 included:
// a device that reports none); everything else is still the platform's answer.
class TestScreenDensity : public DeviceServicesInterface
{
  public:
    // Calls are forwarded without a check, so inner must be set before this object is installed
    // and for as long as it is.
    ScriptResolution GetCurrentResolution() override { return inner->GetCurrentResolution(); }
    void RequestResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override
    {
        inner->RequestResolution(width, height, fullScreen, refreshRate);
    }
    float GetDPI() override { return dpi; }
    bool IsFullScreen() override { return inner->IsFullScreen(); }
    void RequestSetFullscreen(bool fullScreen) override { inner->RequestSetFullscreen(fullScreen); }
    std::string GetOperatingSystem() override { return inner->GetOperatingSystem(); }
    std::string GetGraphicsDeviceVersion() override { return inner->GetGraphicsDeviceVersion(); }
    int32_t GetGraphicsShaderLevel() override { return inner->GetGraphicsShaderLevel(); }
    std::string GetDeviceUniqueIdentifier() override { return inner->GetDeviceUniqueIdentifier(); }
    std::string GetDeviceName() override { return inner->GetDeviceName(); }
    std::string GetDeviceModel() override { return inner->GetDeviceModel(); }
    int32_t GetDeviceGeneration() override { return inner->GetDeviceGeneration(); }

    // The interface that was replaced, and also the mark that a replacement is in place: null
    // means that the platform's own is installed.
    DeviceServicesInterface* inner = nullptr;
    float dpi = 0.0f;
};
TestScreenDensity g_ScreenDensity;

// A negative value gives the device model's density back.
void TestPlatform_SetScreenDpi(float dpi)
{
    if (dpi < 0.0f)
    {
        // Skipped when nothing was replaced, so a test may give the density back twice, or without
        // having set one.
        if (g_ScreenDensity.inner)
            SetDeviceServicesInterface(g_ScreenDensity.inner);
        g_ScreenDensity.inner = nullptr;
        return;
    }
    // Only the first call saves the platform's interface and installs this one; later calls just
    // change the number. Saving again would make this object its own inner, and each forwarded
    // call would then call itself without end.
    if (!g_ScreenDensity.inner)
    {
        g_ScreenDensity.inner = &GetDeviceServicesInterface();
        SetDeviceServicesInterface(&g_ScreenDensity);
    }
    g_ScreenDensity.dpi = dpi;
}

// An autocorrecting, multiline keyboard of type 0, opened for the first time with text "hi" and
// placeholder "name", gives "hi|name|0|am|shown|1|field". The parts are not escaped, so a "|" in
// the text would look like a separator.
MonoString* TestPlatform_KeyboardState()
{
    const std::string state =
        g_Keyboard.text + "|" + g_Keyboard.placeholder + "|" +
        std::to_string(g_Keyboard.options.keyboardType) + "|" +
        (g_Keyboard.options.autocorrection ? "a" : "") + (g_Keyboard.options.multiline ? "m" : "") +
        (g_Keyboard.options.secure ? "s" : "") + (g_Keyboard.options.alert ? "!" : "") + "|" +
        (g_Keyboard.active ? "shown" : "hidden") + "|" + std::to_string(g_Keyboard.shows) + "|" +
        (g_Keyboard.inputHidden ? "no field" : "field");
    return NewScriptingString(state);
}

// Ends the showing as the user would. Exactly one of done and canceled becomes true, and the text
// is taken over in both cases.
void TestPlatform_FinishKeyboard(MonoString* text, MonoBoolean cancel)
{
    g_Keyboard.text = ScriptingStringToUTF8(text);
    g_Keyboard.active = false;
    g_Keyboard.done = cancel == 0;
    g_Keyboard.canceled = cancel != 0;
}

int32_t TestPlatform_LiveNotifications()
{
    return g_Notifications.live;
}

MonoString* TestPlatform_ScheduledNotification(int32_t index)
{
    // An index without a notification gives null, which a test can tell from any scheduled text.
    if (index < 0 || index >= int32_t(g_Notifications.scheduled.size()))
        return nullptr;
    const TestNotification& n = g_Notifications.scheduled[index];
    // The date is cut to whole seconds, so 12.9 reads as 12. A notification scheduled with nothing
    // set gives "-1|(none)|(none)".
    return NewScriptingString(std::to_string(int64_t(n.fireDate)) + "|" + n.body + "|" + n.action);
}

int32_t TestPlatform_ScheduledCount()
{
    return int32_t(g_Notifications.scheduled.size());
}

// Raises only the count; the scheduled list stays as it is, and no content goes with it.
void TestPlatform_ReceiveNotification()
{
    ++g_Notifications.received;
}

// The array holds pointer-sized handles, numbers as TestDisplays expects them. A null array counts
// as an empty list, and the callback is queued and the list rebuilt all the same.
void TestPlatform_RebuildDisplays(MonoArray* handles)
{
    std::vector<void*> list;
    for (uintptr_t i = 0; handles && i < mono_array_length(handles); ++i)
        list.push_back(mono_array_get(handles, void*, i));
    QueueDisplaysUpdatedCallback();
    RecreateScriptDisplayList(list.data(), list.size());
}

void TestPlatform_InvokePendingStaticCallbacks()
{
    InvokePendingStaticCallbacks();
}

void TestPlatform_UpdateBannerAds()
{
    UpdateBannerAds();
}

void TestPlatform_ClickBanner()
{
    NotifyScriptsBannerWasClicked();
}

// The stand-in banner's centre, "x,y", and whether it is shown.
MonoString* TestPlatform_BannerState(void* banner)
{
    // The cast is unchecked: the handle must be a BannerStandIn, which is why
    // StartManagedTestPlatform removes the platform's banner service.
    const BannerStandIn* standIn = static_cast<const BannerStandIn*>(banner);
    // The coordinates are cut to whole numbers: a visible banner centred at 160.5 and 25 gives
    // "160,25 shown".
    return NewScriptingString(std::to_string(int(standIn->centre[0])) + "," +
                              std::to_string(int(standIn->centre[1])) +
                              (standIn->visible ? " shown" : " hidden"));
}

// The user defaults forgotten and read again from their file, as a new run of the player would.
void TestPlatform_ReloadPreferences()
{
    Platform::LoadUserDefaults();
}

// Replaces the preferences file with the given bytes.
void TestPlatform_DamagePreferencesFile(MonoString* content)
{
    // Written in binary mode, so line ends stay as given, and closed when the function returns.
    // The preferences already in memory do not change until ReloadPreferences reads the file.
    std::ofstream file(Platform::GetUserDefaultsFilePath(), std::ios::binary | std::ios::trunc);
    file << ScriptingStringToUTF8(content);
}

// A plain material with the name, for scripts that cannot make one themselves.
MonoObject* TestPlatform_NewMaterial(MonoString* name)
{
    Object* material = Object::Produce(ClassID_Material, 0, kMemBaseObject, kCreateObjectDefault);
    if (!material)
        return nullptr;
    // An object made directly has to be brought up by hand: defaults first, then the name, then
    // the awake step, and only then the managed wrapper handed to the script.
    material->Reset();
    material->SetName(ScriptingStringToUTF8(name).c_str());
    material->AwakeAfterLoad(0);
    return GetScriptingWrapper(material);
}

// Fixed steps of the 2D world, with their contact messages.
void TestPlatform_StepPhysics2D(int32_t steps)
{
    // Steps the world directly, without moving the clock or running any delayed calls. Without a
    // manager, or with a count of zero or less, nothing happens.
    for (int32_t i = 0; i < steps; ++i)
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->FixedUpdate();
}

// Fixed steps of the 3D world, with their trigger and collision messages.
// The 2D world's solver iterations, which scripts can only set.
int32_t TestPlatform_VelocityIterations2D()
{
    // The -1 means that there are no settings to ask, as opposed to a count that was read.
    Physics2DSettings* settings = GetPhysics2DSettings();
    return settings ? settings->GetVelocityIterations() : -1;
}

int32_t TestPlatform_PositionIterations2D()
{
    Physics2DSettings* settings = GetPhysics2DSettings();
    return settings ? settings->GetPositionIterations() : -1;
}

// The alert shown last as "title|message|button|button...", or null without one.
MonoString* TestPlatform_VisibleAlert()
{
    // The last entry is the alert on top. A title "Quit", the message "Sure?" and the buttons "No"
    // and "Yes" give "Quit|Sure?|No|Yes".
    const std::vector<std::shared_ptr<Platform::AlertView>>& alerts = Platform::GetVisibleAlertViews();
    if (alerts.empty())
        return nullptr;
    const Platform::AlertView& alert = *alerts.back();
    std::string text = alert.GetTitle() + "|" + alert.GetMessage();
    for (int32_t i = 0; i < alert.GetNumberOfButtons(); ++i)
        text += "|" + alert.GetButtonTitle(i);
    return NewScriptingString(text);
}

MonoBoolean TestPlatform_PressAlertButton(int32_t index)
{
    return Platform::PressAlertViewButton(index);
}

void TestPlatform_DismissAlerts()
{
    Platform::DismissAllAlertViews();
}

// On: a connection (reachable) or none; off: the machine's own answer.
void TestPlatform_OverrideReachability(MonoBoolean on, MonoBoolean reachable)
{
    // A 0 has the reachable flag clear and so means no connection, which differs from switching
    // the override off.
    Platform::SetReachabilityOverride(on, reachable ? Platform::kReachable : 0u);
}

// What native code sent to game objects by name, delivered as the player loop does.
void TestPlatform_DeliverNativeMessages()
{
    DeliverQueuedMessages(GetMessageQueue());
}

void TestPlatform_StepPhysics(int32_t steps)
{
    for (int32_t i = 0; i < steps; ++i)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->FixedUpdate();
}

// Every call belongs to the one managed class, across all the Register functions too, so a name
// may be used only once and must equal the managed method's.
void Add(const char* name, const void* function)
{
    mono_add_internal_call((std::string("VantuTests.TestPlatform::") + name).c_str(), function);
}
} // namespace

// Runs once, after the runtime has started and before the first test. The clock comes first, then
// the managers, then the services, then the calls, and at the end a first frame.
void StartManagedTestPlatform()
{
    // Set before the time manager is made, so that the manager never takes a time from the real
    // clock.
    SetTimeManagerClock(&TestClock);
    Object* time = Object::Produce(ClassID_TimeManager, 0, kMemBaseObject, kCreateObjectDefault);
    Object* input = Object::Produce(ClassID_InputManager, 0, kMemBaseObject, kCreateObjectDefault);
    // The getters, such as GetTimeManager, find a manager through its slot. The cast is unchecked,
    // so the class produced for a slot must be a GameManager.
    GlobalManagerTable::SetSlot(kTimeManagerSlot, static_cast<GameManager*>(time));
    GlobalManagerTable::SetSlot(kInputManagerSlot, static_cast<GameManager*>(input));
    // What the player installs for coroutines, delayed calls and asynchronous operations.
    Object* calls = Object::Produce(ClassID_DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault);
    GlobalManagerTable::SetSlot(kDelayedCallManagerSlot, static_cast<GameManager*>(calls));
    Object* physics2D = Object::Produce(ClassID_Physics2DSettings, 0, kMemBaseObject, kCreateObjectDefault);
    // Gives the settings their default values, as there is no project file here from which they
    // are loaded.
    physics2D->Reset();
    GlobalManagerTable::SetSlot(kPhysics2DSettingsSlot, static_cast<GameManager*>(physics2D));
    Object* physics = Object::Produce(ClassID_PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault);
    physics->Reset();
    GlobalManagerTable::SetSlot(kPhysicsManagerSlot, static_cast<GameManager*>(physics));
    // Awoken only when its slot is filled, so that code reached from here already finds the
    // manager.
    physics->AwakeAfterLoad(0);
    InstallAsyncOperations();
    // The scene's render settings, whose fog scripts switch.
    Object* renderSettings = Object::Produce(ClassID_RenderSettings, 0, kMemBaseObject, kCreateObjectDefault);
    renderSettings->Reset();
    GlobalManagerTable::SetSlot(kRenderSettingsSlot, static_cast<GameManager*>(renderSettings));
    InitScreenManager();
    // The screen manager installs the platform's script services; the banner tests keep the
    // stand-in banner, which loads on the player's clock.
    RemoveScriptBannerAds();
    InstallPlatformWWW();
    // These come after InitScreenManager, which installs the platform's services; set earlier, the
    // test objects could be replaced by the platform's.
    SetTouchInputInterface(&g_Touches);
    SetOnScreenKeyboardInterface(&g_Keyboard);
    SetLocalNotificationInterface(&g_Notifications);
    SetDisplayListInterface(&g_Displays);
    // Meshes turn triangle lists into strips as in the player.
    RegisterTriangleStripifier();
    // Textures in formats the driver lacks are converted by the images' blit, as in the player.
    SetTextureImageBlitter(BlitImagePixels);

    Add("NextFrame", reinterpret_cast<const void*>(&TestPlatform_NextFrame));
    Add("SetKey", reinterpret_cast<const void*>(&TestPlatform_SetKey));
    Add("SetTouch", reinterpret_cast<const void*>(&TestPlatform_SetTouch));
    Add("TypeText", reinterpret_cast<const void*>(&TestPlatform_TypeText));
    Add("SetAcceleration", reinterpret_cast<const void*>(&TestPlatform_SetAcceleration));
    Add("SensorsCompensated", reinterpret_cast<const void*>(&TestPlatform_SensorsCompensated));
    Add("SetDeviceLanguage", reinterpret_cast<const void*>(&TestPlatform_SetDeviceLanguage));
    Add("SetScreenSize", reinterpret_cast<const void*>(&TestPlatform_SetScreenSize));
    Add("SetScreenDpi", reinterpret_cast<const void*>(&TestPlatform_SetScreenDpi));
    Add("KeyboardState", reinterpret_cast<const void*>(&TestPlatform_KeyboardState));
    Add("FinishKeyboard", reinterpret_cast<const void*>(&TestPlatform_FinishKeyboard));
    Add("LiveNotifications", reinterpret_cast<const void*>(&TestPlatform_LiveNotifications));
    Add("ScheduledNotification", reinterpret_cast<const void*>(&TestPlatform_ScheduledNotification));
    Add("ScheduledCount", reinterpret_cast<const void*>(&TestPlatform_ScheduledCount));
    Add("ReceiveNotification", reinterpret_cast<const void*>(&TestPlatform_ReceiveNotification));
    Add("RebuildDisplays", reinterpret_cast<const void*>(&TestPlatform_RebuildDisplays));
    Add("InvokePendingStaticCallbacks", reinterpret_cast<const void*>(&TestPlatform_InvokePendingStaticCallbacks));
    Add("UpdateBannerAds", reinterpret_cast<const void*>(&TestPlatform_UpdateBannerAds));
    Add("ClickBanner", reinterpret_cast<const void*>(&TestPlatform_ClickBanner));
    Add("BannerState", reinterpret_cast<const void*>(&TestPlatform_BannerState));
    Add("ReloadPreferences", reinterpret_cast<const void*>(&TestPlatform_ReloadPreferences));
    Add("DamagePreferencesFile", reinterpret_cast<const void*>(&TestPlatform_DamagePreferencesFile));
    Add("PumpMainThread", reinterpret_cast<const void*>(&TestPlatform_PumpMainThread));
    Add("CaptureConsole", reinterpret_cast<const void*>(&TestPlatform_CaptureConsole));
    Add("CapturedConsole", reinterpret_cast<const void*>(&TestPlatform_CapturedConsole));
    Add("NewMaterial", reinterpret_cast<const void*>(&TestPlatform_NewMaterial));
    // These add their own calls to the same managed class. The order among them and the Add lines
    // does not matter, as long as all have run before the first test.
    RegisterManagedTestRendering();
    RegisterManagedTestAssets();
    RegisterManagedTestAudio();
    RegisterManagedTestGUI();
    RegisterManagedTestGameCenter();
    RegisterManagedTestFrames();
    Add("StepPhysics2D", reinterpret_cast<const void*>(&TestPlatform_StepPhysics2D));
    Add("StepPhysics", reinterpret_cast<const void*>(&TestPlatform_StepPhysics));
    Add("VisibleAlert", reinterpret_cast<const void*>(&TestPlatform_VisibleAlert));
    Add("PressAlertButton", reinterpret_cast<const void*>(&TestPlatform_PressAlertButton));
    Add("DismissAlerts", reinterpret_cast<const void*>(&TestPlatform_DismissAlerts));
    Add("OverrideReachability", reinterpret_cast<const void*>(&TestPlatform_OverrideReachability));
    Add("DeliverNativeMessages", reinterpret_cast<const void*>(&TestPlatform_DeliverNativeMessages));
    Add("VelocityIterations2D", reinterpret_cast<const void*>(&TestPlatform_VelocityIterations2D));
    Add("PositionIterations2D", reinterpret_cast<const void*>(&TestPlatform_PositionIterations2D));
    // A frame of zero length: input and time have gone through one update before the first test,
    // while the clock still reads 0.
    TestPlatform_NextFrame(0.0f);
}

// Lets go of what the tests left behind, in the order in which things hold one another: rendering
// and audio, then waiting calls, then managed objects, and last the handles their finalizers gave
// up.
void DrainManagedTestPlatform()
{
    StopManagedTestRendering();
    StopManagedTestAudio();
    // Coroutines and delayed calls still waiting hold records of their own.
    if (DelayedCallManager* calls = GetDelayedCallManager())
        calls->DropAllCalls();
    // The collection goes through the managed System.GC class, so it can be followed by its own
    // wait for the finalizers.
    MonoClass* gc = mono_class_from_name(mono_get_corlib(), "System", "GC");
    // The parameter count 0 picks the Collect overload without arguments, which collects all
    // generations.
    MonoMethod* collect = gc ? mono_class_get_method_from_name(gc, "Collect", 0) : nullptr;
    MonoMethod* wait = gc ? mono_class_get_method_from_name(gc, "WaitForPendingFinalizers", 0) : nullptr;
    // Two rounds, because an object with a finalizer outlives the collection that finds it: the
    // first round runs its finalizer, and the second frees it and can finalize what only it still
    // held. If either method is missing, the loop is skipped.
    for (int round = 0; round < 2 && collect && wait; ++round)
    {
        mono_runtime_invoke(collect, nullptr, nullptr, nullptr);
        mono_runtime_invoke(wait, nullptr, nullptr, nullptr);
    }
    // Finalizers run on a thread of their own and leave their handles in a queue, so the queue is
    // emptied here, after the last wait.
    ProcessDeferredHandleReleases();
}
