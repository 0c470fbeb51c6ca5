/*
 * Keeps one connection per registered screen, with its window, view, GL context and buffers, and
 * presents them. The manager registers screens when it is built and when a connect notification
 * arrives; views and buffers follow later, when a display is first prepared for rendering. Other
 * displays' contexts are created to share with the main display's, so that one should exist before
 * theirs and goes last. A resolution asked of a connection is only noted, and applied after its
 * next present. The free functions at the end take a screen's address as an opaque handle and look
 * it up among the connections.
 */
#include "Classes/Vantu/DisplayManager.h"

#include <cmath>
#include <cstring>

#include "Classes/Vantu/EngineBridge.h"
#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "Platform/GL/GLContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/CheckGLESError.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/GLES/GLESQueries.h"
#include "Runtime/Mono/Bindings/DisplayListInterface.h"
#include "Runtime/Mono/PendingStaticCallbacks.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

// Call and check form one statement, so the macro can be the body of an unbraced if, as in
// DetachCamerasFromDisplay.
#define DISPLAY_CHK(call)                                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        call;                                                                                                \
        CheckGLESError("Classes/Vantu/DisplayManager", __LINE__);                                            \
    } while (0)

namespace
{
const char kDisplayManagerSource[] = "Classes/Vantu/DisplayManager";
DisplayManager* g_Instance = nullptr;
// Called by Present for the main display only; null means no hook.
MainDisplayPresentHook g_PresentHook = nullptr;

// Null for a missing view and for a plain Platform::View, which has no GL layer.
Platform::GLLayer* LayerOf(Platform::View* view)
{
    GLView* glView = dynamic_cast<GLView*>(view);
    return glView ? &glView->GetLayer() : nullptr;
}

// Reads g_Instance directly, because Instance() would create the manager as a side effect. While
// the main display has no context this is null, so the main display's own context is created
// sharing with nothing.
Platform::GLContext* MainContext()
{
    DisplayConnection* main = g_Instance ? g_Instance->MainDisplay() : nullptr;
    return main ? main->surface.context : nullptr;
}
} // namespace

void SetMainDisplayPresentHook(MainDisplayPresentHook hook)
{
    g_PresentHook = hook;
}

DisplayConnection::DisplayConnection(Platform::DisplayScreen* screen) : screen(screen), surface()
{
    if (screen)
    {
        screen->SetOverscanCompensation(2);
        screenSize = screen->GetCurrentModeSize();
    }
    // RecreateSurface takes a size of zero or less as "none asked" and uses the system size.
    requestedRenderingSize = {-1.0f, -1.0f};
}

DisplayConnection::~DisplayConnection()
{
    if (surface.context)
    {
        // The buffers are GL objects of this context, so they go while it still exists.
        DestroySystemBuffers(&surface);
        DestroyTargetBuffers(&surface);
        DestroyDepthBuffer(&surface);
        DestroyEngineBuffers(&surface);
        // A deleted context must not stay current on the thread.
        if (Platform::GLContext::GetCurrentContext() == surface.context)
            Platform::GLContext::SetCurrentContext(nullptr);
        delete surface.context;
        // The kept extension string may have been this context's.
        ResetGLExtensionCache();
        surface = VantuRenderingSurface();
    }
    // The view goes only after the surface, whose layer pointer leads into it, and before the
    // window that shows it. For views and windows borrowed from the application controller the
    // owning pointers are empty, and only the plain pointers are cleared.
    m_OwnedView.reset();
    view = nullptr;
    m_OwnedWindow.reset();
    window = nullptr;
}

