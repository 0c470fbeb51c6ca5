#pragma once
// ConstantForce: pushes its game object's rigid body with a world force, a local force, a
// world torque and a local torque every fixed step, as a fixed-update behaviour of order -1.
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/BehaviourListNode.h"
#include "Runtime/Core/Math/Vector3.h"

class ConstantForce : public Behaviour
{
    VANTU_OBJECT_CLASS(ConstantForce, Behaviour)
  public:
    explicit ConstantForce(MemoryLabel label);
    ~ConstantForce() override;

    void Reset() override;
    void FixedUpdate() override;
    // The behaviour's membership hooks are its manager membership.
    void JoinUpdateLists() override { AddToManager(); }
    void LeaveUpdateLists() override { RemoveFromManager(); }
    // Into the fixed behaviour manager with execution order -1, and out of it.
    void AddToManager();
    void RemoveFromManager();

    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_Force, "m_Force");
        transfer.Transfer(m_RelativeForce, "m_RelativeForce");
        transfer.Transfer(m_Torque, "m_Torque");
        transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
    }

  private:
    BehaviourListNode m_FixedUpdateNode;
};

void RegisterClass_ConstantForce();
