#pragma once
// The platform's advertising in the engine view. VantuADBanner owns one banner view of the ad
// kit inside a parent view (the main engine view for scripts): it places the banner by a layout
// code or a script-given centre, keeps it below the parent's bottom edge while it is not shown,
// hides it during a rotation, pauses the player while the user is in an ad, and tells scripts
// through the pending static callbacks that an ad loaded or that an ad's action finished.
// VantuInterstitialAd wraps one full-screen ad presented from a view controller that native
// code of the application supplies, and reloads it as configured.
//
// Layout code: -1 manual in both directions; otherwise bits 0-1 place the centre vertically
// (0 top, 1 bottom, 2 middle, 3 manual) and bits 2-3 horizontally (0 left, 1 right, 2 middle,
// 3 manual). A banner reads bit 0 alone and is always centred horizontally; the medium
// rectangle reads both fields.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Ads/AdKit.h"
#include "Platform/Foundation/NotificationCenter.h"

class VantuADBanner : public Platform::ADBannerViewDelegate
{
  public:
    VantuADBanner(Platform::View* parent, int32_t layout, int32_t type = Platform::kADAdTypeBanner);
    ~VantuADBanner() override;

    Platform::ADBannerView* GetView() const { return _view.get(); }
    bool IsAdVisible() const { return _showingBanner; }
    int32_t GetLayout() const { return _bannerLayout; }

    float LayoutXImpl(const Platform::View* parent) const;
    float LayoutYImpl(const Platform::View* parent) const;
    void LayoutBannerImpl();
    // A hook for the banner's orientation; nothing to do for the kit's banners.
    void OrientBannerImpl(int32_t orientation) {}
    void LayoutBanner(int32_t layout);
    void PositionForUserLayout(float x, float y);
    void ShowBanner(bool show);
    void OrientationWillChange(const Platform::Notification& notification);
    void OrientationDidChange(const Platform::Notification& notification);

    bool BannerViewActionShouldBegin(Platform::ADBannerView& banner, bool willLeaveApplication) override;
    void BannerViewActionDidFinish(Platform::ADBannerView& banner) override;
    void BannerViewDidLoadAd(Platform::ADBannerView& banner) override;
    void BannerViewDidFailToReceiveAdWithError(Platform::ADBannerView& banner,
                                               const std::string& localizedDescription) override;

  private:
    bool IsMediumRectangle() const;

    std::unique_ptr<Platform::ADBannerView> _view;
    float _userLayoutCenter[2] = {0.0f, 0.0f};
    int32_t _bannerLayout = 0;
    bool _showingBanner = false;
    Platform::NotificationCenter::ObserverToken m_WillRotate = 0, m_DidRotate = 0;
};

class VantuInterstitialAd : public Platform::ADInterstitialAdDelegate
{
  public:
    // The controller is not owned.
    VantuInterstitialAd(Platform::ViewController* controller, bool autoReload);
    ~VantuInterstitialAd() override;

    Platform::ADInterstitialAd* GetView() const { return _view.get(); }
    // Pauses the player, then presents the ad (nothing is presented without one).
    void Show();
    void UnloadAD();
    void ReloadAD();

    void InterstitialAdDidFailWithError(Platform::ADInterstitialAd& ad,
                                        const std::string& localizedDescription) override;
    void InterstitialAdDidUnload(Platform::ADInterstitialAd& ad) override;
    void InterstitialAdActionDidFinish(Platform::ADInterstitialAd& ad) override;
    void InterstitialAdDidLoad(Platform::ADInterstitialAd& ad) override;

  private:
    void Finished();

    std::unique_ptr<Platform::ADInterstitialAd> _view;
    Platform::ViewController* _presentController = nullptr;
    bool _autoReload = false;
};

// The scripts' ADBannerView over VantuADBanner in the main engine view; installed with the
// other script services.
void InstallScriptBannerAds();
void RemoveScriptBannerAds();
