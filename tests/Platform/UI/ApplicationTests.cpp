// The application object's run loop: events and deferred calls in order, scheduled events, the
// display link's clock, the ends of the loop and rotation with the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Display/DisplayLink.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Device.h"

namespace
{
// Lifecycle callbacks land in one list of strings. The tests push their own entries ("frame",
// "deferred") into the same list, so a single comparison proves the order between callbacks,
// frames and deferred calls.
class RecordingDelegate : public Platform::ApplicationDelegate
{
  public:
    std::vector<std::string> calls;
    // When set, the launch callback calls Exit(1) and still returns true, so an early end of the
    // loop comes from Exit and not from a refused launch.
    bool exitAtLaunch = false;
    bool ApplicationDidFinishLaunchingWithOptions(const Platform::LaunchOptions&) override
    {
        calls.push_back("launch");
        if (exitAtLaunch)
            Platform::Application::Shared().Exit(1);
        return true;
    }
    void ApplicationDidBecomeActive() override { calls.push_back("active"); }
    void ApplicationWillResignActive() override { calls.push_back("resign"); }
    void ApplicationDidEnterBackground() override { calls.push_back("background"); }
    void ApplicationWillTerminate() override { calls.push_back("terminate"); }
};

class ApplicationTest : public ::testing::Test
{
  protected:
    // Shared() is one object for the whole process, while the delegates, links and windows handed
    // to it are locals of a test body. The reset keeps one test's state from reaching the next.
    void TearDown() override { Platform::Application::Shared().Reset(); }
    Platform::Application& App() { return Platform::Application::Shared(); }
};
} // namespace

// Events and deferred calls share one queue: a call deferred between two posted events runs
// between them. The second turn exists only because of the call that was deferred during the
// first.
TEST_F(ApplicationTest, DeliversEventsAndDeferredCallsInOrder)
{
    RecordingDelegate delegate;
    App().SetDelegate(&delegate);
    std::vector<std::string> notifications;
    auto token = Platform::NotificationCenter::Default().AddObserver(
        "UIApplicationWillResignActiveNotification", nullptr,
        [&](const Platform::Notification&) { notifications.push_back("resign posted"); });
    App().PostEvent(Platform::kApplicationWillResignActive);
    App().PerformOnNextTurn(
        [&]
        {
            delegate.calls.push_back("deferred");
            // Posted during a turn: waits for the next one.
            App().PerformOnNextTurn([&] { delegate.calls.push_back("later"); });
        });
    App().PostEvent(Platform::kApplicationDidEnterBackground);
    // True here means that work is left: the "later" call was queued while this turn ran.
    EXPECT_TRUE(App().RunLoopTurn());
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"resign", "deferred", "background"}));
    EXPECT_EQ(notifications, (std::vector<std::string>{"resign posted"}));
    EXPECT_FALSE(App().RunLoopTurn()); // nothing left and no display link: the loop ends
    EXPECT_EQ(delegate.calls.back(), "later");
    // The handler writes to a local vector by reference and the default centre outlives the test,
    // so the registration has to end before the vector does.
    Platform::NotificationCenter::Default().RemoveObserver(token);
}

// The numbers given to ScheduleEvent count frames from one, and the event comes before the frame
// with that number: 2 puts "resign" between the first and second frame. The limit of 3 calls then
// ends the loop with "terminate" and exit code 0.
TEST_F(ApplicationTest, DisplayLinkCallsWithScheduledEventsAndALimit)
{
    RecordingDelegate delegate;
    std::vector<double> stamps;
    Platform::DisplayLink link(
        [&]
        {
            stamps.push_back(App().GetDisplayLink()->GetTimestamp());
            delegate.calls.push_back("frame");
        });
    // With a fixed step the timestamps depend on the call count and not on real time: 0, 0.25 and
    // 0.5. A quarter is exact in binary, so the stamps can be compared without a tolerance.
    link.SetFixedStep(0.25);
    App().AddDisplayLink(&link);
    App().ScheduleEvent(Platform::kApplicationWillResignActive, 2);
    App().ScheduleEvent(Platform::kApplicationDidBecomeActive, 3);
    App().SetDisplayLinkCallLimit(3);
    EXPECT_EQ(Platform::ApplicationMain(delegate), 0);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch", "active", "frame", "resign", "frame",
                                                        "active", "frame", "terminate"}));
    EXPECT_EQ(stamps, (std::vector<double>{0.0, 0.25, 0.5}));
}

