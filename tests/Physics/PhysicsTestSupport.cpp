/*
 * Builds the world the physics tests run in and records the messages it sends. PhysicsFixture puts
 * a fresh manager in the global slot, its helpers make objects and materials, and Step drives the
 * manager by hand. PhysicsMessageFixture adds recorders: the message tables call a plain function,
 * which reaches the running test's vector through a static pointer. Slot, pointer and tables are
 * all global, so each tear-down must put them back for the next test.
 */
#include "Physics/PhysicsTestSupport.h"

#include "Runtime/Core/Objects/MessageIdentifiers.h"

namespace
{
// The constant exists for its initialiser, which registers the real classes during static
// initialisation. The && chain runs in the order written and stops at the first call that returns
// false.
const bool g_PhysicsTestSupportRealClasses =
    UseRealClassForTests(ClassID_PhysicsManager, &RegisterClass_PhysicsManager) &&
    UseRealClassForTests(ClassID_Collider, &RegisterClass_Collider) &&
    UseRealClassForTests(ClassID_BoxCollider, &RegisterClass_BoxCollider) &&
    UseRealClassForTests(ClassID_SphereCollider, &RegisterClass_SphereCollider) &&
    UseRealClassForTests(ClassID_CapsuleCollider, &RegisterClass_CapsuleCollider) &&
    UseRealClassForTests(ClassID_Rigidbody, &RegisterClass_Rigidbody) &&
    UseRealClassForTests(ClassID_PhysicMaterial, &RegisterClass_PhysicMaterial) &&
    UseRealClassForTests(ClassID_ConstantForce, &RegisterClass_ConstantForce);
} // namespace

void PhysicsFixture::SetUp()
{
    GameObjectFixture::SetUp();
    manager = static_cast<PhysicsManager*>(Make(ClassID_PhysicsManager));
    // A failed assertion leaves this function before the slot is filled; GoogleTest then skips the
    // test body but still runs TearDown.
    ASSERT_NE(manager, nullptr);
    manager->Reset();
    GlobalManagerTable::SetSlot(kPhysicsManagerSlot, manager);
    manager->AwakeAfterLoad(0);
}

void PhysicsFixture::TearDown()
{
    // Scene objects go first (they release their shapes), then the materials and the manager.
    for (int32_t classID : {ClassID_GameObject, ClassID_Component})
    {
        dynamic_array<Object*> objects;
        // The list is gathered anew for each class, so the component pass sees only what the game
        // object pass left behind.
        Object::CollectObjectsOfClass(classID, &objects, false);
        for (Object* object : objects)
            Object::Delete(object);
    }
    // The passes above do not reach materials, so NewMaterial notes their instance IDs for this
    // loop.
    for (int32_t id : materials)
        Object::Delete(Object::IDToPointer(id));
    GameObjectFixture::TearDown();
    // Emptied after the base tear-down, so no later test starts with this test's manager in the
    // slot.
    GlobalManagerTable::SetSlot(kPhysicsManagerSlot, nullptr);
}

Vantu::GameObject* PhysicsFixture::NewBox(const char* name, const Vector3f& position, const Vector3f& size,
                                          bool dynamic)
{
    Vantu::GameObject* gameObject = NewGameObject(name);
    gameObject->GetTransform()->SetPosition(position);
    // The body goes on before the collider, so the collider joins an object that already has its
    // position and its body.
    if (dynamic)
        Add<Rigidbody>(gameObject, ClassID_Rigidbody);
    BoxCollider* box = Add<BoxCollider>(gameObject, ClassID_BoxCollider);
    box->SetSize(size);
    return gameObject;
}

Vantu::GameObject* PhysicsFixture::NewSphere(const char* name, const Vector3f& position, float radius,
                                             bool dynamic)
{
    Vantu::GameObject* gameObject = NewGameObject(name);
    gameObject->GetTransform()->SetPosition(position);
    if (dynamic)
        Add<Rigidbody>(gameObject, ClassID_Rigidbody);
    SphereCollider* sphere = Add<SphereCollider>(gameObject, ClassID_SphereCollider);
    sphere->SetRadius(radius);
    return gameObject;
}

