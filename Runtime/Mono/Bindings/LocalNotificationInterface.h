#pragma once
// What the scripts' notification classes need of the platform layer: its local-notification
// objects (made, given a fire date and texts, released), the application's schedule of them,
// and the list of notifications the application received. The platform layer installs its
// notification store; until then the default is a platform without local notifications: it
// makes no object, schedules nothing and has received nothing.
//
// Main thread only.
#include <cstdint>

class LocalNotificationInterface
{
  public:
    virtual ~LocalNotificationInterface() = default;
    // A new platform notification, or null when the platform has none.
    virtual void* CreateNotification() { return nullptr; }
    virtual void ReleaseNotification(void* notification) {}
    // Seconds after 1 January 2001, UTC.
    virtual void SetFireDate(void* notification, double seconds) {}
    // Null clears the text.
    virtual void SetAlertBody(void* notification, const char* text) {}
    virtual void SetAlertAction(void* notification, const char* text) {}
    // The application keeps its own reference to a scheduled notification.
    virtual void Schedule(void* notification) {}
    // False when the application does not support scheduled local notifications.
    virtual bool SupportsScheduledNotifications() { return false; }
    virtual void CancelAll() {}
    virtual int32_t GetReceivedCount() { return 0; }
    virtual void ClearReceived() {}
};

// Never null.
LocalNotificationInterface& GetLocalNotificationInterface();
// Null restores the default.
void SetLocalNotificationInterface(LocalNotificationInterface* implementation);
