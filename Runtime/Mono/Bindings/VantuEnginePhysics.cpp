// Internal calls of VantuEngine.Physics, Rigidbody, Collider, BoxCollider and SphereCollider:
// world and collider ray casts whose hit records cross to managed code with their collider
// replaced by its managed wrapper, and the few collider and body settings scripts change.
#include <mono/metadata/object.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Mono/Bindings/RaycastHitConversion.h"
#include "Runtime/Rendering/AABB.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// The managed hit keeps the record's fields in order; the collider reference comes last.
constexpr size_t kHitColliderOffset = offsetof(RaycastHit, collider);
static_assert(kHitColliderOffset == 10 * sizeof(float), "the hit's values come first");

// Directions not longer than this give no hit.
constexpr float kMinimumDirectionLength = 0.00001f;

struct ScriptRay
{
    Vector3f origin;
    Vector3f direction;
};

MonoObject* WrapperOf(Object* object)
{
    return object ? GetScriptingWrapper(object) : nullptr;
}

// Copies a native hit into a managed one (in an array or behind a reference), the collider
// stored as the given managed object through the write barrier.
void StoreHit(void* managed, const RaycastHit& hit, MonoObject* collider)
{
    std::memcpy(managed, &hit, kHitColliderOffset);
    mono_gc_wbarrier_generic_store(static_cast<char*>(managed) + kHitColliderOffset, collider);
}

void ClearHitCollider(void* managed)
{
    mono_gc_wbarrier_generic_store(static_cast<char*>(managed) + kHitColliderOffset, nullptr);
}

bool NormalizedDirection(const Vector3f& direction, Vector3f& normalized)
{
    const float length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (!(length > kMinimumDirectionLength))
        return false;
    normalized = direction / length;
    return true;
}

float FiniteDistance(float distance)
{
    return distance == INFINITY ? FLT_MAX : distance;
}

MonoClass* RaycastHitClass()
{
    MonoManager* mono = GetMonoManager();
    MonoClass* hitClass = mono ? mono->GetCommonClasses().raycastHit : nullptr;
    if (!hitClass || size_t(mono_class_value_size(hitClass, nullptr)) != sizeof(RaycastHit))
        return nullptr;
    return hitClass;
}
} // namespace

MonoArray* ConvertRaycastHitsToArray(const std::vector<RaycastHit>& hits)
{
    MonoClass* hitClass = RaycastHitClass();
    if (!hitClass)
        return nullptr;
    MonoArray* result = mono_array_new(mono_domain_get(), hitClass, hits.size());
    for (size_t i = 0; i < hits.size(); ++i)
        StoreHit(GetScriptingArrayElementAddress(result, uint32_t(i), sizeof(RaycastHit)), hits[i],
                 WrapperOf(hits[i].collider));
    return result;
}

namespace
{
VANTU_BINDING MonoBoolean Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin,
                                                                        const Vector3f* direction,
                                                                        void* hitInfo, float distance,
                                                                        int32_t layerMask)
{
    ThrowIfNotMainThread("Internal_Raycast");
    ClearHitCollider(hitInfo);
    Vector3f normalized;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!manager || !NormalizedDirection(*direction, normalized))
        return false;
    RaycastHit hit;
    if (!manager->Raycast(*origin, normalized, FiniteDistance(distance), hit, uint32_t(layerMask)) ||
        !hit.collider)
        return false;
    StoreHit(hitInfo, hit, WrapperOf(hit.collider));
    return true;
}

VANTU_BINDING MonoArray* Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin,
                                                                 const Vector3f* direction, float distance,
                                                                 int32_t layerMask)
{
    ThrowIfNotMainThread("RaycastAll");
    Vector3f normalized;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!manager || !NormalizedDirection(*direction, normalized))
    {
        MonoClass* hitClass = RaycastHitClass();
        return hitClass ? mono_array_new(mono_domain_get(), hitClass, 0) : nullptr;
    }
    // The manager's list is reused by every call; the managed array is a copy.
    return ConvertRaycastHitsToArray(
        manager->RaycastAll(*origin, normalized, FiniteDistance(distance), uint32_t(layerMask)));
}

VANTU_BINDING void Rigidbody_CUSTOM_set_useGravity(MonoObject* self, MonoBoolean value)
{
    GetReceiverOrRaise<Rigidbody>(self, ClassID_Rigidbody, "set_useGravity")
        .SetUseGravity(BindingBool(value));
}

VANTU_BINDING void Rigidbody_CUSTOM_set_isKinematic(MonoObject* self, MonoBoolean value)
{
    GetReceiverOrRaise<Rigidbody>(self, ClassID_Rigidbody, "set_isKinematic")
        .SetIsKinematic(BindingBool(value));
}

VANTU_BINDING MonoBoolean Collider_CUSTOM_get_enabled(MonoObject* self)
{
    return ToBindingBool(GetReceiverOrRaise<Collider>(self, ClassID_Collider, "get_enabled").GetEnabled());
}

VANTU_BINDING void Collider_CUSTOM_set_enabled(MonoObject* self, MonoBoolean value)
{
    GetReceiverOrRaise<Collider>(self, ClassID_Collider, "set_enabled").SetEnabled(BindingBool(value));
}

VANTU_BINDING MonoObject* Collider_CUSTOM_get_attachedRigidbody(MonoObject* self)
{
    return WrapperOf(
        GetReceiverOrRaise<Collider>(self, ClassID_Collider, "get_attachedRigidbody").GetAttachedRigidbody());
}

