#pragma once
// Managers: engine objects of which exactly one exists at a time, each in a fixed slot of the
// global manager table. Global managers come from the main data file and live for the whole
// run; level managers come with each scene.
#include "Runtime/Core/Objects/ClassRegistry.h"

class GameManager : public Object
{
    VANTU_OBJECT_CLASS(GameManager, Object)
  public:
    explicit GameManager(MemoryLabel label) : Object(label) {}
    // Leaves every table slot that holds this manager.
    ~GameManager() override;

    // Called on the managers of the two networking slots when the player quits, and once per
    // frame by the player loop.
    virtual void ShutdownNetworking() {}
    virtual void UpdateNetworking() {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

class LevelGameManager : public GameManager
{
    VANTU_OBJECT_CLASS(LevelGameManager, GameManager)
  public:
    explicit LevelGameManager(MemoryLabel label) : GameManager(label) {}
    const char* GetName() const override { return Object::ClassIDToString(GetClassID()); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

class GlobalGameManager : public GameManager
{
    VANTU_OBJECT_CLASS(GlobalGameManager, GameManager)
  public:
    explicit GlobalGameManager(MemoryLabel label) : GameManager(label) {}
    const char* GetName() const override { return Object::ClassIDToString(GetClassID()); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

// Class-list stubs. GlobalGameManager has none: it is registered as the base of the managers
// that need it.
void RegisterClass_GameManager();
void RegisterClass_LevelGameManager();
