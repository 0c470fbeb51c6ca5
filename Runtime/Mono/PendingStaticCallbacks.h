#pragma once
// Platform events that reach scripts as static calls (the display list changed, a banner ad
// was used or loaded, an interstitial loaded): the platform's callbacks set a pending flag and
// the player loop makes at most one call per kind and pass, in a fixed order. Main thread only.
void QueueDisplaysUpdatedCallback();
void QueueBannerClickedCallback();
void QueueBannerLoadedCallback();
void QueueInterstitialLoadedCallback();
// Display.FireDisplaysUpdated, ADBannerView.FireBannerWasClicked, ADBannerView.FireBannerWasLoaded,
// ADInterstitialAd.FireInterstitialWasLoaded for the flags that are set; every flag is cleared.
void InvokePendingStaticCallbacks();
