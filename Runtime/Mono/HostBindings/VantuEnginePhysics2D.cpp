// Internal calls of VantuEngine.Physics2D, Collider2D and BoxCollider2D, and the managed
// Collision2D that the 2D collision messages hand to scripts.
#include <mono/metadata/object.h>

#include <cstring>

#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/HostBindings/VantuEnginePhysics2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingClassQueries.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// The managed hit keeps the record's eight floats and then the collider reference.
constexpr size_t kHitColliderOffset = offsetof(RaycastHit2D, collider);
// Eight four-byte floats put the collider at byte 32. The hit copy below relies on this: the bytes
// before the offset are plain data, and the reference at it needs a separate store.
static_assert(kHitColliderOffset == 8 * sizeof(float), "the hit's floats come first");

MonoObject* WrapperOf(Object* object)
{
    return object ? GetScriptingWrapper(object) : nullptr;
}

// The offset of a field inside an unboxed element of a value type.
size_t ValueFieldOffset(MonoClass* klass, const char* name)
{
    // The runtime counts the object header in field offsets even for value types, but array
    // elements have no header. With a 16-byte header, a reported offset of 24 becomes 8 within the
    // element.
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    return field ? size_t(mono_field_get_offset(field)) - sizeof(MonoObject) : 0;
}

// The runtime's setter takes a reference field's object itself but a value field's address, so the
// caller must pass whichever fits the field. An unknown name is skipped silently.
void SetField(MonoObject* object, const char* name, void* value)
{
    if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name))
        mono_field_set_value(object, field, value);
}

VANTU_BINDING void Physics2D_CUSTOM_set_velocityIterations(int32_t count)
{
    ThrowIfNotMainThread("set_velocityIterations");
    // Without the settings object the call does nothing; the count is passed on as it came, with
    // no range check here.
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetVelocityIterations(count);
}

VANTU_BINDING void Physics2D_CUSTOM_set_positionIterations(int32_t count)
{
    ThrowIfNotMainThread("set_positionIterations");
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetPositionIterations(count);
}

// Read straight from the memory the caller points at, so the order and types of these fields are
// part of the call's contract.
struct ScriptRay
{
    Vector3f origin;
    Vector3f direction;
};

VANTU_BINDING int32_t Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(const ScriptRay* ray,
                                                                                MonoArray* results,
                                                                                float distance,
                                                                                int32_t layerMask)
{
    // Raised first, while the frame owns nothing: the hit list created further down would not be
    // destroyed by an unwinding exception.
    ThrowIfNotMainThread("GetRayIntersectionNonAlloc");
    Physics2DManager* manager = GetPhysics2DManager();
    const uint32_t length = results ? GetScriptingArrayLengthNoNullCheck(results) : 0;
    MonoManager* mono = GetMonoManager();
    MonoClass* hitClass = mono ? mono->GetCommonClasses().raycastHit2D : nullptr;
    // The copy loop writes raw bytes into the array, so the element class and its unboxed size
    // must both agree with the native record. Anything else, including a null or empty array,
    // reports zero hits.
    if (!manager || length == 0 || !hitClass ||
        mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(results))) !=
            hitClass ||
        size_t(mono_class_value_size(hitClass, nullptr)) != sizeof(RaycastHit2D))
        return 0;
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    manager->GetRayIntersection(ray->origin, ray->direction, distance, layerMask, hits);
    // The caller's array is never grown. With room for 4 and 7 hits, 4 are written; with 2 hits, 2
    // are written and elements 2 and 3 keep what they held.
    const uint32_t count = std::min<uint32_t>(length, uint32_t(hits.size()));
    for (uint32_t i = 0; i < count; ++i)
    {
        char* element = static_cast<char*>(GetScriptingArrayElementAddress(results, i, sizeof(RaycastHit2D)));
        std::memcpy(element, &hits[i], kHitColliderOffset);
        // The collider is a managed reference, so it goes through the collector's write barrier; a
        // plain copy could leave the collector unaware of it.
        mono_gc_wbarrier_generic_store(element + kHitColliderOffset, WrapperOf(hits[i].collider));
    }
    return int32_t(count);
}

