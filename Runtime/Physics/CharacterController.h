#pragma once
// CharacterController: moves a character as an upright capsule through the kit's character
// controller (step offset, slope limit, skin width) instead of simulating it. Its kit object
// is a controller whose actor's capsule is the Collider part's shape. The engine adds the
// layer mask of the move, the collision flags and velocity of the last move, and keeps the
// transform on the controller. The capsule's radius follows the scale of x and z and its
// height the scale of y. Main thread only.
#include <vector>

#include "Runtime/Core/Objects/RootMotionRecord.h"
#include "Runtime/Physics/Collider.h"

// The kit's controller manager, which creates and releases every controller, and the memory it
// draws on: the C heap, whatever the kit says of who asks.
class ControllerManagerAllocator : public Kit::ControllerAllocatorCallback
{
  public:
    void* Allocate(size_t size, const char* typeName, const char* file, int line) override;
    void* Reallocate(void* block, size_t size) override;
    void Free(void* block) override;
};
// Made when the physics manager sets up the kit and released at its clean-up; controllers
// are created only in between.
void CreateControllerManager();
void DestroyControllerManager();
// Null outside that time.
Kit::CharacterControllerManager* GetControllerManager();

// What a move touched, for the "OnControllerColliderHit" messages sent once the move is done.
struct ControllerHit
{
    Collider* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f direction;
    float length;
};

// The kit's hit callback of every controller. One move at a time: the kit fills the list during
// the move, which empties it.
class ControllerHitReport : public Kit::ControllerHitReport
{
  public:
    // Records the hit when the controller's game object handles "OnControllerColliderHit".
    uint32_t OnShapeHit(const Kit::ControllerHit& hit) override;
    uint32_t OnControllerHit(const Kit::ControllerPairHit& hit) override;

    std::vector<ControllerHit> hits;
};

class CharacterController : public Collider
{
    VANTU_OBJECT_CLASS(CharacterController, Collider)
  public:
    explicit CharacterController(MemoryLabel label) : Collider(label) {}
    ~CharacterController() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void ResetToBounds() override;
    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() override;
    void CreateShape(Rigidbody* ignore) override;
    void ScaleChanged() override;
    void ReleaseShape() override;
    void TransformChanged(uint32_t changeFlags) override;

    // The collision flags of the move (4: something below).
    uint32_t Move(const Vector3f& motion);
    // Root motion from the animator, the only thing that moves a controller: the record's move,
    // with the controller's own fall mixed in by the gravity weight, then its rotation.
    void ApplyBuiltinRootMotion(RootMotionRecord& motion);
    static void OnAnimatorMove(Object* receiver, int32_t, MessageData& data);
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetStepOffset(float offset) { m_StepOffset = offset; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }
    Kit::Controller* GetController() const { return m_Controller; }
    float GetGlobalRadius();
    float GetGlobalHeight();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    // "OnControllerColliderHit" for each shape the last move touched, in the kit's order; false
    // when a handler released the controller, which ends the move.
    bool SendHitMessages(Vantu::GameObject* gameObject);

    Vector3f WorldCenter();

    float m_Height = 2;
    float m_Radius = 0.3f;
    float m_SlopeLimit = 45;
    float m_StepOffset = 0.3f;
    float m_SkinWidth = 0.08f;
    float m_MinMoveDistance = 0;
    Vector3f m_Center;

    Kit::Controller* m_Controller = nullptr;
    bool m_CollisionEnabled = true;
    float m_FallSpeed = 0;
    Vector3f m_Velocity;
    uint32_t m_CollisionFlags = 0;
};

template <class TransferFunction> void CharacterController::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // The Component part only: material, trigger and enabled flags are not stored.
    Collider::Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Height, "m_Height", 0x800);
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", 0x800);
    transfer.Transfer(m_StepOffset, "m_StepOffset", 0x800);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", 0x800);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center", 0x200000);
}

void RegisterClass_CharacterController();
