#pragma once
// OpenGL ES contexts and the layer whose storage backs a display's colour renderbuffer, over
// EGL from Mesa. Contexts live on Mesa's surfaceless platform and never draw to framebuffer 0:
// everything is drawn into framebuffer objects. A layer gives a renderbuffer storage of its
// pixel size (its bounds times its contents scale) in the colour format of its drawable
// properties.
//
// Headless (the default), presenting a layer's renderbuffer finishes the frame and counts it.
// In window mode, chosen before the first context, each layer that gets storage opens an X11
// window of its pixel size, and presenting copies the renderbuffer's pixels into the window.
// The windows offer the window manager's close and report the mouse and the keys
// (PollGLWindowEvents). A lost connection to the X server (the server gone, the client killed)
// never ends the process from inside Xlib: from then on no call reaches the server, the windows
// count as gone and the poll answers false, so that the caller ends in its own order. Xlib's
// protocol errors are logged to standard error and do not end the process either.
//
// A context is current on one thread at a time; the current context is per thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/View.h"

namespace Platform
{
enum GLColorFormat
{
    kGLColorFormatRGBA8,
    kGLColorFormatRGB565,
};

// Window mode: X11 windows show what is presented. False when no X display can be opened (the
// reason in GetGLPlatformError()); headless stays on then.
bool SetGLWindowMode(bool window);
bool IsGLWindowMode();
// Loads the driver and makes a context of that API version (2 or 3, else 2) on another thread,
// so that the caller's work meanwhile overlaps the driver's loading. The process's first
// unshared context of that version is the prepared one; any use of the display waits for the
// preparation to finish. Does nothing once the display is open.
void PrepareGLContext(int api);
// Waits for a preparation still running. A process that never asked for a context calls it
// before its last clean-up: the preparing thread allocates and frees through the engine's memory
// manager until it has ended.
void FinishGLPreparation();
// Why the last context or window could not be made, or why the windows are gone; "" when
// nothing failed.
const std::string& GetGLPlatformError();

// What a window reports. Positions are pixels of the window, origin top left.
struct GLWindowEvent
{
    enum Kind
    {
        kClose,  // the window manager asks the window to close
        kButton, // a mouse button went down or up
        kMotion, // the pointer moved over the window
        kKey,    // a key went down or up
        kLeave,  // the pointer left the window
    };
    Kind kind = kClose;
    int button = 0;        // kButton: 1 left, 2 middle, 3 right, 4 and 5 the wheel
    bool down = false;     // kButton, kKey
    bool modifier = false; // kButton, kMotion, kKey: shift or control was held
    float x = 0.0f;        // kButton, kMotion, kLeave
    float y = 0.0f;
    uint32_t width = 0; // the window's size in pixels
    uint32_t height = 0;
    uint32_t keysym = 0; // kKey: the key's X keysym as the key is labelled (unshifted)
    std::string text;    // kKey down: what the key types, UTF-8; "" for none
};

// Window mode: hands every event the windows reported since the last call to the handler, in
// order. True headless and while the connection lasts; false once it is lost (the reason in
// GetGLPlatformError()), and on every call after.
bool PollGLWindowEvents(const std::function<void(const GLWindowEvent&)>& handler);

class GLLayer
{
  public:
    // The layer of that view: its bounds and contents scale are the view's.
    explicit GLLayer(const View& owner);
    ~GLLayer();
    GLLayer(const GLLayer&) = delete;
    GLLayer& operator=(const GLLayer&) = delete;

    Rect GetBounds() const { return m_Owner.GetBounds(); }
    float GetContentsScale() const { return m_Owner.GetContentScaleFactor(); }
    void SetOpaque(bool opaque) { m_Opaque = opaque; }
    bool IsOpaque() const { return m_Opaque; }
    void SetDrawableProperties(bool retainedBacking, GLColorFormat format);
    GLColorFormat GetColorFormat() const { return m_ColorFormat; }
    bool GetRetainedBacking() const { return m_RetainedBacking; }
    // The size storage from this layer gets: bounds rounded, times the scale.
    void GetDrawableSize(uint32_t& width, uint32_t& height) const;
    // Presents of a renderbuffer with this layer's storage.
    uint64_t GetPresentCount() const { return m_PresentCount; }
    // Whether the layer shows in a window (window mode, after its first storage).
    bool HasWindow() const { return m_Window != 0; }
    // The X11 window's id, 0 headless.
    unsigned long GetWindowID() const { return m_Window; }

  private:
    friend class GLContext;
    friend bool PollGLWindowEvents(const std::function<void(const GLWindowEvent&)>& handler);
    bool ShowPixels(const uint8_t* rgba, uint32_t width, uint32_t height);

    const View& m_Owner;
    GLColorFormat m_ColorFormat = kGLColorFormatRGBA8;
    bool m_Opaque = false;
    bool m_RetainedBacking = false;
    uint64_t m_PresentCount = 0;
    unsigned long m_Window = 0; // the X11 window, 0 headless
    uint32_t m_WindowW = 0;
    uint32_t m_WindowH = 0;
};

class GLContext
{
  public:
    // A context of that API version (2 or 3), sharing objects with `share` when given; null when
    // EGL cannot make one (the reason in GetGLPlatformError()).
    static GLContext* Create(int api, const GLContext* share = nullptr);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    int GetAPI() const { return m_API; }
    // Contexts that share objects answer the same value.
    const void* GetSharegroup() const { return m_Sharegroup.get(); }

    // Null makes no context current. False when EGL refuses.
    static bool SetCurrentContext(GLContext* context);
    static GLContext* GetCurrentContext();

    // Gives the renderbuffer bound to `target` in this (current) context the layer's storage;
    // a null layer takes it away. False, with the storage unchanged, for a layer of no size.
    bool RenderbufferStorageFromDrawable(uint32_t target, GLLayer* layer);
    // Presents the renderbuffer bound to `target`; false when it has no layer storage.
    bool PresentRenderbuffer(uint32_t target);

  private:
    friend class GLLayer;
    GLContext() = default;
    struct Storage
    {
        uint32_t renderbuffer;
        GLLayer* layer;
    };
    void* m_Context = nullptr;
    int m_API = 0;
    std::shared_ptr<int> m_Sharegroup;
    std::vector<Storage> m_Storage;
    uint32_t m_ReadFramebuffer = 0;
    // Headless: the fence after the last presented frame, which the next present waits for.
    void* m_PresentFence = nullptr;
    std::vector<uint8_t> m_Pixels;
};
} // namespace Platform
