// The application delegate's whole life in one process, driven through the stand-in
// application on the default game content: launch, activation (twice before the deferred start),
// the first frames, resigning and becoming active, background and foreground, an orientation
// forced by the engine and one followed from the device, and a quit requested by a script. The
// steps depend on each other and run in order.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/ProcessEntry.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/Vantu/DisplayManager.h"
#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "Core/Files/TempFolder.h"
#include "LogCapture.h"
#include "Platform/Display/DisplayLink.h"
#include "Platform/Folders/AppBundle.h"
#include "Platform/Folders/SearchPathDirectory.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Device.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Player/Startup/PlayerShutdown.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/iOS/TouchTable.h"

namespace
{
// Records what exists when the view hierarchy is built: the main display with the engine view
// it asked the delegate for, and the keyboard, come before it.
struct RecordingController : VantuAppController
{
    bool displayViewBeforeHierarchy = false;
    bool keyboardBeforeHierarchy = false;
    void CreateViewHierarchyImpl() override
    {
        DisplayConnection* main = DisplayManager::Instance().MainDisplay();
        displayViewBeforeHierarchy = main && GetVantuView() && main->view == GetVantuView();
        keyboardBeforeHierarchy = KeyboardDelegate::Exists();
        VantuAppController::CreateViewHierarchyImpl();
    }
};

TempFolder* g_Bundle = nullptr;
RecordingController* g_Controller = nullptr;
std::vector<bool> g_PauseArguments;

Platform::Application& App()
{
    return Platform::Application::Shared();
}

void RecordPause(Object* receiver, int32_t, MessageData& data)
{
    if (std::string(static_cast<Transform*>(receiver)->GetGameObject()->GetName()) == "Board")
        g_PauseArguments.push_back(data.data != 0);
}

bool HasGameObject(const char* name)
{
    dynamic_array<Object*> objects;
    Object::CollectObjectsOfClass(ClassID_GameObject, &objects, false);
    for (Object* object : objects)
        if (std::string(object->GetName()) == name)
            return true;
    return false;
}

int Count(const std::vector<std::string>& lines, const std::string& text)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line == text;
    return count;
}

// Every finish of the GL's rendering, with the notifications around it: the executable's own
// glFinish stands in front of the driver's, for the engine linked statically or as shared
// libraries alike.
std::vector<std::string>* g_GLEvents = nullptr;
} // namespace

extern "C" void glFinish()
{
    if (g_GLEvents)
        g_GLEvents->push_back("glFinish");
    static auto driverFinish = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "glFinish"));
    if (driverFinish)
        driverFinish();
}

namespace
{
// Records the names of the view's rotation notifications.
struct RotationListener
{
    std::vector<std::string> names;
    std::vector<Platform::NotificationCenter::ObserverToken> tokens;
    RotationListener()
    {
        for (const char* name : {kVantuViewWillRotate, kVantuViewDidRotate})
            tokens.push_back(Platform::NotificationCenter::Default().AddObserver(
                name, nullptr, [this](const Platform::Notification& n) { names.push_back(n.name); }));
    }
    ~RotationListener()
    {
        for (auto token : tokens)
            Platform::NotificationCenter::Default().RemoveObserver(token);
    }
};
} // namespace

