/*
 * Builds the managed objects that scripts receive for a collision or a character controller's
 * touch. A report is stored once, from side 0's point of view, and is turned round here when side
 * 1 is the receiver. Native objects become their scripting wrappers, and the managed fields are
 * found by name at run time, so a renamed managed field must be renamed here too.
 */
#include "Runtime/Physics/ManagedCollision.h"

#include <cstring>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionReports.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
MonoObject* WrapperOf(Object* object)
{
    return object ? GetScriptingWrapper(object) : nullptr;
}

// The offset of a field inside an unboxed element of a value type.
size_t ValueFieldOffset(MonoClass* klass, const char* name)
{
    // Mono counts a field's offset from the start of the boxed object, header included, but array
    // elements have no header. With a 16-byte header, a field reported at 16 lies at 0 in the
    // element.
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    return field ? size_t(mono_field_get_offset(field)) - sizeof(MonoObject) : 0;
}

void SetField(MonoObject* object, const char* name, void* value)
{
    // Mono wants the address of the data for a value-type field but the object itself for a
    // reference field, so callers pass &relative but plain rigidbody. A name the class lacks is
    // skipped.
    if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name))
        mono_field_set_value(object, field, value);
}
} // namespace

MonoObject* ConvertCollisionToManaged(const CollisionReport& report)
{
    MonoManager* mono = GetMonoManager();
    if (!mono || !mono->GetCommonClasses().collision || !mono->GetCommonClasses().contactPoint)
        return nullptr;
    MonoClass* contactClass = mono->GetCommonClasses().contactPoint;
    MonoObject* collision = NewScriptingObject(mono->GetCommonClasses().collision);
    if (!collision)
        return nullptr;
    // The receiving side sees the other one; the stored velocity is side 0's minus side 1's.
    const int other = report.side == 1 ? 0 : 1;
    // With velocities 3 and 1 along x for sides 0 and 1, the report stores 2. Side 0 gets -2, the
    // other's velocity as seen from it, and side 1 gets 2.
    const float sign = report.side == 1 ? 1.0f : -1.0f;
    Vector3f relative = report.relativeVelocity * sign;
    MonoObject* rigidbody = WrapperOf(report.rigidbody[other]);
    MonoObject* collider = WrapperOf(report.collider[other]);

    MonoArray* contacts = mono_array_new(mono_domain_get(), contactClass, report.contacts.size());
    // The contacts lie in the array as unboxed structs, so each is written in place through its
    // element size and field offsets.
    const size_t elementSize = size_t(mono_class_array_element_size(contactClass));
    const size_t pointOffset = ValueFieldOffset(contactClass, "m_Point");
    const size_t normalOffset = ValueFieldOffset(contactClass, "m_Normal");
    const size_t thisOffset = ValueFieldOffset(contactClass, "m_ThisCollider");
    const size_t otherOffset = ValueFieldOffset(contactClass, "m_OtherCollider");
    for (size_t i = 0; i < report.contacts.size(); ++i)
    {
        const ContactPointReport& contact = report.contacts[i];
        char* element =
            static_cast<char*>(GetScriptingArrayElementAddress(contacts, uint32_t(i), elementSize));
        const Vector3f normal = report.side == 1 ? -contact.normal : contact.normal;
        Collider* thisCollider = report.side == 1 ? contact.collider1 : contact.collider0;
        Collider* otherCollider = report.side == 1 ? contact.collider0 : contact.collider1;
        std::memcpy(element + pointOffset, &contact.point, sizeof(Vector3f));
        std::memcpy(element + normalOffset, &normal, sizeof(Vector3f));
        // References written into the managed heap must go through the collector's write barrier.
        // The plain floats above need none and are copied directly.
        mono_gc_wbarrier_generic_store(element + thisOffset, WrapperOf(thisCollider));
        mono_gc_wbarrier_generic_store(element + otherOffset, WrapperOf(otherCollider));
    }
    SetField(collision, "m_RelativeVelocity", &relative);
    SetField(collision, "m_Rigidbody", rigidbody);
    SetField(collision, "m_Collider", collider);
    SetField(collision, "m_Contacts", contacts);
    return collision;
}

MonoObject* NewControllerColliderHit(CharacterController& controller, Collider* collider,
                                     const Vector3f& point, const Vector3f& normal, const Vector3f& direction,
                                     float length)
{
    MonoManager* mono = GetMonoManager();
    MonoClass* hitClass = mono ? mono->GetCommonClasses().controllerColliderHit : nullptr;
    // A missing manager, a missing class and a failed allocation all end in the same null result.
    MonoObject* hit = hitClass ? NewScriptingObject(hitClass) : nullptr;
    if (!hit)
        return nullptr;
    Vector3f values[3] = {point, normal, direction};
    int32_t push = 0;
    SetField(hit, "m_Controller", WrapperOf(&controller));
    SetField(hit, "m_Collider", WrapperOf(collider));
    SetField(hit, "m_Point", &values[0]);
    SetField(hit, "m_Normal", &values[1]);
    SetField(hit, "m_MoveDirection", &values[2]);
    SetField(hit, "m_MoveLength", &length);
    SetField(hit, "m_Push", &push);
    return hit;
}
