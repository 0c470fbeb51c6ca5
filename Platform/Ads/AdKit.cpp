/*
 * Fetches one advertisement over HTTP for each banner or interstitial object and tells the
 * object's delegate how it went. A constructor hooks a callback into a shared AdLoad and starts a
 * thread; the thread fills its own Outcome, which is posted to the main queue and only there
 * copied into the AdLoad. That state therefore needs no lock, while the time-out, read by the
 * loading threads, is atomic. Destroying the object clears the callback, and shared ownership
 * keeps the AdLoad valid for a late outcome.
 */
#include "Platform/Ads/AdKit.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Platform/Threads/CountedThreads.h"
#include "Platform/Threads/MainQueue.h"
#include "Platform/Web/AnswerText.h"
#include "Platform/Web/CurlTransfer.h"

namespace Platform
{
const char* const kAdNotConfiguredText = "The ad service is not configured.";

// The object's side: set by the main thread only, read there when the outcome is delivered.
struct AdLoad
{
    bool loaded = false;
    bool finished = false;
    Advertisement ad;
    // Cleared when the object goes: a late outcome is dropped.
    std::function<void(const std::string* error)> deliver;
};

namespace
{
std::atomic<double> g_Timeout{30.0};
// The loads still running, so that tests can wait for their outcomes.
CountedThreads g_Loads;

struct Outcome
{
    bool ok = false;
    Advertisement ad;
    std::string error;
};

// May run several times for one answer, so the limit applies to the running total: with 16000
// bytes held, 384 more still fit and 385 end the transfer with CURLE_WRITE_ERROR.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    std::string& body = *static_cast<std::string*>(user);
    const size_t bytes = size * count;
    if (body.size() + bytes > kMaximumAdAnswerBytes)
        return 0; // ends the transfer: the answer is too large
    body.append(data, bytes);
    return bytes;
}

Outcome Fetch(const char* type)
{
    Outcome outcome;
    const char* setting = getenv("VANTU_AD_SERVER_URL");
    std::string url = setting ? setting : "";
    if (url.empty())
    {
        outcome.error = kAdNotConfiguredText;
        return outcome;
    }
    InitializeCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl)
    {
        outcome.error = "The ad request could not be made.";
        return outcome;
    }
    // Trailing slashes go first, so a base ending in "host//" gives "host/ad?type=banner".
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    url += std::string("/ad?type=") + type;
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Read once per transfer, so a change does not reach one already set up; 0.5 s becomes 500 ms,
    // and a value that truncates to 0 means no limit to libcurl.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(g_Timeout.load() * 1000.0));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    std::string reason;
    // The transfer's result is judged before the status, which stays 0 when no response arrived.
    // libcurl does not follow redirects by default, so a 302 counts as refused.
    if (result == CURLE_OPERATION_TIMEDOUT)
        outcome.error = "The request timed out.";
    else if (result == CURLE_WRITE_ERROR)
        outcome.error = "The ad service's answer is too large.";
    else if (result != CURLE_OK)
        outcome.error = std::string("The ad service could not be reached: ") + curl_easy_strerror(result);
    else if (status < 200 || status > 299)
        outcome.error = "The ad service refused the request (status " + std::to_string(status) + ").";
    else if (!ReadAdAnswer(body.data(), body.size(), outcome.ad, reason))
        outcome.error = "The ad service's answer could not be read: " + reason;
    else
        outcome.ok = true;
    return outcome;
}

// The load runs on a thread of its own; its outcome goes to the main queue, where the object
// (if it is still there) takes it.
void StartLoad(const std::shared_ptr<AdLoad>& load, const char* type)
{
    // The type is captured as a bare pointer and read later on the thread, so callers pass string
    // literals, which outlive it.
    g_Loads.Launch(
        [load, type]
        {
            Outcome outcome = Fetch(type);
            PostToMainThread(
                [load, outcome]
                {
                    load->finished = true;
                    if (outcome.ok)
                    {
                        load->loaded = true;
                        load->ad = outcome.ad;
                    }
                    // The fields above are set first, so a delegate called from here already sees
                    // the advertisement as loaded. The error pointer is valid only during the
                    // call.
                    if (load->deliver)
                        load->deliver(outcome.ok ? nullptr : &outcome.error);
                });
        });
}

const Advertisement& NoAdvertisement()
{
    static const Advertisement none;
    return none;
}
} // namespace

double GetAdKitTimeout()
{
    return g_Timeout.load();
}

void SetAdKitTimeout(double seconds)
{
    g_Timeout.store(seconds);
}

bool WaitForAdKitRequests(double seconds)
{
    // A finished thread has only posted its outcome; the main queue must still run before a
    // delegate hears of it.
    return g_Loads.WaitForAll(seconds);
}

