#pragma once
// The view the engine draws in on the main screen. It reports its size in pixels and its
// orientation to the screen manager, decides when the main rendering surface must be rebuilt
// and rebuilds it, and announces rotations (kVantuViewWillRotate, kVantuViewDidRotate).
//
// This build has no OpenGL ES surfaces yet: the main surface is the record of the size and
// settings it was last built for, and building it hands that size to the screen manager.
#include <cstdint>

#include "Platform/UI/Touch.h"
#include "Platform/UI/View.h"

extern const char* const kVantuViewWillRotate;
extern const char* const kVantuViewDidRotate;

// What the main surface was last built with.
struct MainSurfaceRecord
{
    int32_t targetW = 0;
    int32_t targetH = 0;
    uint32_t systemW = 0;
    uint32_t systemH = 0;
    bool use32bitColor = false;
    bool use24bitDepth = false;
};
MainSurfaceRecord& GetMainSurfaceRecord();

// The resolution requested from the engine, else the current one.
void GetRequestedRenderingSize(int32_t& width, int32_t& height);

class VantuView : public Platform::View
{
  public:
    // The main screen's bounds and scale.
    static VantuView* InitFromMainScreen();
    VantuView(const Platform::Rect& frame, float scaleFactor);

    void OnUpdateSurfaceSize(const Platform::Size& size);
    void LayoutSubviews() override;
    void WillRotateTo(int32_t orientation);
    void DidRotate();
    int32_t ContentOrientation() const { return m_CurOrientation; }
    void RecreateGLESSurfaceIfNeeded();
    void RecreateGLESSurface();
    bool IsMarkedForRecreation() const { return m_RecreateView; }

    // The platform's touch methods; they feed the touch table.
    void TouchesBegan(const Platform::TouchSet& touches, const Platform::TouchEvent& event);
    void TouchesMoved(const Platform::TouchSet& touches, const Platform::TouchEvent& event);
    void TouchesEnded(const Platform::TouchSet& touches, const Platform::TouchEvent& event);
    void TouchesCancelled(const Platform::TouchSet& touches, const Platform::TouchEvent& event);

  private:
    Platform::Size m_SurfaceSize;
    int32_t m_CurOrientation = 0;
    bool m_RecreateView = false;
};
