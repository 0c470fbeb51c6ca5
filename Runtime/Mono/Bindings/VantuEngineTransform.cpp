// Internal calls of VantuEngine.Transform: positions, rotations and scales in local and world
// space, matrices, conversions and the hierarchy. Value types cross by address with the
// native layouts (Vector3f, Quaternionf, Matrix4x4f); the transform sends its own change
// notifications.
#include <string>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Each call resolves the script object to its native Transform here, passing its own name for the
// error, and forwards to one method of it. Values are read from and written to addresses supplied
// by the script, while related transforms are returned as their managed wrappers. No state is kept
// between calls; pose and hierarchy live in the native transform. The calls with logic of their
// own are LookAt, which picks between two ways of turning, DetachChildren, which loops until no
// child is left or one refuses, and GetChild, which checks its index.
Transform& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<Transform>(self, ClassID_Transform, name);
}

// The address receives a value only after the receiver has been resolved, so a failed lookup
// leaves the script's variable as it was. The other getters that take an address behave the same
// way.
VANTU_BINDING void Transform_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector3f* value)
{
    *value = Receiver(self, "INTERNAL_get_position").GetPosition();
}

// World space: for a transform with a parent this is not the number that the local position holds.
// The change notification comes from the transform, so none is sent here.
VANTU_BINDING void Transform_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f* value)
{
    Receiver(self, "INTERNAL_set_position").SetPosition(*value);
}

// Relative to the parent; for a root it equals the world position.
VANTU_BINDING void Transform_CUSTOM_INTERNAL_get_localPosition(MonoObject* self, Vector3f* value)
{
    *value = Receiver(self, "INTERNAL_get_localPosition").GetLocalPosition();
}

VANTU_BINDING void Transform_CUSTOM_INTERNAL_set_localPosition(MonoObject* self, const Vector3f* value)
{
    Receiver(self, "INTERNAL_set_localPosition").SetLocalPosition(*value);
}

// Another view of the rotation that get_localRotation returns as a quaternion. Different angle
// triples can describe the same rotation, so scripts should not rely on reading back exactly what
// they set.
VANTU_BINDING void Transform_CUSTOM_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f* value)
{
    *value = Receiver(self, "INTERNAL_get_localEulerAngles").GetLocalEulerAngles();
}

VANTU_BINDING void Transform_CUSTOM_INTERNAL_set_localEulerAngles(MonoObject* self, const Vector3f* value)
{
    Receiver(self, "INTERNAL_set_localEulerAngles").SetLocalEulerAngles(*value);
}

VANTU_BINDING void Transform_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
{
    *value = Receiver(self, "INTERNAL_get_rotation").GetRotation();
}

// Nothing is normalised at this level; the quaternion reaches the transform as the script supplied
// it.
VANTU_BINDING void Transform_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf* value)
{
    Receiver(self, "INTERNAL_set_rotation").SetRotation(*value);
}

// Relative to the parent, so turning the parent changes the world rotation but not this one.
VANTU_BINDING void Transform_CUSTOM_INTERNAL_get_localRotation(MonoObject* self, Quaternionf* value)
{
    *value = Receiver(self, "INTERNAL_get_localRotation").GetLocalRotation();
}

VANTU_BINDING void Transform_CUSTOM_INTERNAL_set_localRotation(MonoObject* self, const Quaternionf* value)
{
    Receiver(self, "INTERNAL_set_localRotation").SetLocalRotation(*value);
}

VANTU_BINDING void Transform_CUSTOM_INTERNAL_get_localScale(MonoObject* self, Vector3f* value)
{
    *value = Receiver(self, "INTERNAL_get_localScale").GetLocalScale();
}

// Zero and negative factors are passed on unchanged. There is no setter for the world scale, so
// this is how scripts change size.
VANTU_BINDING void Transform_CUSTOM_INTERNAL_set_localScale(MonoObject* self, const Vector3f* value)
{
    Receiver(self, "INTERNAL_set_localScale").SetLocalScale(*value);
}

VANTU_BINDING MonoObject* Transform_CUSTOM_get_parent(MonoObject* self)
{
    // A root has no parent, and that null goes to the wrapper lookup like any other result.
    return GetScriptingWrapper(Receiver(self, "get_parent").GetParent());
}