PhysicMaterial* PhysicsFixture::NewMaterial(float friction, float bounciness, int frictionCombine,
                                            int bounceCombine)
{
    PhysicMaterial* material = static_cast<PhysicMaterial*>(
        Object::Produce(ClassID_PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    // Reset comes before the fields are written, or it would overwrite them, and AwakeAfterLoad
    // comes after, so that it works from the final values. A friction of 0.25 becomes both the
    // dynamic and the static friction.
    material->Reset();
    material->dynamicFriction = material->staticFriction = friction;
    material->bounciness = bounciness;
    material->frictionCombine = frictionCombine;
    material->bounceCombine = bounceCombine;
    material->AwakeAfterLoad(0);
    materials.push_back(material->GetInstanceID());
    return material;
}

void PhysicsFixture::Step(int count)
{
    for (int i = 0; i < count; ++i)
        manager->FixedUpdate();
}

std::vector<RecordedMessage>* PhysicsMessageFixture::recorded = nullptr;
void (*PhysicsMessageFixture::onCollision)(const CollisionReport&, int32_t) = nullptr;

namespace
{
void Record(Object* receiver, int32_t messageID, MessageData& data)
{
    // Null outside a message fixture's lifetime; a message that arrives then is dropped.
    if (!PhysicsMessageFixture::recorded)
        return;
    // The cast holds because Record is registered for ClassID_Light alone, the class AddRecorder
    // uses for its components.
    Vantu::Component* component = static_cast<Vantu::Component*>(receiver);
    const char* name = GetMessageHandler().MessageIDToName(messageID);
    PhysicsMessageFixture::recorded->push_back({name, component->GetGameObjectInstanceID(), data});
    // For a collision the stored data holds a pointer to the report, so the hook lets a test look
    // at the report while the message is being delivered.
    if (data.type == kCollisionArgument && PhysicsMessageFixture::onCollision)
        PhysicsMessageFixture::onCollision(*data.GetPointer<CollisionReport>(),
                                           component->GetGameObjectInstanceID());
}

void RebuildMessageTables(bool withRecorders)
{
    // Starts from a new handler, so recorders of an earlier call do not carry over. Every
    // registration has to come before BuildMessageTables.
    CreateMessageHandler();
    RegisterPhysicsMessageHandlers();
    if (withRecorders)
        for (const MessageIdentifier* message :
             {&kOnTriggerEnter, &kOnTriggerExit, &kOnTriggerStay, &kOnCollisionEnter, &kOnCollisionExit,
              &kOnCollisionStay, &kOnJointBreak, &kOnControllerColliderHit})
            RegisterMessageCallback(ClassID_Light, *message, &Record, message->parameterType);
    BuildMessageTables();
}
} // namespace

void PhysicsMessageFixture::SetUp()
{
    PhysicsFixture::SetUp();
    recorded = &messages;
    onCollision = nullptr;
    RebuildMessageTables(true);
}

void PhysicsMessageFixture::TearDown()
{
    // The objects are deleted while the recorder is still connected, so messages sent by their
    // removal land in the vector, which is still alive here.
    PhysicsFixture::TearDown();
    recorded = nullptr;
    onCollision = nullptr;
    RebuildMessageTables(false);
}

Vantu::GameObject* PhysicsMessageFixture::AddRecorder(Vantu::GameObject* gameObject, uint32_t mask)
{
    StandInComponentBase* recorder =
        static_cast<StandInComponentBase*>(MakeReset<Vantu::Component>(ClassID_Light));
    // The mask is set before the component joins, and UpdateSupportedMessages then lets the game
    // object take it into account.
    recorder->messageMask = mask;
    gameObject->AddComponentInternal(recorder);
    gameObject->UpdateSupportedMessages();
    return gameObject;
}

std::vector<std::string> PhysicsMessageFixture::MessagesOf(Vantu::GameObject* gameObject) const
{
    std::vector<std::string> names;
    // Names come back in order of arrival with repeats kept, so a test can check both sequence and
    // count.
    for (const RecordedMessage& message : messages)
        if (message.receiverGameObject == gameObject->GetInstanceID())
            names.push_back(message.message);
    return names;
}
