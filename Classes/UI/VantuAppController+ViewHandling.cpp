// The view hierarchy around the engine view, the swap of the splash screen for the game view,
// and the orientation protocol: a rotation asked by the engine is forced from the frame, one
// asked by the device goes through the root view controller; both end in the engine view's
// willRotateTo and didRotate.
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/VantuViewController.h"
#include "Classes/Vantu/DisplayManager.h"
#include "Classes/Vantu/EngineBridge.h"
#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "Platform/Foundation/BundleInfo.h"
#include "Platform/UI/Device.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
const char kViewHandlingSource[] = "Classes/UI/VantuAppController+ViewHandling";

// Recorded difference: a broken view hierarchy is reported at assert level and the step returns,
// where the device's assertion handler raises; raising would end the application (a crash
// avoided) for what the log already names.
bool Check(bool condition, const char* message, int line)
{
    if (!condition)
        ReportLogMessage(message, 0, kViewHandlingSource, line, LogModeAssert, 0, 0);
    return condition;
}
} // namespace

VantuView* VantuAppController::InitVantuView()
{
    m_VantuView = InitVantuViewImpl();
    if (m_VantuView)
    {
        m_VantuView->SetContentScaleFactor(Platform::Screen::Main().GetScale());
        m_VantuView->SetAutoresizingMask(Platform::kAutoresizingFlexibleWidth |
                                         Platform::kAutoresizingFlexibleHeight);
    }
    return m_VantuView;
}

VantuView* VantuAppController::InitVantuViewImpl()
{
    m_OwnedVantuView.reset(VantuView::InitFromMainScreen());
    return m_OwnedVantuView.get();
}

void VantuAppController::CreateViewHierarchy()
{
    AddViewControllerMethods(GetVantuDefaultViewControllerClass());
    if (!Check(m_VantuView != nullptr, "_vantuView should be inited at this point", 37) ||
        !Check(m_Window != nullptr, "_window should be inited at this point", 38))
        return;
    CreateViewHierarchyImpl();
    if (!Check(m_RootView != nullptr, "createViewHierarchyImpl must assign _rootView", 41) ||
        !Check(m_RootController != nullptr, "createViewHierarchyImpl must assign _rootController", 42))
        return;
    m_RootView->SetContentScaleFactor(Platform::Screen::Main().GetScale());
    m_RootView->SetAutoresizingMask(Platform::kAutoresizingFlexibleWidth |
                                    Platform::kAutoresizingFlexibleHeight);
    m_RootController->SetWantsFullScreenLayout(true);
    m_RootController->SetView(m_RootView);
    if (auto* base = dynamic_cast<VantuViewControllerBase*>(m_RootController))
        base->AssignVantuView(m_VantuView);
    m_Window->MakeKeyAndVisible();
    Platform::Application::Shared().SetKeyWindow(m_Window.get());
    Platform::SetViewAnimationsEnabled(false);
    PresentSplashScreen(m_Window.get());
    int32_t style = -1;
    Platform::GetInfoInteger("Vantu_LoadingActivityIndicatorStyle", style);
    StartLoadingIndicator(SplashScreen::Instance(), style);
}

void VantuAppController::CreateViewHierarchyImpl()
{
    m_RootView = m_VantuView;
    m_OwnedRootController = std::make_unique<VantuDefaultViewController>();
    m_RootController = m_OwnedRootController.get();
    m_RootController->SetInterfaceOrientation(Platform::Application::Shared().GetStatusBarOrientation());
}

void VantuAppController::ReleaseViewHierarchy()
{
    StopLoadingIndicator();
    DismissSplashScreen();
}

void VantuAppController::ShowGameUI()
{
    StopLoadingIndicator();
    DismissSplashScreen();
    UpdateOrientationFromController(m_RootController);
    if (m_VantuView)
        m_VantuView->RecreateGLESSurface();
    if (m_Window && m_RootView)
    {
        m_Window->AddSubview(m_RootView);
        m_Window->SetRootViewController(m_RootController);
        m_Window->BringSubviewToFront(m_RootView);
    }
    engineStarted = true;
    skipPresent = true;
    if (DisplayConnection* main = DisplayManager::Instance().MainDisplay())
        SetEngineBuffersAsBackBuffer(&main->surface);
    PlayerLoopStepAndCheckQuit();
    skipPresent = false;
    Repaint();
    Platform::SetViewAnimationsEnabled(true);
}

void VantuAppController::UpdateOrientationFromController(Platform::ViewController* controller)
{
    if (!controller)
        return;
    int32_t o = InterfaceToScreenOrientation(controller->GetInterfaceOrientation());
    NotifyRenderDelegateWithArg(kSelectorOnOrientationChange, &o);
    OrientVantu(o);
}

void VantuAppController::OrientVantu(int32_t orientation)
{
    // Nothing drawn for the old orientation may still be in flight while the views turn.
    if (engineStarted)
        FinishGfxDeviceRendering();
    // The keyboard's input line hides while the views turn and comes back laid out for the new
    // orientation; the status bar follows the forced orientation.
    // The steps are not grouped into two transactions: the platform layer here has none, every
    // view and status-bar change applies at once, so there is nothing to commit together.
    KeyboardDelegate::StartReorientation();
    OnForcedOrientation(orientation);
    Platform::Application::Shared().SetStatusBarOrientation(InterfaceToScreenOrientation(orientation));
    // On the phone a view controller's interface orientation is read from the status bar; this
    // platform's controller keeps its own, so it is moved with the status bar. Left behind, it
    // would answer the old orientation: a later system rotation back to that orientation would be
    // taken as already done, and the empty-mask answer would name the old orientation.
    if (m_RootController)
        m_RootController->SetInterfaceOrientation(InterfaceToScreenOrientation(orientation));
    KeyboardDelegate::FinishReorientation();
}

void VantuAppController::OnForcedOrientation(int32_t orientation)
{
    if (m_VantuView)
        m_VantuView->WillRotateTo(orientation);
    ApplyOrientationToView(m_RootView, orientation);
    if (m_RootView)
        m_RootView->LayoutSubviews();
    if (m_VantuView)
        m_VantuView->DidRotate();
}

Platform::Window* GetMainDisplayWindow()
{
    VantuAppController* controller = GetAppController();
    return controller ? controller->GetWindow() : nullptr;
}

Platform::ViewController* GetRootViewController()
{
    VantuAppController* controller = GetAppController();
    return controller ? controller->GetRootViewController() : nullptr;
}

VantuView* GetMainVantuView()
{
    VantuAppController* controller = GetAppController();
    return controller ? controller->GetVantuView() : nullptr;
}

int32_t GetScreenOrientationFromView()
{
    VantuView* view = GetMainVantuView();
    return view ? view->ContentOrientation() : 1;
}

void AttemptRotationToDeviceOrientation()
{
    Platform::Application::Shared().AttemptRotationToDeviceOrientation();
}
