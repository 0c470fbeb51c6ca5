#include "Runtime/iOS/Notifications.h"

#include <cctype>
#include <cstdlib>

#include "Platform/UI/Device.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
struct NotificationStore
{
    std::vector<LocalNotificationHolder*> receivedLocal;
    std::vector<RemoteNotification*> receivedRemote;
    std::unique_ptr<Platform::DeviceToken> deviceToken;
    std::string registrationError;
};

NotificationStore& Store()
{
    static NotificationStore store;
    return store;
}

bool HasNotification(const LocalNotificationHolder* holder)
{
    return holder && holder->notification;
}

// The text of a payload value the way the platform's text conversion gives it: strings as they
// are; anything else is not text.
bool TextOf(const Platform::RemoteNotificationPayload& value, std::string& text)
{
    if (!value.is_string())
        return false;
    text = value.get<std::string>();
    return true;
}

// A text's truth as the platform reads it: after blanks, a sign and leading zeros, the first
// character is Y, y, T, t or a digit 1 to 9; anything after it is ignored.
bool TextIsTrue(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i == text.size())
        return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

bool BoolOf(const Platform::RemoteNotificationPayload& value, bool& result)
{
    if (value.is_boolean())
        result = value.get<bool>();
    else if (value.is_number())
        result = value.get<double>() != 0.0;
    else if (value.is_string())
        result = TextIsTrue(value.get<std::string>());
    else
        return false;
    return true;
}

bool IntOf(const Platform::RemoteNotificationPayload& value, int32_t& result)
{
    if (value.is_number())
        result = static_cast<int32_t>(value.get<double>());
    else if (value.is_string())
        result = std::atoi(value.get<std::string>().c_str());
    else
        return false;
    return true;
}

void Ignored(const char* what)
{
    WarningString((std::string("Remote notification: ") + what + " is not of the expected kind and was ignored").c_str());
}
} // namespace

NotificationCalendarTables BuildNotificationCalendarTables(const char* systemVersion)
{
    // The platform's calendar identifiers by number; the last four exist from 4.0 on.
    static const char* const kIdentifiers[] = {"gregorian", "buddhist",      "chinese",  "hebrew",
                                               "islamic",   "islamic-civil", "japanese", "roc",
                                               "persian",   "indian",        "iso8601"};
    const bool fourOrLater =
        Platform::CompareVersionsNumerically(systemVersion ? systemVersion : "", "4.0") >= 0;
    const int32_t count = fourOrLater ? 11 : 7;
    NotificationCalendarTables tables;
    for (int32_t number = 0; number < count; ++number)
    {
        tables.numbers.push_back(number);
        tables.identifierOfNumber[number] = kIdentifiers[number];
        tables.numberOfIdentifier[kIdentifiers[number]] = number;
    }
    return tables;
}

namespace
{
// Built once as the program loads, for the device's system version then; nothing reads them.
const NotificationCalendarTables g_CalendarTables =
    BuildNotificationCalendarTables(Platform::Device::Current().GetSystemVersion().c_str());
} // namespace

const NotificationCalendarTables& GetNotificationCalendarTables()
{
    return g_CalendarTables;
}

void CreateLocalNotification(LocalNotificationHolder* holder)
{
    if (!holder)
        return;
    holder->notification = Platform::IsLocalNotificationClassAvailable() ? new Platform::LocalNotification() : nullptr;
}

void SetLocalNotificationFireDate(LocalNotificationHolder* holder, double seconds)
{
    if (HasNotification(holder))
        holder->notification->SetFireDate(seconds);
}

void SetLocalNotificationAlertBody(LocalNotificationHolder* holder, const char* text)
{
    if (HasNotification(holder))
        holder->notification->SetAlertBody(text);
}

void SetLocalNotificationAlertAction(LocalNotificationHolder* holder, const char* text)
{
    if (HasNotification(holder))
        holder->notification->SetAlertAction(text);
}

