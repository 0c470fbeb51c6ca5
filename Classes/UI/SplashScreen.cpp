/*
 * Puts the launch image on screen while the engine starts and takes it away again, with a separate
 * activity indicator. PresentSplashScreen makes the controller, whose Create reads the supported
 * orientations into g_Supported, builds the view, attaches both to the window and picks the image.
 * Later rotations arrive through the controller's two rotation methods. The view, the controller
 * and the indicator are owned by file-level pointers; windows and parent views get plain pointers,
 * so the views are taken out of their parent before they are released.
 */
#include "Classes/UI/SplashScreen.h"

#include <sys/stat.h>

#include <memory>
#include <vector>

#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/VantuViewController.h"
#include "Platform/Folders/AppBundle.h"
#include "Platform/Foundation/BundleInfo.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Device.h"

namespace
{
std::unique_ptr<SplashScreen> g_Splash;
std::unique_ptr<SplashScreenController> g_SplashController;
std::unique_ptr<ActivityIndicator> g_Indicator;
// Portrait, upside down, landscape right, landscape left supported.
bool g_Supported[4] = {false, false, false, false};

// Any idiom other than the phone's counts as a tablet.
bool IsTablet()
{
    return Platform::Device::Current().GetUserInterfaceIdiom() != Platform::kUserInterfaceIdiomPhone;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Bit n of the mask stands for interface orientation n, so portrait and landscape right give 2 | 8
// = 10.
uint32_t SplashSupportedOrientations(Platform::ViewController& controller)
{
    const uint32_t mask = (g_Supported[0] ? 2u : 0u) | (g_Supported[1] ? 4u : 0u) |
                          (g_Supported[2] ? 8u : 0u) | (g_Supported[3] ? 16u : 0u);
    // An information list without supported orientations: the splash stays as it is.
    return mask ? mask : 1u << InterfaceToScreenOrientation(controller.GetInterfaceOrientation());
}

bool SplashShouldAutorotate(Platform::ViewController&)
{
    return true;
}
} // namespace

Platform::ViewControllerClass& GetSplashScreenControllerClass()
{
    // One object serves the whole run, so the methods PresentSplashScreen adds are there for each
    // controller made later.
    static Platform::ViewControllerClass c{"SplashScreenController", &Platform::GetViewControllerBaseClass(),
                                           nullptr, SplashSupportedOrientations, SplashShouldAutorotate};
    return c;
}

bool SplashShouldAutorotateToInterfaceOrientation(Platform::ViewController&, int32_t orientation)
{
    // The range test comes first because the value indexes g_Supported: 1 to 4 map to entries 0 to
    // 3.
    return orientation >= 1 && orientation <= 4 && g_Supported[orientation - 1];
}

SplashScreen* SplashScreen::Instance()
{
    return g_Splash.get();
}

// Appends the suffixes in a fixed order, since the result must match a file name: a tablet on iOS
// 7 in portrait at scale 2 gives LaunchImage-700-Portrait@2x~ipad. It reads g_Supported, so Create
// has to fill that first.
std::string LaunchImageName(int32_t o)
{
    std::string name = "LaunchImage";
    if (ios70OrLater)
        name += "-700";
    const Platform::Screen& screen = Platform::Screen::Main();
    if (IsTablet())
    {
        const bool p = g_Supported[0] || g_Supported[1];
        const bool l = g_Supported[2] || g_Supported[3];
        // In landscape the portrait image is used only if no landscape orientation is supported;
        // otherwise it is used whenever a portrait one is. With both supported, 3 gives Landscape
        // and 1 gives Portrait; with landscape alone, 1 gives Landscape too.
        const bool portrait = (o == 3 || o == 4) ? (p && !l) : p;
        name += portrait ? "-Portrait" : "-Landscape";
    }
    else if (screen.GetBounds().height == 568.0f)
        name += "-568h";
    if (screen.GetScale() > 1.0f)
        name += "@2x";
    if (IsTablet())
        name += "~ipad";
    return name;
}

void SplashScreen::UpdateOrientation(int32_t orientation)
{
    const std::string path = Platform::GetAppBundlePath() + "/" + LaunchImageName(orientation) + ".png";
    // Clearing first means that an orientation without an image file ends with an empty path, not
    // with the previous image.
    UnloadImage();
    if (IsRegularFile(path))
        m_ImagePath = path;
    m_SplashImageOrient = orientation;
}

SplashScreenController::SplashScreenController() : Platform::ViewController(GetSplashScreenControllerClass())
{
    SetInterfaceOrientation(Platform::Application::Shared().GetStatusBarOrientation());
}

SplashScreenController* SplashScreenController::Instance()
{
    return g_SplashController.get();
}

void SplashScreenController::Create(Platform::Window* window)
{
    std::vector<std::string> orientations;
    Platform::GetInfoStringList("UISupportedInterfaceOrientations", orientations);
    const char* names[4] = {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
                            "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"};
    for (int i = 0; i < 4; ++i)
    {
        g_Supported[i] = false;
        for (const std::string& o : orientations)
            g_Supported[i] = g_Supported[i] || o == names[i];
    }
    const Platform::Screen& screen = Platform::Screen::Main();
    g_Splash = std::make_unique<SplashScreen>(screen.GetBounds());
    g_Splash->SetContentScaleFactor(screen.GetScale());
    if (IsTablet())
    {
        g_Splash->SetAutoresizingMask(Platform::kAutoresizingFlexibleWidth |
                                      Platform::kAutoresizingFlexibleHeight);
        g_Splash->SetAutoresizesSubviews(true);
    }
    SetView(g_Splash.get());
    SetWantsFullScreenLayout(true);
    if (window)
    {
        window->AddSubview(g_Splash.get());
        window->SetRootViewController(this);
        window->BringSubviewToFront(g_Splash.get());
    }
    const int32_t o = InterfaceToScreenOrientationAndFlag(GetInterfaceOrientation(), nullptr);
    g_Splash->UpdateOrientation(o);
    // A phone's splash is set for portrait whatever the interface does. A tablet's is turned: an
    // unrotated 768 by 1024 view in orientation 3 gets bounds of 1024 by 768.
    ApplyOrientationToView(g_Splash.get(), IsTablet() ? o : 1);
}

void SplashScreenController::WillRotateToInterfaceOrientation(int32_t orientation, double)
{
    if (IsTablet() && g_Splash)
        g_Splash->UpdateOrientation(InterfaceToScreenOrientationAndFlag(orientation, nullptr));
}

// On a phone this undoes a rotation the view has taken. After DismissSplashScreen the pointer is
// null, which ApplyOrientationToView ignores.
void SplashScreenController::DidRotateFromInterfaceOrientation(int32_t)
{
    if (!IsTablet())
        ApplyOrientationToView(g_Splash.get(), 1);
}

ActivityIndicator* ActivityIndicator::Instance()
{
    return g_Indicator.get();
}

void ActivityIndicator::Show(Platform::View* parent)
{
    m_Parent = parent;
    if (parent)
        parent->AddSubview(this);
    m_Animating = true;
    LayoutSubviews();
}

// Centres the indicator by its frame: 20 points wide in a parent 320 wide, it gets x = 160 - 10 =
// 150. Without a parent the centre is the origin.
void ActivityIndicator::LayoutSubviews()
{
    Platform::Rect frame = GetFrame();
    const float cx = m_Parent ? m_Parent->GetBounds().width / 2 : 0.0f;
    const float cy = m_Parent ? m_Parent->GetBounds().height / 2 : 0.0f;
    frame.x = cx - frame.width / 2;
    frame.y = cy - frame.height / 2;
    SetFrame(frame);
}

void PresentSplashScreen(Platform::Window* window)
{
    static bool methodsAdded = false;
    // The controller class is shared by all presentations, so its extra methods are added once,
    // before the first controller is made.
    if (!methodsAdded)
    {
        methodsAdded = true;
        AddShouldAutorotateToMethod(GetSplashScreenControllerClass(),
                                    SplashShouldAutorotateToInterfaceOrientation);
        AddStatusBarMethods(GetSplashScreenControllerClass());
    }
    g_SplashController = std::make_unique<SplashScreenController>();
    g_SplashController->Create(window);
}

void DismissSplashScreen()
{
    if (g_Splash)
    {
        g_Splash->RemoveFromSuperview();
        g_Splash->UnloadImage();
        g_Splash.reset();
    }
    // The root controller is cleared only while it is still the splash's; one that has already
    // taken over the window stays.
    if (g_SplashController)
    {
        // The window no longer shows the splash's controller.
        if (Platform::Window* window = Platform::Application::Shared().GetKeyWindow();
            window && window->GetRootViewController() == g_SplashController.get())
            window->SetRootViewController(nullptr);
        g_SplashController.reset();
    }
}

void StartLoadingIndicator(Platform::View* parent, int32_t style)
{
    // While an indicator exists, a further call changes neither its parent nor its style;
    // StopLoadingIndicator has to come first.
    if (g_Indicator || style < 0)
        return;
    g_Indicator = std::make_unique<ActivityIndicator>(style);
    g_Indicator->SetContentScaleFactor(Platform::Screen::Main().GetScale());
    g_Indicator->Show(parent);
}

void StopLoadingIndicator()
{
    if (!g_Indicator)
        return;
    g_Indicator->StopAnimating();
    g_Indicator->RemoveFromSuperview();
    g_Indicator.reset();
}
