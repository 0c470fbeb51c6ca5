using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The connected displays. The list starts with one placeholder; the platform layer rebuilds
    // it by name whenever its screens change, the main screen first, and then raises
    // onDisplaysUpdated.
    public sealed class Display
    {
        public delegate void DisplaysUpdatedDelegate();

        internal IntPtr internalDisplay;

        public static Display[] displays;
        private static Display _mainDisplay;

        // The combined delegate must be of the event's type: a wrong one raises the invalid-cast
        // exception and the event keeps its value.
        public static event DisplaysUpdatedDelegate onDisplaysUpdated;

        static Display()
        {
            displays = new Display[] { new Display() };
            _mainDisplay = displays[0];
            onDisplaysUpdated = null;
        }

        public Display()
        {
            internalDisplay = IntPtr.Zero;
        }

        public Display(IntPtr nativeDisplay)
        {
            internalDisplay = nativeDisplay;
        }

        public int renderingWidth
        {
            get
            {
                int width, height;
                GetRenderingExtImpl(internalDisplay, out width, out height);
                return width;
            }
        }

        public int renderingHeight
        {
            get
            {
                int width, height;
                GetRenderingExtImpl(internalDisplay, out width, out height);
                return height;
            }
        }

        public int systemWidth
        {
            get
            {
                int width, height;
                GetSystemExtImpl(internalDisplay, out width, out height);
                return width;
            }
        }

        public int systemHeight
        {
            get
            {
                int width, height;
                GetSystemExtImpl(internalDisplay, out width, out height);
                return height;
            }
        }

        public RenderBuffer colorBuffer
        {
            get
            {
                RenderBuffer color, depth;
                GetRenderingBuffersImpl(internalDisplay, out color, out depth);
                return color;
            }
        }

        public RenderBuffer depthBuffer
        {
            get
            {
                RenderBuffer color, depth;
                GetRenderingBuffersImpl(internalDisplay, out color, out depth);
                return depth;
            }
        }

        public void Activate()
        {
            ActivateDisplayImpl(internalDisplay);
        }

        public void SetRenderingResolution(int width, int height)
        {
            SetRenderingResolutionImpl(internalDisplay, width, height);
        }

        public static Display main
        {
            get { return _mainDisplay; }
        }

        // The list is exactly what the platform passed: an empty one leaves no displays, and
        // reading its first element raises, so the main display stays what it was.
        public static void RecreateDisplayList(IntPtr[] nativeDisplay)
        {
            displays = new Display[nativeDisplay.Length];
            for (int i = 0; i < nativeDisplay.Length; ++i)
                displays[i] = new Display(nativeDisplay[i]);
            _mainDisplay = displays[0];
        }

        public static void FireDisplaysUpdated()
        {
            if (onDisplaysUpdated != null)
                onDisplaysUpdated();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetSystemExtImpl(IntPtr nativeDisplay, out int w, out int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetRenderingExtImpl(IntPtr nativeDisplay, out int w, out int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetRenderingBuffersImpl(IntPtr nativeDisplay, out RenderBuffer color,
                                                           out RenderBuffer depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetRenderingResolutionImpl(IntPtr nativeDisplay, int w, int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void ActivateDisplayImpl(IntPtr nativeDisplay);
    }
}
