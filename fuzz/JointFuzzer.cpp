// Fuzz target of the 3D joints' readers: the first byte picks the joint class (fixed, hinge,
// spring, character, configurable; bit 7 connects a second body), the rest is its binary form,
// read with the class's own transfer and repaired as a load repairs it. The joint is then put
// on an active game object with a rigid body and a box, so the loaded values reach the kit's
// joints, and the world takes a few steps. Whatever the bytes: never a crash, an overread or
// an unbounded allocation; what the kit refuses leaves the joint without a kit joint.
#include <cstddef>
#include <cstdint>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
const int32_t kClasses[] = {ClassID_FixedJoint, ClassID_HingeJoint, ClassID_SpringJoint,
                            ClassID_CharacterJoint, ClassID_ConfigurableJoint};

PhysicsManager* g_Manager = nullptr;

void InitializeOnce()
{
    if (!StartFuzzEngineOnce())
        return;
    InitializeEngineClasses(RegisterAllClasses);
    GlobalManagerTable::SetSlot(
        kTimeManagerSlot, static_cast<GameManager*>(
                              Object::Produce(ClassID_TimeManager, 0, kMemBaseObject, kCreateObjectDefault)));
    g_Manager = static_cast<PhysicsManager*>(
        Object::Produce(ClassID_PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    g_Manager->Reset();
    GlobalManagerTable::SetSlot(kPhysicsManagerSlot, g_Manager);
    g_Manager->AwakeAfterLoad(0);
}

Vantu::GameObject* NewGameObject(const Vector3f& position)
{
    Vantu::GameObject* gameObject = CreateBareGameObject(kAwakeCreatedFromCode, kMemBaseObject);
    Transform* transform =
        static_cast<Transform*>(Object::Produce(ClassID_Transform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    transform->SetPosition(position);
    return gameObject;
}

Vantu::Component* NewComponent(Vantu::GameObject& gameObject, int32_t classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    Vantu::Component* component = static_cast<Vantu::Component*>(object);
    gameObject.AddComponentInternal(component);
    return component;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    if (size < 1 || !g_Manager)
        return 0;
    const int32_t classID = kClasses[(data[0] & 0x7f) % (sizeof(kClasses) / sizeof(kClasses[0]))];
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 0;
    object->Reset();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    ReadObjectFromBuffer(*object, bytes, kReadWriteFromSerializedFile);
    Vantu::Joint* joint = static_cast<Vantu::Joint*>(object);
    // The connected body comes from the scene, not from the bytes.
    joint->SetConnectedBody(PPtr<Rigidbody>());

    Vantu::GameObject* other = NewGameObject(Vector3f(0, -1, 0));
    Rigidbody* otherBody = static_cast<Rigidbody*>(NewComponent(*other, ClassID_Rigidbody));
    NewComponent(*other, ClassID_BoxCollider);
    other->Activate();

    Vantu::GameObject* owner = NewGameObject(Vector3f(0.25f, 0.5f, 0));
    NewComponent(*owner, ClassID_Rigidbody);
    NewComponent(*owner, ClassID_BoxCollider);
    if (data[0] & 0x80)
        joint->SetConnectedBody(PPtr<Rigidbody>(otherBody));
    owner->AddComponentInternal(joint);
    joint->CheckConsistency();
    owner->Activate();
    joint->AwakeAfterLoad(0);
    // A joint that breaks is destroyed.
    const int32_t jointID = joint->GetInstanceID();
    for (int step = 0; step < 3; ++step)
    {
        g_Manager->FixedUpdate();
        g_Manager->ProcessReports();
    }
    if (Object::IDToPointer(jointID))
        WriteObjectToBuffer(*joint, bytes, kReadWriteFromSerializedFile);
    DestroyGameObjectHierarchy(*owner);
    DestroyGameObjectHierarchy(*other);
    return 0;
}
