#include "Runtime/iOS/ScriptPlatformServices.h"

#include <memory>

#include "Classes/PlayerPrefs.h"
#include "Classes/UI/VantuAds.h"
#include "Classes/Vantu/DisplayManager.h"
#include "Classes/Vantu/EngineBridge.h"
#include "Platform/UI/TextInput.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Utilities/GraphicsDeviceInterface.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/Bindings/DeviceServicesInterface.h"
#include "Runtime/Mono/Bindings/DisplayListInterface.h"
#include "Runtime/Mono/Bindings/LocalNotificationInterface.h"
#include "Runtime/Mono/Bindings/OnScreenKeyboardInterface.h"
#include "Runtime/Mono/Bindings/PreferenceStoreInterface.h"
#include "Runtime/Mono/Bindings/TouchInputInterface.h"
#include "Runtime/iOS/DeviceInformation.h"
#include "Runtime/iOS/GameCenterScripting.h"
#include "Runtime/iOS/MotionSensors.h"
#include "Runtime/iOS/Notifications.h"
#include "Runtime/iOS/OnScreenKeyboard.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/iOS/TouchTable.h"

namespace
{
std::string Text(const char* text)
{
    return text ? text : "";
}

class ScriptDeviceServices : public DeviceServicesInterface
{
  public:
    ScriptResolution GetCurrentResolution() override
    {
        ScreenManagerIPhone* screen = GetScreenManager();
        if (!screen)
            return DeviceServicesInterface::GetCurrentResolution();
        const Resolution resolution = screen->GetCurrentResolution();
        return {resolution.width, resolution.height, resolution.refreshRate};
    }
    void RequestResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override
    {
        if (ScreenManagerIPhone* screen = GetScreenManager())
            screen->RequestResolution(width, height, fullScreen ? 1 : 0, refreshRate);
    }
    float GetDPI() override { return GetScreenManager() ? GetScreenManager()->GetDPI() : ScreenDPI(); }
    bool IsFullScreen() override { return GetScreenManager() && GetScreenManager()->IsFullScreen(); }
    void RequestSetFullscreen(bool fullScreen) override
    {
        if (ScreenManagerIPhone* screen = GetScreenManager())
            screen->RequestSetFullscreen(fullScreen);
    }
    std::string GetOperatingSystem() override { return GetSystemVersionString(); }
    // What the graphics device recorded when it started; empty and 0 before there is one.
    std::string GetGraphicsDeviceVersion() override
    {
        return GetGraphicsDeviceInterface().GetDeviceVersionString();
    }
    int32_t GetGraphicsShaderLevel() override { return GetGraphicsDeviceInterface().GetShaderLevel(); }
    std::string GetDeviceUniqueIdentifier() override { return Text(GetVendorIdentifier()); }
    std::string GetDeviceName() override { return Text(::GetDeviceName()); }
    std::string GetDeviceModel() override { return Text(GetDeviceModelString()); }
    int32_t GetDeviceGeneration() override { return ::GetDeviceGeneration(); }
};

// A preferences file that could not be read whole is reported once for each load (by this store
// or the engine's own preference readers, whichever reads first).
void ReportPreferencesLoad()
{
    const std::string report = Platform::TakeUserDefaultsLoadReport();
    if (!report.empty())
        WarningString(report.c_str());
}

// Every access first reports a failed load of the file; the store is then empty and goes on.
class ScriptPreferenceStore : public PreferenceStoreInterface
{
  public:
    bool SetInt(const std::string& key, int value) override
    {
        ReportPreferencesLoad();
        return SetPrefInt(key, value);
    }
    bool SetFloat(const std::string& key, float value) override
    {
        ReportPreferencesLoad();
        return SetPrefFloat(key, value);
    }
    bool SetString(const std::string& key, const std::string& value) override
    {
        ReportPreferencesLoad();
        return SetPrefString(key, value);
    }
    int GetInt(const std::string& key, int defaultValue) override
    {
        ReportPreferencesLoad();
        return GetPrefInt(key, defaultValue);
    }
    float GetFloat(const std::string& key, float defaultValue) override
    {
        ReportPreferencesLoad();
        return GetPrefFloat(key, defaultValue);
    }
    bool GetString(const std::string& key, std::string& value) override
    {
        ReportPreferencesLoad();
        if (Platform::GetPreferenceKind(MapPrefKey(key)) != Platform::kPreferenceString)
            return false;
        value = GetPrefString(key, "");
        return true;
    }
    bool HasKey(const std::string& key) override
    {
        ReportPreferencesLoad();
        return HasPrefKey(key);
    }
    void DeleteKey(const std::string& key) override
    {
        ReportPreferencesLoad();
        DeletePrefKey(key);
    }
    void Save() override
    {
        ReportPreferencesLoad();
        SavePrefs();
    }
};

// The touch table and the accelerometer, as the scripts' Input reads them.
class ScriptTouchInput : public TouchInputInterface
{
  public:
    int32_t GetTouchCount() override { return int32_t(::GetTouchCount()); }
    bool GetTouch(int32_t index, ScriptTouch& touch) override
    {
        static_assert(sizeof(Touch) == sizeof(ScriptTouch), "one record, two names");
        Touch record;
        if (index < 0 || !::GetTouch(uint32_t(index), &record))
            return false;
        touch.fingerId = record.fingerId;
        for (int i = 0; i < 2; ++i)
        {
            touch.position[i] = record.position[i];
            touch.rawPosition[i] = record.rawPosition[i];
            touch.deltaPosition[i] = record.deltaPosition[i];
        }
        touch.deltaTime = record.deltaTime;
        touch.tapCount = record.tapCount;
        touch.phase = record.phase;
        return true;
    }
    void GetAcceleration(float acceleration[3]) override
    {
        const AccelerationVector value = ::GetAcceleration();
        acceleration[0] = value.x;
        acceleration[1] = value.y;
        acceleration[2] = value.z;
    }
    void SetCompensateSensors(bool compensate) override { ::SetCompensateSensors(compensate); }
};

// The notification store: a script's notification is a holder of a platform notification.
class ScriptLocalNotifications : public LocalNotificationInterface
{
  public:
    void* CreateNotification() override
    {
        LocalNotificationHolder* holder = new LocalNotificationHolder();
        CreateLocalNotification(holder);
        return holder;
    }
    void ReleaseNotification(void* notification) override
    {
        LocalNotificationHolder* holder = static_cast<LocalNotificationHolder*>(notification);
        ReleasePlatformObject(holder);
        delete holder;
    }
    void SetFireDate(void* notification, double seconds) override
    {
        SetLocalNotificationFireDate(static_cast<LocalNotificationHolder*>(notification), seconds);
    }
    void SetAlertBody(void* notification, const char* text) override
    {
        SetLocalNotificationAlertBody(static_cast<LocalNotificationHolder*>(notification), text);
    }
    void SetAlertAction(void* notification, const char* text) override
    {
        SetLocalNotificationAlertAction(static_cast<LocalNotificationHolder*>(notification), text);
    }
    void Schedule(void* notification) override
    {
        ScheduleLocalNotification(static_cast<LocalNotificationHolder*>(notification));
    }
    bool SupportsScheduledNotifications() override { return true; }
    void CancelAll() override { CancelAllLocalNotifications(); }
    int32_t GetReceivedCount() override { return GetReceivedLocalNotificationCount(); }
    void ClearReceived() override { ClearReceivedLocalNotifications(); }
};

// A script keyboard's object: the engine's keyboard object, which drives the one on-screen
// keyboard.
class ScriptKeyboard : public ScriptKeyboardObject
{
  public:
    ScriptKeyboard(const std::string& text, const std::string& placeholder,
                   const OnScreenKeyboardOptions& options)
        : m_Keyboard(text.c_str(), options.keyboardType, options.autocorrection, options.multiline,
                     options.secure, options.alert, placeholder.c_str())
    {
    }
    std::string GetText() override { return m_Keyboard.GetText(); }
    void SetText(const std::string& text) override { m_Keyboard.SetText(text); }
    bool IsActive() override { return m_Keyboard.IsActive(); }
    bool IsDone() override { return m_Keyboard.IsDone(); }
    bool WasCanceled() override { return m_Keyboard.WasCanceled(); }
    void SetActive(bool active) override { m_Keyboard.SetActive(active); }

