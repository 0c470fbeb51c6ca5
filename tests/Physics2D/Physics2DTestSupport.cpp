/*
 * Gives each 2D physics test real component classes, a new world and a record of the contact
 * messages its objects receive. The classes are registered during static initialisation, and SetUp
 * checks the result before it builds anything. While Step runs the manager, contact messages to a
 * recorder reach Record, which appends them to one shared log and then calls the test's hook. The
 * log and the hook are static and outlive a test, so both SetUp and TearDown reset them.
 */
#include "Physics2D/Physics2DTestSupport.h"

#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"

namespace
{
// The && chain runs in the written order and stops at the first failure, leaving the later classes
// unregistered and the flag false. Base classes stand before the classes derived from them, as
// Joint2D, AnchoredJoint2D, then SpringJoint2D.
const bool g_RealPhysics2DClasses =
    UseRealClassForTests(ClassID_Physics2DSettings, &RegisterClass_Physics2DSettings) &&
    UseRealClassForTests(ClassID_Rigidbody2D, &RegisterClass_Rigidbody2D) &&
    UseRealClassForTests(ClassID_Collider2D, &RegisterClass_Collider2D) &&
    UseRealClassForTests(ClassID_CircleCollider2D, &RegisterClass_CircleCollider2D) &&
    UseRealClassForTests(ClassID_BoxCollider2D, &RegisterClass_BoxCollider2D) &&
    UseRealClassForTests(ClassID_EdgeCollider2D, &RegisterClass_EdgeCollider2D) &&
    UseRealClassForTests(ClassID_PolygonColliderBase2D, &RegisterClass_PolygonColliderBase2D) &&
    UseRealClassForTests(ClassID_PolygonCollider2D, &RegisterClass_PolygonCollider2D) &&
    UseRealClassForTests(ClassID_PhysicsMaterial2D, &RegisterClass_PhysicsMaterial2D) &&
    UseRealClassForTests(ClassID_Joint2D, &RegisterClass_Joint2D) &&
    UseRealClassForTests(ClassID_AnchoredJoint2D, &RegisterClass_AnchoredJoint2D) &&
    UseRealClassForTests(ClassID_SpringJoint2D, &RegisterClass_SpringJoint2D) &&
    UseRealClassForTests(ClassID_DistanceJoint2D, &RegisterClass_DistanceJoint2D) &&
    UseRealClassForTests(ClassID_HingeJoint2D, &RegisterClass_HingeJoint2D) &&
    UseRealClassForTests(ClassID_SliderJoint2D, &RegisterClass_SliderJoint2D) &&
    UseRealClassForTests(ClassID_WheelJoint2D, &RegisterClass_WheelJoint2D) &&
    UseRealClassForTests(ContactRecorder2D::kClassID, &RegisterContactRecorder2D);

// The cast holds because this callback is registered only under the recorder's class ID.
void Record(Object* receiver, int32_t messageID, MessageData& data)
{
    ContactRecorder2D& recorder = *static_cast<ContactRecorder2D*>(receiver);
    ContactMessage message;
    message.receiver = recorder.GetGameObject()->GetName();
    message.message = GetMessageHandler().MessageIDToName(messageID);
    // Collision messages carry a contact record and trigger messages the other collider directly;
    // the argument type tells which of the two the pointer is.
    if (data.type == kCollision2DArgument)
    {
        // Copied by value, so the log keeps the record as it was on delivery.
        message.collision = *data.GetPointer<ContactEntry2D>();
        message.other =
            message.collision.receiverIsA ? message.collision.colliderB : message.collision.colliderA;
    }
    else
    {
        message.other = data.GetPointer<Collider2D>();
    }
    // Logged before the hook runs, so the hook finds its own message in the log. It is handed the
    // local copy and not the log's element, so the hook may clear or grow the log.
    ContactRecorder2D::Log().push_back(message);
    if (ContactRecorder2D::onMessage)
        ContactRecorder2D::onMessage(recorder, message);
}

void InitializeRecorder()
{
    // The argument type given here is the one Record tests for; the trigger messages below are
    // registered with the collider's class ID instead.
    for (MessageIdentifier* message : {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D})
        RegisterMessageCallback(ContactRecorder2D::kClassID, *message, &Record, kCollision2DArgument);
    for (MessageIdentifier* message : {&kOnTriggerEnter2D, &kOnTriggerStay2D, &kOnTriggerExit2D})
        RegisterMessageCallback(ContactRecorder2D::kClassID, *message, &Record, ClassID_Collider2D);
}
} // namespace

std::vector<ContactMessage>& ContactRecorder2D::Log()
{
    // Built on the first call, so it can be used whatever the order of static initialisation
    // between source files.
    static std::vector<ContactMessage> log;
    return log;
}

