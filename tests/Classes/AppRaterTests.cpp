// The rating prompt's native controller: when it asks (plays, days, the stored answers, the
// connection), what each alert button sends back by name and stores, the store address by system
// version, and the texts the entry points set.
#include <gtest/gtest.h>

#include <string>

#include "Classes/AppRater.h"
#include "Platform/Network/Reachability.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/WebView.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Mono/NativeMessages.h"

namespace
{
// The fixed time in seconds that the controller's clock reports, so that the day limits can be
// tested to the second.
const double kNow = 1.5e9;

// The controller under test is a shared object, and its stored answers, alerts, opened URLs and
// messages are global too. Each test therefore starts and ends with Clear, and the clock and the
// reachability are replaced for its duration.
class AppRaterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Clear();
        // Pretends that there is a connection, so the results do not depend on the network of the
        // machine running the tests.
        Platform::SetReachabilityOverride(true, Platform::kReachable);
        // The clock reads a member through this, so TearDown must take it out again before the
        // fixture is destroyed.
        AppRater::SharedController().SetClock([this] { return now; });
    }

    void TearDown() override
    {
        Clear();
        Platform::SetReachabilityOverride(false, 0);
        AppRater::SharedController().SetClock(nullptr);
        // The store address test leaves another version behind, and tests that run later expect
        // this one.
        Platform::SetSystemVersion("7.1");
    }

    // Brings back the state of a first launch: no stored time, count or answer, and nothing shown,
    // opened or queued. Table tests also call it between rows.
    static void Clear()
    {
        for (const char* key : {"LastTime", "GamePlayCount", "NeverRate"})
            Platform::RemovePreference(key);
        Platform::RemovePreference(AppRater::AppRatedKey());
        Platform::DismissAllAlertViews();
        Platform::ClearOpenedURLs();
        GetMessageQueue().messages.clear();
    }

    // Starts the controller with fixed texts, leaving open just what the tests vary. A null never
    // leaves the alert without its third button. The last argument, "Rater", is the object name
    // that the button messages are addressed to.
    static void Setup(const char* never, bool eachTime, int days, int plays, bool autoShow)
    {
        setupQorvAppRater("123", "Rate us", "Please", "Rate now", "Later", never, eachTime, days, plays,
                          autoShow, "Rater");
    }

    // Empties the queue and returns its messages as "object.method " in order, each followed by a
    // space. With nothing queued the result is an empty string, and a second call does not see the
    // same messages again.
    static std::string Messages()
    {
        std::string names;
        for (const QueuedMessage& m : GetMessageQueue().messages)
            names += std::string(m.objectName.GetText()) + "." + m.methodName.GetText() + " ";
        GetMessageQueue().messages.clear();
        return names;
    }

    double now = kNow;
};

// One launch: the state stored before it, the settings passed in, and what must be shown and
// stored afterwards. The days and plays here are one less than the limits the controller gets,
// because the test adds 1 to both.
struct SetUpCase
{
    const char* what;
    int days;
    int plays;
    bool eachTime;
    bool autoShow;
    bool never;
    bool rated;
    double lastTime; // 0: the first counted play
    double elapsed;
    int playsBefore;
    bool shown;
    int playsAfter; // -1: not written
};

// With plays 4 the limit passed is 5: a stored count of 4 becomes 5 and asks, while 3 becomes 4
// and is just stored. With days 2 the limit is 3 days, or 259200 seconds, and it has to be
// exceeded: one second more asks, the exact value does not. Asking each time overrides a stored
// "never", but not a disabled auto show.
const SetUpCase kSetUpCases[] = {
    {"first play", 2, 4, false, true, false, false, 0, 0, 0, false, 1},
    {"first play, one play due", 2, 0, false, true, false, false, 0, 0, 0, true, 0},
    {"fifth play", 2, 4, false, true, false, false, kNow - 100, 100, 4, true, 0},
    {"fourth play", 2, 4, false, true, false, false, kNow - 100, 100, 3, false, 4},
    {"more than three days", 2, 4, false, true, false, false, kNow - 3 * 86400 - 1, 0, 1, true, 0},
    {"exactly three days", 2, 4, false, true, false, false, kNow - 3 * 86400, 0, 1, false, 2},
    {"each time", 2, 4, true, true, false, false, 0, 0, 0, true, 0},
    {"no auto show", 2, 0, true, false, false, false, 0, 0, 0, false, -1},
    {"never stored", 0, 0, false, true, true, false, kNow - 100, 0, 7, false, -1},
    {"rated stored", 0, 0, false, true, false, true, kNow - 100, 0, 7, false, -1},
    {"never stored, each time", 0, 0, true, true, true, false, kNow - 100, 0, 7, true, 0},
    // Counting on saturates: the prompt is still asked for by plays.
    {"a count at the 32-bit limit", 2, 4, false, true, false, false, kNow - 100, 100, INT32_MAX, true, 0},
};

