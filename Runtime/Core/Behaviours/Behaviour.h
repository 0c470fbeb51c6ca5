#pragma once
// Behaviour: a component that can be switched on and off and that takes part in per-frame
// work only while it is enabled and its game object is active in hierarchy. What taking part
// means is the subclass's business: its JoinUpdateLists / LeaveUpdateLists put it on, or take
// it off, whatever lists drive it (usually the update managers). Main thread only.
#include <cstdint>

#include "Runtime/Core/Behaviours/BehaviourListNode.h"
#include "Runtime/Core/Objects/GameObject.h"

class Behaviour : public Vantu::Component
{
    VANTU_OBJECT_CLASS(Behaviour, Vantu::Component)
  public:
    explicit Behaviour(MemoryLabel label) : Vantu::Component(label) {}
    ~Behaviour() override = default;

    // What the update managers call; nothing by default.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // Storing the current value again calls neither hook.
    virtual void SetEnabled(bool enabled);
    virtual void JoinUpdateLists() = 0;
    virtual void LeaveUpdateLists() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    // Asks for the memory an update touches first (the script instance, the game object's
    // activity) ahead of the call; a hint that reads nothing through those pointers. Most
    // behaviours have no script instance: a hint at address 0 is not free (it can cost a page
    // walk), so none is given.
    void PrefetchForUpdate() const
    {
        if (const void* instance = GetCachedScriptingObject())
            __builtin_prefetch(instance);
        if (const GameObject* gameObject = PeekGameObject())
            gameObject->PrefetchActivity();
    }
    // The same two addresses, for an update list's walk to ask for several calls ahead.
    BehaviourWalkHint UpdateHint() const
    {
        const GameObject* gameObject = PeekGameObject();
        return BehaviourWalkHint{nullptr, GetCachedScriptingObject(),
                                 gameObject ? gameObject->ActivityAddress() : nullptr};
    }
    bool IsInUpdateLists() const { return m_InUpdateLists != 0; }
    // Brings the list membership in line with the enabled flag and the given activity.
    void RefreshListMembership(bool active);

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Deactivate(int32_t deactivationMode) override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    bool IsGameObjectActive() const;

    uint8_t m_Enabled = 1;
    uint8_t m_InUpdateLists = 0;
};

template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return; // the flag holds no reference
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}

// Class-list stub: registers the class and the hooks that create and delete the update
// managers.
void RegisterClass_Behaviour();
