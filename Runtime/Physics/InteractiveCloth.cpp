/*
 * Builds a kit cloth from the component's mesh and settings, and keeps the two in step while it
 * exists. Each setter stores its value and passes it to the live cloth, but a new density or a
 * switch between tearable and not goes through CreateCloth, which releases the old cloth and
 * starts again. The fixed update and the simulation output both look for tears, because a torn
 * cloth must lose its pressure. Attachments belong to the kit cloth, so each rebuild makes them
 * anew from m_AttachedColliders.
 */
#include "Runtime/Physics/InteractiveCloth.h"

#include <cmath>

#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

InteractiveCloth::InteractiveCloth(MemoryLabel label) : Cloth(label), m_FixedUpdateNode(this) {}

InteractiveCloth::~InteractiveCloth()
{
    // The node is part of this object, so it must leave any list before its memory goes.
    m_FixedUpdateNode.Unlink();
}

void InteractiveCloth::Reset()
{
    Super::Reset();
    m_Friction = 0.5f;
    m_Density = 1;
    m_Pressure = 0;
    m_CollisionResponse = 0;
    m_TearFactor = 0;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
    m_AttachedColliders.clear();
    m_Torn = false;
    m_CreatedMesh = PPtr<Mesh>();
}

void InteractiveCloth::JoinUpdateLists()
{
    if (FixedBehaviourManager* manager = GetFixedBehaviourManagerPtr())
        manager->AddBehaviour(m_FixedUpdateNode, -1);
}

void InteractiveCloth::LeaveUpdateLists()
{
    // Without the manager (after its clean-up) the node is in no list: destroying the
    // manager cleared its links.
    if (FixedBehaviourManager* manager = GetFixedBehaviourManagerPtr())
        manager->RemoveBehaviour(m_FixedUpdateNode);
}

void InteractiveCloth::AwakeAfterLoad(int32_t awakeMode)
{
    // Loading writes the fields directly, so a live cloth may still run on old values. Sending
    // each field through its own setter checks it and passes it on. Without a cloth there is
    // nothing to update, as CreateCloth reads the fields itself.
    if (m_NxCloth)
    {
        // A different mesh needs a new cloth, and that comes first so the setters below act on the
        // new one.
        if (m_Mesh != m_CreatedMesh)
            CreateCloth();
        SetFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        SetAttachmentTearFactor(m_AttachmentTearFactor);
        SetAttachmentResponse(m_AttachmentResponse);
        SetTearFactor(m_TearFactor);
        SetDensity(m_Density);
    }
    Super::AwakeAfterLoad(awakeMode);
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    if (!m_NxCloth)
        return;
    CheckTorn();
    // The last step moved the cloth: culling needs the renderer's new bounds.
    if (Vantu::GameObject* gameObject = GetGameObject())
        if (Component* renderer = gameObject->QueryComponentDerivedFrom(ClassID_ClothRenderer))
            static_cast<ClothRenderer*>(renderer)->MarkBoundsDirty();
}

void InteractiveCloth::ProcessSimulationOutput()
{
    // Tears are looked for before the base class handles the output, so m_Torn is already up to
    // date there.
    CheckTorn();
    Super::ProcessSimulationOutput();
}

void InteractiveCloth::PauseCloth()
{
    Super::PauseCloth();
    SetKitFlag(kClothFlagHeldStill, true);
}

void InteractiveCloth::ResumeCloth()
{
    Super::ResumeCloth();
    SetKitFlag(kClothFlagHeldStill, false);
}

// A tear shows as extra vertices: 103 from the kit against 100 in the mesh means torn, while equal
// counts mean whole. The mark stays until CreateCloth or Reset clears it, and meanwhile
// SetPressure keeps the pressure flag off.
void InteractiveCloth::CheckTorn()
{
    if (m_NumVerticesFromKit <= m_NumVertices)
        return;
    m_Torn = true;
    SetKitFlag(Kit::kClothPressure, false);
}

void InteractiveCloth::CreateCloth()
{
    ReleaseCloth();
    // Remembers which mesh this build used, so AwakeAfterLoad can tell when m_Mesh has changed.
    m_CreatedMesh = m_Mesh;
    if (!static_cast<Mesh*>(m_Mesh))
        return;
    m_Torn = false;
    if (!SetupClothMesh(true, false, m_TearFactor > 0 ? 2 : 1))
        return;
    Kit::ClothDesc desc;
    FillClothDesc(desc, true);
    desc.density = m_Density;
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    // A tear factor of 0 means the cloth cannot tear, so the kit's value is left alone then.
    // Otherwise the kit gets the setting plus 1: 0.5 is passed as 1.5.
    if (m_TearFactor > 0)
        desc.tearFactor = m_TearFactor + 1;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    // Changes one bit and keeps the others in desc.flags, so it has to run after FillClothDesc.
    auto flag = [&desc](uint32_t bit, bool on) { desc.flags = on ? desc.flags | bit : desc.flags & ~bit; };
    flag(Kit::kClothPressure, m_Pressure > 0);
    flag(Kit::kClothCollisionTwoWay, m_CollisionResponse > 0);
    flag(Kit::kClothTearable, m_TearFactor > 0);
    m_ClothScene = GetDynamicsScene();
    m_NxCloth = m_ClothScene && desc.clothMesh ? Kit::CreateCloth(*m_ClothScene, desc) : nullptr;
    if (!m_NxCloth)
    {
        // No cloth was made to use the cloth mesh, so it is released here.
        Kit::ReleaseClothMesh(desc.clothMesh);
        return;
    }
    // This needs m_NxCloth to be set, since AttachToCollider refuses without a cloth.
    for (const ClothAttachment& attachment : m_AttachedColliders)
        AttachToCollider(attachment.m_Collider, attachment.m_Tearable, attachment.m_TwoWayInteraction);
}

