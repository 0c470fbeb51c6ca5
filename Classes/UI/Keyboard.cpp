#include "Classes/UI/Keyboard.h"

#include <algorithm>
#include <cmath>

#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "Platform/UI/Application.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/iOS/DeviceInformation.h"

namespace
{
std::unique_ptr<KeyboardDelegate> g_Instance;
// Set while the constructor of the one instance runs, so that a second one is refused.
bool g_Constructing = false;
bool g_RequestedInputHidden = false;
bool g_InputHiddenPending = false;

void ReportKeyboardAssertion(const char* message, int32_t line)
{
    ReportLogMessage(message, 0, "Classes/UI/Keyboard", line, LogModeAssert, 0, 0);
}

// The zero rectangle is "no keyboard yet", not a point at the view's origin: a toolbar shown
// before the keyboard reports its frame is the whole area, instead of a rectangle that would
// also claim everything between the toolbar and the top of the view.
Platform::Rect Union(const Platform::Rect& a, const Platform::Rect& b)
{
    if (a.width <= 0 && a.height <= 0 && a.x == 0 && a.y == 0)
        return b;
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The stand-in device shows no status bar.
float StatusBarHeight()
{
    return 0.0f;
}

Platform::BarButtonItem Item(int32_t system, std::function<void()> action)
{
    Platform::BarButtonItem item;
    item.systemItem = system;
    item.action = std::move(action);
    return item;
}
} // namespace

void KeyboardDelegate::Initialize()
{
    if (g_Instance)
    {
        ReportKeyboardAssertion("[KeyboardDelegate Initialize] called after creating keyboard", 113);
        return;
    }
    g_Instance = std::make_unique<KeyboardDelegate>();
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (!g_Instance)
        Initialize();
    return *g_Instance;
}

bool KeyboardDelegate::Exists()
{
    return g_Instance != nullptr;
}

void KeyboardDelegate::Destroy()
{
    g_Instance.reset();
    g_RequestedInputHidden = false;
    g_InputHiddenPending = false;
}

KeyboardDelegate::KeyboardDelegate()
    : m_TextView(Platform::Rect{0, 480, 480, 30}, true), m_TextField(Platform::Rect{0, 0, 120, 30}, false),
      m_Toolbar(Platform::Rect{0, 160, 320, 64})
{
    if (g_Instance || g_Constructing)
        ReportKeyboardAssertion("You can have only one instance of KeyboardDelegate", 128);
    g_Constructing = true;
    m_TextView.hidden = true;
    m_TextView.fontSize = 18.0f;
    m_TextView.delegate = this;
    m_TextField.borderStyle = 3;
    m_TextField.fontSize = 20.0f;
    m_TextField.clearButtonMode = 1;
    m_TextField.delegate = this;
    m_Toolbar.hidden = true;

    Platform::BarButtonItem field;
    field.customView = &m_TextField;
    m_ViewToolbarItems = {Item(0, [this] { TextInputDone(); }), Item(1, [this] { TextInputCancel(); })};
    m_FieldToolbarItems = {field, Item(0, [this] { TextInputDone(); }),
                           Item(1, [this] { TextInputCancel(); })};

    Platform::NotificationCenter& center = Platform::NotificationCenter::Default();
    m_Observers.push_back(center.AddObserver(Platform::kKeyboardDidShowNotification, nullptr,
                                             [this](const Platform::Notification& n)
                                             { KeyboardDidShow(n); }));
    m_Observers.push_back(center.AddObserver(Platform::kKeyboardWillHideNotification, nullptr,
                                             [this](const Platform::Notification& n)
                                             { KeyboardWillHide(&n); }));
    m_Observers.push_back(center.AddObserver("UIKeyboardDidChangeFrameNotification", nullptr,
                                             [this](const Platform::Notification& n)
                                             { KeyboardDidChangeFrame(n); }));
    g_Constructing = false;
}

KeyboardDelegate::~KeyboardDelegate()
{
    for (Platform::NotificationCenter::ObserverToken token : m_Observers)
        Platform::NotificationCenter::Default().RemoveObserver(token);
    m_TextView.ResignFirstResponder();
    m_TextField.ResignFirstResponder();
    m_TextView.RemoveFromSuperview();
    m_Toolbar.RemoveFromSuperview();
}

void KeyboardDelegate::Show(const KeyboardShowParams& p)
{
    if (m_Active)
        Hide();
    m_InitialText = p.text ? p.text : "";
    m_Multiline = p.multiline;
    m_KeyboardType = p.keyboardType;
    Platform::TextInput& input = m_Multiline ? m_TextView : m_TextField;
    if (!m_Multiline)
        m_TextField.SetPlaceholder(p.placeholder ? p.placeholder : "");
    input.SetText(m_InitialText);
    input.keyboardType = p.keyboardType;
    input.autocorrectionType = p.autocorrectionType;
    input.secureTextEntry = p.secure;
    input.keyboardAppearance = p.keyboardAppearance;
    m_InputView = &input;
    m_Toolbar.items = m_Multiline ? m_ViewToolbarItems : m_FieldToolbarItems;
    ShouldHideInput(g_RequestedInputHidden);
    m_Toolbar.hidden = true;
    m_Done = m_Canceled = false;
    m_Active = true;
    Platform::Application::Shared().PerformOnNextTurn([this] { ShowUI(); });
}

void KeyboardDelegate::ShowUI()
{
    if (VantuView* view = GetMainVantuView())
    {
        view->AddSubview(&m_Toolbar);
        if (m_Multiline)
            view->AddSubview(&m_TextView);
    }
    if (m_InputView)
        m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::Hide()
{
    KeyboardWillHide(nullptr);
    if (m_InputView)
        m_InputView->ResignFirstResponder();
    if (m_Multiline)
        m_TextView.RemoveFromSuperview();
    m_Toolbar.RemoveFromSuperview();
    m_Done = true;
}

bool KeyboardDelegate::TextFieldShouldReturn(Platform::TextInput&)
{
    Hide();
    return true;
}

void KeyboardDelegate::TextInputDone()
{
    Hide();
}

void KeyboardDelegate::TextInputCancel()
{
    m_Canceled = true;
    Hide();
}

Platform::Rect KeyboardDelegate::EndFrameInMainView(const Platform::Notification& notification) const
{
    const auto* info = static_cast<const Platform::KeyboardNotificationInfo*>(notification.userInfo);
    Platform::Rect r = info && info->hasEndFrame ? info->endFrame : Platform::Rect();
    const Platform::Point origin = Platform::GetViewOriginInWindow(GetMainVantuView());
    r.x -= origin.x;
    r.y -= origin.y;
    return r;
}

void KeyboardDelegate::KeyboardDidShow(const Platform::Notification& notification)
{
    if (!notification.userInfo || !m_InputView)
        return;
    const Platform::Rect r = EndFrameInMainView(notification);
    PositionInput(r, r.x, r.y);
    m_Active = true;
}

void KeyboardDelegate::KeyboardWillHide(const Platform::Notification*)
{
    m_Area = Platform::Rect();
    if (m_InputView)
    {
        m_Toolbar.hidden = true;
        m_TextView.hidden = true;
        m_Active = false;
    }
}

void KeyboardDelegate::KeyboardDidChangeFrame(const Platform::Notification& notification)
{
    m_Active = true;
    const Platform::Rect r = EndFrameInMainView(notification);
    const VantuView* view = GetMainVantuView();
    const float height = view ? view->GetBounds().height : 0.0f;
    if (r.y >= height)
    {
        m_Active = false;
        m_Toolbar.hidden = true;
        m_TextView.hidden = true;
    }
    else
        PositionInput(r, r.x, r.y);
}

void KeyboardDelegate::PositionInput(const Platform::Rect& keyboard, float x, float y)
{
    const float w = keyboard.width, h = keyboard.height;
    if (m_Multiline)
    {
        m_Toolbar.SetFrame(Platform::Rect{0, y - 48, w, 48});
        const float textHeight = ScreenDPI() > 300.0f ? 75.0f : 100.0f;
        m_TextView.SetFrame(Platform::Rect{0, y - 48 - textHeight, w, textHeight});
        m_TextView.hidden = false;
    }
    else
    {
        const float s = std::floor(StatusBarHeight());
        m_Toolbar.SetFrame(Platform::Rect{0, y - 48 - s, w, 48});
        Platform::Rect field = m_TextField.GetFrame();
        field.width = w - 154;
        m_TextField.SetFrame(field);
    }
    m_Area = {x, y, w, h};
    UpdateInputHidden();
}

void KeyboardDelegate::UpdateInputHidden()
{
    if (g_InputHiddenPending)
    {
        ShouldHideInput(g_RequestedInputHidden);
        g_InputHiddenPending = false;
    }
    m_TextField.returnKeyType = m_InputHidden ? 9 : 0;
    m_Toolbar.hidden = m_InputHidden;
}

void KeyboardDelegate::ShouldHideInput(bool hide)
{
    const int32_t t = m_KeyboardType;
    m_InputHidden = !m_Multiline && hide && (t == 0 || t == 1 || t == 2 || t == 3 || t == 7);
}

Platform::Rect KeyboardDelegate::QueryArea() const
{
    return m_Toolbar.hidden ? m_Area : Union(m_Area, m_Toolbar.GetFrame());
}

std::string KeyboardDelegate::GetText() const
{
    if (m_Canceled)
        return m_InitialText;
    return m_Multiline ? m_TextView.GetText() : m_TextField.GetText();
}

void KeyboardDelegate::SetText(const std::string& text)
{
    (m_Multiline ? m_TextView : m_TextField).SetText(text);
}

void KeyboardDelegate::StartReorientation()
{
    if (!g_Instance || !g_Instance->m_Active)
        return;
    if (g_Instance->m_Multiline)
        g_Instance->m_TextView.hidden = true;
    g_Instance->m_Toolbar.hidden = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (!g_Instance || !g_Instance->m_Active)
        return;
    KeyboardDelegate& keyboard = *g_Instance;
    if (keyboard.m_Multiline)
        keyboard.m_TextView.hidden = false;
    keyboard.m_Toolbar.hidden = false;
    if (keyboard.m_InputView)
    {
        keyboard.m_InputView->ResignFirstResponder();
        keyboard.m_InputView->BecomeFirstResponder();
    }
}

void ShowOnScreenKeyboard(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                          const char* text, const char* placeholder)
{
    KeyboardShowParams params;
    params.text = text;
    params.placeholder = placeholder;
    // Engine types 0 to 7 are the platform's keyboard types of the same number.
    params.keyboardType = keyboardType;
    params.autocorrectionType = autocorrection ? 0 : 1;
    params.keyboardAppearance = alert ? 1 : 0;
    params.multiline = multiline;
    params.secure = secure;
    KeyboardDelegate::Instance().Show(params);
}

void HideOnScreenKeyboard()
{
    if (KeyboardDelegate::Exists())
        KeyboardDelegate::Instance().Hide();
}

void SetOnScreenKeyboardText(const char* text)
{
    KeyboardDelegate::Instance().SetText(text ? text : "");
}

void GetOnScreenKeyboardText(std::string& out)
{
    out = KeyboardDelegate::Instance().GetText();
}

bool IsOnScreenKeyboardActive()
{
    return KeyboardDelegate::Exists() && KeyboardDelegate::Instance().Active();
}

bool IsOnScreenKeyboardDone()
{
    return KeyboardDelegate::Exists() && KeyboardDelegate::Instance().Done();
}

bool WasOnScreenKeyboardCanceled()
{
    return KeyboardDelegate::Exists() && KeyboardDelegate::Instance().Canceled();
}

void SetOnScreenKeyboardInputHidden(bool hide)
{
    g_RequestedInputHidden = hide;
    g_InputHiddenPending = true;
    if (KeyboardDelegate::Exists() && KeyboardDelegate::Instance().Active())
        KeyboardDelegate::Instance().UpdateInputHidden();
}
