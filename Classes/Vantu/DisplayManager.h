#pragma once
// One DisplayConnection per screen the platform offers (the device screen and a connected
// external screen): its window, its view, its measured size and its rendering surface. The
// DisplayManager keeps them in registration order, follows screen connection and
// disconnection, presents the displays and tells the managed Display class which displays
// exist. Across the engine boundary a display is its screen's pointer. Main thread only.
#include <memory>
#include <utility>
#include <vector>

#include "Classes/Vantu/GlesHelper.h"
#include "Platform/Display/DisplayScreens.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/View.h"

class DisplayConnection
{
  public:
    explicit DisplayConnection(Platform::DisplayScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    DisplayConnection* CreateView(bool useForRendering, bool showRightAway = true);
    void ShouldShowWindow(bool show);
    void CreateContext(Platform::GLContext* share);
    void RecreateSurface(RenderingSurfaceParams params);
    void Present();
    void RequestRenderingResolution(Platform::Size size);
    // Whether the last re-creation gave a complete framebuffer; an incomplete one is reported
    // and its frames are not presented.
    bool IsSurfaceComplete() const { return m_SurfaceComplete; }
    uint64_t GetPresentCount() const { return m_Presents; }

    Platform::DisplayScreen* screen;
    Platform::Window* window = nullptr;
    Platform::View* view = nullptr;
    Platform::Size screenSize;
    VantuRenderingSurface surface;
    bool needRecreateSurface = false;
    Platform::Size requestedRenderingSize;

  private:
    std::unique_ptr<Platform::Window> m_OwnedWindow;
    std::unique_ptr<Platform::View> m_OwnedView;
    bool m_SurfaceComplete = false;
    uint64_t m_Presents = 0;
};

class DisplayManager
{
  public:
    // Creates the instance; a second call is reported as an assertion failure and creates nothing.
    static void Initialize();
    static DisplayManager& Instance();
    // Tears the instance down (tests and the end of the process); the next Instance makes a new one.
    static void Destroy();

    void RegisterScreen(Platform::DisplayScreen* screen);
    int DisplayCount() const { return int(m_Connections.size()); }
    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    DisplayConnection* Display(const void* screen) const;
    bool DisplayAvailable(const void* screen) const { return Display(screen) != nullptr; }
    void UpdateDisplayListInVantu();
    void PresentAll();
    void PresentAllButMain();
    void ScreenDidConnect(Platform::DisplayScreen* screen);
    void ScreenDidDisconnect(Platform::DisplayScreen* screen);

  private:
    DisplayManager();
    ~DisplayManager();
    std::vector<std::pair<const void*, std::unique_ptr<DisplayConnection>>> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
    Platform::NotificationCenter::ObserverToken m_ConnectToken = 0;
    Platform::NotificationCenter::ObserverToken m_DisconnectToken = 0;
};

// Functions for the engine; a display is given as its screen's pointer.
int GetDisplayCount();
bool IsDisplayAvailable(const void* display);
void PrepareDisplayForRendering(DisplayConnection* connection);
// Zero and nothing for a display without a connection.
void GetDisplayRenderingSize(const void* display, int* width, int* height);
void GetDisplayRenderingBuffers(const void* display, RenderSurfaceHandle* color, RenderSurfaceHandle* depth);
void SetDisplayRenderingResolution(const void* display, int width, int height);
void DetachCamerasFromDisplay(RenderSurfaceHandle color, RenderSurfaceHandle depth);
void UpdateManagedDisplayList();

// Called with the main display's surface after its frame was prepared and before it is
// presented (the player's screenshots); null removes it.
typedef void (*MainDisplayPresentHook)(VantuRenderingSurface& surface, uint64_t presentNumber);
void SetMainDisplayPresentHook(MainDisplayPresentHook hook);
