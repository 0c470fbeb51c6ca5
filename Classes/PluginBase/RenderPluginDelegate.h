#pragma once
// How native plugins take part in the application's life without being its delegate: the
// lifecycle and application-delegate listener protocols (each method optional, received through
// the notification centre once registered), the render delegate that the application delegate
// may hold (told when graphics are ready, around each rebuild of the main surface, on
// orientation changes and after each frame's resolve), and the array delegate that fans those
// calls out to several render delegates.
//
// A selector is a value of ListenerSelector; an object answers the selectors its RespondsTo
// names, and Perform receives the one object-sized argument (or null). Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/Foundation/NotificationCenter.h"

enum ListenerSelector
{
    // LifeCycleListener
    kSelectorDidFinishLaunching,
    kSelectorDidBecomeActive,
    kSelectorWillResignActive,
    kSelectorDidEnterBackground,
    kSelectorWillEnterForeground,
    kSelectorWillTerminate,
    // AppDelegateListener
    kSelectorDidRegisterForRemoteNotificationsWithDeviceToken,
    kSelectorDidFailToRegisterForRemoteNotificationsWithError,
    kSelectorDidReceiveRemoteNotification,
    kSelectorDidReceiveLocalNotification,
    kSelectorOnOpenURL,
    kSelectorApplicationDidReceiveMemoryWarning,
    kSelectorApplicationSignificantTimeChange,
    kSelectorApplicationWillChangeStatusBarFrame,
    kSelectorApplicationWillChangeStatusBarOrientation,
    // RenderPluginDelegate
    kSelectorMainDisplayInited,
    kSelectorOnBeforeMainDisplaySurfaceRecreate,
    kSelectorOnAfterMainDisplaySurfaceRecreate,
    kSelectorOnOrientationChange,
    kSelectorOnFrameResolved,
    // RenderPluginArrayDelegate's own forwards
    kSelectorOnDidBecomeActive,
    kSelectorOnWillResignActive,
    kSelectorOnDidReceiveMemoryWarning,
    kSelectorOnWillTerminate,
};

// The dictionary posted with kVantuOnOpenURL: "url", "sourceApplication", "annotation", each
// only when given.
typedef std::map<std::string, std::string> URLDictionary;

// The parameters of a main-surface rebuild, handed to the render delegate before it runs.
struct RenderingSurfaceParams
{
    int32_t msaaSamples = 0;
    int32_t targetW = 0;
    int32_t targetH = 0;
    bool use32bitColor = false;
    bool use24bitDepth = false;
    bool useCVTextureCache = false;
};

class ListenerObject
{
  public:
    virtual ~ListenerObject();
    virtual bool RespondsTo(ListenerSelector selector) const { return false; }
    // The argument is the notification for the listener protocols, else the selector's argument.
    virtual void Perform(ListenerSelector selector, const void* argument) {}
    // A protocol conformance check, as the array delegate makes it.
    virtual bool ConformsToRenderPluginDelegate() const { return false; }

  private:
    friend void RegisterAppLifecycleObserver(ListenerObject*);
    friend void RegisterAppDelegateListener(ListenerObject*);
    std::vector<Platform::NotificationCenter::ObserverToken> m_Observations;
};

// Adds the object as observer of the lifecycle notifications it answers (from any sender).
void RegisterAppLifecycleObserver(ListenerObject* listener);
// The same, then the delegate's own notifications it answers.
void RegisterAppDelegateListener(ListenerObject* listener);

class RenderPluginDelegate : public ListenerObject
{
  public:
    bool RespondsTo(ListenerSelector selector) const override
    {
        return selector == kSelectorMainDisplayInited;
    }
    void Perform(ListenerSelector selector, const void* argument) override;
    bool ConformsToRenderPluginDelegate() const override { return true; }
    // Stores the surface and registers for the lifecycle notifications.
    virtual void MainDisplayInited(const void* surface);
    const void* GetMainDisplaySurface() const { return m_MainDisplaySurface; }

  private:
    const void* m_MainDisplaySurface = nullptr;
};

class RenderPluginArrayDelegate : public RenderPluginDelegate
{
  public:
    bool RespondsTo(ListenerSelector selector) const override;
    void Perform(ListenerSelector selector, const void* argument) override;
    void MainDisplayInited(const void* surface) override;
    void CallSelectorOnArray(ListenerSelector selector);
    void CallSelectorOnArray(ListenerSelector selector, const void* argument);
    // Not owned.
    const std::vector<ListenerObject*>& GetDelegateArray() const { return m_DelegateArray; }
    void SetDelegateArray(const std::vector<ListenerObject*>& delegates) { m_DelegateArray = delegates; }

  private:
    void Call(ListenerSelector selector, const void* argument, int line);
    std::vector<ListenerObject*> m_DelegateArray;
};

// The shared application delegate's render delegate gets the selector when it answers it.
void NotifyRenderDelegate(ListenerSelector selector);
void NotifyRenderDelegateWithArg(ListenerSelector selector, const void* argument);
