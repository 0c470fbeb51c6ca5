#include "Platform/GL/GLContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <X11/XKBlib.h> // repeated keys without the releases between them
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csetjmp>
#include <unistd.h>

namespace Platform
{
namespace
{
std::string g_Error;
bool g_WindowMode = false;
Display* g_XDisplay = nullptr;
// The connection to the X server broke: nothing reaches the display any more.
bool g_XLost = false;
Atom g_WMProtocols = None;
Atom g_WMDeleteWindow = None;
// The layers that show in a window, to find an event's layer by its window.
std::vector<GLLayer*> g_WindowLayers;
EGLDisplay g_Display = EGL_NO_DISPLAY;
bool g_DisplayTried = false;
thread_local GLContext* t_Current = nullptr;
// Live contexts, so that a layer going away takes its storage records with it.
std::vector<GLContext*> g_Contexts;

// The context a start-up made on another thread while it did other work: loading the driver
// is most of what the first context costs, and nothing the process does meanwhile needs it.
// A process that ends before it asks for a context waits for the preparation before its last
// clean-up (FinishGLPreparation), or at the latest as it exits.
struct Preparation
{
    std::thread thread;
    ~Preparation()
    {
        if (thread.joinable())
            thread.join();
    }
};
Preparation g_Preparation;
EGLContext g_PreparedContext = EGL_NO_CONTEXT;
int g_PreparedAPI = 0;

// Every use of the display waits for a preparation still running: from then on the display and
// the prepared context belong to the calling thread again.
void FinishPreparation()
{
    if (g_Preparation.thread.joinable())
        g_Preparation.thread.join();
}

EGLDisplay OpenEGLDisplay()
{
    if (g_DisplayTried)
        return g_Display;
    g_DisplayTried = true;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay
                             ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    {
        g_Error = "EGL has no surfaceless display";
        return EGL_NO_DISPLAY;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    g_Display = display;
    return g_Display;
}

EGLDisplay GetEGLDisplay()
{
    FinishPreparation();
    return OpenEGLDisplay();
}

EGLConfig ChooseConfig(EGLDisplay display, int api)
{
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (extensions && strstr(extensions, "EGL_KHR_no_config_context"))
        return EGL_NO_CONFIG_KHR;
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, api >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return nullptr;
    return config;
}
EGLContext CreateEGLContext(EGLDisplay display, int api, EGLContext share)
{
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
    return eglCreateContext(display, ChooseConfig(display, api), share, attributes);
}

void PrepareOnThisThread(int api)
{
    EGLDisplay display = OpenEGLDisplay();
    if (display == EGL_NO_DISPLAY)
        return;
    for (int tried : {api, 2})
    {
        g_PreparedContext = CreateEGLContext(display, tried, EGL_NO_CONTEXT);
        if (g_PreparedContext != EGL_NO_CONTEXT)
        {
            g_PreparedAPI = tried;
            return;
        }
        if (tried == 2)
            break;
    }
}
} // namespace

void FinishGLPreparation()
{
    FinishPreparation();
}

void PrepareGLContext(int api)
{
    FinishPreparation();
    if (g_DisplayTried || (api != 2 && api != 3))
        return;
    g_Preparation.thread = std::thread(PrepareOnThisThread, api);
}

namespace
{
// Where the Xlib call running on this thread goes back to when it finds the connection broken;
// null outside XCalls.
thread_local sigjmp_buf* t_XCallsBack = nullptr;

// Runs calls into Xlib; false when the connection is (or becomes) lost, in which case the calls
// end where the loss was found. Xlib's path for a broken connection unlocks the display before
// it calls the handlers, and once the exit handler returns, the call that found the loss unlocks
// the display a second time on its way out. The exit handler therefore never returns into that
// call: it comes back here. The calls must hold nothing that needs a destructor or a free while
// they are inside Xlib.
template <class Calls> bool XCalls(Calls&& calls)
{
    if (g_XLost)
        return false;
    sigjmp_buf back;
    sigjmp_buf* const outer = t_XCallsBack;
    if (sigsetjmp(back, 0) != 0)
    {
        t_XCallsBack = outer;
        return false;
    }
    t_XCallsBack = &back;
    calls();
    t_XCallsBack = outer;
    return !g_XLost;
}

// Xlib calls this on a broken connection and, by default, ends the process from wherever the
// call that noticed it runs, with the engine's threads still at work. The connection is marked
// lost instead, and the exit handler that follows leaves the Xlib call for good (see XCalls):
// the display is unusable and never used again, and the player ends in order. Without an exit
// handler Xlib ends the process when this returns: it is ended here at once, without running
// anyone's clean-up.
int OnXConnectionLost(Display*)
{
    g_XLost = true;
    const char* name = getenv("DISPLAY");
    g_Error = std::string("the connection to the X display \"") + (name ? name : "") + "\" was lost";
#ifndef VANTU_HAVE_XIO_ERROR_EXIT_HANDLER
    fprintf(stderr, "%s\n", g_Error.c_str());
    _exit(1);
#endif
    return 0;
}

#ifdef VANTU_HAVE_XIO_ERROR_EXIT_HANDLER
void OnXConnectionLostExit(Display*, void*)
{
    if (t_XCallsBack)
        siglongjmp(*t_XCallsBack, 1);
}
#endif

// A protocol error (a request about a window someone else destroyed) is a line, not the end.
int OnXProtocolError(Display* display, XErrorEvent* event)
{
    char text[160] = "";
    XGetErrorText(display, event->error_code, text, sizeof(text));
    fprintf(stderr, "X error: %s (request %d.%d)\n", text, int(event->request_code), int(event->minor_code));
    return 0;
}

GLLayer* FindWindowLayer(::Window window)
{
    for (GLLayer* layer : g_WindowLayers)
        if (layer->HasWindow() && layer->GetWindowID() == window)
            return layer;
    return nullptr;
}

// Latin-1 text (what XLookupString gives without an input method) as UTF-8, without control
// characters.
std::string Latin1ToUTF8(const char* text, int length)
{
    std::string utf8;
    for (int i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            continue;
        if (c < 0x80)
            utf8 += char(c);
        else
        {
            utf8 += char(0xc0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3f));
        }
    }
    return utf8;
}
} // namespace

bool SetGLWindowMode(bool window)
{
    FinishPreparation();
    if (!window)
    {
        g_WindowMode = false;
        return true;
    }
    if (!g_XDisplay && !g_XLost)
    {
        g_XDisplay = XOpenDisplay(nullptr);
        if (g_XDisplay)
        {
            XSetErrorHandler(OnXProtocolError);
            XSetIOErrorHandler(OnXConnectionLost);
#ifdef VANTU_HAVE_XIO_ERROR_EXIT_HANDLER
            XSetIOErrorExitHandler(g_XDisplay, OnXConnectionLostExit, nullptr);
#endif
            XCalls(
                []
                {
                    g_WMProtocols = XInternAtom(g_XDisplay, "WM_PROTOCOLS", False);
                    g_WMDeleteWindow = XInternAtom(g_XDisplay, "WM_DELETE_WINDOW", False);
                    XkbSetDetectableAutoRepeat(g_XDisplay, True, nullptr);
                });
        }
    }
    if (!g_XDisplay || g_XLost)
    {
        const char* name = getenv("DISPLAY");
        g_Error = std::string("cannot open the X display \"") + (name ? name : "") + "\"";
        return false;
    }
    g_WindowMode = true;
    return true;
}

bool IsGLWindowMode()
{
    return g_WindowMode;
}

const std::string& GetGLPlatformError()
{
    return g_Error;
}

GLLayer::GLLayer(const View& owner) : m_Owner(owner) {}

GLLayer::~GLLayer()
{
    for (GLContext* context : g_Contexts)
        context->m_Storage.erase(std::remove_if(context->m_Storage.begin(), context->m_Storage.end(),
                                                [this](const GLContext::Storage& s)
                                                { return s.layer == this; }),
                                 context->m_Storage.end());
    g_WindowLayers.erase(std::remove(g_WindowLayers.begin(), g_WindowLayers.end(), this),
                         g_WindowLayers.end());
    if (m_Window && g_XDisplay)
        XCalls(
            [this]
            {
                XDestroyWindow(g_XDisplay, ::Window(m_Window));
                XFlush(g_XDisplay);
            });
}

void GLLayer::SetDrawableProperties(bool retainedBacking, GLColorFormat format)
{
    m_RetainedBacking = retainedBacking;
    m_ColorFormat = format;
}

void GLLayer::GetDrawableSize(uint32_t& width, uint32_t& height) const
{
    const Rect bounds = GetBounds();
    const float scale = GetContentsScale();
    const float w = roundf(bounds.width) * scale;
    const float h = roundf(bounds.height) * scale;
    width = w > 0.0f && w < 65536.0f ? uint32_t(w) : 0;
    height = h > 0.0f && h < 65536.0f ? uint32_t(h) : 0;
}

bool GLLayer::ShowPixels(const uint8_t* rgba, uint32_t width, uint32_t height)
{
    if (!g_XDisplay || g_XLost)
        return false;
    if (!m_Window || m_WindowW != width || m_WindowH != height)
    {
        m_WindowW = width;
        m_WindowH = height;
        if (std::find(g_WindowLayers.begin(), g_WindowLayers.end(), this) == g_WindowLayers.end())
            g_WindowLayers.push_back(this);
        const bool made = XCalls(
            [this, width, height]
            {
                if (m_Window)
                    XDestroyWindow(g_XDisplay, ::Window(m_Window));
                const int screen = DefaultScreen(g_XDisplay);
                m_Window =
                    XCreateSimpleWindow(g_XDisplay, RootWindow(g_XDisplay, screen), 0, 0, width, height, 0,
                                        BlackPixel(g_XDisplay, screen), BlackPixel(g_XDisplay, screen));
                XStoreName(g_XDisplay, ::Window(m_Window), "vantu-player");
                // The window manager's close asks the player to quit instead of killing its
                // connection.
                XSetWMProtocols(g_XDisplay, ::Window(m_Window), &g_WMDeleteWindow, 1);
                XSelectInput(g_XDisplay, ::Window(m_Window),
                             ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                                 KeyReleaseMask | LeaveWindowMask);
                XMapWindow(g_XDisplay, ::Window(m_Window));
                // The window exists at the server before the line says so, and whoever waits
                // for the window reads the line as it is printed.
                XSync(g_XDisplay, False);
            });
        if (!made)
            return false;
        printf("An X11 window of %ux%u shows the presented frames\n", width, height);
        fflush(stdout);
    }
    const int screen = DefaultScreen(g_XDisplay);
    Visual* visual = DefaultVisual(g_XDisplay, screen);
    const int depth = DefaultDepth(g_XDisplay, screen);
    if (depth != 24 && depth != 32)
    {
        g_Error = "the X screen is not a true-colour screen of 24 or 32 bits";
        return false;
    }
    // X wants the top row first, blue in the lowest byte; GL gave the bottom row first.
    char* data = static_cast<char*>(malloc(size_t(width) * height * 4));
    if (!data)
        return false;
    for (uint32_t y = 0; y < height; ++y)
    {
        const uint8_t* source = rgba + size_t(height - 1 - y) * width * 4;
        uint8_t* row = reinterpret_cast<uint8_t*>(data) + size_t(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x)
        {
            row[x * 4 + 0] = source[x * 4 + 2];
            row[x * 4 + 1] = source[x * 4 + 1];
            row[x * 4 + 2] = source[x * 4 + 0];
            row[x * 4 + 3] = 255;
        }
    }
    XImage* image = XCreateImage(g_XDisplay, visual, unsigned(depth), ZPixmap, 0, data, width, height, 32, 0);
    if (!image)
    {
        free(data);
        return false;
    }
    const bool shown = XCalls(
        [this, image, screen, width, height]
        {
            XPutImage(g_XDisplay, ::Window(m_Window), DefaultGC(g_XDisplay, screen), image, 0, 0, 0, 0, width,
                      height);
            XSync(g_XDisplay, False);
        });
    XDestroyImage(image); // frees data, without a word to the server
    return shown;
}

bool PollGLWindowEvents(const std::function<void(const GLWindowEvent&)>& handler)
{
    if (g_XLost)
        return false;
    if (!g_XDisplay)
        return true;
    for (;;)
    {
        XEvent event;
        bool pending = false;
        if (!XCalls(
                [&event, &pending]
                {
                    pending = XPending(g_XDisplay) > 0;
                    if (pending)
                        XNextEvent(g_XDisplay, &event);
                }) ||
            !pending)
            break;
        const GLLayer* layer = FindWindowLayer(event.xany.window);
        if (!layer)
            continue; // a window replaced since, or not ours
        GLWindowEvent out;
        out.width = layer->m_WindowW;
        out.height = layer->m_WindowH;
        switch (event.type)
        {
        case ClientMessage:
            if (event.xclient.message_type != g_WMProtocols || event.xclient.format != 32 ||
                Atom(event.xclient.data.l[0]) != g_WMDeleteWindow)
                continue;
            out.kind = GLWindowEvent::kClose;
            break;
        case ButtonPress:
        case ButtonRelease:
            out.kind = GLWindowEvent::kButton;
            out.button = int(event.xbutton.button);
            out.down = event.type == ButtonPress;
            out.modifier = (event.xbutton.state & (ShiftMask | ControlMask)) != 0;
            out.x = float(event.xbutton.x);
            out.y = float(event.xbutton.y);
            break;
        case MotionNotify:
            out.kind = GLWindowEvent::kMotion;
            out.modifier = (event.xmotion.state & (ShiftMask | ControlMask)) != 0;
            out.x = float(event.xmotion.x);
            out.y = float(event.xmotion.y);
            break;
        case LeaveNotify:
            if (event.xcrossing.mode != NotifyNormal)
                continue; // a grab's coming and going, not the pointer leaving
            out.kind = GLWindowEvent::kLeave;
            out.x = float(event.xcrossing.x);
            out.y = float(event.xcrossing.y);
            break;
        case KeyPress:
        case KeyRelease:
        {
            out.kind = GLWindowEvent::kKey;
            out.down = event.type == KeyPress;
            out.modifier = (event.xkey.state & (ShiftMask | ControlMask)) != 0;
            // The key tables may still have to come from the server.
            KeySym keysym = NoSymbol;
            char text[32];
            int length = 0;
            const bool down = out.down;
            if (!XCalls(
                    [&event, &keysym, &text, &length, down]
                    {
                        keysym = XLookupKeysym(&event.xkey, 0);
                        KeySym typed = NoSymbol;
                        if (down)
                            length = XLookupString(&event.xkey, text, int(sizeof(text)), &typed, nullptr);
                    }))
                return false;
            out.keysym = uint32_t(keysym);
            if (down)
                out.text = Latin1ToUTF8(text, length);
            break;
        }
        default:
            continue;
        }
        handler(out);
    }
    return !g_XLost;
}

GLContext* GLContext::Create(int api, const GLContext* share)
{
    if (api != 2 && api != 3)
    {
        g_Error = "only OpenGL ES 2 and 3 contexts exist";
        return nullptr;
    }
    EGLDisplay display = GetEGLDisplay();
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    if (g_PreparedContext != EGL_NO_CONTEXT && !share)
    {
        // The first context the process asks for takes the prepared one, or ends it when it
        // asks for another version: it is never held beside the contexts in use.
        if (api == g_PreparedAPI)
            std::swap(context, g_PreparedContext);
        else
            eglDestroyContext(display, g_PreparedContext);
        g_PreparedContext = EGL_NO_CONTEXT;
    }
    if (context == EGL_NO_CONTEXT)
        context = CreateEGLContext(display, api, share ? share->m_Context : EGL_NO_CONTEXT);
    if (context == EGL_NO_CONTEXT)
    {
        g_Error = "EGL made no OpenGL ES " + std::to_string(api) + " context (error " +
                  std::to_string(eglGetError()) + ")";
        return nullptr;
    }
    GLContext* made = new GLContext();
    made->m_Context = context;
    made->m_API = api;
    made->m_Sharegroup = share ? share->m_Sharegroup : std::make_shared<int>(0);
    g_Contexts.push_back(made);
    return made;
}

namespace
{
struct FenceCalls
{
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
};

// The display's fence calls, or none when it has no fences.
const FenceCalls& GetFenceCalls()
{
    static const FenceCalls calls = []
    {
        FenceCalls found;
        const char* extensions = g_Display != EGL_NO_DISPLAY ? eglQueryString(g_Display, EGL_EXTENSIONS) : nullptr;
        if (!extensions || !strstr(extensions, "EGL_KHR_fence_sync"))
            return found;
        found.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        found.wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        found.destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
        if (!found.create || !found.wait || !found.destroy)
            found = FenceCalls();
        return found;
    }();
    return calls;
}
} // namespace

GLContext::~GLContext()
{
    if (m_PresentFence)
        GetFenceCalls().destroy(g_Display, static_cast<EGLSyncKHR>(m_PresentFence));
    g_Contexts.erase(std::remove(g_Contexts.begin(), g_Contexts.end(), this), g_Contexts.end());
    if (m_ReadFramebuffer && t_Current == this)
        glDeleteFramebuffers(1, &m_ReadFramebuffer);
    if (t_Current == this)
        SetCurrentContext(nullptr);
    eglDestroyContext(g_Display, m_Context);
}

bool GLContext::SetCurrentContext(GLContext* context)
{
    FinishPreparation();
    if (g_Display == EGL_NO_DISPLAY)
    {
        t_Current = nullptr;
        return context == nullptr;
    }
    if (!eglMakeCurrent(g_Display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                        context ? context->m_Context : EGL_NO_CONTEXT))
        return false;
    t_Current = context;
    return true;
}

GLContext* GLContext::GetCurrentContext()
{
    // Someone else's EGL context (made current outside this layer) is no context of ours.
    if (t_Current && eglGetCurrentContext() != t_Current->m_Context)
        t_Current = nullptr;
    return t_Current;
}

bool GLContext::RenderbufferStorageFromDrawable(uint32_t target, GLLayer* layer)
{
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    const uint32_t renderbuffer = uint32_t(bound);
    if (!layer)
    {
        if (renderbuffer)
            glRenderbufferStorage(target, GL_RGBA4, 0, 0);
        m_Storage.erase(std::remove_if(m_Storage.begin(), m_Storage.end(),
                                       [renderbuffer](const Storage& s)
                                       { return s.renderbuffer == renderbuffer; }),
                        m_Storage.end());
        return true;
    }
    uint32_t width = 0, height = 0;
    layer->GetDrawableSize(width, height);
    if (!renderbuffer || !width || !height)
        return false;
    glRenderbufferStorage(target, layer->GetColorFormat() == kGLColorFormatRGBA8 ? GL_RGBA8_OES : GL_RGB565,
                          GLsizei(width), GLsizei(height));
    for (Storage& storage : m_Storage)
        if (storage.renderbuffer == renderbuffer)
        {
            storage.layer = layer;
            return true;
        }
    m_Storage.push_back({renderbuffer, layer});
    return true;
}

bool GLContext::PresentRenderbuffer(uint32_t target)
{
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    GLLayer* layer = nullptr;
    for (const Storage& storage : m_Storage)
        if (storage.renderbuffer == uint32_t(bound))
            layer = storage.layer;
    if (!layer || !bound)
        return false;
    ++layer->m_PresentCount;
    if (!g_WindowMode)
    {
        // A display shows one frame while the next is drawn and holds the one after back until
        // then: the driver finishes the frame before this one first, so that it never has more
        // than one presented frame left to draw (which a process that ends would wait for).
        const FenceCalls& fences = GetFenceCalls();
        if (m_PresentFence)
        {
            fences.wait(g_Display, static_cast<EGLSyncKHR>(m_PresentFence), 0, EGL_FOREVER_KHR);
            fences.destroy(g_Display, static_cast<EGLSyncKHR>(m_PresentFence));
            m_PresentFence = nullptr;
        }
        if (fences.create)
        {
            EGLSyncKHR fence = fences.create(g_Display, EGL_SYNC_FENCE_KHR, nullptr);
            m_PresentFence = fence != EGL_NO_SYNC_KHR ? fence : nullptr;
        }
        glFlush();
        return true;
    }
    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(target, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(target, GL_RENDERBUFFER_HEIGHT, &height);
    if (width <= 0 || height <= 0)
        return false;
    // Read through a framebuffer of our own, leaving the caller's binding as it was.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (!m_ReadFramebuffer)
        glGenFramebuffers(1, &m_ReadFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_ReadFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, GLuint(bound));
    m_Pixels.resize(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_Pixels.data());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return layer->ShowPixels(m_Pixels.data(), uint32_t(width), uint32_t(height));
}
} // namespace Platform
