#include "Classes/VantuAppController.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Classes/PlayerPrefs.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Registration/RegisterClasses.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/WebViewController.h"
#include "Classes/Vantu/DisplayManager.h"
#include "Classes/Vantu/EngineBridge.h"
#include "Classes/Vantu/MoviePlayerContext.h"
#include "Classes/Vantu/VideoTextureServices.h"
#include "Classes/Vantu/ScreenshotBridge.h"
#include "Classes/Vantu/iPhoneWWW.h"
#include "Classes/VantuView.h"
#include "Platform/Console/SystemLog.h"
#include "Platform/Display/DisplayLink.h"
#include "Platform/Folders/AppBundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Device.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/TextureUploadFormats.h"
#include "Runtime/GfxDevice/TriangleStripifier.h"
#include "Runtime/Mono/Bindings/InternalCallTable.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ScriptBindingRegistration.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Startup/PlayerLoop.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Player/Startup/PlayerShutdown.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Shaders/ShaderDevicePrograms.h"
#include "Runtime/Shaders/Textures/Image.h"
#include "Runtime/Shaders/Textures/TextureDecompression.h"
#include "Runtime/iOS/HardwareStatsReport.h"
#include "Runtime/iOS/Notifications.h"
#include "Runtime/iOS/OnScreenKeyboard.h"
#include "Runtime/iOS/MotionSensors.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/iOS/SystemFontFaceTable.h"
#include "Runtime/iOS/TouchTable.h"

bool gfxInited = false;
bool engineStarted = false;
bool skipPresent = false;
bool didResignActive = false;

const char* const kVantuDidReceiveLocalNotification = "kVantuDidReceiveLocalNotification";
const char* const kVantuDidReceiveRemoteNotification = "kVantuDidReceiveRemoteNotification";
const char* const kVantuDidRegisterForRemoteNotificationsWithDeviceToken =
    "kVantuDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kVantuDidFailToRegisterForRemoteNotificationsWithError =
    "kVantuDidFailToRegisterForRemoteNotificationsWithError";
const char* const kVantuOnOpenURL = "kVantuOnOpenURL";

namespace
{
bool g_PlayerShutDown = false;
bool g_EngineInitialized = false;
// The handler installed before ours, called after it; may be null.
Platform::UncaughtExceptionHandler g_PreviousExceptionHandler = nullptr;

// Prints a start-up failure and ends the application with status 1.
bool Fail(const char* message)
{
    PrintConsole("   %s\n", message);
    Platform::Application::Shared().Exit(1);
    return false;
}

// The engine's teardown first lets the device finish what it was asked to draw.
void FinishDeviceRendering()
{
    if (GfxDevice* device = GetGfxDevice())
        device->FinishRendering();
}

void Post(const char* name, const void* userInfo)
{
    Platform::NotificationCenter::Default().Post(name, Platform::Application::Shared().GetDelegate(),
                                                 userInfo);
}

void StopScriptingRuntime()
{
    CleanupMonoRuntime();
}

// The player refuses a frame time above the game's maximum step before the engine starts
// (main reads the step from "mainData"); this is the same refusal for a game whose stored
// settings could not be read there, once the loaded time manager has them.
bool CheckFixedFrameTime()
{
    const TimeManager* time = GetTimeManager();
    if (!time || IsFixedFrameTimeWithin(GetFixedFrameTime(), double(time->GetMaximumTimestep())))
        return true;
    Platform::Application::Shared().Exit(2);
    return false;
}
} // namespace

bool IsFixedFrameTimeWithin(double seconds, double maximumTimestep)
{
    if (seconds <= 0.0 || seconds <= maximumTimestep)
        return true;
    fprintf(stderr, "vantu-player: --frame-time %g is more than the game's maximum time step of %g s\n", seconds,
            maximumTimestep);
    return false;
}

VantuAppController* GetAppController()
{
    return dynamic_cast<VantuAppController*>(Platform::Application::Shared().GetDelegate());
}

VantuAppController::VantuAppController() = default;

VantuAppController::~VantuAppController()
{
    StopMotionSensors();
    KeyboardDelegate::Destroy();
    ReleaseViewHierarchy();
    if (m_Window)
        Platform::Application::Shared().SetKeyWindow(nullptr);
}

bool VantuAppController::ApplicationDidFinishLaunchingWithOptions(const Platform::LaunchOptions& options)
{
    PrintConsole("-> applicationDidFinishLaunching()\n");
    // A launch by a notification hands it to the notification store; nothing is posted for it.
    if (options.localNotification)
        ForwardLocalNotification(options.localNotification);
    if (options.remoteNotification)
        ForwardRemoteNotification(options.remoteNotification);
    Platform::Device& device = Platform::Device::Current();
    if (!device.IsGeneratingDeviceOrientationNotifications())
        device.BeginGeneratingDeviceOrientationNotifications();

    // The main display makes the main screen's engine view (through InitVantuView) in the
    // delegate's window; the keyboard and then the view hierarchy are built around it.
    m_Window = std::make_unique<Platform::Window>(Platform::Screen::Main().GetBounds());
    DisplayManager::Initialize();
    if (DisplayConnection* main = DisplayManager::Instance().MainDisplay())
        m_MainDisplay = main->CreateView(true, false);
    KeyboardDelegate::Initialize();
    CreateViewHierarchy();
    PreStartVantu();
    InitializeEngineAfterLaunch(Platform::GetAppBundlePath());
    return true;
}

