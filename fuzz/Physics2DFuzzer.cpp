// Fuzz target of the 2D physics classes' readers: the first byte picks the class (settings,
// material, rigidbody, the four colliders, the five joints), the rest is its binary form, read
// with the class's own transfer and repaired as a load repairs it. Components are then put on
// an active game object with a rigidbody (and, for joints, a second one to connect to), so the
// loaded values build shapes, bodies and joints in the world, which takes a step. Whatever the
// bytes: never a crash, a degenerate shape handed to the world, an overread or an unbounded
// allocation.
#include <box2d/b2_world.h>

#include <cstddef>
#include <cstdint>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Physics2D.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
const int32_t kClasses[] = {ClassID_Physics2DSettings, ClassID_PhysicsMaterial2D, ClassID_Rigidbody2D,
                            ClassID_BoxCollider2D,     ClassID_CircleCollider2D,  ClassID_EdgeCollider2D,
                            ClassID_PolygonCollider2D, ClassID_DistanceJoint2D,   ClassID_HingeJoint2D,
                            ClassID_SliderJoint2D,     ClassID_SpringJoint2D,     ClassID_WheelJoint2D};

void InitializeOnce()
{
    if (!StartFuzzEngineOnce())
        return;
    InitializeEngineClasses(RegisterAllClasses);
    GlobalManagerTable::SetSlot(
        kTimeManagerSlot, static_cast<GameManager*>(
                              Object::Produce(ClassID_TimeManager, 0, kMemBaseObject, kCreateObjectDefault)));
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
    if (size < 1)
        return 0;
    const int32_t classID = kClasses[data[0] % (sizeof(kClasses) / sizeof(kClasses[0]))];
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 0;
    object->Reset();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    ReadObjectFromBuffer(*object, bytes, kReadWriteFromSerializedFile);
    object->CheckConsistency();

    if (classID == ClassID_Physics2DSettings || classID == ClassID_PhysicsMaterial2D)
    {
        object->AwakeAfterLoad(kAwakeCreatedFromCode);
        if (classID == ClassID_Physics2DSettings)
        {
            Physics2DSettings& settings = *static_cast<Physics2DSettings*>(object);
            for (int32_t layer = 0; layer < 32; ++layer)
                settings.GetIgnoreLayerCollision(layer, 31 - layer);
            GlobalManagerTable::SetSlot(kPhysics2DSettingsSlot, &settings);
            GetPhysics2DManager()->FixedUpdate();
            GlobalManagerTable::SetSlot(kPhysics2DSettingsSlot, nullptr);
            GetPhysics2DWorld()->SetGravity(b2Vec2(0, -9.81f));
        }
        WriteObjectToBuffer(*object, bytes, kReadWriteFromSerializedFile);
        Object::Delete(object);
        return 0;
    }

    // A second body to connect joints to, and a floor for colliders to meet.
    Vantu::GameObject* other = NewGameObject(Vector3f(0, -1, 0));
    Rigidbody2D* otherBody = static_cast<Rigidbody2D*>(NewComponent(*other, ClassID_Rigidbody2D));
    NewComponent(*other, ClassID_BoxCollider2D);
    other->Activate();

    Vantu::GameObject* owner = NewGameObject(Vector3f(0.25f, 0.5f, 0));
    if (classID != ClassID_Rigidbody2D)
        NewComponent(*owner, ClassID_Rigidbody2D);
    Vantu::Component* component = static_cast<Vantu::Component*>(object);
    owner->AddComponentInternal(component);
    if (object->IsDerivedFrom(ClassID_Joint2D) && (data[0] & 0x80))
        static_cast<Joint2D*>(object)->SetConnectedBody(otherBody);
    owner->Activate();
    for (int step = 0; step < 3; ++step)
        GetPhysics2DManager()->FixedUpdate();
    WriteObjectToBuffer(*object, bytes, kReadWriteFromSerializedFile);
    DestroyGameObjectHierarchy(*owner);
    DestroyGameObjectHierarchy(*other);
    return 0;
}