DisplayConnection* DisplayConnection::CreateView(bool useForRendering, bool showRightAway)
{
    // A display gets its view once; on a later call the two arguments have no effect.
    if (view)
        return this;
    const Platform::Rect bounds = screen ? screen->GetBounds() : Platform::Rect();
    // Only the main screen borrows the application's window. Other screens, and the main one when
    // there is no controller or window yet, get a window owned by the connection.
    VantuAppController* controller = screen && screen->IsMain() ? GetAppController() : nullptr;
    if (controller && controller->GetWindow())
        window = controller->GetWindow();
    else
    {
        m_OwnedWindow = std::make_unique<Platform::Window>(bounds);
        window = m_OwnedWindow.get();
    }
    if (screen && screen->IsMain())
    {
        // The delegate's engine view when there is a delegate; the view is its own.
        if (controller)
            view = controller->GetVantuView() ? controller->GetVantuView() : controller->InitVantuView();
        else
        {
            m_OwnedView.reset(VantuView::InitFromMainScreen());
            view = m_OwnedView.get();
        }
        // The report does not stop the creation. A null view is reported here too, since the cast
        // of null is null.
        if (!dynamic_cast<VantuView*>(view))
            ReportLogMessage("You MUST use VantuView subclass as vantu view", 0, kDisplayManagerSource, __LINE__,
                             LogModeAssert, 0, 0);
    }
    else
    {
        // Only a GLView has a layer to render into; a plain view leaves surface.layer null.
        if (useForRendering)
            m_OwnedView = std::make_unique<GLView>(bounds);
        else
            m_OwnedView = std::make_unique<Platform::View>(bounds);
        view = m_OwnedView.get();
        view->SetContentScaleFactor(screen ? screen->GetScale() : 1.0f);
    }
    if (!view)
        return this;
    if (showRightAway)
    {
        window->AddSubview(view);
        window->MakeKeyAndVisible();
    }
    const Platform::Size size = view->GetBounds().GetSize();
    // Points are rounded before scaling, so the pixel size is a whole number at whole scales:
    // 319.6 points at scale 2 gives 320 * 2 = 640, not 639.2.
    screenSize = {roundf(size.width) * view->GetContentScaleFactor(),
                  roundf(size.height) * view->GetContentScaleFactor()};
    return this;
}

void DisplayConnection::ShouldShowWindow(bool show)
{
    if (!window)
        return;
    window->SetHidden(!show);
    // Hiding also takes the window off its screen, and showing puts it back.
    window->SetScreen(show ? screen : nullptr);
}

void DisplayConnection::CreateContext(Platform::GLContext* share)
{
    if (surface.context)
        return;
    // The layer comes from the view, so CreateView has to run before this.
    surface.layer = LayerOf(view);
    surface.context = CreateGLESContext(share);
    // A failure is only reported; surface.context stays null, and RecreateSurface and Present
    // return on that.
    if (!surface.context)
        ErrorString(("No OpenGL ES context for the display: " + Platform::GetGLPlatformError()).c_str());
}

// Compares the wanted parameters with the current surface, stores them, and rebuilds only the
// buffer groups that a difference touches. On the first call systemFB is 0, which forces the
// system group whatever the sizes are.
void DisplayConnection::RecreateSurface(RenderingSurfaceParams params)
{
    CreateContext(MainContext());
    if (!surface.context)
        return;
    Platform::GLLayer* layer = LayerOf(view);
    const Platform::Size bounds = layer ? layer->GetBounds().GetSize() : Platform::Size();
    const float scale = screen ? screen->GetScale() : 1.0f;
    screenSize = {roundf(bounds.width) * scale, roundf(bounds.height) * scale};

    // A reference, not a copy: the comparisons below must be finished before the assignments that
    // follow overwrite the old values.
    const VantuRenderingSurface& s = surface;
    const bool systemSizeChanged = screenSize.width != float(s.systemW) || screenSize.height != float(s.systemH);
    // A wanted size above 0 is compared with the current target; otherwise the target should equal
    // the system size. With a system width of 640 and a target width of 320, asking for -1 counts
    // as a change, asking for 320 does not.
    const bool targetSizeChanged = (params.targetW > 0 && uint32_t(params.targetW) != s.targetW) ||
                                   (params.targetH > 0 && uint32_t(params.targetH) != s.targetH) ||
                                   (params.targetW <= 0 && s.targetW != s.systemW) ||
                                   (params.targetH <= 0 && s.targetH != s.systemH);
    // Without multisample support the stored count is 0, so asking for 4 would look like a change
    // at every call if support were not tested here.
    const bool samplesChanged = params.msaaSamples != s.msaaSamples && supportsMultisampleFramebuffer;
    const bool colorChanged = params.use32bitColor != s.use32bitColor;
    const bool depthChanged = params.use24bitDepth != s.use24bitDepth;
    const bool cacheChanged = params.useCVTextureCache != s.useCVTextureCache;
    const bool noSystemBuffers = s.systemFB == 0;

    surface.use32bitColor = params.use32bitColor;
    surface.use24bitDepth = params.use24bitDepth;
    surface.useCVTextureCache = params.useCVTextureCache;
    // From here on the surface describes what is about to be built, and the Create functions are
    // handed nothing but the surface.
    surface.systemW = uint32_t(screenSize.width);
    surface.systemH = uint32_t(screenSize.height);
    surface.targetW = params.targetW > 0 ? uint32_t(params.targetW) : surface.systemW;
    surface.targetH = params.targetH > 0 ? uint32_t(params.targetH) : surface.systemH;
    surface.msaaSamples = supportsMultisampleFramebuffer ? params.msaaSamples : 0;

    const bool system = noSystemBuffers || systemSizeChanged || colorChanged;
    const bool target = systemSizeChanged || targetSizeChanged || samplesChanged || colorChanged || cacheChanged;
    // The system group takes a depth buffer of its own with it when it is the rendering
    // framebuffer, so the depth group is rebuilt with it then.
    const bool depth = systemSizeChanged || targetSizeChanged || samplesChanged || depthChanged ||
                       (system && !surface.depthRB);
    if (system)
        CreateSystemBuffers(&surface);
    if (target)
        CreateTargetBuffers(&surface);
    // depthRB is read again because CreateSystemBuffers has run since `depth` was worked out and
    // may have taken the depth buffer with it.
    if (depth || (system && !surface.depthRB))
        CreateDepthBuffer(&surface);
    // Comes after the groups above, so that the engine's buffers are made for the new GL objects
    // and not for replaced ones.
    if (system || target || depth)
        CreateEngineBuffers(&surface);
    // Kept for Present, which then need not ask GL in every frame.
    m_SurfaceComplete = IsSystemFramebufferComplete(&surface);
}

