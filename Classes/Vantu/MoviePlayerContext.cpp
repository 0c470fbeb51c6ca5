/*
 * Plays one full-screen movie over the paused game and lets the game run again when it ends.
 * InitAndPlay records the settings, pauses the player and queues ActuallyStartTheMovie for the
 * next turn of the application; that step builds the controller, hooks up notifications and
 * presents it. Playback end and leaving full screen lead to Finish, which tears everything down.
 * The game resumes from the controller's ViewDidDisappear if the movie was on screen, otherwise
 * from Finish. Two file-level variables hold the playing state for all contexts.
 */
#include "Classes/Vantu/MoviePlayerContext.h"

#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/VantuViewController.h"
#include "Classes/VantuAppController.h"
#include "Classes/VantuView.h"
#include "Platform/Foundation/BundleInfo.h"
#include "Platform/UI/Application.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/iOS/DeviceInformation.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
bool g_IsPlaying = false;
MoviePlayerContext* g_CurrentContext = nullptr;
} // namespace

void CancelMovieView::TouchesEndedWithEvent(const Platform::TouchSet&)
{
    // The view detaches itself first and touches no member after Stop, because Finish resets
    // auxView and so destroys this view.
    RemoveFromSuperview();
    if (moviePlayerContext)
        moviePlayerContext->Stop();
}

Platform::ViewControllerClass& VantuVideoViewController::GetClassTable()
{
    static Platform::ViewControllerClass* table = []
    {
        Platform::ViewControllerClass* made = new Platform::ViewControllerClass();
        made->name = "VantuVideoViewController";
        made->base = &Platform::GetViewControllerBaseClass();
        return made;
    }();
    return *table;
}

void VantuVideoViewController::Initialize()
{
    // The class table is shared by all controllers of this type, so the orientation methods are
    // added only once, before the first controller is constructed.
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    AddDefaultOrientationMethods(GetClassTable());
}

VantuVideoViewController::VantuVideoViewController(const std::string& url)
    : Platform::MoviePlayerViewController(GetClassTable(), url)
{
}

void VantuVideoViewController::WillRotateToInterfaceOrientation(int32_t orientation, double)
{
    // Passes the rotation received by the movie's controller on to the game's view, so that it has
    // the right orientation when the movie goes away.
    VantuAppController* app = GetAppController();
    if (app && app->GetVantuView())
        app->GetVantuView()->WillRotateTo(InterfaceToScreenOrientationAndFlag(orientation, nullptr));
}

void VantuVideoViewController::DidRotateFromInterfaceOrientation(int32_t)
{
    VantuAppController* app = GetAppController();
    if (!app)
        return;
    // The root view is laid out first, so the game's view handles DidRotate after that layout.
    if (app->GetRootView())
        app->GetRootView()->LayoutSubviews();
    if (app->GetVantuView())
        app->GetVantuView()->DidRotate();
}

void VantuVideoViewController::TouchesBegan(const Platform::TouchSet& touches)
{
    // Only pinch recognizers are switched off, and nothing here switches them on again; other
    // gestures keep working.
    for (const Platform::Touch* touch : touches)
        for (Platform::GestureRecognizer* recognizer : Platform::GetGestureRecognizersOfTouch(*touch))
            if (recognizer->enabled && recognizer->kind == Platform::kGestureRecognizerPinch)
                recognizer->enabled = false;
}

void VantuVideoViewController::ViewDidDisappear(bool)
{
    // Counterpart of the pause in InitAndPlay for a movie that was shown.
    PausePlayer(false);
}

MoviePlayerContext::~MoviePlayerContext()
{
    *m_Self = nullptr;
    if (movieController)
        Finish();
    if (g_CurrentContext == this)
        g_CurrentContext = nullptr;
}

MoviePlayerContext* MoviePlayerContext::InitAndPlay(const std::string& url, const ColorRGBAf& color,
                                                    int32_t controlMode, int32_t scaling, bool cancel)
{
    // Both variables are set before the start is queued, since ActuallyStartTheMovie gives up
    // unless it finds them still set for this context.
    g_IsPlaying = true;
    g_CurrentContext = this;
    SetPlayerPause(2);
    moviePlayer = nullptr;
    movieController.reset();
    auxView.reset();
    backgroundColor = color;
    movieControlMode = controlMode;
    scalingMode = scaling;
    cancelOnTouch = cancel;
    // The queued call may outlive this context. The destructor nulls the pointer in the shared
    // cell, so the call finds either an expired cell or a null and does nothing. The url is
    // captured by value for the same reason.
    std::weak_ptr<MoviePlayerContext*> self = m_Self;
    Platform::Application::Shared().PerformOnNextTurn(
        [self, url]
        {
            std::shared_ptr<MoviePlayerContext*> context = self.lock();
            if (context && *context)
                (*context)->ActuallyStartTheMovie(url);
        });
    return this;
}