VANTU_BINDING void Collider_CUSTOM_set_isTrigger(MonoObject* self, MonoBoolean value)
{
    GetReceiverOrRaise<Collider>(self, ClassID_Collider, "set_isTrigger").SetIsTrigger(BindingBool(value));
}

VANTU_BINDING Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self,
                                                                          const Vector3f* position)
{
    Collider& collider = GetReceiverOrRaise<Collider>(self, ClassID_Collider, "ClosestPointOnBounds");
    float sqrDistance = 0;
    return collider.ClosestPointOnBounds(*position, sqrDistance);
}

VANTU_BINDING void Collider_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    *value = GetReceiverOrRaise<Collider>(self, ClassID_Collider, "INTERNAL_get_bounds").GetBounds();
}

VANTU_BINDING MonoBoolean Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(MonoObject* self,
                                                                         const ScriptRay* ray, void* hitInfo,
                                                                         float distance)
{
    Collider& collider = GetReceiverOrRaise<Collider>(self, ClassID_Collider, "Internal_Raycast");
    ClearHitCollider(hitInfo);
    RaycastHit hit;
    if (!collider.Raycast(ray->origin, ray->direction, distance, hit))
        return false;
    StoreHit(hitInfo, hit, self);
    return true;
}

VANTU_BINDING void BoxCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    *value = GetReceiverOrRaise<BoxCollider>(self, ClassID_BoxCollider, "INTERNAL_get_center").GetCenter();
}

VANTU_BINDING void BoxCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f* value)
{
    GetReceiverOrRaise<BoxCollider>(self, ClassID_BoxCollider, "INTERNAL_set_center").SetCenter(*value);
}

VANTU_BINDING void BoxCollider_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f* value)
{
    GetReceiverOrRaise<BoxCollider>(self, ClassID_BoxCollider, "INTERNAL_set_size").SetSize(*value);
}

VANTU_BINDING void SphereCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f* value)
{
    GetReceiverOrRaise<SphereCollider>(self, ClassID_SphereCollider, "INTERNAL_set_center").SetCenter(*value);
}

VANTU_BINDING void SphereCollider_CUSTOM_set_radius(MonoObject* self, float value)
{
    GetReceiverOrRaise<SphereCollider>(self, ClassID_SphereCollider, "set_radius").SetRadius(value);
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_BoxCollider_INTERNAL_get_center,
                    "VantuEngine.BoxCollider::INTERNAL_get_center", BoxCollider_CUSTOM_INTERNAL_get_center)
VANTU_INTERNAL_CALL(VantuEngine_BoxCollider_INTERNAL_set_center,
                    "VantuEngine.BoxCollider::INTERNAL_set_center", BoxCollider_CUSTOM_INTERNAL_set_center)
VANTU_INTERNAL_CALL(VantuEngine_BoxCollider_INTERNAL_set_size, "VantuEngine.BoxCollider::INTERNAL_set_size",
                    BoxCollider_CUSTOM_INTERNAL_set_size)
VANTU_INTERNAL_CALL(VantuEngine_Collider_get_enabled, "VantuEngine.Collider::get_enabled",
                    Collider_CUSTOM_get_enabled)
VANTU_INTERNAL_CALL(VantuEngine_Collider_set_enabled, "VantuEngine.Collider::set_enabled",
                    Collider_CUSTOM_set_enabled)
VANTU_INTERNAL_CALL(VantuEngine_Collider_get_attachedRigidbody, "VantuEngine.Collider::get_attachedRigidbody",
                    Collider_CUSTOM_get_attachedRigidbody)
VANTU_INTERNAL_CALL(VantuEngine_Collider_set_isTrigger, "VantuEngine.Collider::set_isTrigger",
                    Collider_CUSTOM_set_isTrigger)
VANTU_INTERNAL_CALL(VantuEngine_Collider_INTERNAL_CALL_ClosestPointOnBounds,
                    "VantuEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds",
                    Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds)
VANTU_INTERNAL_CALL(VantuEngine_Collider_INTERNAL_get_bounds, "VantuEngine.Collider::INTERNAL_get_bounds",
                    Collider_CUSTOM_INTERNAL_get_bounds)
VANTU_INTERNAL_CALL(VantuEngine_Collider_INTERNAL_CALL_Internal_Raycast,
                    "VantuEngine.Collider::INTERNAL_CALL_Internal_Raycast",
                    Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast)
VANTU_INTERNAL_CALL(VantuEngine_Physics_INTERNAL_CALL_Internal_Raycast,
                    "VantuEngine.Physics::INTERNAL_CALL_Internal_Raycast",
                    Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast)
VANTU_INTERNAL_CALL(VantuEngine_Physics_INTERNAL_CALL_RaycastAll,
                    "VantuEngine.Physics::INTERNAL_CALL_RaycastAll", Physics_CUSTOM_INTERNAL_CALL_RaycastAll)
VANTU_INTERNAL_CALL(VantuEngine_Rigidbody_set_useGravity, "VantuEngine.Rigidbody::set_useGravity",
                    Rigidbody_CUSTOM_set_useGravity)
VANTU_INTERNAL_CALL(VantuEngine_Rigidbody_set_isKinematic, "VantuEngine.Rigidbody::set_isKinematic",
                    Rigidbody_CUSTOM_set_isKinematic)
VANTU_INTERNAL_CALL(VantuEngine_SphereCollider_INTERNAL_set_center,
                    "VantuEngine.SphereCollider::INTERNAL_set_center",
                    SphereCollider_CUSTOM_INTERNAL_set_center)
VANTU_INTERNAL_CALL(VantuEngine_SphereCollider_set_radius, "VantuEngine.SphereCollider::set_radius",
                    SphereCollider_CUSTOM_set_radius)
