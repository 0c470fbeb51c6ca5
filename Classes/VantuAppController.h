#pragma once
// The application delegate: it turns the platform's application events into engine work. At
// launch it creates the window, the engine view and the view hierarchy and starts the managed
// runtime and the engine without graphics; on the first activation (deferred to a later turn of
// the run loop) it starts graphics, loads the first scene, shows the game view and starts the
// display link, which then runs one engine frame per call. Afterwards it pauses and resumes the
// player with the application's activity, re-checks the rendering surface on returning to the
// foreground, shuts the player down at termination and posts notifications and opened URLs to
// listeners. A failing start-up step prints its line ("   %s\n") and ends the application with
// status 1; a quit requested by scripts ends it with status 0 from the frame loop.
//
// The rendering methods live in VantuAppController+Rendering.cpp, the view and orientation
// methods in UI/VantuAppController+ViewHandling.cpp. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Foundation/UncaughtException.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/View.h"

namespace Platform
{
class DisplayLink;
}
class VantuView;
class RenderPluginDelegate;
class DisplayConnection;

// Process flags tying the frame loop to the lifecycle; all false at start.
extern bool gfxInited;       // the main display's graphics exist; never cleared
extern bool engineStarted;   // startVantu has shown the game; never cleared
extern bool skipPresent;     // the running frame must not reach the screen
extern bool didResignActive; // between resigning and becoming active again

class VantuAppController : public Platform::ApplicationDelegate
{
  public:
    VantuAppController();
    ~VantuAppController() override;

    // Platform callbacks.
    bool ApplicationDidFinishLaunchingWithOptions(const Platform::LaunchOptions& options) override;
    void ApplicationDidBecomeActive() override;
    void ApplicationWillResignActive() override;
    void ApplicationDidEnterBackground() override;
    void ApplicationWillEnterForeground() override;
    void ApplicationDidReceiveMemoryWarning() override;
    void ApplicationWillTerminate() override;
    uint32_t ApplicationSupportedInterfaceOrientationsForWindow(Platform::Window* window) override;
    void ApplicationDidReceiveLocalNotification(const void* notification) override;
    void ApplicationDidReceiveRemoteNotification(const void* payload) override;
    void ApplicationDidRegisterForRemoteNotificationsWithDeviceToken(const void* deviceToken);
    void ApplicationDidFailToRegisterForRemoteNotificationsWithError(const void* error);
    // Null arguments are left out of the posted dictionary; answers true.
    bool ApplicationOpenURLSourceApplicationAnnotation(const std::string* url,
                                                       const std::string* sourceApplication,
                                                       const std::string* annotation);

    void StartVantu();
    // Override points of a subclass.
    virtual void PreStartVantu() {}
    virtual void ShouldAttachRenderDelegate() {}

    // Rendering.
    void CreateDisplayLink();
    void RepaintDisplayLink();
    void Repaint();
    void CallbackGfxInited();
    void CallbackPresent(const void* frameStats);
    void CallbackFramerateChange(int framesPerSecond);

    // Views and orientation.
    VantuView* InitVantuView();
    virtual VantuView* InitVantuViewImpl();
    void CreateViewHierarchy();
    virtual void CreateViewHierarchyImpl();
    void ReleaseViewHierarchy();
    void ShowGameUI();
    void OrientVantu(int32_t orientation);
    void OnForcedOrientation(int32_t orientation);
    void UpdateOrientationFromController(Platform::ViewController* controller);

    Platform::Window* GetWindow() const { return m_Window.get(); }
    // The shared application's key window (the game's own code asks the controller for it).
    Platform::Window* Window() const;
    VantuView* GetVantuView() const { return m_VantuView; }
    Platform::View* GetRootView() const { return m_RootView; }
    Platform::ViewController* GetRootViewController() const { return m_RootController; }
    // The main display, kept at launch once it has made its view; null before.
    DisplayConnection* GetMainDisplay() const { return m_MainDisplay; }
    Platform::DisplayLink* GetDisplayLink() const { return m_DisplayLink.get(); }
    RenderPluginDelegate* GetRenderDelegate() const { return m_RenderDelegate; }
    // Not owned.
    void SetRenderDelegate(RenderPluginDelegate* delegate) { m_RenderDelegate = delegate; }
    // How many times startVantu was scheduled and how many times it ran its start-up.
    int GetStartVantuScheduled() const { return m_StartVantuScheduled; }
    bool HasStartVantuRun() const { return m_StartVantuRan; }

