/*
 * Keeps what a page load, a button tap or a URL opening asked for, without any network or browser.
 * LoadRequest and OpenURL share one URL check. A load's end comes from outside, through FinishLoad
 * or FailLoad, which just pass it to the delegate if one is set.
 */
#include "Platform/UI/WebView.h"

#include <cctype>


namespace Platform
{
namespace
{
std::vector<std::string> g_OpenedURLs;

// A URL as the platform accepts it: a scheme of letters, digits, "+", "-" or "." that starts
// with a letter, then ":" and something after it; no blanks or control characters.
bool IsValidURL(const std::string& url)
{
    const size_t colon = url.find(':');
    // At least one character must follow the colon: "a:" is refused, "a:b" passes. The cast
    // matters because isalpha is undefined for negative char values.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size() || !isalpha((unsigned char)url[0]))
        return false;
    for (size_t i = 0; i < colon; ++i)
        if (!isalnum((unsigned char)url[i]) && url[i] != '+' && url[i] != '-' && url[i] != '.')
            return false;
    // Bytes from 0x80 up pass, so unescaped UTF-8 is accepted after the scheme.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}
} // namespace

void WebView::LoadRequest(const std::string& url)
{
    m_HTML.clear();
    // A refused URL still clears the previous page, and the delegate hears nothing.
    m_URL = IsValidURL(url) ? url : std::string();
    if (m_Delegate && !m_URL.empty())
        m_Delegate->WebViewDidStartLoad(*this);
}

void WebView::LoadHTMLString(const std::string& html)
{
    // URL and HTML replace each other, so at most one is non-empty. No start is reported for HTML.
    m_URL.clear();
    m_HTML = html;
}

void WebView::FinishLoad()
{
    if (m_Delegate)
        m_Delegate->WebViewDidFinishLoad(*this);
}

void WebView::FailLoad(const std::string& localizedDescription)
{
    if (m_Delegate)
        m_Delegate->WebViewDidFailLoadWithError(*this, localizedDescription);
}

void Button::AddTarget(std::function<void()> action, uint32_t events)
{
    if (events & kControlEventTouchUpInside)
        m_TouchUpInside.push_back(std::move(action));
}

void Button::Tap()
{
    // Runs a copy, because an action may call AddTarget and reallocate the list; a target added
    // that way first runs on the next tap.
    const std::vector<std::function<void()>> actions = m_TouchUpInside;
    for (const auto& action : actions)
        action();
}

bool OpenURL(const std::string& url)
{
    if (!IsValidURL(url))
        return false;
    g_OpenedURLs.push_back(url);
    return true;
}

const std::vector<std::string>& GetOpenedURLs()
{
    return g_OpenedURLs;
}

void ClearOpenedURLs()
{
    g_OpenedURLs.clear();
}
} // namespace Platform
