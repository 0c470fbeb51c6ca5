/*
 * Counts game plays and the time since counting began, both kept in the user defaults, and shows a
 * rating alert once either reaches its limit. setupQorvAppRater fills the shared controller's
 * public fields and then calls SetUp, which decides; ShowReviewAlert builds the alert and, with
 * automatic asking on, restarts the counting. The pressed button comes back through
 * AlertViewClickedButtonAtIndex, which acts on it and tells the game object by message.
 */
#include "Classes/AppRater.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Platform/Network/Reachability.h"
#include "Platform/UI/Device.h"
#include "Platform/UI/WebView.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Mono/NativeMessages.h"

namespace
{
// These keys name values already stored for the player; a renamed key reads as unset and starts
// its value afresh.
const char* const kLastTimeKey = "LastTime";
const char* const kGamePlayCountKey = "GamePlayCount";
const char* const kNeverRateKey = "NeverRate";
const double kSecondsPerDay = 86400.0;

std::string Text(const char* text)
{
    return text ? text : "";
}

std::string ReplaceAppId(const std::string& pattern, const std::string& appId)
{
    std::string url = pattern;
    const std::string placeholder = "APP_ID";
    // The search goes on behind the inserted id, so an id that itself contains the placeholder is
    // not expanded again, which would loop for ever.
    for (size_t at = url.find(placeholder); at != std::string::npos;
         at = url.find(placeholder, at + appId.size()))
        url.replace(at, placeholder.size(), appId);
    return url;
}
} // namespace

const char* const AppRater::kProductPageTemplate = "apps-store://app/APP_ID";
const char* const AppRater::kReviewPageTemplate = "apps-store://app/APP_ID/write-review";

AppRater& AppRater::SharedController()
{
    // Created on first use and not deleted, so the `this` handed to alerts as their delegate stays
    // valid until the process ends.
    static AppRater* controller = new AppRater();
    return *controller;
}

