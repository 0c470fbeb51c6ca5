/*
 * Lays a web page and a close button over the key window and takes them away again. Load shows
 * both views and the status bar, and Action reverses that and resumes the player; Load does not
 * pause the player itself. The object owns both views, while the window only displays them.
 */
#include "Classes/UI/WebViewController.h"

#include "Platform/UI/Application.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

// The page covers y 16 to 448 and the button 448 to 480, so the two meet without overlapping.
WebViewController::WebViewController()
    : m_WebView(new Platform::WebView(Platform::Rect{0, 16, 320, 432})),
      m_CloseButton(new Platform::Button(Platform::kButtonTypeRoundedRect, Platform::Rect{0, 448, 320, 32}))
{
    m_WebView->SetBackgroundWhite(true);
    m_WebView->SetScalesPageToFit(true);
    m_WebView->SetDelegate(this);
    m_CloseButton->SetTitle("Close", 0);
    m_CloseButton->SetBackgroundClear(true);
    // The delegate and this handler both keep the bare `this`, so the controller must live as long
    // as its views can call back.
    m_CloseButton->AddTarget([this] { Action(); }, Platform::kControlEventTouchUpInside);
}

WebViewController::~WebViewController()
{
    // Taken off the window before the members free them.
    m_WebView->RemoveFromSuperview();
    m_CloseButton->RemoveFromSuperview();
}

void WebViewController::Load(const std::string& url)
{
    // Without a key window the page still loads but is not shown.
    if (Platform::Window* window = Platform::Application::Shared().GetKeyWindow())
    {
        window->AddSubview(m_WebView.get());
        window->AddSubview(m_CloseButton.get());
    }
    Platform::Application::Shared().SetStatusBarHidden(false);
    m_WebView->LoadRequest(url);
}

void WebViewController::Action()
{
    m_WebView->RemoveFromSuperview();
    m_CloseButton->RemoveFromSuperview();
    Platform::Application::Shared().SetStatusBarHidden(true);
    SetPlayerPause(0);
}

void WebViewController::WebViewDidFailLoadWithError(Platform::WebView& view, const std::string& localizedDescription)
{
    // The error text takes the place of the page that did not load.
    view.LoadHTMLString("<html><center><font size=+5 color='red'>An error occurred:<br>" + localizedDescription +
                        "</font></center></html>");
}

void OpenPlatformURL(const char* url)
{
    // Null becomes an empty text.
    Platform::OpenURL(url ? url : "");
}
