#include <gtest/gtest.h>

#include "Platform/UI/Application.h"
#include "Platform/UI/LocalNotification.h"
#include "Runtime/iOS/Notifications.h"
#include "tests/LogCapture.h"

namespace
{
class NotificationsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Platform::SetReferenceDateClock([this] { return now; });
        Platform::Application::Shared().SetDelegate(&m_Delegate);
    }
    void TearDown() override
    {
        Platform::Application::Shared().SetDelegate(nullptr);
        Platform::SetReferenceDateClock(nullptr);
        Platform::SetLocalNotificationClassAvailable(true);
        ResetNotificationStore();
    }
    struct Delegate : Platform::ApplicationDelegate
    {
        bool ApplicationDidFinishLaunchingWithOptions(const Platform::LaunchOptions&) override { return true; }
        void ApplicationDidReceiveLocalNotification(const void* notification) override
        {
            const auto* local = static_cast<const Platform::LocalNotification*>(notification);
            bodies.push_back(local->GetAlertBody() ? *local->GetAlertBody() : "(none)");
            StoreReceivedLocalNotification(*local);
        }
        std::vector<std::string> bodies;
    };
    double now = 1000.0;
    Delegate m_Delegate;
};

RemoteNotification Parse(const char* json)
{
    RemoteNotification record;
    ParseRemoteNotification(record, Platform::RemoteNotificationPayload::parse(json));
    return record;
}
} // namespace

TEST_F(NotificationsTest, ScheduledNotificationsFireWhenTheClockPassesTheirDate)
{
    LocalNotificationHolder later, sooner;
    CreateLocalNotification(&later);
    CreateLocalNotification(&sooner);
    SetLocalNotificationFireDate(&later, 1010.0);
    SetLocalNotificationAlertBody(&later, "later");
    SetLocalNotificationFireDate(&sooner, 1005.0);
    SetLocalNotificationAlertBody(&sooner, "sooner");
    SetLocalNotificationAlertBody(&sooner, nullptr); // clears what was set
    SetLocalNotificationAlertAction(&sooner, "Play");
    ScheduleLocalNotification(&later);
    ScheduleLocalNotification(&sooner);
    EXPECT_EQ(Platform::GetScheduledLocalNotificationCount(), 2u);

    EXPECT_EQ(Platform::DeliverDueLocalNotifications(), 0u);
    now = 1005.0;
    EXPECT_EQ(Platform::DeliverDueLocalNotifications(), 1u);
    now = 2000.0;
    EXPECT_EQ(Platform::DeliverDueLocalNotifications(), 1u);
    EXPECT_EQ(Platform::DeliverDueLocalNotifications(), 0u);
    EXPECT_EQ(m_Delegate.bodies, (std::vector<std::string>{"(none)", "later"}));
    EXPECT_EQ(GetReceivedLocalNotificationCount(), 2);

    // The script's notification lives on after scheduling; the received ones are copies.
    ASSERT_NE(later.notification, nullptr);
    EXPECT_EQ(*later.notification->GetAlertBody(), "later");
    ClearReceivedLocalNotifications();
    EXPECT_EQ(GetReceivedLocalNotificationCount(), 0);
    ClearReceivedLocalNotifications();

    // Cancelling drops what is scheduled; a run-loop turn delivers what is due.
    ScheduleLocalNotification(&later);
    CancelAllLocalNotifications();
    EXPECT_EQ(Platform::GetScheduledLocalNotificationCount(), 0u);
    ScheduleLocalNotification(&later);
    Platform::Application::Shared().RunLoopTurn();
    EXPECT_EQ(GetReceivedLocalNotificationCount(), 1);
    ReleasePlatformObject(&later);
    ReleasePlatformObject(&sooner);
    EXPECT_EQ(later.notification, nullptr);
}

TEST_F(NotificationsTest, WithoutTheNotificationClassEveryOperationDoesNothing)
{
    Platform::SetLocalNotificationClassAvailable(false);
    LocalNotificationHolder holder;
    CreateLocalNotification(&holder);
    EXPECT_EQ(holder.notification, nullptr);
    SetLocalNotificationFireDate(&holder, 1.0);
    SetLocalNotificationAlertBody(&holder, "x");
    ScheduleLocalNotification(&holder);
    ReleasePlatformObject(&holder);
    EXPECT_EQ(Platform::GetScheduledLocalNotificationCount(), 0u);
    // A notification whose holder is already gone.
    SetLocalNotificationAlertBody(nullptr, "x");
    ScheduleLocalNotification(nullptr);
    ReleasePlatformObject(nullptr);
}