void (*ContactRecorder2D::onMessage)(ContactRecorder2D&, const ContactMessage&) = nullptr;

void RegisterContactRecorder2D()
{
    // InitializeRecorder is handed over as a callback and not called here.
    RegisterClassCallbacks(ContactRecorder2D::kClassID, &RegisterObjectClass<ContactRecorder2D>,
                           &InitializeRecorder, nullptr, nullptr);
}

void Physics2DFixture::SetUp()
{
    GameObjectFixture::SetUp();
    // A failure leaves SetUp at once, and the test body is then skipped.
    ASSERT_TRUE(g_RealPhysics2DClasses);
    // Each test starts from a world of its own; the class start-up made the first.
    DestroyPhysics2DModule();
    CreatePhysics2DModule();
    time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
    // The tests read time and settings through the fixture's pointers, while the slots hold the
    // same objects for code that looks them up globally.
    GlobalManagerTable::SetSlot(kTimeManagerSlot, time);
    settings = MakeReset<Physics2DSettings>(ClassID_Physics2DSettings);
    GlobalManagerTable::SetSlot(kPhysics2DSettingsSlot, settings);
    ContactRecorder2D::Log().clear();
    ContactRecorder2D::onMessage = nullptr;
}

void Physics2DFixture::TearDown()
{
    // Cleared first, so that a message sent during teardown cannot run a test's hook on objects
    // that are going away.
    ContactRecorder2D::onMessage = nullptr;
    ContactRecorder2D::Log().clear();
    // The base teardown runs while both slots are filled and the world exists; the slots are
    // emptied and the world replaced only after it.
    GameObjectFixture::TearDown();
    GlobalManagerTable::SetSlot(kTimeManagerSlot, nullptr);
    GlobalManagerTable::SetSlot(kPhysics2DSettingsSlot, nullptr);
    DestroyPhysics2DModule();
    // Leaves a module in place between tests, so the next SetUp has one to destroy.
    CreatePhysics2DModule();
}

// The object is activated last, when position, layer, size and trigger flag are set, so no contact
// starts from a half-made box. The rigidbody goes in before the collider, which can then attach to
// it instead of the ground body.
GameObject* Physics2DFixture::NewBox(const char* name, const Vector3f& position, bool withRigidbody,
                                     const Vector2f& size, bool trigger, int32_t layer)
{
    GameObject* gameObject = NewGameObject(name, nullptr, {}, false);
    gameObject->GetTransform()->SetPosition(position);
    gameObject->SetLayer(layer);
    if (withRigidbody)
        gameObject->AddComponentInternal(MakeReset<Rigidbody2D>(ClassID_Rigidbody2D));
    BoxCollider2D* box = MakeReset<BoxCollider2D>(ClassID_BoxCollider2D);
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    gameObject->AddComponentInternal(box);
    gameObject->AddComponentInternal(MakeReset<ContactRecorder2D>(ContactRecorder2D::kClassID));
    gameObject->Activate();
    return gameObject;
}

GameObject* Physics2DFixture::NewCircle(const char* name, const Vector3f& position, bool withRigidbody,
                                        float radius, PhysicsMaterial2D* material)
{
    GameObject* gameObject = NewGameObject(name, nullptr, {}, false);
    gameObject->GetTransform()->SetPosition(position);
    if (withRigidbody)
        gameObject->AddComponentInternal(MakeReset<Rigidbody2D>(ClassID_Rigidbody2D));
    CircleCollider2D* circle = MakeReset<CircleCollider2D>(ClassID_CircleCollider2D);
    circle->SetRadius(radius);
    // Without a material the collider keeps none of its own, and the default applies.
    if (material)
        circle->SetMaterial(material);
    gameObject->AddComponentInternal(circle);
    gameObject->AddComponentInternal(MakeReset<ContactRecorder2D>(ContactRecorder2D::kClassID));
    gameObject->Activate();
    return gameObject;
}

// Calls the manager directly and does not advance the time manager, so the clock stands still
// however many steps are run.
void Physics2DFixture::Step(int count)
{
    for (int i = 0; i < count; ++i)
        GetPhysics2DManager()->FixedUpdate();
}

// Entries read like "box OnTriggerEnter2D", in delivery order. Null takes every receiver; objects
// sharing a name are not told apart.
std::vector<std::string> Physics2DFixture::Messages(const char* receiver)
{
    std::vector<std::string> names;
    for (const ContactMessage& message : ContactRecorder2D::Log())
        if (!receiver || message.receiver == receiver)
            names.push_back(message.receiver + " " + message.message);
    return names;
}
