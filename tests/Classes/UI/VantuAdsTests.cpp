// The engine view's banner and interstitial ads over the ad kit, against ad services the tests
// start on loopback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "../Vantu/ReplayServer.h"
#include "Core/Objects/ObjectTestSupport.h"
#include "Classes/UI/VantuAds.h"
#include "Classes/UI/VantuViewController.h"
#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "Platform/UI/Application.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Mono/Bindings/BannerAdInterface.h"
#include "Platform/Threads/MainQueue.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/PendingStaticCallbacks.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

// A namespace of its own keeps the platform layer's names out of the files compiled after it.
namespace ads_tests
{
using namespace Platform;

namespace
{
constexpr float W = 640, H = 1136;
const bool g_RealBuildSettings = UseRealClassForTests(ClassID_BuildSettings, &RegisterClass_BuildSettings);

std::string HTTP(const std::string& body, const char* status = "200 OK")
{
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// A parent of the main screen's size; the kit's setting, time-out and the pause put back after.
// The player pauses only once it has build settings.
struct AdFixture : ::testing::Test
{
    void SetUp() override
    {
        EnsureObjectModelForTests();
        settings = Object::Produce(ClassID_BuildSettings, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(settings, nullptr);
        settings->Reset();
        GlobalManagerTable::SetSlot(kBuildSettingsSlot, static_cast<BuildSettings*>(settings));
        if (const char* old = getenv("VANTU_AD_SERVER_URL"))
            saved = old;
        unsetenv("VANTU_AD_SERVER_URL");
        parent.SetFrame({0, 0, W, H});
    }
    void TearDown() override
    {
        banner.reset();
        interstitial.reset();
        EXPECT_TRUE(WaitForAdKitRequests(10));
        RunMainThreadCalls();
        InvokePendingStaticCallbacks();
        SetAdKitTimeout(30);
        SetPlayerPause(0);
        GlobalManagerTable::SetSlot(kBuildSettingsSlot, nullptr);
        Object::Delete(settings);
        if (saved)
            setenv("VANTU_AD_SERVER_URL", saved->c_str(), 1);
        else
            unsetenv("VANTU_AD_SERVER_URL");
    }
    void Serve(const std::string& answer, bool hold = false)
    {
        server.emplace(ReplayServer::Answer{answer, "", hold});
        ASSERT_TRUE(server->IsListening());
        setenv("VANTU_AD_SERVER_URL", server->URL("/ads/").c_str(), 1);
    }
    // Delivers the outcome of the load that is running; its lines on standard output.
    std::string Settle()
    {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(WaitForAdKitRequests(10));
        RunMainThreadCalls();
        return testing::internal::GetCapturedStdout();
    }
    float X() const { return banner->GetView()->GetCenterX(); }
    float Y() const { return banner->GetView()->GetCenterY(); }

    Object* settings = nullptr;
    std::optional<std::string> saved;
    std::optional<ReplayServer> server;
    View parent;
    std::unique_ptr<VantuADBanner> banner;
    std::unique_ptr<VantuInterstitialAd> interstitial;
};
} // namespace

TEST_F(AdFixture, LayoutCodesPlaceTheCentre)
{
    struct Case
    {
        int32_t type, layout;
        bool shown;
        float x, y;
    } cases[] = {
        {0, 1, true, W / 2, H - 25},    // banner at the bottom
        {0, 1, false, W / 2, H + 50},   // not shown: wholly below the bottom edge
        {0, 0, true, W / 2, 25},        // top
        {0, 2, true, W / 2, 25},        // the banner reads bit 0 alone: top
        {0, 3, true, W / 2, H - 25},    // and bottom
        {0, 4, true, W / 2, 25},        // the horizontal field means nothing to a banner
        {1, 5, true, W - 150, H - 125}, // right, bottom
        {1, 10, true, W / 2, H / 2},    // middle, middle
        {1, 0, true, 150, 125},         // left, top
        {1, 15, true, 7, 9},            // manual, manual
        {1, -1, true, 7, 9},            // manual
        {1, -1, false, 7, H + 250},
    };
    for (const Case& c : cases)
    {
        banner = std::make_unique<VantuADBanner>(&parent, c.layout, c.type);
        banner->PositionForUserLayout(7, 9);
        banner->ShowBanner(c.shown);
        EXPECT_EQ(X(), c.x) << c.type << " " << c.layout << " " << c.shown;
        EXPECT_EQ(Y(), c.y) << c.type << " " << c.layout << " " << c.shown;
        EXPECT_EQ(banner->IsAdVisible(), c.shown);
        EXPECT_FALSE(banner->GetView()->IsHidden());
    }
}

// A delegate whose engine view is the parent of the scripts' banners.
struct AdController : VantuAppController
{
    VantuView* InitVantuViewImpl() override { return view.get(); }
    std::unique_ptr<VantuView> view;
};

// The scripts' entry points over the platform banner: a banner in the main engine view, moved
// to (0.9, 0.5) it is centred with its top edge at half the height and a manual layout.
TEST_F(AdFixture, TheScriptsEntryPointsReachTheBannerInTheEngineView)
{
    AdController controller;
    controller.view = std::make_unique<VantuView>(Rect{0, 0, W, H}, 1.0f);
    controller.view->SetBounds(Rect{0, 0, W, H});
    controller.InitVantuView();
    Application::Shared().SetDelegate(&controller);
    InstallScriptBannerAds();
    const bool saved60 = ios60OrLater;

    VantuADBanner* made = static_cast<VantuADBanner*>(CreateAdBanner(0, 1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetView()->GetSuperview(), controller.view.get());
    ShowAdBanner(made, true);
    EXPECT_TRUE(made->IsAdVisible());
    EXPECT_EQ(made->GetView()->GetCenterY(), H - 25);
    MoveAdBanner(made, Vector2f(0.9f, 0.5f));
    EXPECT_EQ(made->GetLayout(), -1);
    EXPECT_EQ(made->GetView()->GetCenterX(), W / 2);
    EXPECT_EQ(made->GetView()->GetFrame().y, H / 2);
    EXPECT_FALSE(IsAdBannerLoaded(made));
    const struct
    {
        int32_t type;
        bool ios60, available;
    } types[] = {{0, false, true}, {1, false, false}, {1, true, true}, {2, true, false}};
    for (const auto& t : types)
    {
        ios60OrLater = t.ios60;
        EXPECT_EQ(IsAdBannerTypeAvailable(t.type), t.available) << t.type << " " << t.ios60;
    }
    DestroyAdBanner(made);
    EXPECT_EQ(controller.view->GetSubviews().size(), 0u);
    // A released handle is no banner any more.
    EXPECT_FALSE(IsAdBannerLoaded(made));

    ios60OrLater = saved60;
    RemoveScriptBannerAds();
    Application::Shared().SetDelegate(nullptr);
}

TEST_F(AdFixture, ARotationHidesTheBannerUntilItEnds)
{
    banner = std::make_unique<VantuADBanner>(&parent, 0);
    NotificationCenter& center = NotificationCenter::Default();
    for (bool shown : {true, false})
    {
        banner->ShowBanner(shown);
        center.Post(kVantuViewWillRotate, nullptr);
        EXPECT_TRUE(banner->GetView()->IsHidden()) << shown;
        parent.SetFrame({0, 0, H, W});
        center.Post(kVantuViewDidRotate, nullptr);
        EXPECT_EQ(banner->GetView()->IsHidden(), !shown);
        // Laid out again for the turned parent.
        EXPECT_EQ(X(), H / 2);
        EXPECT_EQ(Y(), shown ? 25 : W + 50);
        parent.SetFrame({0, 0, W, H});
    }
    banner.reset();
    // Released banners observe nothing.
    center.Post(kVantuViewWillRotate, nullptr);
}

TEST_F(AdFixture, ALoadedBannerPausesThePlayerWhileItsAdIsOpen)
{
    Serve(HTTP("ad\tsale\tinapp\tSpring sale\n"));
    banner = std::make_unique<VantuADBanner>(&parent, 1);
    banner->ShowBanner(true);
    EXPECT_FALSE(banner->GetView()->IsBannerLoaded());
    EXPECT_FALSE(banner->GetView()->Tap()) << "nothing to open yet";
    EXPECT_EQ(Settle(), "");
    ASSERT_TRUE(banner->GetView()->IsBannerLoaded());
    EXPECT_EQ(banner->GetView()->GetAdvertisement().text, "Spring sale");
    EXPECT_TRUE(banner->IsAdVisible()) << "a load changes no visibility";
    EXPECT_EQ(Y(), H - 25);

    EXPECT_TRUE(banner->GetView()->Tap());
    EXPECT_EQ(GetPlayerPause(), 2);
    banner->GetView()->FinishAction();
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_FALSE(banner->GetView()->IsActionInProgress());
}

TEST_F(AdFixture, AnAdThatLeavesTheApplicationDoesNotPause)
{
    Serve(HTTP("ad\tsite\tleave\tVisit\n"));
    banner = std::make_unique<VantuADBanner>(&parent, 0);
    Settle();
    ASSERT_TRUE(banner->GetView()->IsBannerLoaded());
    EXPECT_TRUE(banner->GetView()->Tap());
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_FALSE(banner->GetView()->IsActionInProgress());
}

// Every failure is one line on standard output and takes the banner out of sight, even when
// the script asked to show it.
TEST_F(AdFixture, FailedLoadsTakeTheBannerOutOfSight)
{
    struct Case
    {
        const char* name;
        std::string answer;
        bool hold;
        const char* line;
    } cases[] = {
        {"off", "", false, "ADBannerView error: The ad service is not configured.\n"},
        {"refused", HTTP("", "403 Forbidden"), false,
         "ADBannerView error: The ad service refused the request (status 403).\n"},
        {"malformed", HTTP("ad\tx\tsometimes\ttext\n"), false,
         "ADBannerView error: The ad service's answer could not be read: the identifier is empty or the "
         "action is neither inapp nor leave\n"},
        {"stalled", HTTP("ad\tx\tinapp\tlate\n").substr(0, 20), true,
         "ADBannerView error: The request timed out.\n"},
    };
    SetAdKitTimeout(0.5);
    for (const Case& c : cases)
    {
        if (!c.answer.empty())
            Serve(c.answer, c.hold);
        banner = std::make_unique<VantuADBanner>(&parent, 0);
        banner->ShowBanner(true);
        // A stalled load runs beside the frames: nothing has come back to the main thread yet.
        if (c.hold)
            EXPECT_EQ(RunMainThreadCalls(), 0u) << c.name;
        EXPECT_EQ(Settle(), c.line) << c.name;
        EXPECT_FALSE(banner->IsAdVisible()) << c.name;
        EXPECT_EQ(Y(), H + 50) << c.name;
        EXPECT_FALSE(banner->GetView()->IsBannerLoaded()) << c.name;
        banner.reset();
        server.reset();
        unsetenv("VANTU_AD_SERVER_URL");
    }
}

TEST_F(AdFixture, ABannerReleasedBeforeItsLoadEndsHearsNothing)
{
    Serve(HTTP("ad\tsale\tinapp\tSpring sale\n"));
    banner = std::make_unique<VantuADBanner>(&parent, 0);
    banner.reset();
    EXPECT_EQ(Settle(), "");
    EXPECT_TRUE(parent.GetSubviews().empty());
}

TEST_F(AdFixture, AnInterstitialPausesWhileShownAndReloadsAsConfigured)
{
    ViewController presenter;
    View presenterView;
    presenter.SetView(&presenterView);
    for (bool autoReload : {true, false})
    {
        Serve(HTTP("ad\tfull\tinapp\tFull screen\n"));
        interstitial = std::make_unique<VantuInterstitialAd>(&presenter, autoReload);
        Settle();
        ASSERT_TRUE(interstitial->GetView() && interstitial->GetView()->IsLoaded());
        interstitial->Show();
        EXPECT_EQ(GetPlayerPause(), 2);
        EXPECT_NE(presenter.GetModalViewController(), nullptr);
        ADInterstitialAd* shown = interstitial->GetView();
        shown->Close();
        EXPECT_EQ(presenter.GetModalViewController(), nullptr);
        EXPECT_EQ(GetPlayerPause(), 0);
        if (autoReload)
            EXPECT_NE(interstitial->GetView(), nullptr) << "a fresh one loads";
        else
            EXPECT_EQ(interstitial->GetView(), nullptr);
        interstitial.reset();
        Settle();
    }
    // With none loaded, showing presents nothing and leaves the game running: nothing would
    // resume it.
    interstitial = std::make_unique<VantuInterstitialAd>(&presenter, false);
    interstitial->UnloadAD();
    interstitial->Show();
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_EQ(presenter.GetModalViewController(), nullptr);
}

TEST_F(AdFixture, AFailedInterstitialReloadsEvenWithoutAutoReload)
{
    Serve(HTTP("", "500 Server Error"));
    interstitial = std::make_unique<VantuInterstitialAd>(nullptr, false);
    EXPECT_EQ(Settle(), "ADInterstitialAd error: The ad service refused the request (status 500).\n");
    ASSERT_NE(interstitial->GetView(), nullptr);
    // Each ad starts its own load when it is made: a second request is the new ad's.
    EXPECT_TRUE(WaitForAdKitRequests(10));
    EXPECT_EQ(server->GetConnectionCount(), 2);
}

TEST(AdAnswer, ReadsOneRecordAndRefusesOthers)
{
    struct Case
    {
        std::string body;
        bool ok;
    } cases[] = {
        {"ad\tid\tinapp\ttext\n", true},
        {"ad\tid\tleave\t\r\n", true},
        {"ad\tid\tinapp\ttext", true},
        {"ad\tid\tinapp\n", false},
        {"ad\tid\tinapp\ttext\textra\n", false},
        {"ad\t\tinapp\ttext\n", false},
        {"add\tid\tinapp\ttext\n", false},
        {"ad\tid\tinapp\ttext\nad\tid\tinapp\ttext\n", false},
        {"ad\tid\tinapp\t\x01\n", false},
        {"ad\tid\tinapp\t\xC3\n", false},
        {"", false},
        {std::string("ad\tid\tinapp\t") + std::string(kMaximumAdAnswerBytes, 'a'), false},
    };
    for (const Case& c : cases)
    {
        Advertisement ad;
        std::string reason;
        EXPECT_EQ(ReadAdAnswer(c.body.data(), c.body.size(), ad, reason), c.ok) << c.body.substr(0, 40);
        EXPECT_EQ(reason.empty(), c.ok) << c.body.substr(0, 40);
    }
}

} // namespace ads_tests