double AppRater::Now() const
{
    if (m_Clock)
        return m_Clock();
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

bool AppRater::HasInternetConnection()
{
    uint32_t flags = 0;
    if (!Platform::GetReachabilityFlags(flags))
        return false;
    return (flags & Platform::kReachable) && !(flags & Platform::kConnectionRequired);
}

void AppRater::SetUp()
{
    // Calls made offline or without automatic asking leave the stored count and time untouched.
    if (!HasInternetConnection() || !shouldAutoShow)
        return;
    if (GetNeverRate() || GetAppRate())
    {
        if (shouldShowEachTime)
            ShowReviewAlert();
        return;
    }
    const double last = LoadTimeFromKey(kLastTimeKey);
    const double now = Now();
    // On the first count last is 0, so elapsed spans everything since 1970; the test for last !=
    // 0.0 below keeps that from passing as days waited.
    const double elapsed = now - last;
    if (last == 0.0)
        SaveTimeWithKey(now, kLastTimeKey);
    // A stored count at the limit stays there (it still asks by plays) rather than wrap.
    const int32_t stored = LoadGamePlayCountFromKey(kGamePlayCountKey);
    const int32_t plays = stored == INT32_MAX ? stored : stored + 1;
    // Saved before the decision, since ShowReviewAlert sets the count back to 0 and a later save
    // would undo that. With numberOfGamePlays at 3, stored counts 0, 1 and 2 become 1, 2 and 3,
    // and the third call asks.
    SaveGamePlayCountWithKey(plays, kGamePlayCountKey);
    // The day limit has to be exceeded: with numberOfDays at 2, elapsed must be above 172800
    // seconds.
    if (shouldShowEachTime || (last != 0.0 && elapsed > numberOfDays * kSecondsPerDay) ||
        plays >= numberOfGamePlays)
        ShowReviewAlert();
}

void AppRater::ShowReviewAlert()
{
    if (shouldAutoShow)
    {
        // Both limits start over at the moment of asking, whatever the answer. A time of 0.0 means
        // no start yet, and the next SetUp that counts stores a new one.
        SaveGamePlayCountWithKey(0, kGamePlayCountKey);
        SaveTimeWithKey(0.0, kLastTimeKey);
    }
    std::vector<std::string> others;
    // The order of these titles must agree with the indexes the click handler tests: review is 0,
    // later 1, never 2.
    if (buttonCount == 3)
        others = {reviewLaterTitle, neverRemindTitle};
    else if (buttonCount == 2)
        others = {reviewLaterTitle};
    else
        return;
    std::shared_ptr<Platform::AlertView> alert =
        Platform::AlertView::Create(reviewTitle, reviewMessage, this, reviewNowTitle, others);
    alert->SetTag(kAlertTag);
    alert->Show();
}

void AppRater::AlertViewClickedButtonAtIndex(Platform::AlertView& alert, int32_t index)
{
    if (alert.GetTag() != kAlertTag)
        return;
    const char* message = nullptr;
    if (index == 0)
    {
        ReviewNowPressed();
        message = "ReviewNowPressed";
    }
    else if (index == 1)
    {
        ReviewLaterPressed();
        message = "ReviewLaterPressed";
    }
    else if (index == 2)
    {
        NeverRemindMePressed();
        message = "NeverRemindPressed";
    }
    if (message)
        SendMessageToObject(objectName.c_str(), message, "");
}

void AppRater::ReviewNowPressed()
{
    OpenURL();
    SaveAppRate();
}

void AppRater::NeverRemindMePressed()
{
    SaveNeverRate();
}

void AppRater::OpenURL()
{
    // atof reads the leading number, so "6.1.3" gives 6.1 and the product page, while "10.3.1"
    // gives 10.3 and the review page.
    const float version = float(std::atof(Platform::Device::Current().GetSystemVersion().c_str()));
    Platform::OpenURL(ReplaceAppId(version >= 7.0f ? kReviewPageTemplate : kProductPageTemplate, appId));
}

// A double does not fit the preferences' float without losing minutes: it is kept as its text.
void AppRater::SaveTimeWithKey(double seconds, const std::string& key)
{
    char text[64];
    // Seventeen significant digits bring the same double back when strtod reads the text.
    std::snprintf(text, sizeof(text), "%.17g", seconds);
    Platform::SetPreferenceString(key, text);
    Platform::SynchronizeUserDefaults();
}

double AppRater::LoadTimeFromKey(const std::string& key)
{
    const std::string text = Platform::GetPreferenceString(key, "");
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Empty text, or text with anything left after the number, counts as 0.0, which SetUp takes as
    // no start time.
    return text.empty() || !end || *end != '\0' ? 0.0 : value;
}

void AppRater::SaveGamePlayCountWithKey(int32_t count, const std::string& key)
{
    Platform::SetPreferenceInt(key, count);
    Platform::SynchronizeUserDefaults();
}

int32_t AppRater::LoadGamePlayCountFromKey(const std::string& key)
{
    return Platform::GetPreferenceInt(key, 0);
}

void AppRater::SaveNeverRate()
{
    Platform::SetPreferenceInt(kNeverRateKey, 1);
    Platform::SynchronizeUserDefaults();
}

bool AppRater::GetNeverRate()
{
    return Platform::GetPreferenceInt(kNeverRateKey, 0) != 0;
}

std::string AppRater::AppRatedKey()
{
    return std::string("AppRated_") + "1";
}

void AppRater::SaveAppRate()
{
    Platform::SetPreferenceInt(AppRatedKey(), 1);
    Platform::SynchronizeUserDefaults();
}

bool AppRater::GetAppRate()
{
    return Platform::GetPreferenceInt(AppRatedKey(), 0) != 0;
}

extern "C" __attribute__((visibility("default"))) void
setupQorvAppRater(const char* appId, const char* title, const char* message, const char* rateNow,
                  const char* later, const char* never, bool showEachTime, int32_t days, int32_t plays,
                  bool autoShow, const char* objectName)
{
    // The fields are set before SetUp runs at the end, since it may show the alert at once with
    // these texts.
    AppRater& rater = AppRater::SharedController();
    rater.Initialize();
    rater.objectName = Text(objectName);
    rater.shouldAutoShow = autoShow;
    rater.appId = Text(appId);
    rater.reviewTitle = Text(title);
    rater.reviewMessage = Text(message);
    rater.reviewNowTitle = Text(rateNow);
    rater.reviewLaterTitle = Text(later);
    if (never)
    {
        rater.buttonCount = 3;
        rater.neverRemindTitle = never;
    }
    else
        rater.buttonCount = 2;
    rater.shouldShowEachTime = showEachTime;
    rater.numberOfDays = days;
    rater.numberOfGamePlays = plays;
    rater.SetUp();
}

extern "C" __attribute__((visibility("default"))) void presentRateAlert()
{
    // Asks without looking at the stored answers, the limits or the network.
    AppRater::SharedController().ShowReviewAlert();
}

extern "C" __attribute__((visibility("default"))) void openURL()
{
    AppRater::SharedController().OpenURL();
}

extern "C" __attribute__((visibility("default"))) void
setTexts(const char* title, const char* message, const char* rateNow, const char* later, const char* never)
{
    AppRater& rater = AppRater::SharedController();
    rater.reviewTitle = Text(title);
    rater.reviewMessage = Text(message);
    // A null rate or later text keeps the present one, whereas a null title or message empties it
    // and a null never text goes back to two buttons.
    if (rateNow)
        rater.reviewNowTitle = rateNow;
    if (later)
        rater.reviewLaterTitle = later;
    if (never)
    {
        rater.buttonCount = 3;
        rater.neverRemindTitle = never;
    }
    else
        rater.buttonCount = 2;
}