// Exit during launch skips both "active" and "terminate" and hands its code to ApplicationMain. A
// termination request lets the current frame finish, then "terminate" is delivered and the code is
// 0.
TEST_F(ApplicationTest, ExitEndsAtOnceAndTerminationComesThroughTheDelegate)
{
    RecordingDelegate failing;
    failing.exitAtLaunch = true;
    EXPECT_EQ(Platform::ApplicationMain(failing), 1);
    EXPECT_EQ(failing.calls, (std::vector<std::string>{"launch"}));

    App().Reset();
    RecordingDelegate delegate;
    Platform::DisplayLink link(
        [&]
        {
            delegate.calls.push_back("frame");
            // The count already includes the call in progress, so the request is made in the
            // second frame and no third one follows.
            if (link.GetCallCount() == 2)
                Platform::Application::RequestTermination(); // what a signal handler does
        });
    link.SetFixedStep(1.0);
    App().AddDisplayLink(&link);
    EXPECT_EQ(Platform::ApplicationMain(delegate), 0);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch", "active", "frame", "frame", "terminate"}));
}

TEST_F(ApplicationTest, FrameIntervalsBelowOneBecomeOne)
{
    Platform::DisplayLink link(nullptr);
    link.SetFrameInterval(0);
    EXPECT_EQ(link.GetFrameInterval(), 1);
    link.SetFrameInterval(4);
    EXPECT_EQ(link.GetFrameInterval(), 4);
}

namespace
{
// The two callbacks receive opposite ends of a rotation: "will" gets the orientation to come,
// "did" the one just left. Turning from 1 to 3 therefore records "will 3" and "did from 1".
class RotatingController : public Platform::ViewController
{
  public:
    using Platform::ViewController::ViewController;
    std::vector<std::string> calls;
    void WillRotateToInterfaceOrientation(int32_t o, double) override
    {
        calls.push_back("will " + std::to_string(o));
    }
    void DidRotateFromInterfaceOrientation(int32_t o) override
    {
        calls.push_back("did from " + std::to_string(o));
    }
};
} // namespace

TEST_F(ApplicationTest, TheRootControllerFollowsTheDeviceWhereItAllows)
{
    Platform::ViewControllerClass onlyLandscapeRight{"OnlyLandscapeRight",
                                                     &Platform::GetViewControllerBaseClass()};
    // The result is a bit mask in which bit n allows orientation n: 8 is 1 << 3, so 3 is accepted,
    // while 4 would need 16.
    onlyLandscapeRight.supportedInterfaceOrientations = [](Platform::ViewController&) { return 8u; };
    RotatingController controller(onlyLandscapeRight);
    Platform::View view(Platform::Rect{0, 0, 320, 568});
    controller.SetView(&view);
    Platform::Window window(Platform::Rect{0, 0, 320, 568});
    window.SetRootViewController(&controller);
    App().SetKeyWindow(&window);

    Platform::Device& device = Platform::Device::Current();
    device.BeginGeneratingDeviceOrientationNotifications();
    device.SetOrientation(4); // not supported: stays
    EXPECT_EQ(controller.GetInterfaceOrientation(), 1);
    device.SetOrientation(3);
    EXPECT_EQ(controller.GetInterfaceOrientation(), 3);
    // Exactly one pair of callbacks also shows that the refused orientation 4 triggered none.
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"will 3", "did from 1"}));
    // The view started 320 wide and 568 high; the rotation swaps its bounds.
    EXPECT_FLOAT_EQ(view.GetBounds().width, 568);
    EXPECT_EQ(App().GetStatusBarOrientation(), 3);

    // A controller that does not rotate, and one whose method was added at run time without
    // replacing the class's own.
    onlyLandscapeRight.shouldAutorotate = [](Platform::ViewController&) { return false; };
    // The unary plus turns the lambda into a plain function pointer. AddMethod fills only an empty
    // slot, and this one was set just above, so it returns false.
    EXPECT_FALSE(Platform::AddMethod(
        onlyLandscapeRight.shouldAutorotate, +[](Platform::ViewController&) { return true; }));
    device.SetOrientation(1);
    EXPECT_EQ(controller.GetInterfaceOrientation(), 3);
}
