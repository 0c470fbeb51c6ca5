// Internal calls of VantuEngine.ADBannerView: the managed object keeps the platform banner as
// an opaque handle and passes it to every call.
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Mono/Bindings/BannerAdInterface.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"

namespace
{
// The returned pointer is the handle that the managed object hands back to the calls below.
void* ADBannerView_CUSTOM_Native_CreateBanner(int32_t type, int32_t layout)
{
    // Banners whose release was deferred go first, before a new one is made.
    ProcessDeferredHandleReleases();
    return CreateAdBanner(type, layout);
}

void ADBannerView_CUSTOM_Native_ShowBanner(void* banner, MonoBoolean show)
{
    ShowAdBanner(banner, BindingBool(show));
}

void ADBannerView_CUSTOM_INTERNAL_CALL_Native_MoveBanner(void* banner, const Vector2f& position)
{
    MoveAdBanner(banner, position);
}

// Takes no handle: a type can be asked about before any banner exists.
MonoBoolean ADBannerView_CUSTOM_Native_BannerTypeAvailable(int32_t type)
{
    return ToBindingBool(IsAdBannerTypeAvailable(type));
}

MonoBoolean ADBannerView_CUSTOM_Native_BannerAdLoaded(void* banner)
{
    return ToBindingBool(IsAdBannerLoaded(banner));
}

// A script's banner is released on the main thread, whichever thread finalizes it.
void ADBannerView_CUSTOM_Native_DestroyBanner(void* banner)
{
    // Hands over the destroy function with the handle instead of calling it here, so the release
    // may happen later than this call. The managed side must not use the handle again.
    ReleaseHandleRecordOnMainThread(DestroyAdBanner, banner);
}
} // namespace

// BANNER_CALL(Native_ShowBanner, f) pastes the identifier
// VantuEngine_ADBannerView_Native_ShowBanner and joins the literals into
// "VantuEngine.ADBannerView::Native_ShowBanner".
#define BANNER_CALL(name, function)                                                                          \
    VANTU_INTERNAL_CALL(VantuEngine_ADBannerView_##name, "VantuEngine.ADBannerView::" #name, function)
BANNER_CALL(Native_CreateBanner, ADBannerView_CUSTOM_Native_CreateBanner)
BANNER_CALL(Native_ShowBanner, ADBannerView_CUSTOM_Native_ShowBanner)
BANNER_CALL(INTERNAL_CALL_Native_MoveBanner, ADBannerView_CUSTOM_INTERNAL_CALL_Native_MoveBanner)
BANNER_CALL(Native_BannerTypeAvailable, ADBannerView_CUSTOM_Native_BannerTypeAvailable)
BANNER_CALL(Native_BannerAdLoaded, ADBannerView_CUSTOM_Native_BannerAdLoaded)
BANNER_CALL(Native_DestroyBanner, ADBannerView_CUSTOM_Native_DestroyBanner)