bool InitializeEngineAfterLaunch(const std::string& bundlePath)
{
    const std::string dataFolder = DataFolderForBundle(bundlePath);
    const std::string managedFolder = ManagedFolderForDataFolder(dataFolder);
    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    hooks.registerAllClasses = RegisterAllClasses;
    hooks.cleanupScriptingRuntime = StopScriptingRuntime;
    hooks.createScreenManager = InitScreenManager;
    hooks.destroyScreenManager = ReleaseScreenManager;
    hooks.setDisplayLinkFrameRate = RequestFrameRateChange;
    hooks.openURL = OpenPlatformURL;
    hooks.sendHardwareStatisticsIfDue = SendHardwareStatsReportIfDue;
    hooks.sendHardwareStatistics = ReleaseHardwareStatsReport;
    hooks.savePreferences = SavePrefs;
    hooks.shutdownPlatformInput = ShutdownInput;
    hooks.finishRendering = FinishDeviceRendering;
    hooks.hideOnScreenKeyboard = OnScreenKeyboard::Hide;
    // The graphics start-up's error-shader step starts the shader system on the device's
    // programs and loads the error shader.
    hooks.loadErrorShader = InitializeShadersForDevice;
    // Compressed formats the driver cannot take are decoded by the textures' own decoders.
    SetTextureDecompressor(DecompressNativeTextureFormat);
    // Levels in a format the driver lacks, and read-backs, are converted as the images convert.
    SetTextureImageBlitter(BlitImagePixels);
    // Pixel read-backs write into the textures' images.
    SetImagePixelsAccessor(
        [](ImageReference& image, ImagePixels& out)
        {
            out = {image.GetFormat(), image.GetWidth(), image.GetHeight(), image.GetRowBytes(),
                   image.GetImageData()};
            return out.pixels != nullptr;
        });
    // Every web request, a script's or the engine's, is the platform's request object.
    InstallPlatformWWW();
    // Dynamic fonts find the system's font files through the platform's font table.
    InstallSystemFontServices();
    // Camera textures share their frames with GL through the platform's texture cache.
    InstallVideoTextureCacheServices();
    // The engine interface's bindings sit above the scripting host, which registers their
    // internal calls as the runtime starts.
    SetEngineInterfaceRegistration(&RegisterAllInternalCalls);
    if (!InitializeMonoRuntime({managedFolder}, managedFolder))
        return Fail("mono intialization failed");
    g_EngineInitialized = true;
    if (!PlayerInitEngineNoGraphics(dataFolder, bundlePath))
        return Fail("engine intialization failed");

    ScreenManagerIPhone* screen = GetScreenManager();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (screen && settings)
    {
        screen->ApplyAutorotationSettings();
        const int32_t defaultOrientation = settings->GetDefaultScreenOrientation();
        if (defaultOrientation == 4)
            screen->RequestOrientation(5);
        else
            screen->RequestDefaultOrientation(defaultOrientation);
    }
    return true;
}

void VantuAppController::ApplicationDidBecomeActive()
{
    PrintConsole("-> applicationDidBecomeActive()\n");
    if (!engineStarted)
    {
        ++m_StartVantuScheduled;
        Platform::Application::Shared().PerformOnNextTurn([this] { StartVantu(); });
    }
    else if (didResignActive)
        PausePlayer(false);
    didResignActive = false;
}

void VantuAppController::StartVantu()
{
    // Activations before the engine has started each schedule a start; only the first runs,
    // so the engine never starts twice.
    if (m_StartVantuRan)
        return;
    m_StartVantuRan = true;
    if (!StartEngineGraphics())
        return;
    DisplayManager::Instance().UpdateDisplayListInVantu();
    UpdateOrientationFromController(SplashScreenController::Instance());
    if (!FinishEngineStartup())
        return;
    ShowGameUI();
    CreateDisplayLink();
}

bool StartEngineGraphics()
{
    // The stripifier belongs to the graphics library and comes with the device.
    RegisterTriangleStripifier();
    SetGfxDeviceFactory(CreateGLESGfxDevice);
    if (!InitializeGfxDevice())
        return Fail("gfx device intialization failed");
    InstallScreenshotBridge();
    NotifyGfxInited();
    if (!PlayerInitEngineGraphics())
        return Fail("gfx intialization failed");
    if (!CheckFixedFrameTime())
        return false;
    StartMotionSensors();
    ResetTouchTable();
    return true;
}

bool FinishEngineStartup()
{
    if (!LoadFirstLevel())
        return Fail("the first level could not be loaded");
    // Start-up is complete: the device's frame statistics start from here.
    if (GfxDevice* device = GetGfxDevice())
        device->BeginFrameTiming();
    return true;
}

