#pragma once
// Views, windows and view controllers as the platform layer uses them: a view is a rectangle
// with a frame, bounds, an affine transform, a content scale, an autoresizing mask and a list of
// subviews; a window is the root view that is made key and visible and holds a root view
// controller; a view controller owns a view, has an interface orientation and receives the
// rotation callbacks. Nothing is drawn here: the engine draws into its own surfaces.
//
// View controller classes carry a table of optional methods that the platform asks during a
// rotation (supported orientations, whether to rotate, status bar answers). Methods are added
// to a class at run time and an added method never replaces one the class already has, as the
// phone's class runtime does.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
// Point coordinates are 32-bit floats, as on the phones the layer was made for.
struct Size
{
    float width = 0.0f;
    float height = 0.0f;
};

struct Rect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    Size GetSize() const { return {width, height}; }
};

// A point (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform
{
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;
    static AffineTransform Rotation(float radians);
    AffineTransform Inverted() const;
    // This transform followed by next.
    AffineTransform Concat(const AffineTransform& next) const;
    bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
};

enum AutoresizingMask : uint32_t
{
    kAutoresizingFlexibleWidth = 2,
    kAutoresizingFlexibleHeight = 16,
};

// The accessibility trait of a view that takes touches directly (drawing, games).
constexpr uint64_t kAccessibilityTraitAllowsDirectInteraction = 1u << 13;

class View
{
  public:
    explicit View(const Rect& frame = Rect());
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const Rect& GetFrame() const { return m_Frame; }
    void SetFrame(const Rect& frame);
    const Rect& GetBounds() const { return m_Bounds; }
    void SetBounds(const Rect& bounds) { m_Bounds = bounds; }
    const AffineTransform& GetTransform() const { return m_Transform; }
    void SetTransform(const AffineTransform& transform) { m_Transform = transform; }
    float GetContentScaleFactor() const { return m_ContentScaleFactor; }
    void SetContentScaleFactor(float scale) { m_ContentScaleFactor = scale; }
    uint32_t GetAutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(uint32_t mask) { m_AutoresizingMask = mask; }
    bool GetAutoresizesSubviews() const { return m_AutoresizesSubviews; }
    void SetAutoresizesSubviews(bool on) { m_AutoresizesSubviews = on; }

    // A view already elsewhere leaves its old superview first. Views are not owned.
    void AddSubview(View* view);
    void RemoveFromSuperview();
    void BringSubviewToFront(View* view);
    View* GetSuperview() const { return m_Superview; }
    const std::vector<View*>& GetSubviews() const { return m_Subviews; }

    virtual void LayoutSubviews() {}

    // The frame's centre; setting it moves the frame and keeps its size.
    void SetCenter(float x, float y);
    float GetCenterX() const { return m_Frame.x + m_Frame.width * 0.5f; }
    float GetCenterY() const { return m_Frame.y + m_Frame.height * 0.5f; }
    // A hidden view keeps its place; nothing of it shows.
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool IsHidden() const { return m_Hidden; }

    // How the view takes touches and what it tells assistive technology. The platform keeps the
    // settings; it has one view that takes touches and delivers every touch to it whatever they
    // say (no touch goes to another view, none is held back).
    void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouchEnabled = enabled; }
    bool IsMultipleTouchEnabled() const { return m_MultipleTouchEnabled; }
    void SetExclusiveTouch(bool exclusive) { m_ExclusiveTouch = exclusive; }
    bool IsExclusiveTouch() const { return m_ExclusiveTouch; }
    void SetIsAccessibilityElement(bool element) { m_IsAccessibilityElement = element; }
    bool IsAccessibilityElement() const { return m_IsAccessibilityElement; }
    void SetAccessibilityTraits(uint64_t traits) { m_AccessibilityTraits = traits; }
    uint64_t GetAccessibilityTraits() const { return m_AccessibilityTraits; }

  private:
    Rect m_Frame;
    Rect m_Bounds;
    AffineTransform m_Transform;
    float m_ContentScaleFactor = 1.0f;
    uint32_t m_AutoresizingMask = 0;
    bool m_AutoresizesSubviews = false;
    bool m_Hidden = false;
    bool m_MultipleTouchEnabled = false;
    bool m_ExclusiveTouch = false;
    bool m_IsAccessibilityElement = false;
    uint64_t m_AccessibilityTraits = 0;
    View* m_Superview = nullptr;
    std::vector<View*> m_Subviews;
};

