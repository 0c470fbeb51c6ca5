#pragma once
// The application object and its run loop. ApplicationMain launches the delegate, makes the
// application active and then turns the run loop until the application ends: each turn
// delivers, in the order they were posted, the calls deferred to a later turn and the lifecycle
// events (activity, background, memory warnings, termination), then lets the display link
// (when one is attached) wait for its refresh and call its action. Each lifecycle event goes to
// the delegate first and is then posted on the default notification centre under the
// platform's notification name.
//
// Events can also be scheduled for a given display-link call (the way a test or a person at a
// terminal drives the application's life), and a termination request may come from a signal
// handler. The process's exit is the run loop's end: Exit ends it at once with a status (no
// further event is delivered), termination delivers applicationWillTerminate and ends with 0
// (or the status Terminate was given).
//
// The interface orientation of the key window's root view controller follows the device when
// that controller allows it (AttemptRotationToDeviceOrientation).
//
// Main thread only, except RequestTermination.
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/UI/View.h"

namespace Platform
{
class DisplayLink;

enum ApplicationEvent
{
    kApplicationDidBecomeActive,
    kApplicationWillResignActive,
    kApplicationDidEnterBackground,
    kApplicationWillEnterForeground,
    kApplicationDidReceiveMemoryWarning,
    kApplicationWillTerminate,
};

// The name posted on the notification centre after the delegate has had the event.
const char* GetApplicationEventNotificationName(ApplicationEvent event);
extern const char* const kApplicationDidFinishLaunchingNotification;

// What the application was launched with: a local or remote notification, or nothing.
struct LaunchOptions
{
    const void* localNotification = nullptr;
    const void* remoteNotification = nullptr;
};

class ApplicationDelegate
{
  public:
    virtual ~ApplicationDelegate() = default;
    virtual bool ApplicationDidFinishLaunchingWithOptions(const LaunchOptions& options) = 0;
    virtual void ApplicationDidBecomeActive() {}
    virtual void ApplicationWillResignActive() {}
    virtual void ApplicationDidEnterBackground() {}
    virtual void ApplicationWillEnterForeground() {}
    virtual void ApplicationDidReceiveMemoryWarning() {}
    virtual void ApplicationWillTerminate() {}
    // A local notification whose date has come (a LocalNotification, valid during the call) and
    // a remote payload (a RemoteNotificationPayload), received while the application runs.
    virtual void ApplicationDidReceiveLocalNotification(const void* notification) {}
    virtual void ApplicationDidReceiveRemoteNotification(const void* payload) {}
    // The orientation mask (bit 1 << interface orientation) a window may take.
    virtual uint32_t ApplicationSupportedInterfaceOrientationsForWindow(Window* window) { return 30; }
};

class Application
{
  public:
    static Application& Shared();

    ApplicationDelegate* GetDelegate() const { return m_Delegate; }
    // For tests that drive a delegate without ApplicationMain.
    void SetDelegate(ApplicationDelegate* delegate) { m_Delegate = delegate; }

    // Runs the call on a later turn of the run loop, after the current callback has returned.
    void PerformOnNextTurn(std::function<void()> call);
    void PostEvent(ApplicationEvent event);
    // Posts the event right before the display link's call number `call` (counting from 1).
    void ScheduleEvent(ApplicationEvent event, uint64_t call);
    // Called with the call's number (counting from 1) right before each display-link call:
    // the way a script of input events feeds the frames. Null removes it.
    void SetDisplayLinkCallHook(std::function<void(uint64_t call)> hook) { m_CallHook = std::move(hook); }
    // After `calls` display-link calls the application terminates; -1 for no limit.
    void SetDisplayLinkCallLimit(int64_t calls) { m_CallLimit = calls; }
    // Called at the start of every turn, before anything is delivered: the way the events of a
    // desktop window come in. Null removes it.
    void SetEventSource(std::function<void()> source) { m_EventSource = std::move(source); }

    // Not owned; one link, attached for the life of the run loop.
    void AddDisplayLink(DisplayLink* link) { m_DisplayLink = link; }
    DisplayLink* GetDisplayLink() const { return m_DisplayLink; }

    // Ends the run loop at once with the status, as ending the process would.
    void Exit(int status);
    bool HasExited() const { return m_Exited; }
    int GetExitStatus() const { return m_ExitStatus; }
    // Async-signal-safe: the next turn delivers termination.
    static void RequestTermination();
    // Termination now: the calls still waiting are dropped, applicationWillTerminate is
    // delivered and the run loop ends with the status.
    void Terminate(int status);

    // One turn of the run loop; false once the application has ended.
    bool RunLoopTurn();

    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }
    bool IsStatusBarHidden() const { return m_StatusBarHidden; }
    void SetStatusBarHidden(bool hidden) { m_StatusBarHidden = hidden; }
    int32_t GetStatusBarOrientation() const { return m_StatusBarOrientation; }
    void SetStatusBarOrientation(int32_t orientation) { m_StatusBarOrientation = orientation; }
    // The window made key last.
    Window* GetKeyWindow() const { return m_KeyWindow; }
    void SetKeyWindow(Window* window) { m_KeyWindow = window; }

    // Turns the key window's root view controller to the device orientation when the
    // controller and the delegate allow it: WillRotate, new orientation (the root view's
    // width and height swap between portrait and landscape), DidRotate.
    void AttemptRotationToDeviceOrientation();

    // Back to the state of a new process, for tests.
    void Reset();

  private:
    void Deliver(ApplicationEvent event);
    struct Scheduled
    {
        ApplicationEvent event;
        uint64_t call;
    };
    ApplicationDelegate* m_Delegate = nullptr;
    std::vector<std::function<void()>> m_Queue;
    std::vector<Scheduled> m_Scheduled;
    std::function<void(uint64_t)> m_CallHook;
    std::function<void()> m_EventSource;
    DisplayLink* m_DisplayLink = nullptr;
    int64_t m_CallLimit = -1;
    bool m_Exited = false;
    int m_ExitStatus = 0;
    int m_TerminationStatus = 0; // the status a delivered termination ends with
    bool m_IdleTimerDisabled = false;
    int32_t m_StatusBarOrientation = 1;
    bool m_StatusBarHidden = true;
    Window* m_KeyWindow = nullptr;
    static volatile sig_atomic_t s_TerminationRequested;
};

// Launches the delegate (the launch options may be null), makes the application active and runs
// the loop until it ends; answers the exit status.
int ApplicationMain(ApplicationDelegate& delegate, const LaunchOptions* options = nullptr);
} // namespace Platform