VANTU_BINDING MonoObject* Physics2D_CUSTOM_INTERNAL_CALL_OverlapPoint(const Vector2f* point,
                                                                      int32_t layerMask, float minDepth,
                                                                      float maxDepth)
{
    ThrowIfNotMainThread("OverlapPoint");
    Physics2DManager* manager = GetPhysics2DManager();
    // Null stands both for a missing manager and for no collider at the point.
    return manager ? WrapperOf(manager->OverlapPoint(*point, layerMask, minDepth, maxDepth)) : nullptr;
}

VANTU_BINDING MonoArray* Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointAll(const Vector2f* point,
                                                                        int32_t layerMask, float minDepth,
                                                                        float maxDepth)
{
    ThrowIfNotMainThread("OverlapPointAll");
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    // Without a manager the list stays empty, which leads to a zero-length array; null comes back
    // only when the element class is missing.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->OverlapPointAll(*point, layerMask, minDepth, maxDepth, found);
    MonoClass* elementClass = GetScriptingClassForClassID(ClassID_Collider2D);
    if (!elementClass)
        return nullptr;
    MonoArray* result = mono_array_new(mono_domain_get(), elementClass, found.size());
    for (size_t i = 0; i < found.size(); ++i)
        SetScriptingArrayElement(result, uint32_t(i), WrapperOf(found[i]));
    return result;
}

// The receiver lookup checks the thread before it resolves the object, and its class ID admits any
// collider derived from Collider2D.
VANTU_BINDING void Collider2D_CUSTOM_set_isTrigger(MonoObject* self, MonoBoolean value)
{
    GetReceiverOrRaise<Collider2D>(self, ClassID_Collider2D, "set_isTrigger")
        .SetIsTrigger(BindingBool(value));
}

VANTU_BINDING MonoObject* Collider2D_CUSTOM_get_attachedRigidbody(MonoObject* self)
{
    return WrapperOf(GetReceiverOrRaise<Collider2D>(self, ClassID_Collider2D, "get_attachedRigidbody")
                         .GetAttachedRigidbody());
}

// The vector arrives by pointer, and the receiver is asked for by the box class ID because the
// cast needs exactly that kind of collider.
VANTU_BINDING void BoxCollider2D_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector2f* value)
{
    GetReceiverOrRaise<BoxCollider2D>(self, ClassID_BoxCollider2D, "INTERNAL_set_center").SetCenter(*value);
}

VANTU_BINDING void BoxCollider2D_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector2f* value)
{
    GetReceiverOrRaise<BoxCollider2D>(self, ClassID_BoxCollider2D, "INTERNAL_set_size").SetSize(*value);
}
} // namespace

