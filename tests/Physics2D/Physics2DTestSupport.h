#pragma once
// The 2D physics tests' set-up: the real 2D classes on the object model's test table, a fresh
// world per test, a time manager and settings in their slots, and a component that records the
// contact messages its game object receives.
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <string>
#include <vector>

#include "Core/Objects/GameObjectTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Physics2D/Physics2D.h"

// What one delivery of a contact message carried, from the receiving side.
struct ContactMessage
{
    std::string receiver; // the receiving game object's name
    std::string message;
    Collider2D* other = nullptr; // the trigger argument, or the collision's other collider
    ContactEntry2D collision;    // the record as delivered (collision messages)
};

// Registered under a class of the table that nothing else in these tests uses.
class ContactRecorder2D : public Behaviour
{
  public:
    typedef Behaviour Super;
    static constexpr int32_t kClassID = ClassID_AudioReverbZone;
    static const char* GetClassStringStatic() { return "AudioReverbZone"; }
    int32_t GetClassID() const override { return kClassID; }

    explicit ContactRecorder2D(MemoryLabel label) : Behaviour(label) {}
    void JoinUpdateLists() override {}
    void LeaveUpdateLists() override {}

    static std::vector<ContactMessage>& Log();
    // Runs inside each delivery, after it is recorded.
    static void (*onMessage)(ContactRecorder2D& receiver, const ContactMessage& message);
};

void RegisterContactRecorder2D();

struct Physics2DFixture : GameObjectFixture
{
    void SetUp() override;
    void TearDown() override;

    // A game object at the position with, in order, an optional rigidbody, a box collider and
    // a recorder.
    GameObject* NewBox(const char* name, const Vector3f& position, bool withRigidbody,
                       const Vector2f& size = Vector2f(1, 1), bool trigger = false, int32_t layer = 0);
    GameObject* NewCircle(const char* name, const Vector3f& position, bool withRigidbody, float radius,
                          PhysicsMaterial2D* material = nullptr);
    void Step(int count = 1);

    static Rigidbody2D* RigidbodyOf(GameObject* gameObject)
    {
        return static_cast<Rigidbody2D*>(gameObject->QueryComponentByExactClassID(ClassID_Rigidbody2D));
    }
    template <class T> static T* ColliderOf(GameObject* gameObject)
    {
        return static_cast<T*>(gameObject->QueryComponentDerivedFrom(ClassID_Collider2D));
    }
    static std::vector<std::string> Messages(const char* receiver = nullptr);

    TimeManager* time = nullptr;
    Physics2DSettings* settings = nullptr;
    LogCapture log;
};