// A null or destroyed parent makes the transform a root; the world pose stays.
VANTU_BINDING void Transform_CUSTOM_set_parent(MonoObject* self, MonoObject* parent)
{
    // The receiver is resolved before the parent, so a dead transform raises whatever the parent
    // is.
    Transform& transform = Receiver(self, "set_parent");
    // This lookup does not raise, which is what lets a script pass null to detach the transform.
    Object* newParent = TryGetNativeObjectFromScriptingWrapper(parent, ClassID_Transform);
    // Keeping the world pose means the local one is recomputed: a root at (5, 0, 0) moved under an
    // unrotated, unscaled parent at (2, 0, 0) ends with local position (3, 0, 0). Whether the move
    // was accepted is not reported to the script; it can read the parent back.
    transform.SetParent(static_cast<Transform*>(newParent), Transform::kWorldPositionStays);
}

// The inverse direction of the matrix below: it takes world points into this transform's space.
VANTU_BINDING void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = Receiver(self, "INTERNAL_get_worldToLocalMatrix").GetWorldToLocalMatrix();
}

// Sixteen floats are written through the address, so the script must supply a whole matrix.
VANTU_BINDING void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = Receiver(self, "INTERNAL_get_localToWorldMatrix").GetLocalToWorldMatrix();
}

// About the world axis through the transform's own position; radians. A near-zero axis changes
// nothing.
VANTU_BINDING void Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal(MonoObject* self, const Vector3f* axis,
                                                                       float angle)
{
    // The angle is not converted: a quarter turn is about 1.5708, and a script that thinks in
    // degrees must convert before calling. RotateAround further down ends in the same native
    // method.
    Receiver(self, "RotateAroundInternal").RotateAround(*axis, angle);
}

// Forward (+z) from the transform's position towards the target. Where no look rotation
// exists for the up vector, the shortest turn of +z onto the direction; a target within 1e-5
// of the position leaves the rotation as it is.
void LookAt(Transform& transform, const Vector3f& target, const Vector3f& up)
{
    // From the position to the target, not the reverse: from (0, 0, 2) to (0, 0, 5) it is (0, 0,
    // 3), which keeps +z facing the target.
    const Vector3f direction = target - transform.GetPosition();
    Quaternionf rotation = Quaternionf::identity();
    // The up vector settles the roll about the viewing direction. The result is used only on
    // success; after a failure the code below works from the direction alone.
    if (LookRotationToQuaternion(direction, up, &rotation))
    {
        transform.SetRotation(rotation);
        return;
    }
    const float length = Magnitude(direction);
    // Must come before the division below: for a target at the transform's own position the length
    // is 0 and the direction would have no usable value.
    if (length <= 0.00001f)
        return;
    // Takes a unit vector, hence the division. If the look rotation fails for direction (0, 4, 0),
    // the length is 4, the unit direction (0, 1, 0), and +z is turned by 90 degrees onto +y. Up
    // plays no part here, so the roll is whatever the shortest turn gives.
    transform.SetRotation(FromToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), direction / length));
}

VANTU_BINDING void Transform_CUSTOM_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f* worldPosition,
                                                         const Vector3f* worldUp)
{
    // Both vectors are in world space, since the target is compared with the world position. The
    // up vector has no default here; the script must always supply one.
    LookAt(Receiver(self, "LookAt"), *worldPosition, *worldUp);
}

// The result is returned by value, unlike the property getters, which write through an address.
// The managed declaration has to follow the same convention.
VANTU_BINDING Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(MonoObject* self,
                                                                         const Vector3f* direction)
{
    return Receiver(self, "TransformDirection").TransformDirection(*direction);
}

// Takes a world direction into local space, undoing TransformDirection.
VANTU_BINDING Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(MonoObject* self,
                                                                                const Vector3f* direction)
{
    return Receiver(self, "InverseTransformDirection").InverseTransformDirection(*direction);
}

VANTU_BINDING Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(MonoObject* self,
                                                                     const Vector3f* position)
{
    // A point takes on the transform's position as well: with the transform at (1, 2, 3),
    // unrotated and unscaled, local (1, 0, 0) becomes (2, 2, 3).
    return Receiver(self, "TransformPoint").TransformPoint(*position);
}

