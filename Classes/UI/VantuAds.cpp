/*
 * Places ad banners inside a parent view, runs full-screen ads, and offers the banners to scripts.
 * Whatever changes a banner's layout, position, visibility or orientation ends in
 * LayoutBannerImpl, which asks LayoutXImpl and LayoutYImpl for a centre and sets the view's frame
 * from it. The ad kit reports back through the delegate methods, which pause or resume the player
 * and queue script callbacks. At the end, ScriptBannerAds turns the handles that scripts hold into
 * banners and forwards their calls once InstallScriptBannerAds has registered it.
 */
#include "Classes/UI/VantuAds.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/VantuViewController.h"
#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Device.h"
#include "Runtime/Mono/Bindings/BannerAdInterface.h"
#include "Runtime/Mono/PendingStaticCallbacks.h"
#include "Runtime/iOS/TouchTable.h"

namespace
{
constexpr int32_t kManualLayout = -1;
constexpr uint32_t kBannerAutoresizing = 18; // flexible width and height

// Lets the layout run for a banner that has no superview; it then works with a default size.
Platform::Size ParentSize(const Platform::View* parent)
{
    return parent ? parent->GetBounds().GetSize() : Platform::Size();
}

void LayoutParent(Platform::View* parent)
{
    if (parent)
        parent->LayoutSubviews();
}

// Ends the pause begun for an ad. The orientation is brought up to date before the player resumes,
// and the player resumes even if there is no application controller.
void ReturnToGame()
{
    if (VantuAppController* controller = GetAppController())
        controller->UpdateOrientationFromController(GetRootViewController());
    PausePlayer(false);
}
} // namespace

VantuADBanner::VantuADBanner(Platform::View* parent, int32_t layout, int32_t type)
    : _view(std::make_unique<Platform::ADBannerView>(type))
{
    _view->SetContentScaleFactor(Platform::Screen::Main().GetScale());
    _view->SetBounds(parent ? parent->GetBounds() : Platform::Rect());
    _view->SetAutoresizingMask(kBannerAutoresizing);
    _view->SetDelegate(this);
    _bannerLayout = layout;
    // Must be false before the first layout below, which then puts the new banner beneath the
    // parent's bottom edge until ShowBanner(true).
    _showingBanner = false;
    if (parent)
        parent->AddSubview(_view.get());
    OrientBannerImpl(Platform::Application::Shared().GetStatusBarOrientation());
    LayoutBannerImpl();
    Platform::NotificationCenter& center = Platform::NotificationCenter::Default();
    // Both handlers capture this, so the tokens are kept for the destructor to remove them.
    m_WillRotate = center.AddObserver(kVantuViewWillRotate, nullptr,
                                      [this](const Platform::Notification& n) { OrientationWillChange(n); });
    m_DidRotate = center.AddObserver(kVantuViewDidRotate, nullptr,
                                     [this](const Platform::Notification& n) { OrientationDidChange(n); });
    // Touches that reach the engine from the banner are measured in the main engine view.
    SetViewTouchProcessing(_view.get(), 1);
}

// Cuts each path back to this object before the view goes: first the rotation observers, then
// touch processing, which needs the view's pointer, then the delegate.
VantuADBanner::~VantuADBanner()
{
    Platform::NotificationCenter& center = Platform::NotificationCenter::Default();
    center.RemoveObserver(m_WillRotate);
    center.RemoveObserver(m_DidRotate);
    ClearViewTouchProcessing(_view.get());
    _view->SetDelegate(nullptr);
    _view->RemoveFromSuperview();
    _view.reset();
}

bool VantuADBanner::IsMediumRectangle() const
{
    return _view && _view->GetAdType() == Platform::kADAdTypeMediumRectangle;
}

// Gives the centre's x, not the left edge. For a medium rectangle 300 wide in a parent 768 wide,
// layout 9 (binary 1001) has horizontal field 2, so x = 768 / 2 = 384; with layout 5 the field is
// 1 and x = 768 - 150 = 618.
float VantuADBanner::LayoutXImpl(const Platform::View* parent) const
{
    const float W = ParentSize(parent).width;
    const float w = _view ? _view->GetBounds().width : 0.0f;
    if (!IsMediumRectangle())
        return W / 2;
    if (_bannerLayout == kManualLayout)
        return _userLayoutCenter[0];
    switch ((_bannerLayout >> 2) & 3)
    {
    case 0:
        return w / 2;
    case 1:
        return W - w / 2;
    case 2:
        return W / 2;
    default:
        return _userLayoutCenter[0];
    }
}

