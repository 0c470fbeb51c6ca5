#pragma once
// The physics classes on the object model: a physics manager in its slot for each test, game
// objects with colliders and rigid bodies, and fixed steps of 0.02 s (no time manager runs).
#include <string>
#include <vector>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"

constexpr float kStep = 0.02f;

struct PhysicsFixture : GameObjectFixture
{
    void SetUp() override;
    void TearDown() override;

    template <class T> T* Add(Vantu::GameObject* gameObject, int32_t classID)
    {
        T* component = MakeReset<T>(classID);
        gameObject->AddComponentInternal(component);
        return component;
    }
    // A game object at the position with a box collider of that size; a rigid body when asked.
    Vantu::GameObject* NewBox(const char* name, const Vector3f& position, const Vector3f& size, bool dynamic);
    Vantu::GameObject* NewSphere(const char* name, const Vector3f& position, float radius, bool dynamic);
    PhysicMaterial* NewMaterial(float friction, float bounciness, int frictionCombine, int bounceCombine);
    void Step(int count = 1);

    static Rigidbody* BodyOf(Vantu::GameObject* gameObject)
    {
        return static_cast<Rigidbody*>(gameObject->QueryComponentDerivedFrom(ClassID_Rigidbody));
    }
    static Collider* ColliderOf(Vantu::GameObject* gameObject)
    {
        return static_cast<Collider*>(gameObject->QueryComponentDerivedFrom(ClassID_Collider));
    }

    PhysicsManager* manager = nullptr;
    std::vector<int32_t> materials;
};

// Records the physics messages that stand-in components of class Light receive.
struct RecordedMessage
{
    std::string message;
    int32_t receiverGameObject;
    MessageData data;
};

struct PhysicsMessageFixture : PhysicsFixture
{
    void SetUp() override;
    void TearDown() override;
    // A game object with a recording component whose message mask is `mask`.
    Vantu::GameObject* AddRecorder(Vantu::GameObject* gameObject, uint32_t mask = 0);
    std::vector<std::string> MessagesOf(Vantu::GameObject* gameObject) const;

    static std::vector<RecordedMessage>* recorded;
    std::vector<RecordedMessage> messages;
    // Called for each recorded collision message with the report as the receiver sees it.
    static void (*onCollision)(const CollisionReport& report, int32_t receiverGameObject);
};