TEST_F(NotificationsTest, RemotePayloadsAreParsed)
{
    RemoteNotification plain = Parse(R"({"aps": {"alert": "Your turn"}})");
    EXPECT_EQ(plain.body, "Your turn");
    EXPECT_TRUE(plain.showView);
    EXPECT_EQ(plain.badge, 0);
    EXPECT_EQ(plain.sound, "");
    EXPECT_EQ(plain.userInfo, nullptr);

    RemoteNotification full =
        Parse(R"({"aps": {"alert": {"show-view": false}, "badge": 7, "sound": "ping.caf"}, "game": 12, "who": "ann"})");
    EXPECT_EQ(full.body, "");
    EXPECT_FALSE(full.showView);
    EXPECT_EQ(full.badge, 7);
    EXPECT_EQ(full.sound, "ping.caf");
    ASSERT_NE(full.userInfo, nullptr);
    EXPECT_EQ(*full.userInfo, Platform::RemoteNotificationPayload::parse(R"({"game": 12, "who": "ann"})"));

    EXPECT_EQ(Parse(R"({"aps": {"alert": {"body": "b", "show-view": 1}}})").body, "b");

    // A text flag is true as the platform reads texts: Y, y, T, t or a digit 1-9 first.
    struct Case
    {
        const char* text;
        bool showView;
    };
    for (const Case& c : {Case{"YES", true}, Case{"yes", true}, Case{"true", true}, Case{"T", true},
                          Case{"1", true}, Case{" 007", true}, Case{"+3", true}, Case{"NO", false},
                          Case{"false", false}, Case{"0", false}, Case{"", false}, Case{"x1", false}})
    {
        const std::string json = std::string(R"({"aps": {"alert": {"show-view": ")") + c.text + "\"}}}";
        EXPECT_EQ(Parse(json.c_str()).showView, c.showView) << c.text;
    }
}

TEST_F(NotificationsTest, PayloadsOfTheWrongKindAreIgnoredWithALogLine)
{
    struct Case
    {
        const char* json;
        const char* logged;
    };
    for (const Case& c : {Case{R"([1, 2])", "the payload"}, Case{R"({"aps": "text"})", "\"aps\""},
                          Case{R"({"aps": {"alert": 5}})", "\"alert\""},
                          Case{R"({"aps": {"alert": {"body": []}}})", "\"body\""},
                          Case{R"({"aps": {"badge": {}}})", "\"badge\""},
                          Case{R"({"aps": {"sound": 3}})", "\"sound\""}})
    {
        LogCapture log;
        const RemoteNotification record = Parse(c.json);
        EXPECT_EQ(record.body, "") << c.json;
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << c.json;
    }
    StoreReceivedRemoteNotification(Platform::RemoteNotificationPayload::parse(R"({"aps": null, "x": 1})"));
    ASSERT_EQ(GetReceivedRemoteNotifications().size(), 1u);
    EXPECT_NE(GetReceivedRemoteNotifications()[0]->userInfo, nullptr);
}

TEST_F(NotificationsTest, RegistrationResultsAreKept)
{
    EXPECT_EQ(GetKeptDeviceToken(), nullptr);
    KeepDeviceToken({9, 8});
    KeepDeviceToken({7});
    EXPECT_EQ(*GetKeptDeviceToken(), (Platform::DeviceToken{7}));
    KeepRegistrationError(nullptr);
    EXPECT_EQ(GetKeptRegistrationError(), "unknown error");
    Platform::RegistrationError withoutText;
    KeepRegistrationError(&withoutText);
    EXPECT_EQ(GetKeptRegistrationError(), "unknown error");
}

TEST_F(NotificationsTest, CalendarTablesFollowTheSystemVersion)
{
    for (const char* version : {"3.2", "4.0", "10.1"})
    {
        const NotificationCalendarTables tables = BuildNotificationCalendarTables(version);
        const size_t count = std::string(version) == "3.2" ? 7u : 11u;
        EXPECT_EQ(tables.numbers.size(), count) << version;
        EXPECT_EQ(tables.identifierOfNumber.size(), count) << version;
        EXPECT_EQ(tables.numberOfIdentifier.size(), count) << version;
        EXPECT_EQ(tables.numbers.back(), int32_t(count) - 1) << version;
        EXPECT_EQ(tables.identifierOfNumber.at(0), "gregorian") << version;
        EXPECT_EQ(tables.numberOfIdentifier.at("japanese"), 6) << version;
        EXPECT_EQ(tables.numberOfIdentifier.count("iso8601"), count == 11u ? 1u : 0u) << version;
    }
    // Built as the program loaded.
    EXPECT_FALSE(GetNotificationCalendarTables().numbers.empty());
}