float VantuADBanner::LayoutYImpl(const Platform::View* parent) const
{
    const float H = ParentSize(parent).height;
    const float h = _view ? _view->GetBounds().height : 0.0f;
    // Being off screen outranks every layout code, manual included. With a parent 480 high and a
    // banner 50 high the centre is 530, so the top edge lies at 505, 25 points below the parent.
    if (!_showingBanner)
        return H + h;
    // Has to be tested before the mask: for a plain banner -1 & 1 is 1, which would read as
    // bottom.
    if (_bannerLayout == kManualLayout)
        return _userLayoutCenter[1];
    // A plain banner keeps bit 0 alone, so layout 2 means top for it and middle for a medium
    // rectangle. Cases 2 and default are reached only by the rectangle.
    switch (_bannerLayout & (IsMediumRectangle() ? 3 : 1))
    {
    case 0:
        return h / 2;
    case 1:
        return H - h / 2;
    case 2:
        return H / 2;
    default:
        return _userLayoutCenter[1];
    }
}

void VantuADBanner::LayoutBannerImpl()
{
    Platform::View* parent = _view->GetSuperview();
    const float x = LayoutXImpl(parent);
    const float y = LayoutYImpl(parent);
    // The kit's banners answer their size for the space they are given.
    const Platform::Size size = _view->SizeThatFits(ParentSize(parent));
    // The bounds keep their origin and take the new size. The frame needs a corner, so half the
    // size is taken off the centre: centre 160, 25 with size 320 by 50 gives corner 0, 0.
    Platform::Rect bounds = _view->GetBounds();
    bounds.width = size.width;
    bounds.height = size.height;
    _view->SetFrame({x - size.width / 2, y - size.height / 2, size.width, size.height});
    _view->SetBounds(bounds);
    LayoutParent(parent);
}

void VantuADBanner::LayoutBanner(int32_t layout)
{
    _bannerLayout = layout;
    LayoutBannerImpl();
}

// Stores the centre without changing the layout code, so it counts only where that code says
// manual. A plain banner uses just the y, as its x is always the parent's middle.
void VantuADBanner::PositionForUserLayout(float x, float y)
{
    _userLayoutCenter[0] = x;
    _userLayoutCenter[1] = y;
    LayoutBannerImpl();
}

// Hiding moves the banner below the parent's bottom edge; the view itself stays unhidden.
void VantuADBanner::ShowBanner(bool show)
{
    // Also lifts the hiding done by OrientationWillChange, even when show is false; the layout
    // then keeps the banner out of sight.
    _view->SetHidden(false);
    _showingBanner = show;
    LayoutBannerImpl();
}

void VantuADBanner::OrientationWillChange(const Platform::Notification&)
{
    _view->SetHidden(true);
}

void VantuADBanner::OrientationDidChange(const Platform::Notification& notification)
{
    // A banner that is not being shown stays hidden after the rotation until ShowBanner is called,
    // but it is still laid out for the new parent size.
    if (_showingBanner)
        _view->SetHidden(false);
    // The cast is unchecked: whoever posts this notification must pass a VantuView or null. Null
    // counts as portrait.
    const VantuView* view = static_cast<const VantuView*>(notification.object);
    OrientBannerImpl(InterfaceToScreenOrientation(view ? view->ContentOrientation() : 1));
    LayoutBannerImpl();
}

bool VantuADBanner::BannerViewActionShouldBegin(Platform::ADBannerView&, bool willLeaveApplication)
{
    // An action that leaves the application does not pause the player here. Returning true lets
    // the action go ahead in both cases.
    if (!willLeaveApplication)
        PausePlayer(true);
    return true;
}

void VantuADBanner::BannerViewActionDidFinish(Platform::ADBannerView&)
{
    ReturnToGame();
    QueueBannerClickedCallback();
}

// Loading does not bring the banner into view; scripts are told, and ShowBanner decides.
void VantuADBanner::BannerViewDidLoadAd(Platform::ADBannerView&)
{
    QueueBannerLoadedCallback();
}

void VantuADBanner::BannerViewDidFailToReceiveAdWithError(Platform::ADBannerView&,
                                                          const std::string& localizedDescription)
{
    printf("ADBannerView error: %s\n", localizedDescription.c_str());
    fflush(stdout);
    // After a failure the banner moves out of sight and a later load does not bring it back; that
    // takes another ShowBanner(true).
    _showingBanner = false;
    LayoutBannerImpl();
}

// Creates the ad at once, so Show has one to present without a call to ReloadAD. The controller
// must outlive this object's use of it.
VantuInterstitialAd::VantuInterstitialAd(Platform::ViewController* controller, bool autoReload)
    : _view(std::make_unique<Platform::ADInterstitialAd>()), _presentController(controller),
      _autoReload(autoReload)
{
    _view->SetDelegate(this);
}

VantuInterstitialAd::~VantuInterstitialAd()
{
    UnloadAD();
}

