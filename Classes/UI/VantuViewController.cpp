/*
 * Answers the platform's questions about rotation and the status bar, and passes a system rotation
 * on to the engine view. The free functions hold the answers; AddViewControllerMethods puts them
 * into a class's method table at run time, so a controller class that does not derive from the
 * ones here can get them too. The rotation answers read the requested orientation afresh at every
 * call, where 5 means that whatever orientation is enabled will do. The two rotation overrides
 * work as a pair around the turn.
 */
#include "Classes/UI/VantuViewController.h"

#include <string>

#include "Classes/UI/OrientationSupport.h"
#include "Classes/VantuView.h"
#include "Platform/Foundation/BundleInfo.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

bool ios42OrLater = false, ios43OrLater = false, ios50OrLater = false, ios60OrLater = false,
     ios70OrLater = false, ios80OrLater = false;

Platform::ViewControllerClass& GetVantuViewControllerBaseClass()
{
    // Built on first use, so the derived class's table can take this one's address whatever the
    // order of static initialisation.
    static Platform::ViewControllerClass c{"VantuViewControllerBase",
                                           &Platform::GetViewControllerBaseClass()};
    return c;
}

Platform::ViewControllerClass& GetVantuDefaultViewControllerClass()
{
    static Platform::ViewControllerClass c{"VantuDefaultViewController", &GetVantuViewControllerBaseClass()};
    return c;
}

// Runs before the turn. View animations stay on only when the player settings exist and ask for
// the system's autorotation; without settings the turn is not animated.
void VantuViewControllerBase::WillRotateToInterfaceOrientation(int32_t orientation, double)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    Platform::SetViewAnimationsEnabled(settings && settings->GetUseOSAutorotation());
    if (m_VantuView)
        m_VantuView->WillRotateTo(InterfaceToScreenOrientation(orientation));
}

void VantuViewControllerBase::DidRotateFromInterfaceOrientation(int32_t)
{
    // The layout comes first, so the engine view hears of the end of the turn with its new bounds
    // in place.
    if (Platform::View* view = GetView())
        view->LayoutSubviews();
    if (m_VantuView)
        m_VantuView->DidRotate();
    // Undoes what WillRotateToInterfaceOrientation may have switched off, whatever the settings
    // say.
    Platform::SetViewAnimationsEnabled(true);
}

namespace
{
int32_t RequestedOrientation()
{
    return GetScreenState().requestedOrientation;
}

uint32_t EnabledOrientations()
{
    const ScreenManagerIPhone* screen = GetScreenManager();
    // Without a screen manager nothing counts as enabled.
    return screen ? screen->GetAllowedOrientations() : 0;
}
} // namespace

bool ShouldAutorotateToOrientationImpl(Platform::ViewController&, int32_t interfaceOrientation)
{
    int32_t bit = 1;
    const int32_t o = InterfaceToScreenOrientationAndFlag(interfaceOrientation, &bit);
    const int32_t r = RequestedOrientation();
    // With 5 the orientation's flag is looked up in the enabled set; otherwise only the requested
    // orientation itself is accepted.
    return r == 5 ? (EnabledOrientations() & uint32_t(bit)) != 0 : o == r;
}

uint32_t SupportedInterfaceOrientationsImpl(Platform::ViewController& controller)
{
    const int32_t r = RequestedOrientation();
    if (r == 5)
    {
        // Bit n of the enabled set becomes bit n + 1 of the platform's mask: 5 (bits 0 and 2)
        // gives 2 | 8 = 10.
        const uint32_t e = EnabledOrientations();
        const uint32_t mask = (e & 1 ? 2u : 0u) | (e & 2 ? 4u : 0u) | (e & 4 ? 8u : 0u) | (e & 8 ? 16u : 0u);
        // No orientation enabled would be an empty mask, which the platform refuses: the
        // controller stays where it is.
        return mask ? mask : 1u << InterfaceToScreenOrientation(controller.GetInterfaceOrientation());
    }
    // A fixed orientation gives its single bit, 3 giving 8; a value outside 1 to 4 is answered
    // like 1.
    return r >= 1 && r <= 4 ? 1u << r : 2u;
}

bool ShouldAutorotateImpl(Platform::ViewController&)
{
    return RequestedOrientation() == 5;
}

bool PrefersStatusBarHiddenImpl(Platform::ViewController&)
{
    // Stands as the answer unless the information list supplies another.
    bool hidden = true;
    Platform::GetInfoBool("UIStatusBarHidden", hidden);
    return hidden;
}

int32_t PreferredStatusBarStyleImpl(Platform::ViewController&)
{
    static int32_t style = 0;
    std::string value;
    if (Platform::GetInfoString("UIStatusBarStyle", value) &&
        (value == "UIStatusBarStyleBlackOpaque" || value == "UIStatusBarStyleBlackTranslucent"))
        style = 1;
    return style;
}

void AddShouldAutorotateToMethod(Platform::ViewControllerClass& c,
                                 bool (*implementation)(Platform::ViewController&, int32_t))
{
    // From system version 6.0 the supported mask and shouldAutorotate are asked instead of this
    // method.
    if (!ios60OrLater)
        Platform::AddMethod(c.shouldAutorotateToInterfaceOrientation, implementation);
}

void AddOrientationMethods(Platform::ViewControllerClass& c, uint32_t (*supported)(Platform::ViewController&),
                           bool (*shouldAutorotate)(Platform::ViewController&),
                           bool (*shouldAutorotateTo)(Platform::ViewController&, int32_t))
{
    AddShouldAutorotateToMethod(c, shouldAutorotateTo);
    Platform::AddMethod(c.supportedInterfaceOrientations, supported);
    Platform::AddMethod(c.shouldAutorotate, shouldAutorotate);
}

void AddDefaultOrientationMethods(Platform::ViewControllerClass& c)
{
    AddOrientationMethods(c, SupportedInterfaceOrientationsImpl, ShouldAutorotateImpl,
                          ShouldAutorotateToOrientationImpl);
}

void AddStatusBarMethods(Platform::ViewControllerClass& c)
{
    Platform::AddMethod(c.prefersStatusBarHidden, PrefersStatusBarHiddenImpl);
    Platform::AddMethod(c.preferredStatusBarStyle, PreferredStatusBarStyleImpl);
}

void AddViewControllerMethods(Platform::ViewControllerClass& c)
{
    AddDefaultOrientationMethods(c);
    AddStatusBarMethods(c);
}