TEST_F(AppRaterTest, SetUpCountsAPlayAndAsksWhenDue)
{
    for (const SetUpCase& c : kSetUpCases)
    {
        Clear();
        // A zero time is not written, so the key stays absent as on a first launch.
        if (c.lastTime != 0)
            AppRater::SharedController().SaveTimeWithKey(c.lastTime, "LastTime");
        // Written even when it is 0, so the -1 fallback used below would mean that the key has
        // vanished.
        Platform::SetPreferenceInt("GamePlayCount", c.playsBefore);
        if (c.never)
            Platform::SetPreferenceInt("NeverRate", 1);
        if (c.rated)
            Platform::SetPreferenceInt(AppRater::AppRatedKey(), 1);
        // The launch itself: this one call counts the play, decides, and may show the alert.
        Setup(nullptr, c.eachTime, c.days + 1, c.plays + 1, c.autoShow);
        EXPECT_EQ(!Platform::GetVisibleAlertViews().empty(), c.shown) << c.what;
        // A row with -1 expects the stored count to be left exactly as it was written above.
        if (c.playsAfter >= 0)
            EXPECT_EQ(Platform::GetPreferenceInt("GamePlayCount", -1), c.playsAfter) << c.what;
        else
            EXPECT_EQ(Platform::GetPreferenceInt("GamePlayCount", -1), c.playsBefore) << c.what;
        // Showing the prompt clears the stored time, even in rows that saved one. A first play
        // that does not ask stores the current time instead, as the start for counting days.
        if (c.shown)
            EXPECT_EQ(AppRater::SharedController().LoadTimeFromKey("LastTime"), 0.0)
                << c.what << ": the time starts again";
        else if (c.lastTime == 0 && c.autoShow && !c.never && !c.rated)
            EXPECT_EQ(AppRater::SharedController().LoadTimeFromKey("LastTime"), kNow)
                << c.what << ": the first play's time";
    }
}

TEST_F(AppRaterTest, NothingIsCountedWithoutAConnection)
{
    // No flags means no connection. The settings would otherwise ask at once: each time is on and
    // a single play is enough.
    Platform::SetReachabilityOverride(true, 0);
    Setup(nullptr, true, 1, 1, true);
    EXPECT_TRUE(Platform::GetVisibleAlertViews().empty());
    // The fallback comes back, so the play was not even counted.
    EXPECT_EQ(Platform::GetPreferenceInt("GamePlayCount", -1), -1);
    Platform::SetReachabilityOverride(true, Platform::kReachable | Platform::kConnectionRequired);
    Setup(nullptr, true, 1, 1, true);
    EXPECT_TRUE(Platform::GetVisibleAlertViews().empty()) << "a connection still to be made is none";
}

TEST_F(AppRaterTest, EachButtonSendsItsMessageAndStoresTheAnswer)
{
    // The index is the button's position: rate, later, never. The expected messages end in the
    // space that Messages() adds.
    struct ButtonCase
    {
        int index;
        const char* message;
        bool rated;
        bool never;
        bool opened;
    } cases[] = {
        {0, "Rater.ReviewNowPressed ", true, false, true},
        {1, "Rater.ReviewLaterPressed ", false, false, false},
        {2, "Rater.NeverRemindPressed ", false, true, false},
    };
    for (const ButtonCase& c : cases)
    {
        // Without this the URL opened by the first row would still be counted in the second, which
        // expects none.
        Clear();
        Setup("Never", true, 1, 1, true);
        ASSERT_EQ(Platform::GetVisibleAlertViews().size(), 1u);
        // Refers to the alert held by the visible list. Its texts are read before the press,
        // because pressing a button takes the alert off that list.
        const Platform::AlertView& alert = *Platform::GetVisibleAlertViews().back();
        EXPECT_EQ(alert.GetTag(), AppRater::kAlertTag);
        EXPECT_EQ(alert.GetTitle() + "|" + alert.GetMessage(), "Rate us|Please");
        EXPECT_EQ(alert.GetButtonTitle(0) + "|" + alert.GetButtonTitle(1) + "|" + alert.GetButtonTitle(2),
                  "Rate now|Later|Never");
        EXPECT_TRUE(Platform::PressAlertViewButton(c.index));
        EXPECT_EQ(Messages(), c.message) << c.index;
        EXPECT_EQ(AppRater::SharedController().GetAppRate(), c.rated) << c.index;
        EXPECT_EQ(AppRater::SharedController().GetNeverRate(), c.never) << c.index;
        EXPECT_EQ(Platform::GetOpenedURLs().size(), c.opened ? 1u : 0u) << c.index;
    }
}

