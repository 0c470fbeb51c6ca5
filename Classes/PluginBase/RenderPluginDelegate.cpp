#include "Classes/PluginBase/RenderPluginDelegate.h"

#include "Classes/VantuAppController.h"
#include "Platform/UI/Application.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
struct Observation
{
    ListenerSelector selector;
    const char* name;
};

const Observation kLifecycle[] = {
    {kSelectorDidFinishLaunching, Platform::kApplicationDidFinishLaunchingNotification},
    {kSelectorDidBecomeActive, "UIApplicationDidBecomeActiveNotification"},
    {kSelectorWillResignActive, "UIApplicationWillResignActiveNotification"},
    {kSelectorDidEnterBackground, "UIApplicationDidEnterBackgroundNotification"},
    {kSelectorWillEnterForeground, "UIApplicationWillEnterForegroundNotification"},
    {kSelectorWillTerminate, "UIApplicationWillTerminateNotification"},
};

const Observation kDelegate[] = {
    {kSelectorDidRegisterForRemoteNotificationsWithDeviceToken,
     "kVantuDidRegisterForRemoteNotificationsWithDeviceToken"},
    {kSelectorDidFailToRegisterForRemoteNotificationsWithError,
     "kVantuDidFailToRegisterForRemoteNotificationsWithError"},
    {kSelectorDidReceiveRemoteNotification, "kVantuDidReceiveRemoteNotification"},
    {kSelectorDidReceiveLocalNotification, "kVantuDidReceiveLocalNotification"},
    {kSelectorOnOpenURL, "kVantuOnOpenURL"},
    {kSelectorApplicationDidReceiveMemoryWarning, "UIApplicationDidReceiveMemoryWarningNotification"},
    {kSelectorApplicationSignificantTimeChange, "UIApplicationSignificantTimeChangeNotification"},
    {kSelectorApplicationWillChangeStatusBarFrame, "UIApplicationWillChangeStatusBarFrameNotification"},
    {kSelectorApplicationWillChangeStatusBarOrientation,
     "UIApplicationWillChangeStatusBarOrientationNotification"},
};

template <size_t N>
void Observe(ListenerObject* listener, const Observation (&table)[N],
             std::vector<Platform::NotificationCenter::ObserverToken>& tokens)
{
    for (const Observation& entry : table)
        if (listener->RespondsTo(entry.selector))
        {
            const ListenerSelector selector = entry.selector;
            tokens.push_back(Platform::NotificationCenter::Default().AddObserver(
                entry.name, nullptr,
                [listener, selector](const Platform::Notification& n) { listener->Perform(selector, &n); }));
        }
}
} // namespace

ListenerObject::~ListenerObject()
{
    // A listener removes itself from the notification centre when it goes away.
    for (Platform::NotificationCenter::ObserverToken token : m_Observations)
        Platform::NotificationCenter::Default().RemoveObserver(token);
}

void RegisterAppLifecycleObserver(ListenerObject* listener)
{
    if (listener)
        Observe(listener, kLifecycle, listener->m_Observations);
}

void RegisterAppDelegateListener(ListenerObject* listener)
{
    if (!listener)
        return;
    RegisterAppLifecycleObserver(listener);
    Observe(listener, kDelegate, listener->m_Observations);
}

void RenderPluginDelegate::Perform(ListenerSelector selector, const void* argument)
{
    if (selector == kSelectorMainDisplayInited)
        MainDisplayInited(argument);
}

void RenderPluginDelegate::MainDisplayInited(const void* surface)
{
    m_MainDisplaySurface = surface;
    RegisterAppLifecycleObserver(this);
}

bool RenderPluginArrayDelegate::RespondsTo(ListenerSelector selector) const
{
    switch (selector)
    {
    case kSelectorMainDisplayInited:
    case kSelectorOnBeforeMainDisplaySurfaceRecreate:
    case kSelectorOnAfterMainDisplaySurfaceRecreate:
    case kSelectorOnOrientationChange:
    case kSelectorOnFrameResolved:
    case kSelectorOnDidBecomeActive:
    case kSelectorOnWillResignActive:
    case kSelectorOnDidReceiveMemoryWarning:
    case kSelectorOnWillTerminate:
        return true;
    default:
        return false;
    }
}

void RenderPluginArrayDelegate::Perform(ListenerSelector selector, const void* argument)
{
    switch (selector)
    {
    case kSelectorMainDisplayInited:
        MainDisplayInited(argument);
        break;
    case kSelectorOnBeforeMainDisplaySurfaceRecreate:
    case kSelectorOnOrientationChange:
        CallSelectorOnArray(selector, argument);
        break;
    case kSelectorOnAfterMainDisplaySurfaceRecreate:
    case kSelectorOnFrameResolved:
    case kSelectorOnDidBecomeActive:
    case kSelectorOnWillResignActive:
    case kSelectorOnDidReceiveMemoryWarning:
    case kSelectorOnWillTerminate:
        CallSelectorOnArray(selector);
        break;
    default:
        break;
    }
}

void RenderPluginArrayDelegate::MainDisplayInited(const void* surface)
{
    RenderPluginDelegate::MainDisplayInited(surface);
    CallSelectorOnArray(kSelectorMainDisplayInited, surface);
}

void RenderPluginArrayDelegate::CallSelectorOnArray(ListenerSelector selector)
{
    Call(selector, nullptr, 22);
}

void RenderPluginArrayDelegate::CallSelectorOnArray(ListenerSelector selector, const void* argument)
{
    Call(selector, argument, 30);
}

void RenderPluginArrayDelegate::Call(ListenerSelector selector, const void* argument, int line)
{
    // A copy: a member may change the array while it is called.
    const std::vector<ListenerObject*> delegates = m_DelegateArray;
    for (ListenerObject* element : delegates)
    {
        if (!element)
            continue;
        if (!element->ConformsToRenderPluginDelegate())
            ReportLogMessage("only render delegates can be added to RenderPluginArrayDelegate", 0,
                             "Classes/PluginBase/RenderPluginDelegate", line, LogModeAssert, 0, 0);
        if (element->RespondsTo(selector))
            element->Perform(selector, argument);
    }
}

void NotifyRenderDelegate(ListenerSelector selector)
{
    NotifyRenderDelegateWithArg(selector, nullptr);
}

void NotifyRenderDelegateWithArg(ListenerSelector selector, const void* argument)
{
    VantuAppController* controller = GetAppController();
    RenderPluginDelegate* delegate = controller ? controller->GetRenderDelegate() : nullptr;
    if (delegate && delegate->RespondsTo(selector))
        delegate->Perform(selector, argument);
}