// Builds the collision as one side sees it: the record names sides A and B, and the receiver gets
// the other side's rigidbody and collider. Null means the managed classes are unavailable or the
// object could not be made.
MonoObject* BuildCollision2D(const ContactEntry2D& record)
{
    MonoManager* mono = GetMonoManager();
    if (!mono || !mono->GetCommonClasses().collision2D || !mono->GetCommonClasses().contactPoint2D)
        return nullptr;
    MonoClass* contactClass = mono->GetCommonClasses().contactPoint2D;
    MonoObject* collision = NewScriptingObject(mono->GetCommonClasses().collision2D);
    if (!collision)
        return nullptr;
    const bool receiverIsA = record.receiverIsA != 0;
    Rigidbody2D* rigidbody = receiverIsA ? record.rigidbodyB : record.rigidbodyA;
    Collider2D* collider = receiverIsA ? record.colliderB : record.colliderA;
    Collider2D* other = receiverIsA ? record.colliderA : record.colliderB;
    // Vectors are flipped when the receiver is A, so a recorded normal with y 1 reaches A with y
    // -1 and reaches B unchanged. The relative velocity uses the same sign.
    const float sign = receiverIsA ? -1.0f : 1.0f;
    MonoObject* rigidbodyWrapper = WrapperOf(rigidbody);
    MonoObject* colliderWrapper = WrapperOf(collider);
    MonoObject* otherWrapper = WrapperOf(other);

    // Keeps the index into the record's points at 0 or 1: a count of 5 gives two contacts, a
    // negative one gives an empty array.
    const int count = std::clamp(record.pointCount, 0, 2);
    MonoArray* contacts = mono_array_new(mono_domain_get(), contactClass, uintptr_t(count));
    // The stride and the offsets come from the runtime, so the managed struct's layout is not
    // assumed; one lookup before the loop serves every contact.
    const size_t elementSize = size_t(mono_class_array_element_size(contactClass));
    const size_t pointOffset = ValueFieldOffset(contactClass, "m_Point");
    const size_t normalOffset = ValueFieldOffset(contactClass, "m_Normal");
    const size_t colliderOffset = ValueFieldOffset(contactClass, "m_Collider");
    const size_t otherOffset = ValueFieldOffset(contactClass, "m_OtherCollider");
    const Vector2f normal(record.normal.x * sign, record.normal.y * sign);
    for (int i = 0; i < count; ++i)
    {
        char* element =
            static_cast<char*>(GetScriptingArrayElementAddress(contacts, uint32_t(i), elementSize));
        std::memcpy(element + pointOffset, &record.points[i], sizeof(Vector2f));
        std::memcpy(element + normalOffset, &normal, sizeof(Vector2f));
        mono_gc_wbarrier_generic_store(element + colliderOffset, colliderWrapper);
        mono_gc_wbarrier_generic_store(element + otherOffset, otherWrapper);
    }
    Vector2f relative(record.relativeVelocity.x * sign, record.relativeVelocity.y * sign);
    SetField(collision, "m_Rigidbody", rigidbodyWrapper);
    SetField(collision, "m_Collider", colliderWrapper);
    SetField(collision, "m_Contacts", contacts);
    SetField(collision, "m_RelativeVelocity", &relative);
    return collision;
}

// Each use of the macro defines a function that hands a name and an address to the current adder,
// and nothing is registered until it is called. The stubs stand outside the unnamed namespace so
// that other files can link to them, while the bindings themselves stay local.
VANTU_INTERNAL_CALL(VantuEngine_BoxCollider2D_INTERNAL_set_center,
                    "VantuEngine.BoxCollider2D::INTERNAL_set_center",
                    BoxCollider2D_CUSTOM_INTERNAL_set_center)
VANTU_INTERNAL_CALL(VantuEngine_BoxCollider2D_INTERNAL_set_size,
                    "VantuEngine.BoxCollider2D::INTERNAL_set_size", BoxCollider2D_CUSTOM_INTERNAL_set_size)
VANTU_INTERNAL_CALL(VantuEngine_Collider2D_set_isTrigger, "VantuEngine.Collider2D::set_isTrigger",
                    Collider2D_CUSTOM_set_isTrigger)
VANTU_INTERNAL_CALL(VantuEngine_Collider2D_get_attachedRigidbody,
                    "VantuEngine.Collider2D::get_attachedRigidbody", Collider2D_CUSTOM_get_attachedRigidbody)
VANTU_INTERNAL_CALL(VantuEngine_Physics2D_set_velocityIterations,
                    "VantuEngine.Physics2D::set_velocityIterations", Physics2D_CUSTOM_set_velocityIterations)
VANTU_INTERNAL_CALL(VantuEngine_Physics2D_set_positionIterations,
                    "VantuEngine.Physics2D::set_positionIterations", Physics2D_CUSTOM_set_positionIterations)
VANTU_INTERNAL_CALL(VantuEngine_Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc,
                    "VantuEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc",
                    Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc)
VANTU_INTERNAL_CALL(VantuEngine_Physics2D_INTERNAL_CALL_OverlapPoint,
                    "VantuEngine.Physics2D::INTERNAL_CALL_OverlapPoint",
                    Physics2D_CUSTOM_INTERNAL_CALL_OverlapPoint)
VANTU_INTERNAL_CALL(VantuEngine_Physics2D_INTERNAL_CALL_OverlapPointAll,
                    "VantuEngine.Physics2D::INTERNAL_CALL_OverlapPointAll",
                    Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointAll)
