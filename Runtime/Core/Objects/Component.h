#pragma once
// A component: a part of exactly one game object (or detached). It reaches its game object
// through a lazily resolved reference, and adds the virtual operations through which the game
// object tells it about message masks, destruction and deactivation.
#include <cstdint>

#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/LazyObjectPtr.h"
#include "Runtime/Core/Objects/TransferFlags.h"

struct MessageIdentifier;
struct MessageData;

namespace Vantu
{
class GameObject;

// Why a component is deactivated.
enum DeactivationMode : int32_t
{
    kNormalDeactivate = 0,
    // A component of an active game object is about to be destroyed.
    kWillDestroySingleComponentDeactivate = 2,
    kWillDestroyGameObjectDeactivate = 3,
};

class Component : public EditorExtension
{
    VANTU_OBJECT_CLASS(Component, EditorExtension)
  public:
    explicit Component(MemoryLabel label) : EditorExtension(label) {}
    ~Component() override = default;

    // Operations a component adds; all do nothing (or answer 0) by default.
    // Engine messages of special interest that this component wants (SupportedMessageBits).
    virtual uint32_t QueryMessageMask() { return 0; }
    // The game object's combined mask, whenever it changes.
    virtual void ApplyMessageMask(uint32_t mask) {}
    // Before the component is deleted, and for every component of a game object being destroyed.
    virtual void WillDestroyComponent() {}
    // The game object stops being active in hierarchy.
    virtual void Deactivate(int32_t deactivationMode) {}

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    // The game object's name; the class name when detached.
    const char* GetName() const override;
    // Renames the game object; nothing when detached.
    void SetName(const char* name) override;

    // Null when detached.
    GameObject* GetGameObject() const; // defined with GameObject
    // The game object when its pointer is already resolved; null otherwise (or detached).
    // Resolves nothing: for hints that must not have side effects.
    const GameObject* PeekGameObject() const
    {
        return m_GameObject.IsUnresolved() ? nullptr
                                           : reinterpret_cast<const GameObject*>(m_GameObject.GetRawValue());
    }
    // The instance ID of the game object, without resolving.
    int32_t GetGameObjectInstanceID() const;
    // Delivers to every receiving component of this component's game object; nothing when
    // detached.
    void SendMessage(const MessageIdentifier& message, MessageData& data);

    // Set by the game object (attaching, activation, repairs) and cleared when removed.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject.Set(gameObject); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    // Resolving writes the pointer back into the slot, also from const readers.
    mutable LazyObjectPtr<GameObject> m_GameObject;
};

} // namespace Vantu

void RegisterClass_Component();
