#pragma once
// A ready-made overlay for the application's native code: a web page over the game with a
// "Close" button below it. Closing it resumes the player. And the native side of opening a URL
// in the system.
#include <memory>
#include <string>

#include "Platform/UI/WebView.h"

class WebViewController : public Platform::ViewController, public Platform::WebViewDelegate
{
  public:
    WebViewController();
    ~WebViewController() override;

    // Shows the overlay on the key window and starts loading the page.
    void Load(const std::string& url);
    // The close button's action: hides the overlay and resumes the player.
    void Action();

    void WebViewDidStartLoad(Platform::WebView&) override {}
    void WebViewDidFinishLoad(Platform::WebView&) override {}
    void WebViewDidFailLoadWithError(Platform::WebView& view, const std::string& localizedDescription) override;

    Platform::WebView* GetWebView() const { return m_WebView.get(); }
    Platform::Button* GetCloseButton() const { return m_CloseButton.get(); }

  private:
    std::unique_ptr<Platform::WebView> m_WebView;
    std::unique_ptr<Platform::Button> m_CloseButton;
};

// Hands the URL to the system (the browser, or the application registered for its scheme); a
// text that is not a URL opens nothing.
void OpenPlatformURL(const char* url);