void VantuAppController::ApplicationWillResignActive()
{
    PrintConsole("-> applicationWillResignActive()\n");
    if (engineStarted)
    {
        PausePlayer(true);
        StopPlayingMovie();
        RunPlayerLoopOnce();
        RepaintDisplayLink();
    }
    didResignActive = true;
}

void VantuAppController::ApplicationDidEnterBackground()
{
    PrintConsole("-> applicationDidEnterBackground()\n");
}

void VantuAppController::ApplicationWillEnterForeground()
{
    PrintConsole("-> applicationWillEnterForeground()\n");
    if (m_VantuView)
        m_VantuView->RecreateGLESSurfaceIfNeeded();
}

void VantuAppController::ApplicationDidReceiveMemoryWarning()
{
    PrintConsole("WARNING -> applicationDidReceiveMemoryWarning()\n");
}

void VantuAppController::ApplicationWillTerminate()
{
    PrintConsole("-> applicationWillTerminate()\n");
    ShutdownOnTerminate();
}

uint32_t VantuAppController::ApplicationSupportedInterfaceOrientationsForWindow(Platform::Window*)
{
    return 30;
}

void VantuAppController::ApplicationDidReceiveLocalNotification(const void* notification)
{
    Post(kVantuDidReceiveLocalNotification, notification);
    ForwardLocalNotification(notification);
}

void VantuAppController::ApplicationDidReceiveRemoteNotification(const void* payload)
{
    Post(kVantuDidReceiveRemoteNotification, payload);
    ForwardRemoteNotification(payload);
}

void VantuAppController::ApplicationDidRegisterForRemoteNotificationsWithDeviceToken(const void* deviceToken)
{
    Post(kVantuDidRegisterForRemoteNotificationsWithDeviceToken, deviceToken);
    ForwardDeviceToken(deviceToken);
}

void VantuAppController::ApplicationDidFailToRegisterForRemoteNotificationsWithError(const void* error)
{
    Post(kVantuDidFailToRegisterForRemoteNotificationsWithError, error);
    ForwardRegistrationError(error);
}

bool VantuAppController::ApplicationOpenURLSourceApplicationAnnotation(const std::string* url,
                                                                       const std::string* sourceApplication,
                                                                       const std::string* annotation)
{
    URLDictionary info;
    if (url)
        info["url"] = *url;
    if (sourceApplication)
        info["sourceApplication"] = *sourceApplication;
    if (annotation)
        info["annotation"] = *annotation;
    Post(kVantuOnOpenURL, &info);
    return true;
}

void ForwardLocalNotification(const void* notification)
{
    if (notification)
        StoreReceivedLocalNotification(*static_cast<const Platform::LocalNotification*>(notification));
}

void ForwardRemoteNotification(const void* payload)
{
    if (payload)
        StoreReceivedRemoteNotification(*static_cast<const Platform::RemoteNotificationPayload*>(payload));
}

void ForwardDeviceToken(const void* deviceToken)
{
    if (deviceToken)
        KeepDeviceToken(*static_cast<const Platform::DeviceToken*>(deviceToken));
}

void ForwardRegistrationError(const void* error)
{
    KeepRegistrationError(static_cast<const Platform::RegistrationError*>(error));
}

void PausePlayer(bool pause)
{
    SetPlayerPause(pause ? kPlayerPaused : kPlayerRunning);
    if (Platform::SynchronizeUserDefaults() != Platform::kUserDefaultsOK)
        WarningString("The preferences could not be written");
}

void ShutdownOnTerminate()
{
    if (g_PlayerShutDown || !g_EngineInitialized)
        return;
    g_PlayerShutDown = true;
    ShutdownPlayer(true, true);
    DestroyNullGfxDevice();
    // The device's GL objects go while the main context is still current, then the displays.
    RemoveScreenshotBridge();
    ShutdownGfxDevice();
    SetGfxDeviceFactory(nullptr);
    DisplayManager::Destroy();
}

bool HasPlayerShutDown()
{
    return g_PlayerShutDown;
}

void InstallUncaughtExceptionHandler()
{
    g_PreviousExceptionHandler = Platform::GetUncaughtExceptionHandler();
    Platform::SetUncaughtExceptionHandler(HandleUncaughtException);
}

void HandleUncaughtException(const Platform::Exception& exception)
{
    std::string stack;
    for (const std::string& symbol : exception.callStackSymbols)
        stack += (stack.empty() ? "" : "\n") + symbol;
    // The system log, and standard error as the platform's log does, for whoever runs the process.
    Platform::SystemLog("Uncaught exception: %s: %s\n%s", exception.name.c_str(), exception.reason.c_str(),
                        stack.c_str());
    fprintf(stderr, "Uncaught exception: %s: %s\n%s\n", exception.name.c_str(), exception.reason.c_str(),
            stack.c_str());
    if (g_PreviousExceptionHandler)
        g_PreviousExceptionHandler(exception);
}

void StopProcessNow()
{
    raise(SIGTRAP);
    abort();
}