TEST(AppControllerLifecycle, LaunchStartsTheEngineWithoutGraphics)
{
    LogCapture log;
    App().SetDelegate(g_Controller);
    EXPECT_TRUE(g_Controller->ApplicationDidFinishLaunchingWithOptions(Platform::LaunchOptions()));
    EXPECT_FALSE(App().HasExited());
    const std::vector<std::string> lines = log.Take();
    EXPECT_EQ(Count(lines, "-> applicationDidFinishLaunching()\n"), 1);
    EXPECT_FALSE(gfxInited);
    EXPECT_FALSE(engineStarted);
    ASSERT_NE(g_Controller->GetWindow(), nullptr);
    EXPECT_TRUE(g_Controller->GetWindow()->IsKeyWindow());
    ASSERT_NE(g_Controller->GetVantuView(), nullptr);
    // The engine view takes every finger and keeps its touches to itself.
    EXPECT_TRUE(g_Controller->GetVantuView()->IsMultipleTouchEnabled());
    EXPECT_TRUE(g_Controller->GetVantuView()->IsExclusiveTouch());
    EXPECT_TRUE(g_Controller->displayViewBeforeHierarchy);
    EXPECT_EQ(g_Controller->GetMainDisplay(), DisplayManager::Instance().MainDisplay());
    EXPECT_TRUE(g_Controller->keyboardBeforeHierarchy);
    // The engine view reported the default phone's surface.
    EXPECT_EQ(GetScreenState().surfaceWidth, 640u);
    EXPECT_EQ(GetScreenState().surfaceHeight, 1136u);
    ASSERT_NE(GetScreenManager(), nullptr);
    // The player's shutdown reaches the platform's input and the device through these.
    EXPECT_EQ(GetPlayerModuleHooks().shutdownPlatformInput, &ShutdownInput);
    EXPECT_NE(GetPlayerModuleHooks().finishRendering, nullptr);
    RegisterMessageCallback(ClassID_Transform, kOnApplicationPause, RecordPause, kBoolArgument);
}

TEST(AppControllerLifecycle, TwoActivationsBeforeTheDeferredStartStartTheEngineOnce)
{
    LogCapture log;
    g_Controller->ApplicationDidBecomeActive();
    // Resigning before the start only toggles the flag.
    g_Controller->ApplicationWillResignActive();
    EXPECT_TRUE(didResignActive);
    g_Controller->ApplicationDidBecomeActive();
    EXPECT_FALSE(didResignActive);
    EXPECT_EQ(g_Controller->GetStartVantuScheduled(), 2);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_TRUE(App().RunLoopTurn());
    EXPECT_TRUE(g_Controller->HasStartVantuRun());
    const std::vector<std::string> lines = log.Take();
    int versionLines = 0;
    for (const std::string& line : lines)
        versionLines += line.find("Initialize engine version") != std::string::npos;
    EXPECT_EQ(versionLines, 1);
    EXPECT_TRUE(gfxInited);
    EXPECT_TRUE(engineStarted);
    EXPECT_TRUE(HasGameObject("Board"));
    // The device was told that start-up is complete: its frame statistics run.
    ASSERT_NE(GetGfxDevice(), nullptr);
    EXPECT_TRUE(GetGfxDevice()->GetFrameStats().IsTimingClientFrame());
    ASSERT_NE(g_Controller->GetDisplayLink(), nullptr);
    // The default game's bootstrap asks for 60 frames a second as it wakes: every refresh.
    EXPECT_EQ(g_Controller->GetDisplayLink()->GetFrameInterval(), 1);
    EXPECT_EQ(App().GetDisplayLink(), g_Controller->GetDisplayLink());
    // The game view replaced the splash screen.
    EXPECT_EQ(g_Controller->GetWindow()->GetRootViewController(), g_Controller->GetRootViewController());
    EXPECT_EQ(GetMainVantuView(), g_Controller->GetVantuView());
    EXPECT_EQ(GetScreenManager()->GetWidth(), 640);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(App().RunLoopTurn());
    // Under a fixed frame time every frame advances the engine's clock by exactly that much.
    ASSERT_NE(GetTimeManager(), nullptr);
    EXPECT_FLOAT_EQ(GetTimeManager()->GetDeltaTime(), 0.125f);
}

TEST(AppControllerLifecycle, ResigningPausesAndBecomingActiveResumes)
{
    LogCapture log;
    g_PauseArguments.clear();
    g_Controller->ApplicationWillResignActive();
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_TRUE(didResignActive);
    g_Controller->ApplicationDidBecomeActive();
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    // Active without having resigned: nothing to resume.
    g_Controller->ApplicationDidBecomeActive();
    EXPECT_EQ(g_PauseArguments, (std::vector<bool>{true, false}));
    g_Controller->ApplicationDidEnterBackground();
    g_Controller->ApplicationWillEnterForeground();
    g_Controller->ApplicationDidReceiveMemoryWarning();
    const std::vector<std::string> lines = log.Take();
    for (const char* line : {"-> applicationWillResignActive()\n", "-> applicationDidBecomeActive()\n",
                             "-> applicationDidEnterBackground()\n", "-> applicationWillEnterForeground()\n",
                             "WARNING -> applicationDidReceiveMemoryWarning()\n"})
        EXPECT_GE(Count(lines, line), 1) << line;
    EXPECT_EQ(g_Controller->GetStartVantuScheduled(), 2);
}

