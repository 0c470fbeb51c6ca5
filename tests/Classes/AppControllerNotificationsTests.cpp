// What the application delegate posts for listeners: the notification callbacks' objects as
// they came, and opened URLs as a dictionary of the arguments given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/VantuAppController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/LocalNotification.h"
#include "Runtime/iOS/Notifications.h"

namespace
{
// Installs its own controller as the application's delegate for each test and collects the
// notifications a test asks for. The shared application, the default notification center and the
// notification store all outlive the fixture, so TearDown has to undo what was put into each of
// them.
class AppControllerNotificationsTest : public ::testing::Test
{
  protected:
    void SetUp() override { Platform::Application::Shared().SetDelegate(&m_Controller); }
    void TearDown() override
    {
        // The observers added by Observe capture this. One left registered would be called by a
        // later test's post, after this fixture is destroyed.
        for (auto token : m_Tokens)
            Platform::NotificationCenter::Default().RemoveObserver(token);
        // Only the address of m_Controller was handed over, so it is withdrawn before the member
        // goes away with the fixture.
        Platform::Application::Shared().SetDelegate(nullptr);
        // The store is global: without this, the counts and the kept token of one test would show
        // up in the next.
        ResetNotificationStore();
    }
    // Listens to one name from any sender, since the object filter is null, and appends a copy of
    // each notification to posted. The copy still holds the sender's plain pointers, so a test
    // must keep the arguments alive until it has compared them.
    void Observe(const char* name)
    {
        m_Tokens.push_back(Platform::NotificationCenter::Default().AddObserver(
            name, nullptr, [this](const Platform::Notification& n) { posted.push_back(n); }));
    }
    VantuAppController m_Controller;
    std::vector<Platform::Notification> posted;

  private:
    std::vector<Platform::NotificationCenter::ObserverToken> m_Tokens;
};
} // namespace

TEST_F(AppControllerNotificationsTest, CallbacksPostTheirArgumentAndForwardItToTheStore)
{
    for (const char* name : {kVantuDidReceiveLocalNotification, kVantuDidReceiveRemoteNotification,
                             kVantuDidRegisterForRemoteNotificationsWithDeviceToken,
                             kVantuDidFailToRegisterForRemoteNotificationsWithError})
        Observe(name);
    Platform::LocalNotification local;
    local.SetAlertBody("ready");
    const Platform::RemoteNotificationPayload remote = {{"aps", {{"alert", "hello"}}}};
    const Platform::DeviceToken token = {1, 2, 3};
    Platform::RegistrationError error;
    error.hasDescription = true;
    error.localizedDescription = "no network";
    m_Controller.ApplicationDidReceiveLocalNotification(&local);
    m_Controller.ApplicationDidReceiveRemoteNotification(&remote);
    m_Controller.ApplicationDidRegisterForRemoteNotificationsWithDeviceToken(&token);
    m_Controller.ApplicationDidFailToRegisterForRemoteNotificationsWithError(&error);
    ASSERT_EQ(posted.size(), 4u);
    // In the order of the four calls above, because posted records arrival order and not the order
    // in which the names were observed.
    const void* expected[] = {&local, &remote, &token, &error};
    for (size_t i = 0; i < 4; ++i)
    {
        // Both comparisons are of addresses: listeners get the caller's own argument, not a copy
        // of it.
        EXPECT_EQ(posted[i].object, &m_Controller);
        EXPECT_EQ(posted[i].userInfo, expected[i]);
    }
    // The store keeps copies.
    EXPECT_EQ(GetReceivedLocalNotificationCount(), 1);
    // An assertion that ends the test here, because the next line reads element 0.
    ASSERT_EQ(GetReceivedRemoteNotifications().size(), 1u);
    EXPECT_EQ(GetReceivedRemoteNotifications()[0]->body, "hello");
    ASSERT_NE(GetKeptDeviceToken(), nullptr);
    EXPECT_EQ(*GetKeptDeviceToken(), token);
    EXPECT_EQ(GetKeptRegistrationError(), "no network");
    EXPECT_EQ(m_Controller.ApplicationSupportedInterfaceOrientationsForWindow(nullptr), 30u);
}

TEST_F(AppControllerNotificationsTest, AnOpenedURLCarriesOnlyTheArgumentsGiven)
{
    std::vector<URLDictionary> dictionaries;
    // Registered by hand and not through Observe, since the handler has to read the dictionary
    // during the post. The token is therefore not in m_Tokens, and TearDown will not remove it.
    Platform::NotificationCenter::ObserverToken token = Platform::NotificationCenter::Default().AddObserver(
        kVantuOnOpenURL, nullptr,
        [&](const Platform::Notification& n)
        {
            EXPECT_EQ(n.object, &m_Controller);
            // The notification carries just a pointer, so the dictionary is copied while the post
            // is still running and compared after the call has returned.
            dictionaries.push_back(*static_cast<const URLDictionary*>(n.userInfo));
        });
    const std::string url = "game://level/3", source = "com.example.launcher", annotation = "note";
    // A null source or annotation must leave its key out of the dictionary altogether, not store
    // an empty value.
    EXPECT_TRUE(m_Controller.ApplicationOpenURLSourceApplicationAnnotation(&url, nullptr, nullptr));
    EXPECT_TRUE(m_Controller.ApplicationOpenURLSourceApplicationAnnotation(&url, &source, &annotation));
    // Comes before the assertion below, which returns at once on failure and would leave an
    // observer holding references to dead locals.
    Platform::NotificationCenter::Default().RemoveObserver(token);
    ASSERT_EQ(dictionaries.size(), 2u);
    EXPECT_EQ(dictionaries[0], (URLDictionary{{"url", url}}));
    EXPECT_EQ(dictionaries[1],
              (URLDictionary{{"url", url}, {"sourceApplication", source}, {"annotation", annotation}}));
}
