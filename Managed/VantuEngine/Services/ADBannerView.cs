using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The platform's advertising banner. The engine calls FireBannerWasClicked and
    // FireBannerWasLoaded by name when the platform reports a click or a loaded advertisement.
    public sealed class ADBannerView
    {
        public enum BannerType
        {
            Banner = 0,
            MediumRect = 1,
        }

        // Where the banner goes; handed to the platform unchanged.
        public enum BannerLayout
        {
            Top = 0,
            Bottom = 1,
            TopLeft = 0,
            TopRight = 4,
            TopCenter = 8,
            BottomLeft = 1,
            BottomRight = 5,
            BottomCenter = 9,
            CenterLeft = 2,
            CenterRight = 6,
            Center = 10,
            Manual = -1,
        }

        public delegate void BannerWasClickedDelegate();
        public delegate void BannerWasLoadedDelegate();

        private IntPtr _bannerView;
        // The combined delegate must be of the event's type: a wrong one raises the invalid-cast
        // exception and the event keeps its value.
        public static event BannerWasClickedDelegate onBannerWasClicked;
        public static event BannerWasLoadedDelegate onBannerWasLoaded;

        public ADBannerView(BannerType type, BannerLayout layout)
        {
            _bannerView = Native_CreateBanner((int)type, (int)layout);
        }

        ~ADBannerView()
        {
            Native_DestroyBanner(_bannerView);
        }

        public static bool IsAvailable(BannerType type)
        {
            return Native_BannerTypeAvailable((int)type);
        }

        public bool loaded
        {
            get { return Native_BannerAdLoaded(_bannerView); }
        }

        public bool visible
        {
            set { Native_ShowBanner(_bannerView, value); }
        }

        // In screen pixels; the platform takes it normalized by the screen's size.
        public Vector2 position
        {
            set
            {
                Vector2 normalized = new Vector2(value.x / Screen.width, value.y / Screen.height);
                INTERNAL_CALL_Native_MoveBanner(_bannerView, ref normalized);
            }
        }

        public static void FireBannerWasClicked()
        {
            if (onBannerWasClicked != null)
                onBannerWasClicked();
        }

        public static void FireBannerWasLoaded()
        {
            if (onBannerWasLoaded != null)
                onBannerWasLoaded();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern IntPtr Native_CreateBanner(int type, int layout);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Native_ShowBanner(IntPtr view, bool show);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Native_MoveBanner(IntPtr view, ref Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool Native_BannerTypeAvailable(int type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool Native_BannerAdLoaded(IntPtr view);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Native_DestroyBanner(IntPtr view);
    }
}
