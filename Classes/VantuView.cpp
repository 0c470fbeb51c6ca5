#include "Classes/VantuView.h"

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/VantuAppController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Device.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/iOS/TouchTable.h"

const char* const kVantuViewWillRotate = "kVantuViewWillRotate";
const char* const kVantuViewDidRotate = "kVantuViewDidRotate";

MainSurfaceRecord& GetMainSurfaceRecord()
{
    static MainSurfaceRecord record;
    return record;
}

void GetRequestedRenderingSize(int32_t& width, int32_t& height)
{
    const ScreenState& s = GetScreenState();
    width = s.requestedWidth > 0 ? s.requestedWidth : s.width;
    height = s.requestedHeight > 0 ? s.requestedHeight : s.height;
}

namespace
{
bool Use32BitColor()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings && settings->GetUse32BitDisplayBuffer();
}

bool Use24BitDepth()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings && settings->GetUse24BitDepthBuffer();
}
} // namespace

VantuView* VantuView::InitFromMainScreen()
{
    const Platform::Screen& screen = Platform::Screen::Main();
    return new VantuView(screen.GetBounds(), screen.GetScale());
}

VantuView::VantuView(const Platform::Rect& frame, float scaleFactor) : Platform::View(frame)
{
    SetContentScaleFactor(scaleFactor);
    OnUpdateSurfaceSize(frame.GetSize());
}

void VantuView::OnUpdateSurfaceSize(const Platform::Size& size)
{
    m_SurfaceSize = size;
    const float scale = GetContentScaleFactor();
    UpdateSurfaceSizeAndOrientation(uint32_t(size.width * scale), uint32_t(size.height * scale),
                                    InterfaceToScreenOrientationAndFlag(m_CurOrientation, nullptr));
}

void VantuView::LayoutSubviews()
{
    const Platform::Size bounds = GetBounds().GetSize();
    if (m_SurfaceSize.width != bounds.width || m_SurfaceSize.height != bounds.height)
        m_RecreateView = true;
    OnUpdateSurfaceSize(bounds);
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
        PlayerLoopStepAndCheckQuit();
    }
    Platform::NotificationCenter::Default().Post(kVantuViewDidRotate, this);
}

void VantuView::RecreateGLESSurfaceIfNeeded()
{
    const MainSurfaceRecord& m = GetMainSurfaceRecord();
    int32_t width = 0, height = 0;
    GetRequestedRenderingSize(width, height);
    const ScreenState& s = GetScreenState();
    // Without multisampling in this build the sample count is not compared.
    const bool same = m.use32bitColor == Use32BitColor() && m.use24bitDepth == Use24BitDepth() &&
                      m.targetW == width && m.targetH == height && m.systemW == s.surfaceWidth &&
                      m.systemH == s.surfaceHeight && !m_RecreateView;
    if (!same)
        RecreateGLESSurface();
}

void VantuView::RecreateGLESSurface()
{
    if (gfxInited)
    {
        RenderingSurfaceParams params;
        GetRequestedRenderingSize(params.targetW, params.targetH);
        params.use32bitColor = Use32BitColor();
        params.use24bitDepth = Use24BitDepth();
        NotifyRenderDelegateWithArg(kSelectorOnBeforeMainDisplaySurfaceRecreate, &params);
        MainSurfaceRecord& m = GetMainSurfaceRecord();
        const ScreenState& s = GetScreenState();
        m.targetW = params.targetW > 0 ? params.targetW : int32_t(s.surfaceWidth);
        m.targetH = params.targetH > 0 ? params.targetH : int32_t(s.surfaceHeight);
        m.systemW = s.surfaceWidth;
        m.systemH = s.surfaceHeight;
        m.use32bitColor = params.use32bitColor;
        m.use24bitDepth = params.use24bitDepth;
        UpdateRenderingResolution(uint32_t(m.targetW), uint32_t(m.targetH));
        NotifyRenderDelegate(kSelectorOnAfterMainDisplaySurfaceRecreate);
        if (engineStarted)
        {
            skipPresent = true;
            PlayerLoopStepAndCheckQuit();
            skipPresent = false;
        }
    }
    m_RecreateView = false;
}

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
