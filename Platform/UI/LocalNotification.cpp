/*
 * Keeps a list of owned notification copies and, on each delivery pass, moves the due ones out and
 * hands them to the delegate. The clock is the system's unless a replacement function is set; fire
 * dates are compared with it only during a pass.
 */
#include "Platform/UI/LocalNotification.h"

#include <chrono>

#include "Platform/UI/Application.h"

namespace Platform
{
namespace
{
bool g_ClassAvailable = true;
std::function<double()> g_Clock;
std::vector<std::unique_ptr<LocalNotification>> g_Scheduled;

// Seconds between the Unix epoch and the reference date.
constexpr double kReferenceDateUnixSeconds = 978307200.0;
} // namespace

bool IsLocalNotificationClassAvailable()
{
    return g_ClassAvailable;
}

void SetLocalNotificationClassAvailable(bool available)
{
    g_ClassAvailable = available;
}

double GetCurrentReferenceDate()
{
    if (g_Clock)
        return g_Clock();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count() - kReferenceDateUnixSeconds;
}

void SetReferenceDateClock(std::function<double()> clock)
{
    g_Clock = std::move(clock);
}

void ScheduleLocalNotification(const LocalNotification& notification)
{
    // The vector's unique_ptr takes over the raw pointer Copy returns.
    g_Scheduled.emplace_back(notification.Copy());
}

void CancelAllLocalNotifications()
{
    g_Scheduled.clear();
}

size_t GetScheduledLocalNotificationCount()
{
    return g_Scheduled.size();
}

size_t DeliverDueLocalNotifications()
{
    if (g_Scheduled.empty())
        return 0;
    const double now = GetCurrentReferenceDate();
    // Due entries leave the schedule before any callback, so a delegate may schedule or cancel
    // without disturbing the loop; what it schedules waits for a later pass.
    std::vector<std::unique_ptr<LocalNotification>> due;
    for (auto it = g_Scheduled.begin(); it != g_Scheduled.end();)
    {
        if (!(*it)->HasFireDate() || (*it)->GetFireDate() <= now)
        {
            due.push_back(std::move(*it));
            it = g_Scheduled.erase(it);
        }
        else
            ++it;
    }
    ApplicationDelegate* delegate = Application::Shared().GetDelegate();
    // Without a delegate the due ones are still dropped and counted.
    for (const auto& notification : due)
        if (delegate)
            delegate->ApplicationDidReceiveLocalNotification(notification.get());
    return due.size();
}
} // namespace Platform