void MoviePlayerContext::ActuallyStartTheMovie(const std::string& url)
{
    // A movie stopped before its start came round stays ended.
    if (!g_IsPlaying || g_CurrentContext != this)
        return;
    Platform::ViewController* root = GetRootViewController();
    VantuVideoViewController::Initialize();
    movieController.reset(new VantuVideoViewController(url));
    moviePlayer = movieController->GetMoviePlayer();
    // Without a player, or a controller to show it over, the movie could never end and the game
    // would stay paused: it ends at once.
    if (!moviePlayer || !root)
    {
        WarningString("The movie could not be shown; the game goes on");
        Finish();
        return;
    }
    moviePlayer->SetBackgroundColor(backgroundColor.r, backgroundColor.g, backgroundColor.b,
                                    backgroundColor.a);
    moviePlayer->SetControlStyle(movieControlMode);
    moviePlayer->SetScalingMode(scalingMode);

    Platform::NotificationCenter& center = Platform::NotificationCenter::Default();
    // One handler serves both notifications: whichever comes first runs Finish, which removes both
    // observers. The handlers capture a bare this, so they must be removed before the context
    // dies; the destructor does so through Finish.
    auto finished = [this](const Platform::Notification& notification)
    { MoviePlayBackDidFinish(notification); };
    m_FinishObserver =
        center.AddObserver(Platform::kMoviePlayerPlaybackDidFinishNotification, moviePlayer, finished);
    m_ExitObserver =
        center.AddObserver(Platform::kMoviePlayerDidExitFullscreenNotification, moviePlayer, finished);
    m_RouteObserver = center.AddObserver(Platform::kAudioSessionRouteChangeNotification, nullptr,
                                         [this](const Platform::Notification& notification)
                                         { AudioRouteChanged(notification); });
    if (root)
        Platform::PresentMoviePlayerViewController(*root, *movieController, true);

    if (cancelOnTouch)
    {
        Platform::Window* window = GetMainDisplayWindow();
        // Covers the window's frame to catch the cancelling touch, and is added after the movie is
        // presented. Without a window it is created but never attached, so touch cannot cancel.
        auxView.reset(new CancelMovieView(window ? window->GetFrame() : Platform::Rect()));
        auxView->moviePlayerContext = this;
        auxView->movieStartTime = float(GetTimeSinceStartup());
        if (window)
            window->AddSubview(auxView.get());
    }
}

void MoviePlayerContext::MoviePlayBackDidFinish(const Platform::Notification&)
{
    Finish();
    // The status bar is shown again unless the bundle information says it is hidden.
    bool hidden = false;
    Platform::GetInfoBool("UIStatusBarHidden", hidden);
    Platform::Application::Shared().SetStatusBarHidden(hidden);
}

void MoviePlayerContext::AudioRouteChanged(const Platform::Notification&)
{
    // Playback is started again on a route change, such as headphones being unplugged, whatever
    // the reason given. After Finish the pointer is null and nothing happens.
    if (moviePlayer)
        moviePlayer->Play();
}

void MoviePlayerContext::Finish()
{
    // A shown movie's controller resumes the player as its view disappears; nothing does for a
    // movie that was never shown.
    const bool shown =
        movieController && Platform::GetPresentedMoviePlayerViewController() == movieController.get();
    // Read before the teardown clears it. With no root controller, shown is false and current is
    // true, so the game is resumed below; for a movie on screen shown is true and ViewDidDisappear
    // resumes it. A repeated call finds current false and resumes nothing.
    const bool current = g_CurrentContext == this;
    g_CurrentContext = nullptr;
    if (auxView)
    {
        auxView->RemoveFromSuperview();
        auxView.reset();
    }
    Platform::NotificationCenter& center = Platform::NotificationCenter::Default();
    if (moviePlayer)
    {
        // The player came from the controller, so it is stopped and its pointer cleared before the
        // controller is released.
        moviePlayer->Pause();
        moviePlayer->Stop();
        center.RemoveObserver(m_FinishObserver);
        center.RemoveObserver(m_ExitObserver);
        center.RemoveObserver(m_RouteObserver);
        m_FinishObserver = m_ExitObserver = m_RouteObserver = 0;
        moviePlayer = nullptr;
    }
    if (movieController)
    {
        if (Platform::ViewController* root = GetRootViewController())
            Platform::DismissMoviePlayerViewController(*root, true);
        movieController.reset();
    }
    g_IsPlaying = false;
    if (current && !shown)
        PausePlayer(false);
}

bool MoviePlayerContext::IsPlaying()
{
    // True from InitAndPlay on, even before the movie appears.
    return g_IsPlaying;
}

MoviePlayerContext* MoviePlayerContext::CurrentPlayingContext()
{
    return g_CurrentContext;
}

void StopPlayingMovie()
{
    // Also reaches a movie still waiting for its queued start, as InitAndPlay has already made its
    // context current.
    if (MoviePlayerContext* context = MoviePlayerContext::CurrentPlayingContext())
        context->Stop();
}