TEST_F(AppRaterTest, AnAlertWithAnotherTagIsNotAnAnswer)
{
    AppRater& rater = AppRater::SharedController();
    // The rater is handed to this alert as well, so the tag is all that tells it from the rating
    // prompt. Button 0 is pressed because on the real prompt it would store an answer and open the
    // store.
    std::shared_ptr<Platform::AlertView> other =
        Platform::AlertView::Create("Other", "", &rater, "OK", {"More", "Most"});
    other->SetTag(3);
    other->Show();
    EXPECT_TRUE(Platform::PressAlertViewButton(0));
    EXPECT_EQ(Messages(), "");
    EXPECT_FALSE(rater.GetAppRate());
    EXPECT_TRUE(Platform::GetOpenedURLs().empty());
    EXPECT_FALSE(Platform::PressAlertViewButton(0)) << "nothing left to press";
}

TEST_F(AppRaterTest, TheStoreAddressFollowsTheSystemVersion)
{
    setTexts("t", "m", nullptr, nullptr, nullptr);
    // Set directly, since setTexts does not take the app id.
    AppRater::SharedController().appId = "987";
    // One version on each side of the change at 7.0, and 7.0 itself. The URLs pile up in the order
    // of the calls, as nothing is cleared in between.
    for (const char* version : {"6.1", "7.0", "8.2"})
    {
        Platform::SetSystemVersion(version);
        openURL();
    }
    ASSERT_EQ(Platform::GetOpenedURLs().size(), 3u);
    EXPECT_EQ(Platform::GetOpenedURLs()[0], "apps-store://app/987");
    EXPECT_EQ(Platform::GetOpenedURLs()[1], "apps-store://app/987/write-review");
    EXPECT_EQ(Platform::GetOpenedURLs()[2], "apps-store://app/987/write-review");
}

TEST_F(AppRaterTest, SetTextsChoosesTwoOrThreeButtons)
{
    // Supplies the "Later" title that must survive below. With limits of 5 days and 5 plays this
    // first play shows nothing, so the one alert found later comes from presentRateAlert.
    Setup(nullptr, false, 5, 5, true);
    // The null later title keeps the earlier one, and giving a never title adds the third button.
    setTexts("T", "M", "Yes", nullptr, "No thanks");
    presentRateAlert();
    ASSERT_EQ(Platform::GetVisibleAlertViews().size(), 1u);
    const Platform::AlertView& three = *Platform::GetVisibleAlertViews().back();
    EXPECT_EQ(three.GetNumberOfButtons(), 3);
    EXPECT_EQ(three.GetTitle() + "|" + three.GetButtonTitle(0) + "|" + three.GetButtonTitle(1) + "|" +
                  three.GetButtonTitle(2),
              "T|Yes|Later|No thanks")
        << "the later title kept when none is given";
    Platform::DismissAllAlertViews();
    // Null does not mean the same for every title: the rate button keeps "Yes", but a null never
    // title removes the third button.
    setTexts("T2", "M2", nullptr, "Soon", nullptr);
    presentRateAlert();
    const Platform::AlertView& two = *Platform::GetVisibleAlertViews().back();
    EXPECT_EQ(two.GetNumberOfButtons(), 2);
    EXPECT_EQ(two.GetButtonTitle(0) + "|" + two.GetButtonTitle(1), "Yes|Soon");
    // Setup had counted one play, so 0 shows that presenting the alert reset the count.
    EXPECT_EQ(Platform::GetPreferenceInt("GamePlayCount", -1), 0)
        << "an auto-show alert starts the count again";
}
} // namespace
