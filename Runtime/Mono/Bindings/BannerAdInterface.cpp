#include "Runtime/Mono/Bindings/BannerAdInterface.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/Mono/Bindings/EngineStaticCalls.h"

namespace
{
BannerAdInterface g_DefaultBannerAdInterface;
// Not owned: the installer keeps the object alive for as long as it is set here.
BannerAdInterface* g_InstalledBannerAdInterface = nullptr;
std::vector<BannerStandIn*> g_StandIns;

double PlayerClock()
{
    TimeManager* time = GetTimeManager();
    return time ? time->GetCurTime() : 0.0;
}

BannerStandIn* StandIn(void* banner)
{
    // Compares addresses only and never reads through the handle, so a null or stale pointer is
    // harmless here.
    auto found = std::find(g_StandIns.begin(), g_StandIns.end(), static_cast<BannerStandIn*>(banner));
    return found == g_StandIns.end() ? nullptr : *found;
}

void FireBannerEvent(const char* method)
{
    if (MonoClass* banner = FindEngineClass("ADBannerView"))
        CallEngineStatic(banner, method, nullptr, 0);
}
} // namespace

void* BannerAdInterface::CreateBanner(int32_t type, int32_t layout)
{
    // Positional initialisation: the values follow the member order of BannerStandIn, so
    // reordering that struct changes what is stored. A banner starts hidden and not loaded.
    BannerStandIn* banner = new BannerStandIn{type, layout, false, false, PlayerClock(), {0.0f, 0.0f}};
    g_StandIns.push_back(banner);
    return banner;
}

void BannerAdInterface::DestroyBanner(void* banner)
{
    BannerStandIn* standIn = StandIn(banner);
    if (!standIn)
        return;
    g_StandIns.erase(std::find(g_StandIns.begin(), g_StandIns.end(), standIn));
    delete standIn;
}

void BannerAdInterface::ShowBanner(void* banner, bool show)
{
    if (BannerStandIn* standIn = StandIn(banner))
        standIn->visible = show;
}

void BannerAdInterface::GetBannerSize(void* banner, float& width, float& height)
{
    BannerStandIn* standIn = StandIn(banner);
    const bool rectangle = standIn && standIn->type == 1;
    // Any type other than 1 gets the 320 by 50 size.
    width = !standIn ? 0.0f : rectangle ? 300.0f : 320.0f;
    height = !standIn ? 0.0f : rectangle ? 250.0f : 50.0f;
}

void BannerAdInterface::GetParentSize(void* banner, float& width, float& height)
{
    const bool exists = StandIn(banner) != nullptr;
    width = exists ? float(GetScreenManagerInterface().GetWidth()) : 0.0f;
    height = exists ? float(GetScreenManagerInterface().GetHeight()) : 0.0f;
}

void BannerAdInterface::PositionForUserLayout(void* banner, float x, float y)
{
    if (BannerStandIn* standIn = StandIn(banner))
    {
        standIn->centre[0] = x;
        standIn->centre[1] = y;
    }
}

bool BannerAdInterface::IsBannerLoaded(void* banner)
{
    BannerStandIn* standIn = StandIn(banner);
    return standIn && standIn->loaded;
}

void BannerAdInterface::Update()
{
    const double now = PlayerClock();
    int loads = 0;
    // Marks every due banner before any event fires, so a subscriber already sees all of this
    // frame's loads. The loaded flag also keeps a banner from being counted twice. A banner made
    // at 5.0 turns loaded on the first update at 6.0 or later.
    for (BannerStandIn* banner : g_StandIns)
        if (!banner->loaded && now - banner->createdAt >= kBannerStandInLoadSeconds)
        {
            banner->loaded = true;
            ++loads;
        }
    // Subscribers may make or release banners: the list is not walked while they run.
    for (int i = 0; i < loads; ++i)
        NotifyScriptsBannerWasLoaded();
}

BannerAdInterface& GetBannerAdInterface()
{
    return g_InstalledBannerAdInterface ? *g_InstalledBannerAdInterface : g_DefaultBannerAdInterface;
}

void SetBannerAdInterface(BannerAdInterface* implementation)
{
    g_InstalledBannerAdInterface = implementation;
}

void* CreateAdBanner(int32_t type, int32_t layout)
{
    return GetBannerAdInterface().CreateBanner(type, layout);
}

void ShowAdBanner(void* banner, bool show)
{
    GetBannerAdInterface().ShowBanner(banner, show);
}

void MoveAdBanner(void* banner, const Vector2f& position)
{
    BannerAdInterface& ads = GetBannerAdInterface();
    float bannerWidth = 0.0f, bannerHeight = 0.0f, parentWidth = 0.0f, parentHeight = 0.0f;
    ads.GetBannerSize(banner, bannerWidth, bannerHeight);
    ads.GetParentSize(banner, parentWidth, parentHeight);
    // The interface takes a centre, so half the banner's height is added to the wanted top edge.
    // With a 1024 by 768 parent, a 320 by 50 banner and position.y 0.5, the centre is (512, 409)
    // and the top edge lies at 384.
    ads.PositionForUserLayout(banner, parentWidth / 2, bannerHeight / 2 + parentHeight * position.y);
}

bool IsAdBannerTypeAvailable(int32_t type)
{
    // Type 0 is answered without asking the platform; types other than 0 and 1 are never
    // available.
    return type == 0 || (type == 1 && GetBannerAdInterface().SupportsMediumRectangle());
}

bool IsAdBannerLoaded(void* banner)
{
    return GetBannerAdInterface().IsBannerLoaded(banner);
}

void DestroyAdBanner(void* banner)
{
    GetBannerAdInterface().DestroyBanner(banner);
}

void UpdateBannerAds()
{
    GetBannerAdInterface().Update();
}

void NotifyScriptsBannerWasClicked()
{
    FireBannerEvent("FireBannerWasClicked");
}

void NotifyScriptsBannerWasLoaded()
{
    FireBannerEvent("FireBannerWasLoaded");
}