TEST(AppControllerLifecycle, TheEngineForcesItsRequestedOrientationFromTheFrame)
{
    RotationListener listener;
    GetScreenManager()->RequestOrientation(3);
    g_GLEvents = &listener.names;
    EXPECT_TRUE(App().RunLoopTurn());
    g_GLEvents = nullptr;
    // What was drawn for the old orientation finished before the view turned.
    ASSERT_FALSE(listener.names.empty());
    EXPECT_EQ(listener.names.front(), "glFinish");
    listener.names.erase(std::remove(listener.names.begin(), listener.names.end(), "glFinish"),
                         listener.names.end());
    EXPECT_EQ(g_Controller->GetVantuView()->ContentOrientation(), 3);
    EXPECT_EQ(listener.names, (std::vector<std::string>{kVantuViewWillRotate, kVantuViewDidRotate}));
    EXPECT_EQ(GetScreenManager()->GetScreenOrientation(), 3);
    EXPECT_EQ(GetScreenManager()->GetWidth(), 1136);
    EXPECT_EQ(GetScreenManager()->GetHeight(), 640);
    EXPECT_EQ(App().GetStatusBarOrientation(), 3);
    listener.names.clear();
    EXPECT_TRUE(App().RunLoopTurn());
    EXPECT_TRUE(listener.names.empty());
}

TEST(AppControllerLifecycle, AutoRotationFollowsTheDeviceWithinTheEnabledOrientations)
{
    RotationListener listener;
    ScreenManagerIPhone& screen = *GetScreenManager();
    screen.SetAllowOrientation(15, false);
    screen.SetAllowOrientation(1 | 4, true);
    screen.RequestOrientation(5);
    Platform::Device::Current().SetOrientation(4); // landscape right is not enabled
    EXPECT_TRUE(App().RunLoopTurn());
    EXPECT_EQ(g_Controller->GetVantuView()->ContentOrientation(), 3);
    EXPECT_TRUE(listener.names.empty());
    Platform::Device::Current().SetOrientation(1);
    EXPECT_EQ(g_Controller->GetVantuView()->ContentOrientation(), 1);
    EXPECT_EQ(listener.names, (std::vector<std::string>{kVantuViewWillRotate, kVantuViewDidRotate}));
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 1136);
    // No orientation enabled: the controller answers where it is, and nothing turns.
    screen.SetAllowOrientation(15, false);
    listener.names.clear();
    Platform::Device::Current().SetOrientation(3);
    EXPECT_TRUE(listener.names.empty());
    EXPECT_EQ(g_Controller->GetRootViewController()->SupportedInterfaceOrientations(), 2u);
}

namespace
{
// Records each rebuild of the main surface with the size it is built at.
struct SurfaceRebuilds : RenderPluginDelegate
{
    std::vector<std::pair<int32_t, int32_t>> sizes;
    bool RespondsTo(ListenerSelector selector) const override
    {
        return selector == kSelectorOnBeforeMainDisplaySurfaceRecreate;
    }
    void Perform(ListenerSelector, const void* argument) override
    {
        const RenderingSurfaceParams& params = *static_cast<const RenderingSurfaceParams*>(argument);
        sizes.emplace_back(params.targetW, params.targetH);
    }
};
} // namespace