// Prepares the finished frame, shows it, and only then applies a noted change of resolution, so a
// frame drawn at the old size is shown before its buffers go.
void DisplayConnection::Present()
{
    if (!surface.context)
        return;
    if (!m_SurfaceComplete)
        return; // reported when it was built; the frame is skipped
    PreparePresentRenderingSurface(&surface, MainContext());
    // Counted before the hook runs, so the hook sees 1 for the first present.
    ++m_Presents;
    {
        // The guard lives to the end of this block, so the hook, the present and a rebuild all
        // fall within it.
        ScopedCurrentContext guard(surface.context);
        if (g_PresentHook && g_Instance && g_Instance->MainDisplay() == this)
            g_PresentHook(surface, m_Presents);
        // The platform shows whichever renderbuffer is bound, so this binding has to come right
        // before the present.
        DISPLAY_CHK(glBindRenderbuffer(GL_RENDERBUFFER, surface.systemColorRB));
        surface.context->PresentRenderbuffer(GL_RENDERBUFFER);
        if (needRecreateSurface)
        {
            // Apart from the size, the parameters repeat what the surface has now, so the rebuild
            // is limited to what the new size requires.
            RenderingSurfaceParams params;
            params.msaaSamples = surface.msaaSamples;
            params.targetW = int32_t(requestedRenderingSize.width);
            params.targetH = int32_t(requestedRenderingSize.height);
            params.use32bitColor = surface.use32bitColor;
            params.use24bitDepth = surface.use24bitDepth;
            params.useCVTextureCache = surface.cvTextureCache != nullptr;
            RecreateSurface(params);
            needRecreateSurface = false;
            // Replaces the request with the size in force: -1 by -1 on a 640 by 960 system surface
            // becomes 640 by 960.
            requestedRenderingSize = {float(surface.targetW), float(surface.targetH)};
        }
    }
}

// Touches no GL state, so it may be called in the middle of a frame. Of several requests before
// one present, the last one counts.
void DisplayConnection::RequestRenderingResolution(Platform::Size size)
{
    requestedRenderingSize = size;
    needRecreateSurface = true;
}

// Creates the manager at a chosen moment. If it exists already, that is reported and the existing
// one is kept.
void DisplayManager::Initialize()
{
    if (g_Instance)
    {
        ReportLogMessage("[DisplayManager Initialize] called after creating handler", 0, kDisplayManagerSource,
                         __LINE__, LogModeAssert, 0, 0);
        return;
    }
    Instance();
}

DisplayManager& DisplayManager::Instance()
{
    // The constructor sets g_Instance itself, so a call to Instance() made while the manager is
    // being built finds it and does not start a second one.
    if (!g_Instance)
        g_Instance = new DisplayManager();
    return *g_Instance;
}

void DisplayManager::Destroy()
{
    // The pointer is cleared only after the destructor has run. A later call to Instance() would
    // build a new manager.
    delete g_Instance;
    g_Instance = nullptr;
}

