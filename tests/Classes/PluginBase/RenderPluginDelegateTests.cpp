/*
 * Checks how application notifications reach registered listeners and how an array delegate passes
 * selectors on to its members. A recording listener stands at the receiving end: it answers a
 * chosen set of selectors and notes what arrives. Lifecycle events travel through the default
 * notification center, while the array delegate is called directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "LogCapture.h"
#include "Platform/UI/Application.h"

namespace
{
// A listener that answers just the selectors it was given and records each call, so a test can
// tell what was sent from what was held back.
class RecordingListener : public ListenerObject
{
  public:
    explicit RecordingListener(std::vector<ListenerSelector> answers, bool conforms = true)
        : m_Answers(std::move(answers)), m_Conforms(conforms)
    {
    }
    bool RespondsTo(ListenerSelector s) const override
    {
        for (ListenerSelector a : m_Answers)
            if (a == s)
                return true;
        return false;
    }
    // The argument pointer is kept for comparing addresses only; the notification's name is copied
    // out during the call. Selectors from kSelectorMainDisplayInited on carry other things, such
    // as the address of a surface, and must not be cast to a notification.
    void Perform(ListenerSelector s, const void* argument) override
    {
        received.push_back({s, argument});
        // The listener protocols get the notification, alive only during the call.
        if (s < kSelectorMainDisplayInited && argument)
            names.push_back(static_cast<const Platform::Notification*>(argument)->name);
    }
    // Returning false makes the object a stranger to the array delegate, which then reports it.
    bool ConformsToRenderPluginDelegate() const override { return m_Conforms; }
    std::vector<std::pair<ListenerSelector, const void*>> received;
    std::vector<std::string> names;

  private:
    std::vector<ListenerSelector> m_Answers;
    bool m_Conforms;
};

void PostLifecycle(Platform::ApplicationEvent event)
{
    Platform::NotificationCenter::Default().Post(Platform::GetApplicationEventNotificationName(event),
                                                 nullptr);
}
} // namespace

TEST(RenderPluginDelegate, ListenersGetOnlyWhatTheyAnswer)
{
    RecordingListener none({});
    RecordingListener some({kSelectorDidBecomeActive, kSelectorOnOpenURL});
    RegisterAppDelegateListener(&none);
    RegisterAppDelegateListener(&some);
    PostLifecycle(Platform::kApplicationDidBecomeActive);
    // Neither listener answers this one, so the second listener ends with two calls and not three.
    PostLifecycle(Platform::kApplicationWillResignActive);
    Platform::NotificationCenter::Default().Post("kVantuOnOpenURL", nullptr);
    EXPECT_TRUE(none.received.empty());
    ASSERT_EQ(some.received.size(), 2u);
    EXPECT_EQ(some.received[0].first, kSelectorDidBecomeActive);
    EXPECT_EQ(some.names,
              (std::vector<std::string>{"UIApplicationDidBecomeActiveNotification", "kVantuOnOpenURL"}));
    EXPECT_EQ(some.received[1].first, kSelectorOnOpenURL);
}

TEST(RenderPluginDelegate, AnEmptyArrayDelegateStillStoresAndRegisters)
{
    // Only the address matters; an int stands in for the surface and is never read.
    int surface = 0;
    RenderPluginArrayDelegate array;
    array.Perform(kSelectorMainDisplayInited, &surface);
    EXPECT_EQ(array.GetMainDisplaySurface(), &surface);
    // Registered as lifecycle observer: the base delegate answers no lifecycle selector, so
    // posting reaches nothing and harms nothing.
    PostLifecycle(Platform::kApplicationDidBecomeActive);
}

TEST(RenderPluginDelegate, ArrayDelegateFansOutAndReportsNonDelegates)
{
    int surface = 0, orientation = 3;
    RecordingListener member(
        {kSelectorMainDisplayInited, kSelectorOnOrientationChange, kSelectorOnFrameResolved});
    RecordingListener stranger({kSelectorOnOrientationChange}, false);
    RenderPluginArrayDelegate array;
    array.SetDelegateArray({&member, &stranger});
    // Capturing starts after the array is set, so the count covers just the four calls below.
    LogCapture log;
    array.Perform(kSelectorMainDisplayInited, &surface);
    array.Perform(kSelectorOnOrientationChange, &orientation);
    array.Perform(kSelectorOnFrameResolved, nullptr);
    array.Perform(kSelectorOnAfterMainDisplaySurfaceRecreate, nullptr);
    // Four selectors are sent, but the member does not answer the surface recreation, which leaves
    // three.
    ASSERT_EQ(member.received.size(), 3u);
    EXPECT_EQ(member.received[0].second, &surface);
    EXPECT_EQ(member.received[1].second, &orientation);
    // The stranger is reported each time and still gets what it answers.
    ASSERT_EQ(stranger.received.size(), 1u);
    int reports = 0;
    for (const std::string& line : log.Take())
        reports +=
            line.find("only render delegates can be added to RenderPluginArrayDelegate") != std::string::npos;
    // Four calls with one stranger in the array make four reports, even though it answers only one
    // of the selectors.
    EXPECT_EQ(reports, 4);
}
