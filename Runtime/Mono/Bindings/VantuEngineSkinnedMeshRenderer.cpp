// Internal calls of VantuEngine.SkinnedMeshRenderer: its bones, root bone, mesh, quality,
// bounds, baking and blend shape weights.
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingClassQueries.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"

namespace
{
// Turns the managed self into its native renderer. The result is a reference, so callers go
// straight on without a null test; the name passed in is that of the managed member, for use when
// the lookup raises.
SkinnedMeshRenderer& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<SkinnedMeshRenderer>(self, ClassID_SkinnedMeshRenderer, name);
}

// Builds a new managed array on each call. A script that changes an element changes only its own
// array and has to assign the array back through set_bones for the renderer to see it.
VANTU_BINDING MonoArray* SkinnedMeshRenderer_Get_Custom_PropBones(MonoObject* self)
{
    // A reference to the list, not a copy, so the loop below reads whatever the renderer returned
    // without allocating a second list.
    const dynamic_array<PPtr<Transform>>& bones = Receiver(self, "get_bones").GetBones();
    // The element class is the managed Transform and the length is the full bone count, so a
    // renderer without bones gives an empty array rather than null.
    MonoArray* array = mono_array_new(mono_domain_get(), GetScriptingClassForClassID(ClassID_Transform),
                                      uintptr_t(bones.size()));
    // No entry is skipped, even one whose reference resolves to nothing, so element i is always
    // bone i. Dropping missing bones here would shift the later ones.
    for (size_t i = 0; i < bones.size(); ++i)
        SetScriptingArrayElement(array, uint32_t(i), GetScriptingWrapper(static_cast<Transform*>(bones[i])));
    return array;
}

// A null element leaves its bone empty; a null array gives no bones.
VANTU_BINDING void SkinnedMeshRenderer_Set_Custom_PropBones(MonoObject* self, MonoArray* bones)
{
    // Resolved before the temporary list exists, so a bad receiver raises while there is nothing
    // to clean up yet.
    SkinnedMeshRenderer& renderer = Receiver(self, "set_bones");
    // Lives in temporary memory and is gone when this function returns, so it serves only to carry
    // the references into SetBones.
    dynamic_array<PPtr<Transform>> list(kMemTempAlloc);
    // The null test has to come before the length is read. With a null array the count is 0, the
    // loop does not run and SetBones gets an empty list.
    const uint32_t count = bones ? GetScriptingArrayLength(bones) : 0;
    list.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        MonoObject* element = GetScriptingArrayElement(bones, i);
        // Bones are stored by instance ID, with no check here that the element is a Transform; ID
        // 0 is the empty reference. An array of A, null, B gives the IDs of A, 0 and B, so B stays
        // at index 2.
        list[i] = PPtr<Transform>(element ? GetInstanceIDFromScriptingWrapper(element) : 0);
    }
    renderer.SetBones(list);
}

// Returns the managed wrapper of the root bone, the counterpart of what set_rootBone takes.
VANTU_BINDING MonoObject* SkinnedMeshRenderer_Get_Custom_PropRootBone(MonoObject* self)
{
    return GetScriptingWrapper(Receiver(self, "get_rootBone").GetRootBone());
}

// Through SetRootBone rather than a plain store: it also puts the renderer on (or takes it off)
// the list whose bounds are refreshed every frame and marks its bounds for recomputing. Storing
// the reference alone would leave the bounds on the old root, and a renderer that is in view
// could be culled.
VANTU_BINDING void SkinnedMeshRenderer_Set_Custom_PropRootBone(MonoObject* self, MonoObject* bone)
{
    SkinnedMeshRenderer& renderer = Receiver(self, "set_rootBone");
    // The class ID given to the lookup is what makes the static_cast valid: the two must name the
    // same type if either is changed.
    renderer.SetRootBone(static_cast<Transform*>(TryGetNativeObjectFromScriptingWrapper(bone, ClassID_Transform)));
}

VANTU_BINDING int32_t SkinnedMeshRenderer_Get_Custom_PropQuality(MonoObject* self)
{
    return Receiver(self, "get_quality").GetQuality();
}

// The number goes to SetQuality as the script gave it, with no range check at this level.
VANTU_BINDING void SkinnedMeshRenderer_Set_Custom_PropQuality(MonoObject* self, int32_t quality)
{
    Receiver(self, "set_quality").SetQuality(quality);
}

VANTU_BINDING MonoObject* SkinnedMeshRenderer_Get_Custom_PropSharedMesh(MonoObject* self)
{
    // Wraps the mesh the renderer itself returns. No copy is made here, so edits by the script
    // reach that same mesh.
    return GetScriptingWrapper(Receiver(self, "get_sharedMesh").GetMesh());
}