VANTU_BINDING Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(MonoObject* self,
                                                                            const Vector3f* position)
{
    // The reverse of TransformPoint: in the same setting world (2, 2, 3) comes back as (1, 0, 0).
    // A scale of zero on an axis has no true inverse, as distinct local points then share one
    // world point.
    return Receiver(self, "InverseTransformPoint").InverseTransformPoint(*position);
}

VANTU_BINDING MonoObject* Transform_CUSTOM_get_root(MonoObject* self)
{
    // Scripts receive the managed wrapper, never the native pointer.
    return GetScriptingWrapper(Receiver(self, "get_root").GetRoot());
}

VANTU_BINDING int32_t Transform_CUSTOM_get_childCount(MonoObject* self)
{
    // The same number that GetChild checks its index against, so valid indices run from 0 to one
    // less than this.
    return Receiver(self, "get_childCount").GetChildrenCount();
}

// A child whose game object refuses the move (being destroyed or activated) ends the loop: it
// would stay first for ever.
VANTU_BINDING void Transform_CUSTOM_DetachChildren(MonoObject* self)
{
    Transform& transform = Receiver(self, "DetachChildren");
    while (transform.GetChildrenCount() > 0)
    {
        // The first child is taken each time because a successful detach shortens the list.
        // Counting upwards would skip some: with A, B and C, removing A moves B to index 0, and
        // index 1 would then be C.
        Transform* child = transform.GetChild(0);
        // Children detached before the refusal stay detached, so the transform can be left with
        // some of its children. Each one keeps its world pose as it becomes a root.
        if (!child || !child->SetParent(nullptr, Transform::kWorldPositionStays))
            break;
    }
}

VANTU_BINDING void Transform_CUSTOM_SetAsFirstSibling(MonoObject* self)
{
    // Moves the transform within its parent's list; siblings that stood before it shift back by
    // one place.
    Receiver(self, "SetAsFirstSibling").SetAsFirstSibling();
}

VANTU_BINDING void Transform_CUSTOM_SetAsLastSibling(MonoObject* self)
{
    // Changes the order only, not the parent or the pose.
    Receiver(self, "SetAsLastSibling").SetAsLastSibling();
}

// Indices beyond either end are clamped by the transform.
VANTU_BINDING void Transform_CUSTOM_SetSiblingIndex(MonoObject* self, int32_t index)
{
    Receiver(self, "SetSiblingIndex").SetSiblingIndex(index);
}

VANTU_BINDING int32_t Transform_CUSTOM_GetSiblingIndex(MonoObject* self)
{
    // After SetSiblingIndex this can differ from the index asked for, because of the clamping:
    // asking for 10 among 3 siblings ends at 2.
    return Receiver(self, "GetSiblingIndex").GetSiblingIndex();
}

// Works on a transform that is already resolved, so errors about the receiver carry the name of
// the calling binding.
MonoObject* FindChild(Transform& transform, MonoString* path)
{
    // The converted path is held in a local variable because the search gets a bare pointer to its
    // characters; a temporary that ended before the search would leave that pointer dangling.
    const std::string text = ScriptingStringToUTF8(path);
    return GetScriptingWrapper(transform.FindChildByPath(text.c_str()));
}

VANTU_BINDING MonoObject* Transform_CUSTOM_Find(MonoObject* self, MonoString* path)
{
    return FindChild(Receiver(self, "Find"), path);
}

// Read-only for scripts. Under rotated parents with uneven scales, the true world transform can
// contain shear, which three factors cannot express, so this is an approximation in such cases.
VANTU_BINDING void Transform_CUSTOM_INTERNAL_get_lossyScale(MonoObject* self, Vector3f* value)
{
    *value = Receiver(self, "INTERNAL_get_lossyScale").GetLossyScale();
}

VANTU_BINDING MonoBoolean Transform_CUSTOM_IsChildOf(MonoObject* self, MonoObject* parent)
{
    Transform& transform = Receiver(self, "IsChildOf");
    // The parent goes through the same raising lookup as the receiver, so a null or destroyed one
    // is an error and not a false answer. Contrast set_parent, which accepts null.
    Transform& candidate = Receiver(parent, "IsChildOf");
    return ToBindingBool(transform.IsChildOf(&candidate));
}

VANTU_BINDING MonoBoolean Transform_CUSTOM_get_hasChanged(MonoObject* self)
{
    // Reading is a separate call from resetting: a script that polls for changes sets the flag to
    // false itself through the setter below.
    return ToBindingBool(Receiver(self, "get_hasChanged").GetHasChanged());
}

