#pragma once
// What the scripts' ADBannerView needs of the platform layer's banner: banners made with a type
// and a layout in the application's root view, shown or hidden, placed for the user-defined
// layout, asked whether an advertisement is loaded, and released. The clicks and loads the
// platform reports reach scripts through ADBannerView's static events.
//
// Until the platform layer installs its banner, the default is a stand-in that draws nothing:
// its banners have the standard sizes in a parent of the screen's size, and each reports one
// advertisement loaded once kBannerStandInLoadSeconds of the player's clock (the time manager's
// frame time) have passed since it was made; UpdateBannerAds, called once a frame, hands that
// load to the scripts.
//
// Main thread only.
#include <cstdint>

struct Vector2f;

constexpr double kBannerStandInLoadSeconds = 1.0;

class BannerAdInterface
{
  public:
    virtual ~BannerAdInterface() = default;
    // Type 0 the standard banner, 1 the medium rectangle.
    virtual void* CreateBanner(int32_t type, int32_t layout);
    virtual void DestroyBanner(void* banner);
    virtual void ShowBanner(void* banner, bool show);
    // The banner view's size and its parent's; zero for a missing view.
    virtual void GetBannerSize(void* banner, float& width, float& height);
    virtual void GetParentSize(void* banner, float& width, float& height);
    // Where the banner's centre goes under the user-defined layout.
    virtual void PositionForUserLayout(void* banner, float x, float y);
    virtual bool IsBannerLoaded(void* banner);
    // Whether the system is recent enough for the medium rectangle.
    virtual bool SupportsMediumRectangle() { return true; }
    // Once a frame: the loads and clicks noted since the last call, to the scripts.
    virtual void Update();
};

// Never null.
BannerAdInterface& GetBannerAdInterface();
// Null restores the stand-in.
void SetBannerAdInterface(BannerAdInterface* implementation);

// The entry points of the scripts' ADBannerView, over the installed banner. A banner handle is
// what CreateAdBanner answered; DestroyAdBanner releases it.
void* CreateAdBanner(int32_t type, int32_t layout);
void ShowAdBanner(void* banner, bool show);
// Centred horizontally, the banner's top edge at the normalized height position.y of its parent
// (0 its top edge, 1 its bottom edge); position.x is not used. The layout becomes manual.
void MoveAdBanner(void* banner, const Vector2f& position);
// True for the standard banner; for the medium rectangle when the system offers it.
bool IsAdBannerTypeAvailable(int32_t type);
bool IsAdBannerLoaded(void* banner);
void DestroyAdBanner(void* banner);

// Once a frame, on the main thread.
void UpdateBannerAds();
// What the platform's banner calls when a banner was clicked or an advertisement loaded.
void NotifyScriptsBannerWasClicked();
void NotifyScriptsBannerWasLoaded();

// What the stand-in keeps of one banner (tests read it).
struct BannerStandIn
{
    int32_t type;
    int32_t layout;
    bool visible;
    bool loaded;
    double createdAt;
    float centre[2];
};
