#pragma once
// The phone's advertising kit, as a stand-in: a banner view (the standard banner or the medium
// rectangle) and a full-screen interstitial, each serving one advertisement that the kit asks
// of an ad service over HTTP.
//
// Setting (environment): VANTU_AD_SERVER_URL, the service's base URL (http or https), read for
// every request. Without it no advertisement is served: every load fails with
// kAdNotConfiguredText.
//
// A load runs on a thread of its own; its outcome reaches the delegate on the main thread
// through the main queue (Threads/MainQueue.h), never while the caller waits. A load that gets
// no complete answer within the time-out fails with "The request timed out."; a refused
// connection, a status other than 2xx or an answer that does not read fails with a description
// that says so. An object released before its load ends hears nothing of it.
//
//   GET /ad?type=banner|rectangle|interstitial
//   one line: ad  IDENTIFIER  ACTION(inapp|leave)  TEXT      (tab-separated, "\n" optional)
// An answer holds at most kMaximumAdAnswerBytes of UTF-8 without control characters.
//
// Nothing is drawn: a loaded banner keeps its advertisement for the application to read.
// Main thread only, but for the loads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/UI/View.h"

namespace Platform
{
extern const char* const kAdNotConfiguredText;
constexpr size_t kMaximumAdAnswerBytes = 16 * 1024;

// The time-out of every load (30 s by default); tests shorten it and restore it after.
double GetAdKitTimeout();
void SetAdKitTimeout(double seconds);
// Blocks until no load is running or the seconds have passed; true when none is.
bool WaitForAdKitRequests(double seconds);

struct Advertisement
{
    std::string identifier;
    std::string text;
    // The action opens another application (the browser) instead of a screen over the game.
    bool leavesApplication = false;
};

// Reads one answer; false with the reason for one that does not read.
bool ReadAdAnswer(const char* bytes, size_t length, Advertisement& ad, std::string& reason);

enum ADAdType : int32_t
{
    kADAdTypeBanner = 0,
    kADAdTypeMediumRectangle = 1,
};

// What the kit shares between an object and its running load.
struct AdLoad;

class ADBannerView;
class ADBannerViewDelegate
{
  public:
    virtual ~ADBannerViewDelegate() = default;
    // Answering false cancels the action.
    virtual bool BannerViewActionShouldBegin(ADBannerView& banner, bool willLeaveApplication) { return true; }
    virtual void BannerViewActionDidFinish(ADBannerView& banner) {}
    virtual void BannerViewDidLoadAd(ADBannerView& banner) {}
    virtual void BannerViewDidFailToReceiveAdWithError(ADBannerView& banner,
                                                       const std::string& localizedDescription)
    {
    }
};

class ADBannerView : public View
{
  public:
    // Starts loading its advertisement at once.
    explicit ADBannerView(int32_t adType = kADAdTypeBanner);
    ~ADBannerView() override;

    int32_t GetAdType() const { return m_AdType; }
    // 320 x 50 for the banner, 300 x 250 for the medium rectangle, whatever the space.
    Size SizeThatFits(const Size& space) const;
    bool IsBannerLoaded() const;
    const Advertisement& GetAdvertisement() const;
    void SetDelegate(ADBannerViewDelegate* delegate) { m_Delegate = delegate; }
    ADBannerViewDelegate* GetDelegate() const { return m_Delegate; }

    // The player taps the banner: with an advertisement loaded and the delegate agreeing, its
    // action begins (true). An action inside the application lasts until FinishAction; one
    // that leaves it ends at once.
    bool Tap();
    bool IsActionInProgress() const { return m_ActionInProgress; }
    // The player closes the advertisement's screen.
    void FinishAction();

  private:
    int32_t m_AdType;
    ADBannerViewDelegate* m_Delegate = nullptr;
    std::shared_ptr<AdLoad> m_Load;
    bool m_ActionInProgress = false;
};

class ADInterstitialAd;
class ADInterstitialAdDelegate
{
  public:
    virtual ~ADInterstitialAdDelegate() = default;
    virtual void InterstitialAdDidLoad(ADInterstitialAd& ad) {}
    virtual void InterstitialAdDidFailWithError(ADInterstitialAd& ad,
                                                const std::string& localizedDescription) = 0;
    virtual void InterstitialAdDidUnload(ADInterstitialAd& ad) = 0;
    virtual void InterstitialAdActionDidFinish(ADInterstitialAd& ad) {}
};

class ADInterstitialAd
{
  public:
    // Starts loading its advertisement at once.
    ADInterstitialAd();
    ~ADInterstitialAd();
    ADInterstitialAd(const ADInterstitialAd&) = delete;
    ADInterstitialAd& operator=(const ADInterstitialAd&) = delete;

    bool IsLoaded() const;
    const Advertisement& GetAdvertisement() const;
    void SetDelegate(ADInterstitialAdDelegate* delegate) { m_Delegate = delegate; }
    // Shows the advertisement over the controller's view; false (and nothing shown) when none
    // is loaded, when one is already shown or without a controller.
    bool PresentFromViewController(ViewController* controller);
    bool IsPresented() const { return m_PresentedFrom != nullptr; }
    // The player closes the shown advertisement: it is used up, the delegate hears that its
    // action finished.
    void Close();

  private:
    ADInterstitialAdDelegate* m_Delegate = nullptr;
    std::shared_ptr<AdLoad> m_Load;
    ViewController* m_PresentedFrom = nullptr;
    std::unique_ptr<ViewController> m_Screen;
    std::unique_ptr<View> m_ScreenView;
};
} // namespace Platform