VANTU_BINDING void Transform_CUSTOM_set_hasChanged(MonoObject* self, MonoBoolean value)
{
    // Accepts true as well, so a script can mark the transform as changed without moving it.
    Receiver(self, "set_hasChanged").SetHasChanged(BindingBool(value));
}

VANTU_BINDING void Transform_CUSTOM_INTERNAL_CALL_RotateAround(MonoObject* self, const Vector3f* axis,
                                                               float angle)
{
    // Same native call, and so the same radians and the same treatment of a near-zero axis, as
    // RotateAroundInternal; only the name used in errors differs.
    Receiver(self, "RotateAround").RotateAround(*axis, angle);
}

VANTU_BINDING void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, const Vector3f* axis,
                                                                    float angle)
{
    // Goes to a different native rotation from the two calls above, so it is not interchangeable
    // with them.
    Receiver(self, "RotateAroundLocal").RotateAroundLocal(*axis, angle);
}

// Indices come from scripts: checked against the count before use.
VANTU_BINDING MonoObject* Transform_CUSTOM_GetChild(MonoObject* self, int32_t index)
{
    Transform& transform = Receiver(self, "GetChild");
    // With 3 children, 0 to 2 pass while -1 and 3 raise; with none, every index raises. The index
    // is signed, so the lower bound needs its own test.
    if (index < 0 || index >= transform.GetChildrenCount())
        RaiseVantuException("Transform child out of bounds");
    // Reached only with an index in range, since the raise above does not return.
    return GetScriptingWrapper(transform.GetChild(index));
}

// Gives the same value as get_childCount; the script class reaches it under both names, so a
// change to one has to be made to the other.
VANTU_BINDING int32_t Transform_CUSTOM_GetChildCount(MonoObject* self)
{
    return Receiver(self, "GetChildCount").GetChildrenCount();
}
} // namespace

// Each entry ties a native function to the full managed name, namespace and class included. The
// string must match the script declaration exactly, and nothing here compares parameter lists, so
// a changed signature must be changed on both sides. The first argument is an identifier and
// therefore uses underscores in place of the dot and colons.
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_get_position,
                    "VantuEngine.Transform::INTERNAL_get_position", Transform_CUSTOM_INTERNAL_get_position)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_set_position,
                    "VantuEngine.Transform::INTERNAL_set_position", Transform_CUSTOM_INTERNAL_set_position)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_get_localPosition,
                    "VantuEngine.Transform::INTERNAL_get_localPosition",
                    Transform_CUSTOM_INTERNAL_get_localPosition)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_set_localPosition,
                    "VantuEngine.Transform::INTERNAL_set_localPosition",
                    Transform_CUSTOM_INTERNAL_set_localPosition)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_get_localEulerAngles,
                    "VantuEngine.Transform::INTERNAL_get_localEulerAngles",
                    Transform_CUSTOM_INTERNAL_get_localEulerAngles)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_set_localEulerAngles,
                    "VantuEngine.Transform::INTERNAL_set_localEulerAngles",
                    Transform_CUSTOM_INTERNAL_set_localEulerAngles)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_get_rotation,
                    "VantuEngine.Transform::INTERNAL_get_rotation", Transform_CUSTOM_INTERNAL_get_rotation)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_set_rotation,
                    "VantuEngine.Transform::INTERNAL_set_rotation", Transform_CUSTOM_INTERNAL_set_rotation)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_get_localRotation,
                    "VantuEngine.Transform::INTERNAL_get_localRotation",
                    Transform_CUSTOM_INTERNAL_get_localRotation)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_set_localRotation,
                    "VantuEngine.Transform::INTERNAL_set_localRotation",
                    Transform_CUSTOM_INTERNAL_set_localRotation)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_get_localScale,
                    "VantuEngine.Transform::INTERNAL_get_localScale",
                    Transform_CUSTOM_INTERNAL_get_localScale)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_set_localScale,
                    "VantuEngine.Transform::INTERNAL_set_localScale",
                    Transform_CUSTOM_INTERNAL_set_localScale)
VANTU_INTERNAL_CALL(VantuEngine_Transform_get_parent, "VantuEngine.Transform::get_parent",
                    Transform_CUSTOM_get_parent)
