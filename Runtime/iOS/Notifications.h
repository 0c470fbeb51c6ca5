#pragma once
// The notification store: local notifications made and scheduled by scripts, the local
// notifications the application received while it ran (until scripts clear them), and what the
// application delegate hands over of remote notifications: each payload parsed into a record and
// queued, the device token of the latest registration, the text of the latest registration
// error.
//
// Main thread only (delegate callbacks and script calls); nothing is locked.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/LocalNotification.h"

// One platform notification, owned; null when the system has no local notifications or after
// ReleasePlatformObject. Allocated and freed with the engine's new and delete.
struct LocalNotificationHolder
{
    Platform::LocalNotification* notification = nullptr;
};

struct RemoteNotification
{
    std::string body;
    bool showView = true;
    int32_t badge = 0;
    std::string sound;
    // Every top-level payload entry but "aps"; null until the first one.
    std::unique_ptr<Platform::RemoteNotificationPayload> userInfo;
};

// Script-facing. A null holder is accepted and does nothing.
void CreateLocalNotification(LocalNotificationHolder* holder);
// Seconds since 1 January 2001 00:00:00 UTC.
void SetLocalNotificationFireDate(LocalNotificationHolder* holder, double seconds);
// Null clears the text.
void SetLocalNotificationAlertBody(LocalNotificationHolder* holder, const char* text);
void SetLocalNotificationAlertAction(LocalNotificationHolder* holder, const char* text);
void ReleasePlatformObject(LocalNotificationHolder* holder);
void ScheduleLocalNotification(LocalNotificationHolder* holder);
void CancelAllLocalNotifications();
int32_t GetReceivedLocalNotificationCount();
void ClearReceivedLocalNotifications();

// Delegate-facing.
void StoreReceivedLocalNotification(const Platform::LocalNotification& notification);
// A payload that is not an object, or whose "aps" or "alert" is not of the expected kind, is
// taken as far as it can be and the rest logged and left out; never a crash.
void StoreReceivedRemoteNotification(const Platform::RemoteNotificationPayload& payload);
void KeepDeviceToken(const Platform::DeviceToken& token);
// Null, or an error without a description, keeps "unknown error".
void KeepRegistrationError(const Platform::RegistrationError* error);

void ParseRemoteNotification(RemoteNotification& record, const Platform::RemoteNotificationPayload& payload);

// What the store holds of remote registrations and payloads (the engine reads none of it yet).
const std::vector<RemoteNotification*>& GetReceivedRemoteNotifications();
const Platform::DeviceToken* GetKeptDeviceToken();
const std::string& GetKeptRegistrationError();

// The calendar tables the store builds at load: the calendar numbers, number -> calendar
// identifier and identifier -> number; seven entries each on systems before 4.0 and eleven
// from 4.0 on (by the system version given).
struct NotificationCalendarTables
{
    std::vector<int32_t> numbers;
    std::map<int32_t, std::string> identifierOfNumber;
    std::map<std::string, int32_t> numberOfIdentifier;
};
NotificationCalendarTables BuildNotificationCalendarTables(const char* systemVersion);
// The tables built at load, for the device's system version then.
const NotificationCalendarTables& GetNotificationCalendarTables();

// Back to the state of a new process (tests).
void ResetNotificationStore();