TEST(AppControllerLifecycle, TheMainSurfaceIsRebuiltOnlyWhenItsSizeOrSettingsChange)
{
    SurfaceRebuilds rebuilds;
    g_Controller->SetRenderDelegate(&rebuilds);
    VantuView& view = *g_Controller->GetVantuView();
    const Platform::Rect before = view.GetBounds();
    // Nothing changed: the check and a layout pass at the same size rebuild nothing.
    view.RecreateGLESSurfaceIfNeeded();
    view.LayoutSubviews();
    EXPECT_FALSE(view.IsMarkedForRecreation());
    view.RecreateGLESSurfaceIfNeeded();
    EXPECT_TRUE(rebuilds.sizes.empty());
    // A layout at a new size marks the view: the next check rebuilds once, the one after does not.
    Platform::Rect smaller = before;
    smaller.height -= 100.0f;
    view.SetBounds(smaller);
    view.LayoutSubviews();
    EXPECT_TRUE(view.IsMarkedForRecreation());
    view.RecreateGLESSurfaceIfNeeded();
    view.RecreateGLESSurfaceIfNeeded();
    EXPECT_EQ(rebuilds.sizes.size(), 1u);
    EXPECT_FALSE(view.IsMarkedForRecreation());
    // A resolution the engine asks for is the size of the next rebuild.
    GetScreenManager()->RequestResolution(320, 500, 1, 0);
    view.RecreateGLESSurfaceIfNeeded();
    ASSERT_EQ(rebuilds.sizes.size(), 2u);
    EXPECT_EQ(rebuilds.sizes.back(), (std::pair<int32_t, int32_t>(320, 500)));
    view.RecreateGLESSurfaceIfNeeded();
    EXPECT_EQ(rebuilds.sizes.size(), 2u);

    GetScreenManager()->RequestResolution(640, 1136, 1, 0);
    view.SetBounds(before);
    view.LayoutSubviews();
    view.RecreateGLESSurfaceIfNeeded();
    EXPECT_EQ(rebuilds.sizes.back(), (std::pair<int32_t, int32_t>(640, 1136)));
    g_Controller->SetRenderDelegate(nullptr);
}

TEST(AppControllerLifecycle, AQuitFromAScriptEndsTheApplicationWithZero)
{
    GetInputManager()->RequestQuit();
    EXPECT_FALSE(App().RunLoopTurn());
    EXPECT_TRUE(App().HasExited());
    EXPECT_EQ(App().GetExitStatus(), 0);
    EXPECT_TRUE(HasPlayerShutDown());
    if (const IDToObjectMap* map = Object::GetIDToObjectMap())
    {
        EXPECT_EQ(map->size(), 0u);
    }
    // Termination afterwards finds nothing left to shut down.
    g_Controller->ApplicationWillTerminate();
}

int main(int argc, char** argv)
{
    // The process entry's own first steps.
    ParseCommandLineAndInit(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int result = 1;
    {
        TempFolder bundle;
        g_Bundle = &bundle;
        const std::string data = DataFolderForBundle(bundle.Path());
        // The default content played at once: the fresh launch does not go to the start screen,
        // whose scene would replace the board these tests look at.
        const std::string sources = bundle.Path() + "/sources";
        const std::string command = std::string("cp -r '") + VANTU_CONTENT_SOURCES + "' '" + sources +
                                    "' && sed -i 's/\"startScene\": \"Start\"/\"startScene\": \"\"/' '" +
                                    sources + "/mainData.json' && '" + VANTU_CONTENT_TOOL + "' build '" + sources +
                                    "' '" + data + "' --managed '" + VANTU_MANAGED_DIR + "' && cp -r '" +
                                    VANTU_MANAGED_DIR + "' '" + data + "/Managed'";
        if (system(command.c_str()) == 0)
        {
            Platform::SetAppBundlePath(bundle.Path());
            // Pausing writes the preferences: into the test's folder, not the user's.
            Platform::SetUserDomainRoot(bundle.Path() + "/User");
            SetFixedFrameTime(0.125);
            RecordingController controller;
            g_Controller = &controller;
            result = RUN_ALL_TESTS();
            ShutdownOnTerminate();
            SetFixedFrameTime(0.0);
            Platform::SetUserDomainRoot("");
            Platform::Application::Shared().Reset();
            g_Controller = nullptr;
            std::vector<bool>().swap(g_PauseArguments);
        }
        else
            fprintf(stderr, "could not build the content: %s\n", command.c_str());
        g_Bundle = nullptr;
    }
    ExitCleanup();
    return result;
}
