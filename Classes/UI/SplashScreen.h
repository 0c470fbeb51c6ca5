#pragma once
// The splash screen shown while the engine starts: a full-screen view of the application's
// launch image owned by its own view controller, with an optional activity indicator centred on
// it. On a tablet the splash follows rotation and picks the portrait or the landscape image; on
// a phone it stays in portrait. The launch image is chosen here by its name in the bundle; it is
// drawn only where a rendering surface exists (headless nothing is drawn).
#include <cstdint>
#include <string>

#include "Platform/UI/View.h"

class SplashScreen : public Platform::View
{
  public:
    explicit SplashScreen(const Platform::Rect& frame) : Platform::View(frame) {}
    static SplashScreen* Instance();
    void UpdateOrientation(int32_t orientation);
    void UnloadImage() { m_ImagePath.clear(); }
    int32_t GetSplashImageOrient() const { return m_SplashImageOrient; }
    // The launch image file in use, "" when the bundle has none for the orientation.
    const std::string& GetImagePath() const { return m_ImagePath; }

  private:
    int32_t m_SplashImageOrient = 0;
    std::string m_ImagePath;
};

class SplashScreenController : public Platform::ViewController
{
  public:
    SplashScreenController();
    static SplashScreenController* Instance();
    void Create(Platform::Window* window);
    void WillRotateToInterfaceOrientation(int32_t orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int32_t fromOrientation) override;
};

class ActivityIndicator : public Platform::View
{
  public:
    explicit ActivityIndicator(int32_t style) : m_Style(style) {}
    static ActivityIndicator* Instance();
    void Show(Platform::View* parent);
    void LayoutSubviews() override;
    int32_t GetStyle() const { return m_Style; }
    bool IsAnimating() const { return m_Animating; }
    float GetCenterX() const { return GetFrame().x + GetFrame().width / 2; }
    float GetCenterY() const { return GetFrame().y + GetFrame().height / 2; }
    void StopAnimating() { m_Animating = false; }

  private:
    Platform::View* m_Parent = nullptr;
    int32_t m_Style;
    bool m_Animating = false;
};

Platform::ViewControllerClass& GetSplashScreenControllerClass();
bool SplashShouldAutorotateToInterfaceOrientation(Platform::ViewController& controller, int32_t orientation);

void PresentSplashScreen(Platform::Window* window);
void DismissSplashScreen();
// A negative style shows no indicator; 0 large white, 1 white, 2 grey.
void StartLoadingIndicator(Platform::View* parent, int32_t style);
void StopLoadingIndicator();
// The launch image's name for the device and the orientation, without the ".png".
std::string LaunchImageName(int32_t orientation);