// Does not add to m_AttachedColliders, so an attachment missing from that list is gone after the
// next rebuild. The result is false without a collider, a shape or a live cloth.
bool InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWay)
{
    if (!collider)
        return false;
    Kit::Shape* shape = collider->CreateShapeIfNeeded();
    if (!shape || !m_NxCloth)
        return false;
    const uint32_t flags =
        (twoWay ? Kit::kClothAttachmentTwoWay : 0) | (tearable ? Kit::kClothAttachmentTearable : 0);
    Kit::AttachToShape(*m_NxCloth, *shape, flags);
    m_NeedsWakeUp = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Settings

void InteractiveCloth::SetFriction(float value)
{
    // As in the other setters, a value that ClampSetting turns down changes neither the field nor
    // the kit. The wake-up request is only ever added to here, so one already pending is kept.
    if (!ClampSetting(value, true, true, GetInstanceID()))
        return;
    m_NeedsWakeUp = m_NeedsWakeUp || value != m_Friction;
    m_Friction = value;
    if (m_NxCloth)
        Kit::SetFriction(*m_NxCloth, value);
}

void InteractiveCloth::SetDensity(float value)
{
    if (!ClampSetting(value, false, false, GetInstanceID()))
        return;
    m_NeedsWakeUp = m_NeedsWakeUp || value != m_Density;
    m_Density = value;
    // The comparison is with the kit's density, not the old field: after loading, the field
    // already holds the new value and would show no difference.
    if (m_NxCloth && Kit::GetDensity(*m_NxCloth) != m_Density)
        CreateCloth();
}

void InteractiveCloth::SetPressure(float value)
{
    if (!ClampSetting(value, true, false, GetInstanceID()))
        return;
    m_NeedsWakeUp = m_NeedsWakeUp || value != m_Pressure;
    m_Pressure = value;
    // On a torn cloth the new pressure is stored but not applied; the next CreateCloth uses it. At
    // 0 only the flag is cleared.
    const bool on = value > 0 && !m_Torn;
    if (m_NxCloth && on)
        Kit::SetPressure(*m_NxCloth, value);
    SetKitFlag(Kit::kClothPressure, on);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    if (!ClampSetting(value, true, false, GetInstanceID()))
        return;
    m_NeedsWakeUp = m_NeedsWakeUp || value != m_CollisionResponse;
    m_CollisionResponse = value;
    if (m_NxCloth && value > 0)
        Kit::SetCollisionResponseCoefficient(*m_NxCloth, value);
    SetKitFlag(Kit::kClothCollisionTwoWay, value > 0);
}

void InteractiveCloth::SetTearFactor(float value)
{
    if (!ClampSetting(value, true, false, GetInstanceID()))
        return;
    m_NeedsWakeUp = m_NeedsWakeUp || value != m_TearFactor;
    m_TearFactor = value;
    if (!m_NxCloth)
        return;
    // Whether a cloth can tear is fixed when it is built, so crossing 0 rebuilds it. Going from 0
    // to 0.3 makes a new cloth, from 0.3 to 0.6 only sends 1.6 to the kit, and back to 0 rebuilds
    // again.
    const bool tearable = (Kit::GetFlags(*m_NxCloth) & Kit::kClothTearable) != 0;
    if (tearable != (m_TearFactor > 0))
        CreateCloth();
    else if (m_TearFactor > 0)
        Kit::SetTearFactor(*m_NxCloth, m_TearFactor + 1);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    if (!ClampSetting(value, true, false, GetInstanceID()))
        return;
    m_NeedsWakeUp = m_NeedsWakeUp || value != m_AttachmentTearFactor;
    m_AttachmentTearFactor = value;
    if (m_NxCloth && value > 0)
        Kit::SetAttachmentTearFactor(*m_NxCloth, value + 1);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    if (!ClampSetting(value, true, true, GetInstanceID()))
        return;
    m_NeedsWakeUp = m_NeedsWakeUp || value != m_AttachmentResponse;
    m_AttachmentResponse = value;
    if (m_NxCloth)
        Kit::SetAttachmentResponseCoefficient(*m_NxCloth, value);
}

namespace
{
void RegisterInteractiveClothClass()
{
    RegisterObjectClass<InteractiveCloth>();
    RegisterObjectTransfers<InteractiveCloth>();
}
} // namespace

void RegisterClass_InteractiveCloth()
{
    RegisterClassCallbacks(ClassID_InteractiveCloth, &RegisterInteractiveClothClass, nullptr, nullptr,
                           nullptr);
}