void VantuInterstitialAd::Show()
{
    // Without an ad nothing is shown, and nothing would end the pause: the game goes on.
    if (!_view)
        return;
    PausePlayer(true);
    // The pause set above ends in Finished, through ReturnToGame.
    _view->PresentFromViewController(_presentController);
}

void VantuInterstitialAd::UnloadAD()
{
    if (!_view)
        return;
    // Detached first, so that the ad cannot call this object while it is being destroyed.
    _view->SetDelegate(nullptr);
    _view.reset();
}

void VantuInterstitialAd::ReloadAD()
{
    UnloadAD();
    _view = std::make_unique<Platform::ADInterstitialAd>();
    _view->SetDelegate(this);
}

// A failed ad is replaced whatever _autoReload says; that flag matters only in Finished.
void VantuInterstitialAd::InterstitialAdDidFailWithError(Platform::ADInterstitialAd&,
                                                         const std::string& localizedDescription)
{
    printf("ADInterstitialAd error: %s\n", localizedDescription.c_str());
    fflush(stdout);
    ReloadAD();
}

// Common end for an ad that unloads and for one whose action finishes. Without automatic reloading
// no ad is left, and Show does nothing until ReloadAD is called.
void VantuInterstitialAd::Finished()
{
    ReturnToGame();
    if (_autoReload)
        ReloadAD();
    else
        UnloadAD();
}

void VantuInterstitialAd::InterstitialAdDidUnload(Platform::ADInterstitialAd&)
{
    Finished();
}

void VantuInterstitialAd::InterstitialAdActionDidFinish(Platform::ADInterstitialAd&)
{
    Finished();
}

void VantuInterstitialAd::InterstitialAdDidLoad(Platform::ADInterstitialAd&)
{
    QueueInterstitialLoadedCallback();
}

namespace
{
// The scripts' banners: a handle is the VantuADBanner.
class ScriptBannerAds : public BannerAdInterface
{
  public:
    // The banner belongs to m_Banners until DestroyBanner, and starts out of sight.
    void* CreateBanner(int32_t type, int32_t layout) override
    {
        VantuADBanner* banner = new VantuADBanner(GetMainVantuView(), layout, type);
        m_Banners.push_back(banner);
        return banner;
    }
    void DestroyBanner(void* banner) override
    {
        if (VantuADBanner* found = Find(banner))
        {
            // Taken off the list before it is deleted, so destroying the same handle again finds
            // nothing and does nothing.
            m_Banners.erase(std::find(m_Banners.begin(), m_Banners.end(), found));
            delete found;
        }
    }
    void ShowBanner(void* banner, bool show) override
    {
        if (VantuADBanner* found = Find(banner))
            found->ShowBanner(show);
    }
    void GetBannerSize(void* banner, float& width, float& height) override
    {
        VantuADBanner* found = Find(banner);
        width = found ? found->GetView()->GetBounds().width : 0.0f;
        height = found ? found->GetView()->GetBounds().height : 0.0f;
    }
    void GetParentSize(void* banner, float& width, float& height) override
    {
        // The parent is read from the view's current superview; an unknown handle or a banner
        // without one reports 0 by 0.
        VantuADBanner* found = Find(banner);
        const Platform::View* parent = found ? found->GetView()->GetSuperview() : nullptr;
        width = parent ? parent->GetBounds().width : 0.0f;
        height = parent ? parent->GetBounds().height : 0.0f;
    }
    // A script-given position is the manual layout.
    void PositionForUserLayout(void* banner, float x, float y) override
    {
        if (VantuADBanner* found = Find(banner))
        {
            // The centre is stored first, so that the layout under the manual code already uses
            // the new position.
            found->PositionForUserLayout(x, y);
            found->LayoutBanner(-1);
        }
    }
    bool IsBannerLoaded(void* banner) override
    {
        VantuADBanner* found = Find(banner);
        return found && found->GetView()->IsBannerLoaded();
    }
    bool SupportsMediumRectangle() override { return ios60OrLater; }
    // The kit's loads and the actions reach scripts through the pending static callbacks.
    void Update() override {}

  private:
    // Compares the handle as an address and does not read through it, so null or a handle no
    // longer on the list gives null.
    VantuADBanner* Find(void* banner)
    {
        auto found = std::find(m_Banners.begin(), m_Banners.end(), static_cast<VantuADBanner*>(banner));
        return found == m_Banners.end() ? nullptr : *found;
    }
    std::vector<VantuADBanner*> m_Banners;
};

ScriptBannerAds g_BannerAds;
} // namespace

void InstallScriptBannerAds()
{
    SetBannerAdInterface(&g_BannerAds);
}

// Withdraws the interface only; banners already created are not destroyed here.
void RemoveScriptBannerAds()
{
    SetBannerAdInterface(nullptr);
}
