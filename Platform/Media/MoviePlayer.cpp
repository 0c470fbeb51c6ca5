/*
 * Plays a movie through a MediaPlayer and turns its end, a stop or a failed open into one finish
 * notification per playback. The first successful Play opens the asset and builds item and player;
 * later calls reuse them. All three endings meet in Finish, and those posted to the main queue go
 * through m_Self, since the controller may be gone by then. Presenting puts a movie controller in
 * the single global slot and starts it; dismissing empties the slot.
 */
#include "Platform/Media/MoviePlayer.h"

#include "Platform/Threads/MainQueue.h"

namespace Platform
{
const char* const kMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const kMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";

namespace
{
MoviePlayerViewController* g_Presented = nullptr;
}

// The pointers lead into the view's own vector, so adding or removing recognizers there can
// invalidate them.
std::vector<GestureRecognizer*> GetGestureRecognizersOfTouch(const Touch& touch)
{
    std::vector<GestureRecognizer*> recognizers;
    if (GestureView* view = dynamic_cast<GestureView*>(touch.view))
        for (GestureRecognizer& recognizer : view->GetGestureRecognizers())
            recognizers.push_back(&recognizer);
    return recognizers;
}

MoviePlayerController::MoviePlayerController(const std::string& url)
    : m_URL(url), m_Self(std::make_shared<MoviePlayerController*>(this))
{
    m_View.GetGestureRecognizers().push_back({kGestureRecognizerPinch, true});
    m_View.GetGestureRecognizers().push_back({kGestureRecognizerTap, true});
}

MoviePlayerController::~MoviePlayerController()
{
    *m_Self = nullptr;
    // The end observer captures a bare this, so it must not outlive the controller. Token 0 means
    // that Play never got as far as adding it.
    if (m_EndObserver)
        NotificationCenter::Default().RemoveObserver(m_EndObserver);
}

void MoviePlayerController::SetBackgroundColor(float r, float g, float b, float a)
{
    m_Background[0] = r;
    m_Background[1] = g;
    m_Background[2] = b;
    m_Background[3] = a;
}

void MoviePlayerController::Play()
{
    if (!m_Player)
    {
        std::shared_ptr<MediaAsset> asset = MediaAsset::CreateWithURL(m_URL);
        if (asset)
            asset->LoadValuesAsynchronouslyForKeys({"tracks", "playable"}, nullptr);
        // The load above ran on this thread, so its result can be read at once. m_Player stays
        // null here, and the next Play tries to open the movie again.
        if (!asset || !asset->IsPlayable())
        {
            // The platform's player reports a movie it cannot open as finished.
            std::weak_ptr<MoviePlayerController*> self = m_Self;
            PostToMainThread(
                [self]
                {
                    std::shared_ptr<MoviePlayerController*> alive = self.lock();
                    if (alive && *alive)
                        (*alive)->Finish();
                });
            return;
        }
        m_Item = MediaPlayerItem::Create(asset);
        m_Player.reset(new MediaPlayer(m_Item));
        m_EndObserver = NotificationCenter::Default().AddObserver(
            kPlayerItemDidPlayToEndTimeNotification, m_Item.get(), [this](const Notification&) { Finish(); });
    }
    m_Finished = false;
    m_Player->Play();
}

void MoviePlayerController::Pause()
{
    if (m_Player)
        m_Player->Pause();
}

void MoviePlayerController::Stop()
{
    if (m_Player)
    {
        m_Player->Pause();
        m_Player->SeekToTime(MediaTime::Zero());
    }
    // The platform reports a stop later, from its own queue.
    std::weak_ptr<MoviePlayerController*> self = m_Self;
    PostToMainThread(
        [self]
        {
            std::shared_ptr<MoviePlayerController*> alive = self.lock();
            if (alive && *alive)
                (*alive)->Finish();
        });
}

bool MoviePlayerController::IsPlaying() const
{
    return m_Player && m_Player->GetRate() != 0.0f;
}

void MoviePlayerController::Finish()
{
    if (m_Finished)
        return;
    // Set before posting, so a handler that gets back here finds it set. Stopping a movie that has
    // already ended posts nothing more until Play clears the flag.
    m_Finished = true;
    NotificationCenter::Default().Post(kMoviePlayerPlaybackDidFinishNotification, this);
}

MoviePlayerViewController::MoviePlayerViewController(ViewControllerClass& controllerClass,
                                                     const std::string& url)
    : ViewController(controllerClass), m_Player(new MoviePlayerController(url))
{
    SetView(&m_Player->GetView());
}

void PresentMoviePlayerViewController(ViewController& presenter, MoviePlayerViewController& movie, bool)
{
    if (g_Presented)
        return;
    g_Presented = &movie;
    movie.m_Presenter = &presenter;
    movie.GetMoviePlayer()->Play();
}

void DismissMoviePlayerViewController(ViewController& presenter, bool animated)
{
    MoviePlayerViewController* movie = g_Presented;
    if (!movie || movie->m_Presenter != &presenter)
        return;
    // Both links are cleared before the call, so an override of ViewDidDisappear can already
    // present the next movie.
    g_Presented = nullptr;
    movie->m_Presenter = nullptr;
    movie->ViewDidDisappear(animated);
}

MoviePlayerViewController* GetPresentedMoviePlayerViewController()
{
    return g_Presented;
}
} // namespace Platform
