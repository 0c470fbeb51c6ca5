#pragma once
// The phone's local notifications: a notification carries a fire date, an alert text and the
// text of its action button; the application keeps the scheduled ones and, when the date has
// come, hands each to its delegate once (ApplicationDidReceiveLocalNotification with a pointer
// to the LocalNotification, valid during the call) and forgets it. Dates are seconds since the
// reference date, 1 January 2001 00:00:00 UTC, on the application's clock (the system clock, or
// one a test or a replay sets).
//
// Also the other objects the notification callbacks carry: the device token of a remote
// registration, a registration error, and remote payloads (JSON objects, as the push service
// sends them).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Platform
{
class LocalNotification
{
  public:
    bool HasFireDate() const { return m_HasFireDate; }
    double GetFireDate() const { return m_FireDate; }
    void SetFireDate(double secondsSinceReferenceDate)
    {
        m_FireDate = secondsSinceReferenceDate;
        m_HasFireDate = true;
    }
    // Null clears the text.
    const std::string* GetAlertBody() const { return m_AlertBody.get(); }
    void SetAlertBody(const char* text) { Set(m_AlertBody, text); }
    const std::string* GetAlertAction() const { return m_AlertAction.get(); }
    void SetAlertAction(const char* text) { Set(m_AlertAction, text); }

    LocalNotification* Copy() const { return new LocalNotification(*this); }
    LocalNotification() = default;
    LocalNotification(const LocalNotification& other)
        : m_FireDate(other.m_FireDate), m_HasFireDate(other.m_HasFireDate),
          m_AlertBody(other.m_AlertBody ? new std::string(*other.m_AlertBody) : nullptr),
          m_AlertAction(other.m_AlertAction ? new std::string(*other.m_AlertAction) : nullptr)
    {
    }
    LocalNotification& operator=(const LocalNotification&) = delete;

  private:
    static void Set(std::unique_ptr<std::string>& field, const char* text)
    {
        field.reset(text ? new std::string(text) : nullptr);
    }
    double m_FireDate = 0.0;
    bool m_HasFireDate = false;
    std::unique_ptr<std::string> m_AlertBody;
    std::unique_ptr<std::string> m_AlertAction;
};

// Whether the system has local notifications at all (true; tests turn it off).
bool IsLocalNotificationClassAvailable();
void SetLocalNotificationClassAvailable(bool available);

// The application's clock in seconds since the reference date; by default the system clock.
double GetCurrentReferenceDate();
// Null restores the system clock.
void SetReferenceDateClock(std::function<double()> clock);

// The scheduled notifications, in the order they were scheduled (copies).
void ScheduleLocalNotification(const LocalNotification& notification);
void CancelAllLocalNotifications();
size_t GetScheduledLocalNotificationCount();
// Hands every scheduled notification whose fire date has come (a notification without one
// fires at once) to the application's delegate, in schedule order; the application's run loop
// calls this each turn. Answers how many were delivered.
size_t DeliverDueLocalNotifications();

typedef std::vector<uint8_t> DeviceToken;

struct RegistrationError
{
    bool hasDescription = false;
    std::string localizedDescription;
};

typedef nlohmann::json RemoteNotificationPayload;
} // namespace Platform