DisplayManager::DisplayManager()
{
    Platform::NotificationCenter& center = Platform::NotificationCenter::Default();
    // The instance is set before the observers can be told anything.
    g_Instance = this;
    // The handlers keep `this`; the tokens are what the destructor needs to remove them.
    m_ConnectToken = center.AddObserver(Platform::kScreenDidConnectNotification, nullptr,
                                        [this](const Platform::Notification& n) {
                                            ScreenDidConnect(static_cast<Platform::DisplayScreen*>(
                                                const_cast<void*>(n.object)));
                                        });
    m_DisconnectToken = center.AddObserver(Platform::kScreenDidDisconnectNotification, nullptr,
                                           [this](const Platform::Notification& n) {
                                               ScreenDidDisconnect(static_cast<Platform::DisplayScreen*>(
                                                   const_cast<void*>(n.object)));
                                           });
    // The observers hear only of later changes, so screens already connected are registered here.
    for (Platform::DisplayScreen* screen : Platform::GetDisplayScreens())
        RegisterScreen(screen);
    // With an empty screen list the main screen is registered by hand, so there is at least one
    // connection.
    if (m_Connections.empty())
        RegisterScreen(&Platform::GetMainDisplayScreen());
    m_MainDisplay = Display(&Platform::GetMainDisplayScreen());
}

DisplayManager::~DisplayManager()
{
    Platform::NotificationCenter& center = Platform::NotificationCenter::Default();
    // Removed first, so that no notification can reach a manager whose connections are being
    // released.
    center.RemoveObserver(m_ConnectToken);
    center.RemoveObserver(m_DisconnectToken);
    // The main display goes last: the others share its context's objects.
    for (auto it = m_Connections.rbegin(); it != m_Connections.rend(); ++it)
        it->second.reset();
}

void DisplayManager::RegisterScreen(Platform::DisplayScreen* screen)
{
    // A screen announced twice keeps its first connection, and with it the view and buffers
    // already made.
    if (Display(screen))
        return;
    // Each connection is a separate heap object, so m_MainDisplay and pointers given out by
    // Display stay good when the list grows.
    m_Connections.emplace_back(screen, std::make_unique<DisplayConnection>(screen));
}

// Compares addresses and never follows the handle, so one for a screen that is gone or was never
// registered simply gives null.
DisplayConnection* DisplayManager::Display(const void* screen) const
{
    for (const auto& entry : m_Connections)
        if (entry.first == screen)
            return entry.second.get();
    return nullptr;
}

void DisplayManager::UpdateDisplayListInVantu()
{
    UpdateManagedDisplayList();
}

void DisplayManager::PresentAll()
{
    for (auto& entry : m_Connections)
        entry.second->Present();
}

void DisplayManager::PresentAllButMain()
{
    for (auto& entry : m_Connections)
        if (entry.second.get() != m_MainDisplay)
            entry.second->Present();
}

void DisplayManager::ScreenDidConnect(Platform::DisplayScreen* screen)
{
    // Registered before the list is rebuilt, because UpdateManagedDisplayList leaves out screens
    // the manager does not know.
    RegisterScreen(screen);
    UpdateDisplayListInVantu();
}

void DisplayManager::ScreenDidDisconnect(Platform::DisplayScreen* screen)
{
    DisplayConnection* connection = Display(screen);
    // The cameras are turned away while the buffers still exist; the erase below destroys them
    // with the connection. Without a system framebuffer nothing has been built for a camera to
    // draw into.
    if (connection && connection->surface.systemFB)
        DetachCamerasFromDisplay(connection->surface.vantuColorBuffer, connection->surface.vantuDepthBuffer);
    // The main screen's connection stays: the main display is set once, every frame presents
    // through it, and releasing it would leave the frame a freed connection.
    for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it)
        if (it->first == screen && it->second.get() != m_MainDisplay)
        {
            m_Connections.erase(it);
            // The erase invalidates the iterator, so the loop must end here.
            break;
        }
    UpdateDisplayListInVantu();
}

int GetDisplayCount()
{
    return DisplayManager::Instance().DisplayCount();
}

bool IsDisplayAvailable(const void* display)
{
    return DisplayManager::Instance().DisplayAvailable(display);
}

