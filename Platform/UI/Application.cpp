/*
 * Drives the application from ApplicationMain: launch, then RunLoopTurn until it answers false. A
 * turn serves the event source, a termination request, the application's own queue, the main
 * thread's queue, due local notifications and at last the display link. Events reach the delegate
 * first and then the notification observers. Callbacks may exit the application, so m_Exited is
 * tested along the way. m_Queue has no lock: other threads must use PostToMainThread.
 */
#include "Platform/UI/Application.h"

#include "Platform/Display/DisplayLink.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Threads/MainQueue.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/LocalNotification.h"

namespace Platform
{
const char* const kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
// A type a signal handler may write; the request is only noted here and acted on by a later check
// in the run loop.
volatile sig_atomic_t Application::s_TerminationRequested = 0;

const char* GetApplicationEventNotificationName(ApplicationEvent event)
{
    switch (event)
    {
    case kApplicationDidBecomeActive:
        return "UIApplicationDidBecomeActiveNotification";
    case kApplicationWillResignActive:
        return "UIApplicationWillResignActiveNotification";
    case kApplicationDidEnterBackground:
        return "UIApplicationDidEnterBackgroundNotification";
    case kApplicationWillEnterForeground:
        return "UIApplicationWillEnterForegroundNotification";
    case kApplicationDidReceiveMemoryWarning:
        return "UIApplicationDidReceiveMemoryWarningNotification";
    case kApplicationWillTerminate:
        return "UIApplicationWillTerminateNotification";
    }
    return "";
}

Application& Application::Shared()
{
    static Application application;
    // The interface follows the device when it turns.
    static const bool observing =
        (NotificationCenter::Default().AddObserver(kDeviceOrientationDidChangeNotification, nullptr,
                                                   [](const Notification&)
                                                   { application.AttemptRotationToDeviceOrientation(); }),
         true);
    (void)observing;
    return application;
}

void Application::PerformOnNextTurn(std::function<void()> call)
{
    m_Queue.push_back(std::move(call));
}

void Application::PostEvent(ApplicationEvent event)
{
    m_Queue.push_back([this, event] { Deliver(event); });
}

void Application::ScheduleEvent(ApplicationEvent event, uint64_t call)
{
    m_Scheduled.push_back({event, call});
}

void Application::Exit(int status)
{
    if (m_Exited)
        return;
    m_Exited = true;
    m_ExitStatus = status;
}

void Application::RequestTermination()
{
    s_TerminationRequested = 1;
}

void Application::Terminate(int status)
{
    if (m_Exited)
        return;
    m_Queue.clear();
    // Deliver exits with this status once the delegate and the observers have heard of the event.
    m_TerminationStatus = status;
    Deliver(kApplicationWillTerminate);
    // Without a delegate Deliver returns at once, so the exit is made here; after a delivered
    // event it changes nothing.
    Exit(status);
}

void Application::Deliver(ApplicationEvent event)
{
    if (m_Exited || !m_Delegate)
        return;
    switch (event)
    {
    case kApplicationDidBecomeActive:
        m_Delegate->ApplicationDidBecomeActive();
        break;
    case kApplicationWillResignActive:
        m_Delegate->ApplicationWillResignActive();
        break;
    case kApplicationDidEnterBackground:
        m_Delegate->ApplicationDidEnterBackground();
        break;
    case kApplicationWillEnterForeground:
        m_Delegate->ApplicationWillEnterForeground();
        break;
    case kApplicationDidReceiveMemoryWarning:
        m_Delegate->ApplicationDidReceiveMemoryWarning();
        break;
    case kApplicationWillTerminate:
        m_Delegate->ApplicationWillTerminate();
        break;
    }
    // The delegate may have exited from its callback; observers are then not told.
    if (m_Exited)
        return;
    NotificationCenter::Default().Post(GetApplicationEventNotificationName(event), this);
    if (event == kApplicationWillTerminate)
        Exit(m_TerminationStatus);
}

bool Application::RunLoopTurn()
{
    // Comes before the queue is taken, so what it posts there runs in this same turn.
    if (m_EventSource)
        m_EventSource();
    if (m_Exited)
        return false;
    if (s_TerminationRequested)
    {
        s_TerminationRequested = 0;
        Terminate(0);
    }
    // Calls posted while these run wait for the next turn.
    std::vector<std::function<void()>> calls;
    calls.swap(m_Queue);
    for (std::function<void()>& call : calls)
    {
        if (m_Exited)
            return false;
        call();
    }
    if (m_Exited)
        return false;
    RunMainThreadCalls();
    if (m_Exited)
        return false;
    DeliverDueLocalNotifications();
    if (m_Exited)
        return false;
    // With no display link to wait for, the loop goes on only while there is queued work or a
    // termination request.
    if (!m_DisplayLink)
        return !m_Queue.empty() || s_TerminationRequested;
    const uint64_t next = m_DisplayLink->GetCallCount() + 1;
    // With a limit of 100, a call count of 100 makes next 101 and terminates before that call; a
    // limit of 0 allows none and a negative one sets no bound.
    if (m_CallLimit >= 0 && next > uint64_t(m_CallLimit))
    {
        Terminate(0);
        return false;
    }
    bool posted = false;
    for (Scheduled& scheduled : m_Scheduled)
        if (scheduled.call == next)
        {
            PostEvent(scheduled.event);
            // This turn returns without firing the display link, so the next turn can compute the
            // same number; 0, which next does not take, keeps the event from being posted again.
            scheduled.call = 0;
            posted = true;
        }
    if (posted)
        return true; // delivered first, the call follows on the next turn
    if (m_CallHook)
        m_CallHook(next);
    m_DisplayLink->WaitAndFire();
    return !m_Exited;
}

void Application::AttemptRotationToDeviceOrientation()
{
    ViewController* root = m_KeyWindow ? m_KeyWindow->GetRootViewController() : nullptr;
    const int32_t target = Device::Current().GetOrientation();
    if (!root || target < 1 || target > 4 || target == root->GetInterfaceOrientation())
        return;
    // Orientation 3 gives 1 << 3 = 8; the default window mask 30 is 2 + 4 + 8 + 16, all four
    // orientations.
    const uint32_t bit = 1u << target;
    const uint32_t windowMask =
        m_Delegate ? m_Delegate->ApplicationSupportedInterfaceOrientationsForWindow(m_KeyWindow) : 30u;
    // An empty mask is a programming error the phone refuses; no rotation follows from it.
    const uint32_t mask = root->SupportedInterfaceOrientations();
    if (!root->ShouldAutorotate() || !(mask & bit) || !(windowMask & bit))
        return;
    const int32_t from = root->GetInterfaceOrientation();
    // Told before anything changes; the matching call at the end passes the old orientation, once
    // the bounds fit the new one.
    root->WillRotateToInterfaceOrientation(target, 0.3);
    root->SetInterfaceOrientation(target);
    m_StatusBarOrientation = target;
    const bool fromPortrait = from <= 2;
    const bool toPortrait = target <= 2;
    // From 1 to 3 a view of 320 by 480 becomes 480 by 320; from 3 to 4 its size stays.
    if (View* view = root->GetView(); view && fromPortrait != toPortrait)
    {
        Rect bounds = view->GetBounds();
        std::swap(bounds.width, bounds.height);
        view->SetBounds(bounds);
    }
    root->DidRotateFromInterfaceOrientation(from);
}

void Application::Reset()
{
    m_Delegate = nullptr;
    m_Queue.clear();
    m_Scheduled.clear();
    CancelAllLocalNotifications();
    m_CallHook = nullptr;
    m_EventSource = nullptr;
    m_DisplayLink = nullptr;
    m_CallLimit = -1;
    // Left set, this would make Deliver drop events and RunLoopTurn answer false.
    m_Exited = false;
    m_ExitStatus = 0;
    m_TerminationStatus = 0;
    m_IdleTimerDisabled = false;
    m_StatusBarOrientation = 1;
    m_StatusBarHidden = true;
    m_KeyWindow = nullptr;
    s_TerminationRequested = 0;
}

int ApplicationMain(ApplicationDelegate& delegate, const LaunchOptions* options)
{
    Application& application = Application::Shared();
    application.SetDelegate(&delegate);
    const LaunchOptions none;
    delegate.ApplicationDidFinishLaunchingWithOptions(options ? *options : none);
    // The delegate may exit during launch; the loop is then skipped and that status returned.
    if (!application.HasExited())
    {
        NotificationCenter::Default().Post(kApplicationDidFinishLaunchingNotification, &application);
        application.PostEvent(kApplicationDidBecomeActive);
        while (application.RunLoopTurn())
        {
        }
    }
    const int status = application.GetExitStatus();
    // The delegate belongs to the caller, so the shared application must not keep its pointer past
    // this return.
    application.SetDelegate(nullptr);
    return status;
}
} // namespace Platform