bool ReadAdAnswer(const char* bytes, size_t length, Advertisement& ad, std::string& reason)
{
    if (length > kMaximumAdAnswerBytes)
    {
        reason = "it is too large";
        return false;
    }
    std::string line(bytes, length);
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.find('\n') != std::string::npos)
    {
        reason = "it holds more than one line";
        return false;
    }
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        // Stops at a fifth field, which is enough to refuse the answer without splitting the rest.
        // The part after the last tab counts as a field even when empty.
        if (tab == std::string::npos || fields.size() > 4)
            break;
        start = tab + 1;
    }
    if (fields.size() != 4 || fields[0] != "ad")
    {
        reason = "it is not one ad record of four fields";
        return false;
    }
    for (const std::string& field : fields)
        if (!IsPlainAnswerText(field))
        {
            reason = "a text is not UTF-8 or holds control characters";
            return false;
        }
    if (fields[1].empty() || (fields[2] != "inapp" && fields[2] != "leave"))
    {
        reason = "the identifier is empty or the action is neither inapp nor leave";
        return false;
    }
    // Written only after every check, so a refused answer leaves the caller's ad as it was.
    ad.identifier = fields[1];
    ad.leavesApplication = fields[2] == "leave";
    ad.text = fields[3];
    return true;
}

ADBannerView::ADBannerView(int32_t adType)
    : m_AdType(adType == kADAdTypeMediumRectangle ? kADAdTypeMediumRectangle : kADAdTypeBanner),
      m_Load(std::make_shared<AdLoad>())
{
    SetBounds({0, 0, 0, 0});
    // The delegate is looked up at delivery, not now: the outcome waits in the main queue until
    // the constructor has returned, which leaves the caller time to call SetDelegate.
    m_Load->deliver = [this](const std::string* error)
    {
        if (!m_Delegate)
            return;
        if (error)
            m_Delegate->BannerViewDidFailToReceiveAdWithError(*this, *error);
        else
            m_Delegate->BannerViewDidLoadAd(*this);
    };
    StartLoad(m_Load, m_AdType == kADAdTypeMediumRectangle ? "rectangle" : "banner");
}

ADBannerView::~ADBannerView()
{
    m_Load->deliver = nullptr;
}

Size ADBannerView::SizeThatFits(const Size&) const
{
    return m_AdType == kADAdTypeMediumRectangle ? Size{300.0f, 250.0f} : Size{320.0f, 50.0f};
}

bool ADBannerView::IsBannerLoaded() const
{
    return m_Load->loaded;
}

const Advertisement& ADBannerView::GetAdvertisement() const
{
    return m_Load->loaded ? m_Load->ad : NoAdvertisement();
}

bool ADBannerView::Tap()
{
    if (!m_Load->loaded || m_ActionInProgress)
        return false;
    const bool leaves = m_Load->ad.leavesApplication;
    if (m_Delegate && !m_Delegate->BannerViewActionShouldBegin(*this, leaves))
        return false;
    // An action that leaves the application is never marked as in progress, so FinishAction does
    // nothing for it and the delegate gets no BannerViewActionDidFinish call.
    if (leaves)
        return true;
    m_ActionInProgress = true;
    return true;
}

void ADBannerView::FinishAction()
{
    if (!m_ActionInProgress)
        return;
    // Cleared before the delegate is called, so it may start a new action from there.
    m_ActionInProgress = false;
    if (m_Delegate)
        m_Delegate->BannerViewActionDidFinish(*this);
}

ADInterstitialAd::ADInterstitialAd() : m_Load(std::make_shared<AdLoad>())
{
    m_Load->deliver = [this](const std::string* error)
    {
        if (!m_Delegate)
            return;
        if (error)
            m_Delegate->InterstitialAdDidFailWithError(*this, *error);
        else
            m_Delegate->InterstitialAdDidLoad(*this);
    };
    StartLoad(m_Load, "interstitial");
}

ADInterstitialAd::~ADInterstitialAd()
{
    m_Load->deliver = nullptr;
    if (m_ScreenView)
        m_ScreenView->RemoveFromSuperview();
}

bool ADInterstitialAd::IsLoaded() const
{
    return m_Load->loaded;
}

const Advertisement& ADInterstitialAd::GetAdvertisement() const
{
    return m_Load->loaded ? m_Load->ad : NoAdvertisement();
}

bool ADInterstitialAd::PresentFromViewController(ViewController* controller)
{
    if (!controller || !m_Load->loaded || m_PresentedFrom)
        return false;
    m_Screen = std::make_unique<ViewController>();
    m_ScreenView = std::make_unique<View>();
    m_Screen->SetView(m_ScreenView.get());
    if (!controller->PresentModalViewController(m_Screen.get(), true))
    {
        // On refusal both objects go but the advertisement stays loaded, so a later call can try
        // again.
        m_Screen.reset();
        m_ScreenView.reset();
        return false;
    }
    m_PresentedFrom = controller;
    return true;
}

void ADInterstitialAd::Close()
{
    if (!m_PresentedFrom)
        return;
    m_PresentedFrom->DismissModalViewController(true);
    m_PresentedFrom = nullptr;
    // Shown once: the advertisement is used up.
    m_Load->loaded = false;
    // By now the advertisement counts as neither shown nor loaded: GetAdvertisement returns the
    // empty one here, and since nothing loads another, the object cannot be presented again.
    if (m_Delegate)
        m_Delegate->InterstitialAdActionDidFinish(*this);
}
} // namespace Platform