// Makes the view and the buffers on first use, so a screen that is connected but never drawn to
// costs neither. Once systemFB is set, further calls change nothing.
void PrepareDisplayForRendering(DisplayConnection* connection)
{
    if (!connection)
        return;
    if (!connection->view)
        connection->CreateView(true);
    if (!connection->surface.systemFB)
    {
        RenderingSurfaceParams params;
        params.msaaSamples = 0;
        // -1 asks for the system size in both directions.
        params.targetW = -1;
        params.targetH = -1;
        params.use32bitColor = GetUse32BitDisplayBuffer();
        params.use24bitDepth = GetUse24BitDepthBuffer();
        params.useCVTextureCache = false;
        connection->RecreateSurface(params);
        if (DisplayConnection* main = DisplayManager::Instance().MainDisplay())
        {
            // Building another display's surface may leave a different context current, so the
            // main display's context and back buffer are put in place again for the engine.
            Platform::GLContext::SetCurrentContext(main->surface.context);
            SetEngineBuffersAsBackBuffer(&main->surface);
        }
    }
}

void GetDisplayRenderingSize(const void* display, int* width, int* height)
{
    DisplayConnection* connection = DisplayManager::Instance().Display(display);
    // Has to come before the sizes are read, which are 0 until the surface is built. An unknown
    // display is answered with 0 by 0, and a null output pointer is skipped.
    PrepareDisplayForRendering(connection);
    if (width)
        *width = connection ? int(connection->surface.systemW) : 0;
    if (height)
        *height = connection ? int(connection->surface.systemH) : 0;
}

void GetDisplayRenderingBuffers(const void* display, RenderSurfaceHandle* color, RenderSurfaceHandle* depth)
{
    DisplayConnection* connection = DisplayManager::Instance().Display(display);
    // The handles exist only once the surface is built. An unknown display gets empty handles.
    PrepareDisplayForRendering(connection);
    if (color)
        *color = connection ? connection->surface.vantuColorBuffer : RenderSurfaceHandle();
    if (depth)
        *depth = connection ? connection->surface.vantuDepthBuffer : RenderSurfaceHandle();
}

void SetDisplayRenderingResolution(const void* display, int width, int height)
{
    DisplayConnection* connection = DisplayManager::Instance().Display(display);
    if (!connection)
        return;
    PrepareDisplayForRendering(connection);
    // The main display's size goes through the engine's own request function; another display
    // notes it and rebuilds after its next present.
    if (connection == DisplayManager::Instance().MainDisplay())
        RequestMainDisplayResolution(uint32_t(width), uint32_t(height));
    else
        connection->RequestRenderingResolution({float(width), float(height)});
}

void DetachCamerasFromDisplay(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    // Everything drawn into the display has finished before its buffers go.
    if (Platform::GLContext::GetCurrentContext())
        DISPLAY_CHK(glFinish());
    // Without an object map there are no cameras to look through.
    if (!Object::GetIDToObjectMap())
        return;
    // A camera left drawing into the buffers of a display that is going away would draw into
    // freed surfaces: it goes back to the back buffer.
    dynamic_array<int32_t> cameras;
    // The IDs are gathered first and resolved one at a time, so an ID that no longer leads to a
    // camera is just passed over.
    Object::CollectObjectIDsOfClass(ClassID_Camera, &cameras, false);
    for (int32_t instanceID : cameras)
    {
        Camera* camera = dynamic_cast<Camera*>(ResolveInstanceID(instanceID));
        if (!camera)
            continue;
        // The validity test keeps an empty handle from matching a camera whose own surface is
        // empty. A match on colour or on depth alone is enough to turn the camera away.
        const bool drawsIntoColor = color.IsValid() && camera->GetTargetColorSurfaces()[0].object == color.object;
        const bool drawsIntoDepth = depth.IsValid() && camera->GetTargetDepthSurface().object == depth.object;
        if (drawsIntoColor || drawsIntoDepth)
            camera->SetTargetTexture(nullptr);
    }
}

void UpdateManagedDisplayList()
{
    // The scripts hear of the change from the next pass of the player loop, once however many
    // changes came before it.
    QueueDisplaysUpdatedCallback();
    DisplayManager& displays = DisplayManager::Instance();
    std::vector<void*> available;
    // Keeps the platform's order and lists only registered screens. The addresses passed on are
    // the ones DisplayManager::Display looks up.
    for (Platform::DisplayScreen* screen : Platform::GetDisplayScreens())
        if (displays.DisplayAvailable(screen))
            available.push_back(screen);
    RecreateScriptDisplayList(available.data(), available.size());
}
