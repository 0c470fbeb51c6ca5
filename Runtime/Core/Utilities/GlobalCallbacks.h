#pragma once
// Engine events announced to optional modules: eight lists of up to six plain functions each.
// A module adds its function when it starts and removes it when it shuts down; the engine
// invokes a list when its event happens. Main thread only.
//
// The lists in use: kAfterLevelLoaded (after "OnLevelWasLoaded" was sent, before the level-load
// time offset is reset), kAnimationModule (never invoked), kAfterUnloadUnusedAssets and
// kEngineGraphicsInitialized (when the engine's graphics are initialised).
class GlobalCallbacks
{
  public:
    typedef void (*Callback)();
    static constexpr int kListCount = 8;
    static constexpr int kSlotCount = 6;
    enum List
    {
        kAfterLevelLoaded = 0,
        kAnimationModule = 1,
        kAfterUnloadUnusedAssets = 2,
        kEngineGraphicsInitialized = 5,
    };

    // Into the first empty slot; dropped when all six are taken or the list does not exist.
    void Register(int list, Callback callback);
    // Clears every slot of the list that holds the function.
    void Unregister(int list, Callback callback);
    // Every non-empty slot, in slot order.
    void Invoke(int list) const;
    void Clear();

  private:
    Callback m_Lists[kListCount][kSlotCount] = {};
};

GlobalCallbacks& GetGlobalCallbacks();
