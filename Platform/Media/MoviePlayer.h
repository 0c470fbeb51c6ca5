#pragma once
// The platform's full-screen movie player, as a stand-in: a movie player view controller owns
// a movie player for one URL and a view; presenting the controller over another one starts the
// movie, and the player posts its playback-did-finish notification when the movie has played
// to its end (on the media clock), when it is stopped, or when it cannot be opened. Nothing is
// drawn: the engine's window stays what it shows. The player view carries the platform's pinch
// recognizer, by which a user would zoom the movie.
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Media/MediaKit.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/View.h"

namespace Platform
{
extern const char* const kMoviePlayerPlaybackDidFinishNotification;
extern const char* const kMoviePlayerDidExitFullscreenNotification;

enum GestureRecognizerKind
{
    kGestureRecognizerPinch,
    kGestureRecognizerTap,
};

struct GestureRecognizer
{
    GestureRecognizerKind kind;
    bool enabled = true;
};

// A view with the gesture recognizers attached to it.
class GestureView : public View
{
  public:
    using View::View;
    std::vector<GestureRecognizer>& GetGestureRecognizers() { return m_Recognizers; }

  private:
    std::vector<GestureRecognizer> m_Recognizers;
};

// The recognizers attached to a touch: those of the gesture view it is in, else none.
std::vector<GestureRecognizer*> GetGestureRecognizersOfTouch(const Touch& touch);

class MoviePlayerController
{
  public:
    explicit MoviePlayerController(const std::string& url);
    ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    const std::string& GetContentURL() const { return m_URL; }
    GestureView& GetView() { return m_View; }
    void SetBackgroundColor(float r, float g, float b, float a);
    const float* GetBackgroundColor() const { return m_Background; }
    // Handed over unchanged: control style 0 none, 1 embedded, 2 full screen, 3 default; scaling
    // mode 0 none, 1 aspect fit, 2 aspect fill, 3 fill.
    void SetControlStyle(int32_t style) { m_ControlStyle = style; }
    int32_t GetControlStyle() const { return m_ControlStyle; }
    void SetScalingMode(int32_t mode) { m_ScalingMode = mode; }
    int32_t GetScalingMode() const { return m_ScalingMode; }

    void Play();
    void Pause();
    // Ends playback; the finish notification follows through the main thread's queue.
    void Stop();
    bool IsPlaying() const;
    // The player that plays the movie's clock; null before the first Play.
    MediaPlayer* GetPlayer() const { return m_Player.get(); }

  private:
    void Finish();

    std::string m_URL;
    GestureView m_View;
    float m_Background[4] = {0, 0, 0, 1};
    int32_t m_ControlStyle = 3;
    int32_t m_ScalingMode = 1;
    std::shared_ptr<MediaPlayerItem> m_Item;
    std::unique_ptr<MediaPlayer> m_Player;
    NotificationCenter::ObserverToken m_EndObserver = 0;
    bool m_Finished = false;
    // Lets a finish posted for a movie that cannot be opened find out that the player is gone.
    std::shared_ptr<MoviePlayerController*> m_Self;
};

class MoviePlayerViewController : public ViewController
{
  public:
    MoviePlayerViewController(ViewControllerClass& controllerClass, const std::string& url);
    MoviePlayerController* GetMoviePlayer() const { return m_Player.get(); }
    bool IsPresented() const { return m_Presenter != nullptr; }

    virtual void ViewDidDisappear(bool animated) {}
    virtual void TouchesBegan(const TouchSet& touches) {}

  private:
    friend void PresentMoviePlayerViewController(ViewController&, MoviePlayerViewController&, bool);
    friend void DismissMoviePlayerViewController(ViewController&, bool);
    std::unique_ptr<MoviePlayerController> m_Player;
    ViewController* m_Presenter = nullptr;
};

// The view controller the movie controller is presented over (not owned). Presenting starts
// the movie; dismissing makes its view disappear (ViewDidDisappear). One movie at a time.
void PresentMoviePlayerViewController(ViewController& presenter, MoviePlayerViewController& movie,
                                      bool animated);
// Dismisses the movie controller the presenter shows, if any.
void DismissMoviePlayerViewController(ViewController& presenter, bool animated);
// The movie controller shown now, or null.
MoviePlayerViewController* GetPresentedMoviePlayerViewController();
} // namespace Platform
