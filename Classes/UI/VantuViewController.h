#pragma once
// The engine's view controllers and the methods added to view controller classes at run time:
// whether and where to rotate, answered from the screen manager's requested orientation and
// its enabled orientations, and the status bar answers from the application's information list.
#include <cstdint>

#include "Platform/UI/View.h"

class VantuView;

// The classes' method tables.
Platform::ViewControllerClass& GetVantuViewControllerBaseClass();
Platform::ViewControllerClass& GetVantuDefaultViewControllerClass();

class VantuViewControllerBase : public Platform::ViewController
{
  public:
    explicit VantuViewControllerBase(Platform::ViewControllerClass& c = GetVantuViewControllerBaseClass())
        : Platform::ViewController(c)
    {
    }
    // Not retained.
    void AssignVantuView(VantuView* view) { m_VantuView = view; }
    void WillRotateToInterfaceOrientation(int32_t orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int32_t fromOrientation) override;

  private:
    VantuView* m_VantuView = nullptr;
};

class VantuDefaultViewController : public VantuViewControllerBase
{
  public:
    VantuDefaultViewController() : VantuViewControllerBase(GetVantuDefaultViewControllerClass()) {}
};

// The added implementations.
bool ShouldAutorotateToOrientationImpl(Platform::ViewController& controller, int32_t interfaceOrientation);
uint32_t SupportedInterfaceOrientationsImpl(Platform::ViewController& controller);
bool ShouldAutorotateImpl(Platform::ViewController& controller);
bool PrefersStatusBarHiddenImpl(Platform::ViewController& controller);
int32_t PreferredStatusBarStyleImpl(Platform::ViewController& controller);

// The adding functions; a method a class already has stays.
void AddShouldAutorotateToMethod(Platform::ViewControllerClass& c,
                                 bool (*implementation)(Platform::ViewController&, int32_t));
void AddOrientationMethods(Platform::ViewControllerClass& c, uint32_t (*supported)(Platform::ViewController&),
                           bool (*shouldAutorotate)(Platform::ViewController&),
                           bool (*shouldAutorotateTo)(Platform::ViewController&, int32_t));
void AddDefaultOrientationMethods(Platform::ViewControllerClass& c);
void AddStatusBarMethods(Platform::ViewControllerClass& c);
void AddViewControllerMethods(Platform::ViewControllerClass& c);

// The system-version flags written once at start (systems not below 4.2, 4.3, 5.0, 6.0, 7.0, 8.0).
extern bool ios42OrLater, ios43OrLater, ios50OrLater, ios60OrLater, ios70OrLater, ios80OrLater;
