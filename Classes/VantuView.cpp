/*
 * Keeps the engine's main surface in step with the view's size and the quality settings.
 * LayoutSubviews only sets m_RecreateView when the bounds differ from m_SurfaceSize; the rebuild
 * waits for DidRotate or RecreateGLESSurfaceIfNeeded, and RecreateGLESSurface clears the mark.
 * WillRotateTo stores the orientation that OnUpdateSurfaceSize later reports with the pixel size,
 * so it belongs before the layout of a rotation. Touches pass straight on to free functions.
 */
#include "Classes/VantuView.h"

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/VantuViewController.h"
#include "Classes/Vantu/DisplayManager.h"
#include "Classes/Vantu/EngineBridge.h"
#include "Classes/VantuAppController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Device.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/iOS/TouchTable.h"

const char* const kVantuViewWillRotate = "kVantuViewWillRotate";
const char* const kVantuViewDidRotate = "kVantuViewDidRotate";

// Each side falls back on its own: a request of 0 by 480 on a 1136 by 640 screen gives 1136 by
// 480.
void GetRequestedRenderingSize(int32_t& width, int32_t& height)
{
    const ScreenState& s = GetScreenState();
    width = s.requestedWidth > 0 ? s.requestedWidth : s.width;
    height = s.requestedHeight > 0 ? s.requestedHeight : s.height;
}

VantuView* VantuView::InitFromMainScreen()
{
    const Platform::Screen& screen = Platform::Screen::Main();
    return new VantuView(screen.GetBounds(), screen.GetScale());
}

VantuView::VantuView(const Platform::Rect& frame, float scaleFactor) : GLView(frame)
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
    SetContentScaleFactor(scaleFactor);
    if (ios50OrLater)
    {
        SetIsAccessibilityElement(true);
        SetAccessibilityTraits(Platform::kAccessibilityTraitAllowsDirectInteraction);
    }
    // Comes after the scale factor is set, since the pixel size is worked out from it. It also
    // fills m_SurfaceSize, so a layout at this same size marks nothing.
    OnUpdateSurfaceSize(frame.GetSize());
}

void VantuView::OnUpdateSurfaceSize(const Platform::Size& size)
{
    m_SurfaceSize = size;
    const float scale = GetContentScaleFactor();
    // The fraction of a pixel is cut off: 320.5 points at scale 1 are reported as 320.
    NotifySurfaceSizeChanged(uint32_t(size.width * scale), uint32_t(size.height * scale),
                             InterfaceToScreenOrientationAndFlag(m_CurOrientation, nullptr));
}

void VantuView::LayoutSubviews()
{
    const Platform::Size bounds = GetBounds().GetSize();
    // Must precede OnUpdateSurfaceSize, which overwrites m_SurfaceSize; afterwards no difference
    // would be left to see.
    if (m_SurfaceSize.width != bounds.width || m_SurfaceSize.height != bounds.height)
        m_RecreateView = true;
    OnUpdateSurfaceSize(bounds);
    GLView::LayoutSubviews();
}

void VantuView::WillRotateTo(int32_t orientation)
{
    m_CurOrientation = orientation;
    NotifyRenderDelegateWithArg(kSelectorOnOrientationChange, &orientation);
    Platform::NotificationCenter::Default().Post(kVantuViewWillRotate, this);
}

void VantuView::DidRotate()
{
    if (m_RecreateView)
    {
        RecreateGLESSurface();
        // With the engine started, the rebuild has already stepped the loop once with skipPresent
        // set; this step runs with it cleared, before observers hear that the rotation is over.
        PlayerLoopStepAndCheckQuit();
    }
    Platform::NotificationCenter::Default().Post(kVantuViewDidRotate, this);
}

void VantuView::RecreateGLESSurfaceIfNeeded()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (!main)
        return;
    const VantuRenderingSurface& m = main->surface;
    int32_t width = 0, height = 0;
    GetRequestedRenderingSize(width, height);
    uint32_t systemW = 0, systemH = 0;
    GetSystemSurfaceSize(systemW, systemH);
    // Samples count only where multisample framebuffers are supported, so elsewhere the quality
    // setting alone forces no rebuild. A marked view is rebuilt even if all sizes and formats
    // match.
    const bool same = m.use32bitColor == GetUse32BitDisplayBuffer() && m.use24bitDepth == GetUse24BitDepthBuffer() &&
                      int32_t(m.targetW) == width && int32_t(m.targetH) == height && m.systemW == systemW &&
                      m.systemH == systemH &&
                      (!supportsMultisampleFramebuffer || GetQualityAntiAliasing(0) == m.msaaSamples) &&
                      !m_RecreateView;
    if (!same)
        RecreateGLESSurface();
}

// Without initialised graphics or a main display nothing is built, but the mark is cleared all the
// same.
void VantuView::RecreateGLESSurface()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (gfxInited && main)
    {
        RenderingSurfaceParams params;
        params.msaaSamples = GetQualityAntiAliasing(0);
        GetRequestedRenderingSize(params.targetW, params.targetH);
        params.use32bitColor = GetUse32BitDisplayBuffer();
        params.use24bitDepth = GetUse24BitDepthBuffer();
        params.useCVTextureCache = false;
        NotifyRenderDelegateWithArg(kSelectorOnBeforeMainDisplaySurfaceRecreate, &params);
        main->RecreateSurface(params);
        SetEngineBuffersAsBackBuffer(&main->surface);
        // The size comes from the surface as built, not from the request.
        NotifyRenderingResolutionChanged(main->surface.targetW, main->surface.targetH);
        NotifyRenderDelegate(kSelectorOnAfterMainDisplaySurfaceRecreate);
        if (engineStarted)
        {
            // Held until rendering has finished, so that the whole extra frame runs with the flag
            // set.
            skipPresent = true;
            PlayerLoopStepAndCheckQuit();
            FinishGfxDeviceRendering();
            skipPresent = false;
        }
    }
    m_RecreateView = false;
}

// The leading :: picks the free function; without it this method and the three below would call
// themselves without end.
void VantuView::TouchesBegan(const Platform::TouchSet& touches, const Platform::TouchEvent& event)
{
    ::TouchesBegan(touches, event);
}

void VantuView::TouchesMoved(const Platform::TouchSet& touches, const Platform::TouchEvent& event)
{
    ::TouchesMoved(touches, event);
}

void VantuView::TouchesEnded(const Platform::TouchSet& touches, const Platform::TouchEvent& event)
{
    ::TouchesEnded(touches, event);
}

void VantuView::TouchesCancelled(const Platform::TouchSet& touches, const Platform::TouchEvent& event)
{
    ::TouchesCancelled(touches, event);
}