void ReleasePlatformObject(LocalNotificationHolder* holder)
{
    if (!holder)
        return;
    delete holder->notification;
    holder->notification = nullptr;
}

void ScheduleLocalNotification(LocalNotificationHolder* holder)
{
    if (HasNotification(holder))
        Platform::ScheduleLocalNotification(*holder->notification);
}

void CancelAllLocalNotifications()
{
    Platform::CancelAllLocalNotifications();
}

int32_t GetReceivedLocalNotificationCount()
{
    return static_cast<int32_t>(Store().receivedLocal.size());
}

void ClearReceivedLocalNotifications()
{
    std::vector<LocalNotificationHolder*>& list = Store().receivedLocal;
    while (!list.empty())
    {
        LocalNotificationHolder* holder = list.front();
        if (holder)
        {
            ReleasePlatformObject(holder);
            delete holder;
        }
        list.erase(list.begin());
    }
}

void StoreReceivedLocalNotification(const Platform::LocalNotification& notification)
{
    LocalNotificationHolder* holder = new LocalNotificationHolder();
    holder->notification = notification.Copy();
    Store().receivedLocal.push_back(holder);
}

void ParseRemoteNotification(RemoteNotification& record, const Platform::RemoteNotificationPayload& payload)
{
    record = RemoteNotification();
    if (!payload.is_object())
    {
        Ignored("the payload");
        return;
    }
    for (auto entry = payload.begin(); entry != payload.end(); ++entry)
    {
        if (entry.key() != "aps")
        {
            if (!record.userInfo)
                record.userInfo.reset(new Platform::RemoteNotificationPayload(Platform::RemoteNotificationPayload::object()));
            (*record.userInfo)[entry.key()] = entry.value();
            continue;
        }
        const Platform::RemoteNotificationPayload& aps = entry.value();
        if (!aps.is_object())
        {
            Ignored("\"aps\"");
            continue;
        }
        const auto alert = aps.find("alert");
        if (alert != aps.end())
        {
            if (alert->is_object())
            {
                const auto body = alert->find("body");
                if (body != alert->end() && !TextOf(*body, record.body))
                    Ignored("\"body\"");
                const auto showView = alert->find("show-view");
                if (showView != alert->end() && !BoolOf(*showView, record.showView))
                    Ignored("\"show-view\"");
            }
            else if (!TextOf(*alert, record.body))
                Ignored("\"alert\"");
        }
        const auto badge = aps.find("badge");
        if (badge != aps.end() && !IntOf(*badge, record.badge))
            Ignored("\"badge\"");
        const auto sound = aps.find("sound");
        if (sound != aps.end() && !TextOf(*sound, record.sound))
            Ignored("\"sound\"");
    }
}

void StoreReceivedRemoteNotification(const Platform::RemoteNotificationPayload& payload)
{
    RemoteNotification* record = new RemoteNotification();
    ParseRemoteNotification(*record, payload);
    Store().receivedRemote.push_back(record);
}

void KeepDeviceToken(const Platform::DeviceToken& token)
{
    Store().deviceToken.reset(new Platform::DeviceToken(token));
}

void KeepRegistrationError(const Platform::RegistrationError* error)
{
    Store().registrationError =
        error && error->hasDescription ? error->localizedDescription : std::string("unknown error");
}

const std::vector<RemoteNotification*>& GetReceivedRemoteNotifications()
{
    return Store().receivedRemote;
}

const Platform::DeviceToken* GetKeptDeviceToken()
{
    return Store().deviceToken.get();
}

const std::string& GetKeptRegistrationError()
{
    return Store().registrationError;
}

void ResetNotificationStore()
{
    ClearReceivedLocalNotifications();
    for (RemoteNotification* record : Store().receivedRemote)
        delete record;
    Store().receivedRemote.clear();
    Store().deviceToken.reset();
    Store().registrationError.clear();
    Platform::CancelAllLocalNotifications();
}
