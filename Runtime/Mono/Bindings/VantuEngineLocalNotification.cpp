// Internal calls of VantuEngine.LocalNotification and VantuEngine.NotificationServices: a
// notification object holds one platform notification (none where the platform has no local
// notifications) until its release; the services schedule them and keep the received ones.
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/Bindings/LocalNotificationInterface.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"

#include <string>

namespace
{
// The extra layer lets a managed object have a record even where the platform creates no
// notification; the pointer inside is null then.
struct NotificationHolder
{
    void* notification;
};

// Takes a void pointer because it is handed over as the release callback in Destroy. The platform
// notification has to go first, as the holder is the only place here that keeps its pointer.
void ReleaseHolder(void* record)
{
    NotificationHolder* holder = static_cast<NotificationHolder*>(record);
    if (holder->notification)
        GetLocalNotificationInterface().ReleaseNotification(holder->notification);
    delete holder;
}

// The platform notification, or null once released or where the platform has none.
void* Notification(MonoObject* self)
{
    NotificationHolder* holder = static_cast<NotificationHolder*>(GetHandleRecord(self));
    // A missing holder and an empty holder both give null, so callers need just one test.
    return holder ? holder->notification : nullptr;
}

void LocalNotification_CUSTOM_InitWrapper(MonoObject* self)
{
    // Releases still waiting in the queue are carried out before another notification is created,
    // so they do not pile up while scripts keep making new ones.
    ProcessDeferredHandleReleases();
    SetHandleRecord(self, new NotificationHolder{GetLocalNotificationInterface().CreateNotification()});
}

void LocalNotification_CUSTOM_Destroy(MonoObject* self)
{
    // The record is taken out of the object first, so later calls on it find no notification. The
    // release itself is left to the main thread, wherever Destroy was called.
    ReleaseHandleRecordOnMainThread(ReleaseHolder, TakeHandleRecord(self));
}

void LocalNotification_CUSTOM_SetFireDate(MonoObject* self, double seconds)
{
    if (void* notification = Notification(self))
        GetLocalNotificationInterface().SetFireDate(notification, seconds);
}

void LocalNotification_Set_Custom_PropAlertBody(MonoObject* self, MonoString* text)
{
    if (void* notification = Notification(self))
    {
        // The string must stay alive until the platform call returns, because c_str points into
        // it. Null text is passed on as a null pointer and so stays distinct from empty text.
        const std::string utf8 = ScriptingStringToUTF8(text);
        GetLocalNotificationInterface().SetAlertBody(notification, text ? utf8.c_str() : nullptr);
    }
}

void LocalNotification_Set_Custom_PropAlertAction(MonoObject* self, MonoString* text)
{
    if (void* notification = Notification(self))
    {
        // As with the alert body, the local string keeps the characters alive for the call, and
        // null stays null.
        const std::string utf8 = ScriptingStringToUTF8(text);
        GetLocalNotificationInterface().SetAlertAction(notification, text ? utf8.c_str() : nullptr);
    }
}

int32_t NotificationServices_Get_Custom_PropLocalNotificationCount()
{
    return GetLocalNotificationInterface().GetReceivedCount();
}

VANTU_BINDING void NotificationServices_CUSTOM_ScheduleLocalNotification(MonoObject* notification)
{
    // Only a null argument raises. A notification object that was released, or has nothing behind
    // it on this platform, passes this test and is then silently not scheduled.
    if (!notification)
        RaiseNullReferenceException("(null)");
    if (void* platform = Notification(notification))
        GetLocalNotificationInterface().Schedule(platform);
}

void NotificationServices_CUSTOM_CancelAllLocalNotifications()
{
    LocalNotificationInterface& notifications = GetLocalNotificationInterface();
    // Platforms without scheduling are asked first, so CancelAll is never called on them.
    if (notifications.SupportsScheduledNotifications())
        notifications.CancelAll();
}

void NotificationServices_CUSTOM_ClearLocalNotifications()
{
    // Concerns the received notifications that get_localNotificationCount counts; scheduled ones
    // are left to CancelAll.
    GetLocalNotificationInterface().ClearReceived();
}
} // namespace

// Two macros are needed because the calls belong to two managed classes. Registering a function
// through the wrong one would put it under a name that scripts never look up.
#define NOTIFICATION_CALL(name, function)                                                                    \
    VANTU_INTERNAL_CALL(VantuEngine_LocalNotification_##name, "VantuEngine.LocalNotification::" #name,       \
                        function)
#define SERVICES_CALL(name, function)                                                                        \
    VANTU_INTERNAL_CALL(VantuEngine_NotificationServices_##name, "VantuEngine.NotificationServices::" #name, \
                        function)
NOTIFICATION_CALL(SetFireDate, LocalNotification_CUSTOM_SetFireDate)
NOTIFICATION_CALL(set_alertBody, LocalNotification_Set_Custom_PropAlertBody)
NOTIFICATION_CALL(set_alertAction, LocalNotification_Set_Custom_PropAlertAction)
NOTIFICATION_CALL(Destroy, LocalNotification_CUSTOM_Destroy)
NOTIFICATION_CALL(InitWrapper, LocalNotification_CUSTOM_InitWrapper)
SERVICES_CALL(get_localNotificationCount, NotificationServices_Get_Custom_PropLocalNotificationCount)
SERVICES_CALL(ScheduleLocalNotification, NotificationServices_CUSTOM_ScheduleLocalNotification)
SERVICES_CALL(CancelAllLocalNotifications, NotificationServices_CUSTOM_CancelAllLocalNotifications)
SERVICES_CALL(ClearLocalNotifications, NotificationServices_CUSTOM_ClearLocalNotifications)
