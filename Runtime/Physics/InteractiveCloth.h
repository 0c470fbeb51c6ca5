/*
 * Declares a cloth component made of plain setting fields, a list of collider attachments and some
 * runtime state, with setters and lifecycle overrides that are defined elsewhere. The templated
 * Transfer carries the settings and calls ClothAttachment::Transfer for the list entries. Both
 * have a short path for a pass that remaps object references, which visits the references and
 * skips the plain values. The torn flag, the created mesh and the update node take no part in
 * either path, so they are not carried over with the settings.
 */
#pragma once
// InteractiveCloth: a free cloth simulated in world space in the active scene. It collides
// with the scene's colliders, can be fastened to colliders, can hold pressure, and keeps the
// tearing settings. A ClothRenderer on the same game object draws it. Main thread only.
#include <vector>

#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Physics/Cloth.h"

class Collider;

struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;

    static const char* GetTypeString() { return "ClothAttachment"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Goes first because it is the one object reference here: a remap pass must see it before
        // the early return, while the two flags mean nothing to that pass.
        transfer.Transfer(m_Collider, "m_Collider");
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
        transfer.Transfer(m_Tearable, "m_Tearable");
    }
};

class InteractiveCloth : public Cloth
{
    VANTU_OBJECT_CLASS(InteractiveCloth, Cloth)
  public:
    explicit InteractiveCloth(MemoryLabel label);
    ~InteractiveCloth() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void FixedUpdate() override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;
    void ProcessSimulationOutput() override;
    void PauseCloth() override;
    void ResumeCloth() override;
    void CreateCloth() override;

    void SetFriction(float value);
    void SetDensity(float value);
    void SetPressure(float value);
    void SetCollisionResponse(float value);
    void SetTearFactor(float value);
    void SetAttachmentTearFactor(float value);
    void SetAttachmentResponse(float value);
    bool AttachToCollider(Collider* collider, bool tearable, bool twoWay);
    void CheckTorn();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    float m_Friction = 0.5f;
    float m_Density = 1;
    float m_Pressure = 0;
    float m_CollisionResponse = 0;
    float m_TearFactor = 0;
    float m_AttachmentTearFactor = 0.5f;
    float m_AttachmentResponse = 0.2f;
    std::vector<ClothAttachment> m_AttachedColliders;
    // Left out of Transfer, so a loaded cloth starts with false whatever its state was when saved.
    bool m_Torn = false;
    // Also left out of Transfer, on the remap path too, unlike m_Mesh: a reference held here is
    // neither stored nor remapped.
    PPtr<Mesh> m_CreatedMesh;
    BehaviourListNode m_FixedUpdateNode;
};

template <class TransferFunction> void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The list is still walked in this branch, since its entries hold collider references. A new
    // PPtr field has to be added here as well as below, or its reference would not be remapped.
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Mesh, "m_Mesh");
        TransferVector(transfer, m_AttachedColliders, "m_AttachedColliders");
        return;
    }
    // The order differs from the declarations: both attachment factors come before m_TearFactor.
    // Data read by position depends on it, so keep it when adding or moving fields.
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    TransferVector(transfer, m_AttachedColliders, "m_AttachedColliders");
}

void RegisterClass_InteractiveCloth();
