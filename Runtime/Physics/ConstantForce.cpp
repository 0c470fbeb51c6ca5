/*
 * Applies four stored vectors to the rigid body on the same game object at each fixed update.
 * Joining the fixed behaviour manager through the list node is what gets FixedUpdate called, and
 * leaving it stops the pushes.
 */
#include "Runtime/Physics/ConstantForce.h"

#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

ConstantForce::ConstantForce(MemoryLabel label) : Behaviour(label), m_FixedUpdateNode(this) {}

ConstantForce::~ConstantForce()
{
    // The node is a member, so a list still linking to it after destruction would point into freed
    // memory.
    m_FixedUpdateNode.Unlink();
}

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f::zero;
}

void ConstantForce::AddToManager()
{
    if (FixedBehaviourManager* manager = GetFixedBehaviourManagerPtr())
        manager->AddBehaviour(m_FixedUpdateNode, -1);
}

void ConstantForce::RemoveFromManager()
{
    // Without the manager (after its clean-up) the node is in no list: destroying the
    // manager cleared its links.
    if (FixedBehaviourManager* manager = GetFixedBehaviourManagerPtr())
        manager->RemoveBehaviour(m_FixedUpdateNode);
}

void ConstantForce::FixedUpdate()
{
    // The body is looked up on every call and not cached, so one added or removed meanwhile is
    // noticed. While there is none, the error is logged on each call and no force is applied.
    Vantu::GameObject* gameObject = GetGameObject();
    Rigidbody* body = gameObject
                          ? static_cast<Rigidbody*>(gameObject->QueryComponentDerivedFrom(ClassID_Rigidbody))
                          : nullptr;
    if (!body)
    {
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.",
                          GetInstanceID());
        return;
    }
    body->AddForce(m_Force);
    body->AddRelativeForce(m_RelativeForce);
    body->AddTorque(m_Torque);
    body->AddRelativeTorque(m_RelativeTorque);
}

namespace
{
void RegisterConstantForceClass()
{
    RegisterObjectClass<ConstantForce>();
    RegisterObjectTransfers<ConstantForce>();
}
} // namespace

void RegisterClass_ConstantForce()
{
    RegisterClassCallbacks(ClassID_ConstantForce, &RegisterConstantForceClass, nullptr, nullptr, nullptr);
}
