#pragma once
// The view the engine draws in on the main screen. It reports its size in pixels and its
// orientation to the screen manager, decides when the main rendering surface must be rebuilt
// and rebuilds it, and announces rotations (kVantuViewWillRotate, kVantuViewDidRotate).
//
// It is a GLView: a view whose layer gives the main display's colour renderbuffer its storage.
#include <cstdint>

#include "Platform/GL/GLContext.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/View.h"

extern const char* const kVantuViewWillRotate;
extern const char* const kVantuViewDidRotate;

// The resolution requested from the engine, else the current one.
void GetRequestedRenderingSize(int32_t& width, int32_t& height);

// A view whose layer can back a colour renderbuffer.
class GLView : public Platform::View
{
  public:
    explicit GLView(const Platform::Rect& frame = Platform::Rect()) : Platform::View(frame), m_Layer(*this) {}
    Platform::GLLayer& GetLayer() { return m_Layer; }

  private:
    Platform::GLLayer m_Layer;
};

class VantuView : public GLView
{
  public:
    // The main screen's bounds and scale.
    static VantuView* InitFromMainScreen();
    // A view of that frame at one pixel a point, or at the factor. Either way it takes several
    // touches at once, keeps its touches to itself and is an element that assistive technology
    // lets touches through to.
    explicit VantuView(const Platform::Rect& frame, float scaleFactor = 1.0f);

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
