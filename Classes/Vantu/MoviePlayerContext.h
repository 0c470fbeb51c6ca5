#pragma once
// Full-screen movies: one MoviePlayerContext stands for one movie. Starting it pauses the
// engine's player and, on the next turn of the run loop, presents a VantuVideoViewController
// (a movie player view controller that rotates as the game does) over the root view
// controller, optionally with a transparent CancelMovieView over the window so that a tap ends
// the movie. Finishing undoes all of it; the engine's player resumes when the movie's view has
// disappeared. Only one context is current: StopPlayingMovie stops it (the application does so
// when it is about to become inactive).
//
// Main thread only. The context belongs to whoever started it.
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Media/MoviePlayer.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/View.h"
#include "Runtime/Core/Math/ColorRGBA.h"

class MoviePlayerContext;

// Ends the movie when a touch ends on it.
class CancelMovieView : public Platform::View
{
  public:
    using Platform::View::View;
    // Not owned.
    MoviePlayerContext* moviePlayerContext = nullptr;
    float movieStartTime = 0.0f;

    void TouchesEndedWithEvent(const Platform::TouchSet& touches);
};

class VantuVideoViewController : public Platform::MoviePlayerViewController
{
  public:
    explicit VantuVideoViewController(const std::string& url);
    // Adds the engine's rotation methods to the class, once per process.
    static void Initialize();
    static Platform::ViewControllerClass& GetClassTable();

    void WillRotateToInterfaceOrientation(int32_t orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int32_t fromOrientation) override;
    // Disables the pinch recognizers attached to the touches: the movie is not zoomed.
    void TouchesBegan(const Platform::TouchSet& touches) override;
    void ViewDidDisappear(bool animated) override;
};

class MoviePlayerContext
{
  public:
    MoviePlayerContext() = default;
    // Finishes a movie that is still shown.
    ~MoviePlayerContext();
    MoviePlayerContext(const MoviePlayerContext&) = delete;
    MoviePlayerContext& operator=(const MoviePlayerContext&) = delete;

    MoviePlayerContext* InitAndPlay(const std::string& url, const ColorRGBAf& backgroundColor,
                                    int32_t movieControlMode, int32_t scalingMode, bool cancelOnTouch);
    void ActuallyStartTheMovie(const std::string& url);
    void MoviePlayBackDidFinish(const Platform::Notification& notification);
    void AudioRouteChanged(const Platform::Notification& notification);
    void MoviePreloadDidFinish(const Platform::Notification&) {}
    void Stop() { Finish(); }
    void Finish();

    static bool IsPlaying();
    static MoviePlayerContext* CurrentPlayingContext();

    Platform::MoviePlayerController* GetMoviePlayer() const { return moviePlayer; }
    VantuVideoViewController* GetMovieController() const { return movieController.get(); }
    CancelMovieView* GetAuxView() const { return auxView.get(); }

  private:
    Platform::MoviePlayerController* moviePlayer = nullptr;
    std::unique_ptr<VantuVideoViewController> movieController;
    std::unique_ptr<CancelMovieView> auxView;
    int32_t movieControlMode = 0;
    ColorRGBAf backgroundColor = {0, 0, 0, 1};
    int32_t scalingMode = 0;
    bool cancelOnTouch = false;

    Platform::NotificationCenter::ObserverToken m_FinishObserver = 0;
    Platform::NotificationCenter::ObserverToken m_ExitObserver = 0;
    Platform::NotificationCenter::ObserverToken m_RouteObserver = 0;
    // Lets the deferred start find out that the context is gone.
    std::shared_ptr<MoviePlayerContext*> m_Self = std::make_shared<MoviePlayerContext*>(this);
};

// Stops the current movie, when one is shown.
void StopPlayingMovie();
