#pragma once
// The game's rating prompt, native side: one shared controller that counts game plays and days
// in the user defaults, decides when to ask for a rating through the platform's alert view, opens
// the store's page of the application, remembers the player's answer, and reports the pressed
// button by name to the game object that set it up. The four plain entry points below are what
// the game reaches by platform invoke (texts in UTF-8; a null never text means two buttons).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "Platform/UI/AlertView.h"

class AppRater : public Platform::AlertViewDelegate
{
  public:
    // The tag of the controller's own alerts; alerts with another tag are not its answer.
    static constexpr int32_t kAlertTag = 10;
    static const char* const kProductPageTemplate;
    static const char* const kReviewPageTemplate;

    static AppRater& SharedController();

    void Initialize() {}
    // Counts one game play and shows the alert when it is due.
    void SetUp();
    void ShowReviewAlert();
    void AlertViewClickedButtonAtIndex(Platform::AlertView& alert, int32_t index) override;
    void ReviewNowPressed();
    void ReviewLaterPressed() {}
    void NeverRemindMePressed();
    void OpenURL();

    void SaveTimeWithKey(double seconds, const std::string& key);
    double LoadTimeFromKey(const std::string& key);
    void SaveGamePlayCountWithKey(int32_t count, const std::string& key);
    int32_t LoadGamePlayCountFromKey(const std::string& key);
    void SaveNeverRate();
    bool GetNeverRate();
    void SaveAppRate();
    bool GetAppRate();
    // The rated flag's key: "AppRated_%@" with the text "1".
    static std::string AppRatedKey();

    std::string appId;
    std::string reviewTitle;
    std::string reviewMessage;
    std::string reviewNowTitle;
    std::string reviewLaterTitle;
    std::string neverRemindTitle;
    std::string objectName;
    int32_t buttonCount = 2;
    int32_t numberOfDays = 0;
    int32_t numberOfGamePlays = 0;
    bool shouldShowEachTime = false;
    bool shouldAutoShow = false;
    double lastTime = 0.0;

    // Tests: the clock in seconds since 1970 (the system's by default; an empty one restores it).
    void SetClock(std::function<double()> clock) { m_Clock = std::move(clock); }

  private:
    double Now() const;
    static bool HasInternetConnection();
    std::function<double()> m_Clock;
};

extern "C" void setupQorvAppRater(const char* appId, const char* title, const char* message, const char* rateNow,
                                  const char* later, const char* never, bool showEachTime, int32_t days,
                                  int32_t plays, bool autoShow, const char* objectName);
extern "C" void presentRateAlert();
extern "C" void openURL();
extern "C" void setTexts(const char* title, const char* message, const char* rateNow, const char* later,
                         const char* never);