  private:
    OnScreenKeyboard m_Keyboard;
};

class ScriptOnScreenKeyboard : public OnScreenKeyboardInterface
{
  public:
    ScriptKeyboardObject* Open(const std::string& text, const std::string& placeholder,
                               const OnScreenKeyboardOptions& options) override
    {
        return new ScriptKeyboard(text, placeholder, options);
    }
    void SetInputHidden(bool hidden) override { OnScreenKeyboard::SetInputHidden(hidden); }
};

// The display manager's displays, by their screens. The placeholder the scripts' list starts
// with (handle 0, until the first rebuild, which comes after the first frames have run) is the
// main display: scripts never see a display of no size.
class ScriptDisplayList : public DisplayListInterface
{
  public:
    static const void* Screen(void* display)
    {
        if (display)
            return display;
        const DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        return main ? main->screen : nullptr;
    }
    void GetRenderingSize(void* display, int32_t& width, int32_t& height) override
    {
        int w = 0, h = 0;
        GetDisplayRenderingSize(Screen(display), &w, &h);
        width = w;
        height = h;
    }
    // The engine's surfaces the display's frames are rendered into.
    void GetRenderingBuffers(void* display, void*& colorBuffer, void*& depthBuffer) override
    {
        RenderSurfaceHandle color, depth;
        GetDisplayRenderingBuffers(Screen(display), &color, &depth);
        colorBuffer = color.object;
        depthBuffer = depth.object;
    }
    void SetRenderingResolution(void* display, int32_t width, int32_t height) override
    {
        SetDisplayRenderingResolution(Screen(display), width, height);
    }
    // The bridge's ActivateDisplay, for every display.
    void ActivateDisplay(void*) override { ::ActivateDisplay(); }
};

ScriptDeviceServices g_DeviceServices;
ScriptPreferenceStore g_PreferenceStore;
ScriptTouchInput g_TouchInput;
ScriptLocalNotifications g_LocalNotifications;
ScriptOnScreenKeyboard g_Keyboard;
ScriptDisplayList g_DisplayList;

// Keys typed on the platform's keyboard are the text of the frame that scripts read.
void AddTypedText(const std::string& typed)
{
    if (InputManager* input = GetInputManager())
        input->AddInputString(typed);
}
} // namespace

void InstallScriptPlatformServices()
{
    SetDeviceServicesInterface(&g_DeviceServices);
    SetPreferenceStoreInterface(&g_PreferenceStore);
    SetTouchInputInterface(&g_TouchInput);
    SetLocalNotificationInterface(&g_LocalNotifications);
    SetOnScreenKeyboardInterface(&g_Keyboard);
    SetDisplayListInterface(&g_DisplayList);
    InstallScriptGameCenter();
    InstallScriptBannerAds();
    Platform::SoftwareKeyboard::SetTypingObserver(&AddTypedText);
}

void RemoveScriptPlatformServices()
{
    SetDeviceServicesInterface(nullptr);
    SetPreferenceStoreInterface(nullptr);
    SetTouchInputInterface(nullptr);
    SetLocalNotificationInterface(nullptr);
    SetOnScreenKeyboardInterface(nullptr);
    SetDisplayListInterface(nullptr);
    RemoveScriptGameCenter();
    RemoveScriptBannerAds();
    Platform::SoftwareKeyboard::SetTypingObserver(nullptr);
}