class ViewController;
class DisplayScreen;

class Window : public View
{
  public:
    using View::View;
    void MakeKeyAndVisible();
    bool IsKeyWindow() const { return m_Key; }
    // Not owned.
    void SetRootViewController(ViewController* controller) { m_RootViewController = controller; }
    ViewController* GetRootViewController() const { return m_RootViewController; }
    // The screen the window is on; null while it is on none. Not owned.
    void SetScreen(DisplayScreen* screen) { m_Screen = screen; }
    DisplayScreen* GetScreen() const { return m_Screen; }

  private:
    bool m_Key = false;
    ViewController* m_RootViewController = nullptr;
    DisplayScreen* m_Screen = nullptr;
};

// The methods the platform asks a view controller during rotation; null when the class has
// none. Each takes the controller it is asked of.
struct ViewControllerClass
{
    std::string name;
    const ViewControllerClass* base = nullptr;
    bool (*shouldAutorotateToInterfaceOrientation)(ViewController&, int32_t orientation) = nullptr;
    uint32_t (*supportedInterfaceOrientations)(ViewController&) = nullptr;
    bool (*shouldAutorotate)(ViewController&) = nullptr;
    bool (*prefersStatusBarHidden)(ViewController&) = nullptr;
    int32_t (*preferredStatusBarStyle)(ViewController&) = nullptr;
};

// Adds the method unless the class already has one in that slot; true when it was added.
template <typename Method> bool AddMethod(Method& slot, Method implementation)
{
    if (slot)
        return false;
    slot = implementation;
    return true;
}

// The base class's table: the platform's own answers stand in when no class in the chain has
// a method.
ViewControllerClass& GetViewControllerBaseClass();

class ViewController
{
  public:
    explicit ViewController(ViewControllerClass& controllerClass = GetViewControllerBaseClass());
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    ViewControllerClass& GetClass() const { return m_Class; }
    View* GetView() const { return m_View; }
    // Not owned.
    void SetView(View* view) { m_View = view; }
    void SetWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }
    bool GetWantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
    int32_t GetInterfaceOrientation() const { return m_InterfaceOrientation; }
    void SetInterfaceOrientation(int32_t orientation) { m_InterfaceOrientation = orientation; }

    // The answers through the class table, the first class in the chain with the method.
    uint32_t SupportedInterfaceOrientations();
    bool ShouldAutorotate();
    bool ShouldAutorotateToInterfaceOrientation(int32_t orientation);
    bool PrefersStatusBarHidden();
    int32_t PreferredStatusBarStyle();

    virtual void WillRotateToInterfaceOrientation(int32_t orientation, double duration) {}
    virtual void DidRotateFromInterfaceOrientation(int32_t fromOrientation) {}
    // Before the controller's view is shown by a presentation.
    virtual void ViewWillAppear(bool animated) {}

    // Shows the controller over this one until it is dismissed: its view covers this one's
    // view. One at a time: a second presentation while one is shown is ignored (false).
    bool PresentModalViewController(ViewController* controller, bool animated);
    void DismissModalViewController(bool animated);
    ViewController* GetModalViewController() const { return m_ModalViewController; }

  private:
    ViewControllerClass& m_Class;
    View* m_View = nullptr;
    ViewController* m_ModalViewController = nullptr;
    bool m_WantsFullScreenLayout = false;
    int32_t m_InterfaceOrientation = 1;
};

// Whether view changes animate; the platform only keeps the switch.
void SetViewAnimationsEnabled(bool enabled);
bool GetViewAnimationsEnabled();
} // namespace Platform
