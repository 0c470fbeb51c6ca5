/*
 * Links views into a tree, does affine arithmetic and answers a controller's rotation and status
 * bar questions from tables of function pointers. A parent's subview list and the child's
 * superview pointer must agree, so linking goes through AddSubview and unlinking through
 * RemoveFromSuperview. The last subview in a list is the front one. Modal presentation uses the
 * same tree: the presented view is hung under the presenter's view, and dismissal takes it out
 * again. No view or controller is deleted here.
 */
#include "Platform/UI/View.h"

#include <algorithm>
#include <cmath>

namespace Platform
{
AffineTransform AffineTransform::Rotation(float radians)
{
    AffineTransform t;
    t.a = std::cos(radians);
    t.b = std::sin(radians);
    // The sign follows from the mapping a*x + c*y: after a quarter turn (1, 0) goes to (a, b) =
    // (0, 1) and (0, 1) goes to (c, d) = (-1, 0).
    t.c = -t.b;
    t.d = t.a;
    return t;
}

AffineTransform AffineTransform::Inverted() const
{
    // In double the product of two floats is exact, so close products don't lose their difference
    // to rounding.
    const double determinant = double(a) * d - double(b) * c;
    // A transform that flattens the plane has no inverse; the caller gets it back unchanged, with
    // no other sign of it.
    if (determinant == 0.0)
        return *this;
    AffineTransform t;
    t.a = float(d / determinant);
    t.b = float(-b / determinant);
    t.c = float(-c / determinant);
    t.d = float(a / determinant);
    // The offset is undone through the inverse matrix. For a scale of 2 with tx = 10 the
    // determinant is 4 and tx becomes -20 / 4 = -5, so 3 maps to 16 and back to 8 - 5 = 3.
    t.tx = float((double(c) * ty - double(d) * tx) / determinant);
    t.ty = float((double(b) * tx - double(a) * ty) / determinant);
    return t;
}

AffineTransform AffineTransform::Concat(const AffineTransform& next) const
{
    AffineTransform t;
    t.a = a * next.a + b * next.c;
    t.b = a * next.b + b * next.d;
    t.c = c * next.a + d * next.c;
    t.d = c * next.b + d * next.d;
    // This offset passes through next's matrix before next's own is added: moving by 10 and then
    // doubling gives tx = 20, while doubling first gives 10.
    t.tx = tx * next.a + ty * next.c + next.tx;
    t.ty = tx * next.b + ty * next.d + next.ty;
    return t;
}

View::View(const Rect& frame) : m_Frame(frame), m_Bounds{0.0f, 0.0f, frame.width, frame.height} {}

View::~View()
{
    // Both directions are cut, so neither the parent nor the surviving subviews keep a pointer to
    // the destroyed view.
    RemoveFromSuperview();
    for (View* subview : m_Subviews)
        subview->m_Superview = nullptr;
}

void View::SetFrame(const Rect& frame)
{
    // The bounds origin set through SetBounds survives; only the size follows the frame. Subviews
    // are not resized.
    m_Frame = frame;
    m_Bounds.width = frame.width;
    m_Bounds.height = frame.height;
}

void View::SetCenter(float x, float y)
{
    m_Frame.x = x - m_Frame.width * 0.5f;
    m_Frame.y = y - m_Frame.height * 0.5f;
}

void View::AddSubview(View* view)
{
    if (!view || view == this)
        return;
    // Unlinking first keeps a view in one list at a time; adding it again to the same parent moves
    // it to the front.
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void View::RemoveFromSuperview()
{
    if (!m_Superview)
        return;
    std::vector<View*>& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

void View::BringSubviewToFront(View* view)
{
    // Views that are not direct subviews, null included, are ignored.
    auto found = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    if (found == m_Subviews.end())
        return;
    m_Subviews.erase(found);
    m_Subviews.push_back(view);
}

void Window::MakeKeyAndVisible()
{
    m_Key = true;
}

ViewControllerClass& GetViewControllerBaseClass()
{
    // Built on first use, so it is ready even for controllers constructed during static
    // initialisation. Every caller shares this one table.
    static ViewControllerClass base{"UIViewController"};
    return base;
}

ViewController::ViewController(ViewControllerClass& controllerClass) : m_Class(controllerClass) {}

bool ViewController::PresentModalViewController(ViewController* controller, bool animated)
{
    if (!controller || m_ModalViewController)
        return false;
    // Set before the callback, so ViewWillAppear already sees the presentation and can't start a
    // second one on this controller.
    m_ModalViewController = controller;
    controller->ViewWillAppear(animated);
    if (m_View && controller->GetView())
    {
        // A subview's frame is in its parent's coordinates, hence the bounds and not the frame.
        controller->GetView()->SetFrame(m_View->GetBounds());
        m_View->AddSubview(controller->GetView());
    }
    return true;
}

void ViewController::DismissModalViewController(bool)
{
    ViewController* shown = m_ModalViewController;
    m_ModalViewController = nullptr;
    if (shown && shown->GetView())
        shown->GetView()->RemoveFromSuperview();
}

namespace
{
// Starts at the controller's own class and follows base until a slot is filled. Tables are read on
// every question, so a method added later counts from the next one.
template <typename Method> Method Lookup(const ViewControllerClass* c, Method ViewControllerClass::*slot)
{
    for (; c; c = c->base)
        if (c->*slot)
            return c->*slot;
    return nullptr;
}
} // namespace

// Bit n of the mask stands for orientation n: the default 2 | 8 | 16 = 26 allows 1, 3 and 4 and
// leaves out 2.
uint32_t ViewController::SupportedInterfaceOrientations()
{
    auto method = Lookup(&m_Class, &ViewControllerClass::supportedInterfaceOrientations);
    // The platform's own answer: every orientation but upside down.
    return method ? method(*this) : (2u | 8u | 16u);
}

bool ViewController::ShouldAutorotate()
{
    auto method = Lookup(&m_Class, &ViewControllerClass::shouldAutorotate);
    return method ? method(*this) : true;
}

bool ViewController::ShouldAutorotateToInterfaceOrientation(int32_t orientation)
{
    auto method = Lookup(&m_Class, &ViewControllerClass::shouldAutorotateToInterfaceOrientation);
    // Without a method only orientation 1 is accepted, the value a controller starts with.
    return method ? method(*this, orientation) : orientation == 1;
}

bool ViewController::PrefersStatusBarHidden()
{
    auto method = Lookup(&m_Class, &ViewControllerClass::prefersStatusBarHidden);
    return method ? method(*this) : false;
}

int32_t ViewController::PreferredStatusBarStyle()
{
    auto method = Lookup(&m_Class, &ViewControllerClass::preferredStatusBarStyle);
    return method ? method(*this) : 0;
}

namespace
{
bool g_AnimationsEnabled = true;
}

void SetViewAnimationsEnabled(bool enabled)
{
    g_AnimationsEnabled = enabled;
}

bool GetViewAnimationsEnabled()
{
    return g_AnimationsEnabled;
}
} // namespace Platform