  protected:
    VantuView* m_VantuView = nullptr;
    std::unique_ptr<Platform::DisplayLink> m_DisplayLink;
    std::unique_ptr<Platform::Window> m_Window;
    Platform::View* m_RootView = nullptr;
    Platform::ViewController* m_RootController = nullptr;
    DisplayConnection* m_MainDisplay = nullptr;
    RenderPluginDelegate* m_RenderDelegate = nullptr;

  private:
    std::unique_ptr<VantuView> m_OwnedVantuView;
    std::unique_ptr<Platform::ViewController> m_OwnedRootController;
    int m_StartVantuScheduled = 0;
    bool m_StartVantuRan = false;
};

// The shared application's delegate, or null.
VantuAppController* GetAppController();

// Start-up and shutdown functions of the delegate.
// The bundle holds "Data"; false after the failure line, with the application ended (status 1).
bool InitializeEngineAfterLaunch(const std::string& bundlePath);
bool StartEngineGraphics();
bool FinishEngineStartup();
// The one pause and resume entry of the platform; either way the user defaults are written.
void PausePlayer(bool pause);
// One pass of the player loop with rendering on, whatever the pause state.
void RunPlayerLoopOnce();
void ShutdownOnTerminate();
// Whether the player was shut down (at termination or after a quit request).
bool HasPlayerShutDown();
// Stops the process at once (an unhandled managed exception on the main thread).
[[noreturn]] void StopProcessNow();
// The platform's uncaught-exception handler: logs the exception's name, reason and call stack
// ("Uncaught exception: %s: %s\n%s"), then hands it to the handler installed before it.
void HandleUncaughtException(const Platform::Exception& exception);
// Keeps the platform's current handler and installs HandleUncaughtException; the first step of
// the process.
void InstallUncaughtExceptionHandler();

// Frame loop functions (VantuAppController+Rendering.cpp).
int GetTargetFrameRateClamped();
// The display link's frame interval at creation and after a change of the target frame rate.
int FrameIntervalForTargetFrameRate(int clampedFramesPerSecond);
int FrameIntervalForFrameRateChange(int framesPerSecond);
void NotifyGfxInited();
void RequestPresent(const void* frameStats);
void RequestFrameRateChange(int framesPerSecond);
void UpdateInputBeforeFrame();
void PlayerLoopStepAndCheckQuit();
// With a step above 0 the display link runs back to back and every engine frame advances the
// engine's clock by exactly that many seconds; set before launch.
void SetFixedFrameTime(double seconds);
double GetFixedFrameTime();
// A fixed step above the game's maximum time step would be clamped by the clocks: false with
// the player's one line on standard error, true for a step within it (or none).
bool IsFixedFrameTimeWithin(double seconds, double maximumTimestep);

// View accessors through the shared application's delegate (UI/VantuAppController+ViewHandling.cpp).
Platform::Window* GetMainDisplayWindow();
Platform::ViewController* GetRootViewController();
VantuView* GetMainVantuView();
int32_t GetScreenOrientationFromView();
// The screen manager changed the enabled orientations: the platform re-checks the rotation.
void AttemptRotationToDeviceOrientation();

// Names of the notifications the delegate posts.
// Hand a notification callback's object to the notification store: a copy of a local
// notification (Platform::LocalNotification) or of a remote payload is queued for scripts, the
// device token (Platform::DeviceToken) and a registration error's text are kept.
void ForwardLocalNotification(const void* notification);
void ForwardRemoteNotification(const void* payload);
void ForwardDeviceToken(const void* deviceToken);
void ForwardRegistrationError(const void* error);

extern const char* const kVantuDidReceiveLocalNotification;
extern const char* const kVantuDidReceiveRemoteNotification;
extern const char* const kVantuDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kVantuDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kVantuOnOpenURL;