VANTU_INTERNAL_CALL(VantuEngine_Transform_set_parent, "VantuEngine.Transform::set_parent",
                    Transform_CUSTOM_set_parent)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_get_worldToLocalMatrix,
                    "VantuEngine.Transform::INTERNAL_get_worldToLocalMatrix",
                    Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_get_localToWorldMatrix,
                    "VantuEngine.Transform::INTERNAL_get_localToWorldMatrix",
                    Transform_CUSTOM_INTERNAL_get_localToWorldMatrix)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_CALL_RotateAroundInternal,
                    "VantuEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
                    Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_CALL_LookAt, "VantuEngine.Transform::INTERNAL_CALL_LookAt",
                    Transform_CUSTOM_INTERNAL_CALL_LookAt)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_CALL_TransformDirection,
                    "VantuEngine.Transform::INTERNAL_CALL_TransformDirection",
                    Transform_CUSTOM_INTERNAL_CALL_TransformDirection)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_CALL_InverseTransformDirection,
                    "VantuEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
                    Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_CALL_TransformPoint,
                    "VantuEngine.Transform::INTERNAL_CALL_TransformPoint",
                    Transform_CUSTOM_INTERNAL_CALL_TransformPoint)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_CALL_InverseTransformPoint,
                    "VantuEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
                    Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint)
VANTU_INTERNAL_CALL(VantuEngine_Transform_get_root, "VantuEngine.Transform::get_root",
                    Transform_CUSTOM_get_root)
VANTU_INTERNAL_CALL(VantuEngine_Transform_get_childCount, "VantuEngine.Transform::get_childCount",
                    Transform_CUSTOM_get_childCount)
VANTU_INTERNAL_CALL(VantuEngine_Transform_DetachChildren, "VantuEngine.Transform::DetachChildren",
                    Transform_CUSTOM_DetachChildren)
VANTU_INTERNAL_CALL(VantuEngine_Transform_SetAsFirstSibling, "VantuEngine.Transform::SetAsFirstSibling",
                    Transform_CUSTOM_SetAsFirstSibling)
VANTU_INTERNAL_CALL(VantuEngine_Transform_SetAsLastSibling, "VantuEngine.Transform::SetAsLastSibling",
                    Transform_CUSTOM_SetAsLastSibling)
VANTU_INTERNAL_CALL(VantuEngine_Transform_SetSiblingIndex, "VantuEngine.Transform::SetSiblingIndex",
                    Transform_CUSTOM_SetSiblingIndex)
VANTU_INTERNAL_CALL(VantuEngine_Transform_GetSiblingIndex, "VantuEngine.Transform::GetSiblingIndex",
                    Transform_CUSTOM_GetSiblingIndex)
VANTU_INTERNAL_CALL(VantuEngine_Transform_Find, "VantuEngine.Transform::Find", Transform_CUSTOM_Find)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_get_lossyScale,
                    "VantuEngine.Transform::INTERNAL_get_lossyScale",
                    Transform_CUSTOM_INTERNAL_get_lossyScale)
VANTU_INTERNAL_CALL(VantuEngine_Transform_IsChildOf, "VantuEngine.Transform::IsChildOf",
                    Transform_CUSTOM_IsChildOf)
VANTU_INTERNAL_CALL(VantuEngine_Transform_get_hasChanged, "VantuEngine.Transform::get_hasChanged",
                    Transform_CUSTOM_get_hasChanged)
VANTU_INTERNAL_CALL(VantuEngine_Transform_set_hasChanged, "VantuEngine.Transform::set_hasChanged",
                    Transform_CUSTOM_set_hasChanged)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_CALL_RotateAround,
                    "VantuEngine.Transform::INTERNAL_CALL_RotateAround",
                    Transform_CUSTOM_INTERNAL_CALL_RotateAround)
VANTU_INTERNAL_CALL(VantuEngine_Transform_INTERNAL_CALL_RotateAroundLocal,
                    "VantuEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
                    Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal)
VANTU_INTERNAL_CALL(VantuEngine_Transform_GetChild, "VantuEngine.Transform::GetChild",
                    Transform_CUSTOM_GetChild)
VANTU_INTERNAL_CALL(VantuEngine_Transform_GetChildCount, "VantuEngine.Transform::GetChildCount",
                    Transform_CUSTOM_GetChildCount)
