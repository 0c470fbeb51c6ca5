#pragma once
// The phone's web view, buttons and URL opening, as stand-ins: a web view records the page it
// was asked to load (a URL, or HTML text) and reports to its delegate what a test or a person
// makes of the load (started, finished, failed with a description); a button calls its target
// when it is tapped (touch up inside); opening a URL records it — no browser or other program is
// started.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/UI/View.h"

namespace Platform
{
class WebView;

class WebViewDelegate
{
  public:
    virtual ~WebViewDelegate() = default;
    virtual void WebViewDidStartLoad(WebView& view) {}
    virtual void WebViewDidFinishLoad(WebView& view) {}
    virtual void WebViewDidFailLoadWithError(WebView& view, const std::string& localizedDescription) {}
};

class WebView : public View
{
  public:
    explicit WebView(const Rect& frame) : View(frame) {}
    void SetDelegate(WebViewDelegate* delegate) { m_Delegate = delegate; }
    void SetBackgroundWhite(bool white) { m_White = white; }
    bool IsBackgroundWhite() const { return m_White; }
    void SetScalesPageToFit(bool scales) { m_ScalesPageToFit = scales; }
    bool GetScalesPageToFit() const { return m_ScalesPageToFit; }

    // An empty URL text is a URL the platform could not make: nothing is loaded.
    void LoadRequest(const std::string& url);
    void LoadHTMLString(const std::string& html);
    const std::string& GetLoadedURL() const { return m_URL; }
    const std::string& GetLoadedHTML() const { return m_HTML; }

    // What happens to the load (the page's server answering, or not).
    void FinishLoad();
    void FailLoad(const std::string& localizedDescription);

  private:
    WebViewDelegate* m_Delegate = nullptr;
    bool m_White = false;
    bool m_ScalesPageToFit = false;
    std::string m_URL;
    std::string m_HTML;
};

enum
{
    kButtonTypeRoundedRect = 1,
    kControlEventTouchUpInside = 64,
};

class Button : public View
{
  public:
    Button(int32_t type, const Rect& frame) : View(frame), m_Type(type) {}
    int32_t GetType() const { return m_Type; }
    void SetTitle(const std::string& title, int32_t state) { m_Title = title; }
    const std::string& GetTitle() const { return m_Title; }
    void SetBackgroundClear(bool clear) { m_Clear = clear; }
    void AddTarget(std::function<void()> action, uint32_t events);
    // A tap on the button: its touch-up-inside targets run.
    void Tap();

  private:
    int32_t m_Type;
    std::string m_Title;
    bool m_Clear = false;
    std::vector<std::function<void()>> m_TouchUpInside;
};

// Hands a URL to the system. Answers whether it was valid (not empty, with a scheme); a valid
// one is recorded.
bool OpenURL(const std::string& url);
const std::vector<std::string>& GetOpenedURLs();
void ClearOpenedURLs();
} // namespace Platform