VANTU_BINDING void SkinnedMeshRenderer_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* mesh)
{
    SkinnedMeshRenderer& renderer = Receiver(self, "set_sharedMesh");
    // Same pattern as the root bone: the lookup asks for a Mesh, which the cast relies on, and its
    // pointer result goes to SetMesh without being dereferenced here.
    renderer.SetMesh(static_cast<Mesh*>(TryGetNativeObjectFromScriptingWrapper(mesh, ClassID_Mesh)));
}

VANTU_BINDING MonoBoolean SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_updateWhenOffscreen").GetUpdateWhenOffscreen());
}

// The managed boolean is converted on the way in and back again in the getter, so native code only
// ever sees a bool.
VANTU_BINDING void SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen(MonoObject* self, MonoBoolean value)
{
    Receiver(self, "set_updateWhenOffscreen").SetUpdateWhenOffscreen(BindingBool(value));
}

// The bounds are written through a pointer to the caller's storage instead of being returned. The
// managed struct therefore needs the same memory layout as AABB.
VANTU_BINDING void SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB* value)
{
    *value = Receiver(self, "INTERNAL_get_localBounds").GetLocalAABB();
}

// Reads the bounds through the pointer during the call and passes the value on; the pointer itself
// is not kept here.
VANTU_BINDING void SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, AABB* value)
{
    Receiver(self, "INTERNAL_set_localBounds").SetLocalAABB(*value);
}

// Bakes into a mesh the script already owns: nothing is created or returned, and the target is
// handed to BakeMesh to be filled.
VANTU_BINDING void SkinnedMeshRenderer_CUSTOM_BakeMesh(MonoObject* self, MonoObject* mesh)
{
    SkinnedMeshRenderer& renderer = Receiver(self, "BakeMesh");
    // Unlike the mesh and root bone setters, this uses the lookup without Try and dereferences the
    // result at once, because baking needs a target mesh while those setters can pass on a null
    // pointer.
    Mesh& target = *static_cast<Mesh*>(GetNativeObjectFromScriptingWrapper(mesh, ClassID_Mesh));
    renderer.BakeMesh(target);
}

// The index is passed on as a signed number without a check, so its range is up to the renderer.
// The setter does the same with index and weight.
VANTU_BINDING float SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight(MonoObject* self, int32_t index)
{
    return Receiver(self, "GetBlendShapeWeight").GetBlendShapeWeight(index);
}

VANTU_BINDING void SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight(MonoObject* self, int32_t index, float weight)
{
    Receiver(self, "SetBlendShapeWeight").SetBlendShapeWeight(index, weight);
}
} // namespace

// One name yields both the registration identifier and the managed name, so
// INTERNAL_get_localBounds keeps its prefix in both. The native function is given separately
// because its name follows another pattern.
#define SKINNED_CALL(name, function)                                                                         \
    VANTU_INTERNAL_CALL(VantuEngine_SkinnedMeshRenderer_##name, "VantuEngine.SkinnedMeshRenderer::" #name, function)
SKINNED_CALL(get_bones, SkinnedMeshRenderer_Get_Custom_PropBones)
SKINNED_CALL(set_bones, SkinnedMeshRenderer_Set_Custom_PropBones)
SKINNED_CALL(get_rootBone, SkinnedMeshRenderer_Get_Custom_PropRootBone)
SKINNED_CALL(set_rootBone, SkinnedMeshRenderer_Set_Custom_PropRootBone)
SKINNED_CALL(get_quality, SkinnedMeshRenderer_Get_Custom_PropQuality)
SKINNED_CALL(set_quality, SkinnedMeshRenderer_Set_Custom_PropQuality)
SKINNED_CALL(get_sharedMesh, SkinnedMeshRenderer_Get_Custom_PropSharedMesh)
SKINNED_CALL(set_sharedMesh, SkinnedMeshRenderer_Set_Custom_PropSharedMesh)
SKINNED_CALL(get_updateWhenOffscreen, SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen)
SKINNED_CALL(set_updateWhenOffscreen, SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen)
SKINNED_CALL(INTERNAL_get_localBounds, SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds)
SKINNED_CALL(INTERNAL_set_localBounds, SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds)
SKINNED_CALL(BakeMesh, SkinnedMeshRenderer_CUSTOM_BakeMesh)
SKINNED_CALL(GetBlendShapeWeight, SkinnedMeshRenderer_CUSTOM_GetBlendShapeWeight)
SKINNED_CALL(SetBlendShapeWeight, SkinnedMeshRenderer_CUSTOM_SetBlendShapeWeight)
