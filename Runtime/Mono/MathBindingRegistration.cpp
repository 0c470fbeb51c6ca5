/*
 * Connects managed math and layer methods to their native functions through one table of names and
 * addresses, which RegisterMathInternalCalls walks to register each pair. Two of the functions are
 * defined here because they take managed strings or arrays, which they convert or check before
 * calling engine code.
 */
#include "Runtime/Mono/MathBindingRegistration.h"

#include "Runtime/Core/Input/TagManager.h"
#include "Runtime/Core/Math/MathBindings.h"
#include "Runtime/Mono/Bindings/InternalCallRegistry.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
int32_t LayerMask_CUSTOM_NameToLayer(MonoString* layerName)
{
    return LayerNameToIndex(ScriptingStringToUTF8(layerName));
}

// The managed side always hands in six planes; anything else is refused before a write.
void GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes(MonoArray* planes,
                                                                 const Matrix4x4f& worldToProjection)
{
    // Null has to be ruled out first, because the next check reads the array's length.
    if (!planes)
        RaiseNullReferenceException("(null)");
    if (mono_array_length(planes) < 6)
        RaiseArgumentException("Planes array must be of length 6.");
    // The planes are computed into a local array, so the managed one is touched only after the
    // extraction is done.
    PlaneValue extracted[6];
    ExtractProjectionPlanes(worldToProjection, extracted);
    // The writes step by the size of PlaneValue, so the managed element type must have the same
    // size and layout.
    auto* out = reinterpret_cast<PlaneValue*>(mono_array_addr_with_size(planes, sizeof(PlaneValue), 0));
    // Fills elements 0 to 5 only: in an array of 8, the last two keep their values.
    for (int i = 0; i < 6; ++i)
        out[i] = extracted[i];
}

struct InternalCall
{
    const char* name;
    const void* function;
};

// Deducing the function type lets one helper take any signature. The type is lost in the cast, so
// the compiler cannot notice a signature that differs from the managed declaration.
template <class Function> const void* Address(Function* function)
{
    return reinterpret_cast<const void*>(function);
}

// Each name is the full managed type, two colons and the method, and must match the managed
// declaration exactly. A new binding needs only a new row here.
const InternalCall kMathInternalCalls[] = {
    {"VantuEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes",
     Address(&GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes)},
    {"VantuEngine.LayerMask::NameToLayer", Address(&LayerMask_CUSTOM_NameToLayer)},
    {"VantuEngine.Mathf::NextPowerOfTwo", Address(&Mathf_CUSTOM_NextPowerOfTwo)},
    {"VantuEngine.Matrix4x4::INTERNAL_CALL_TRS", Address(&Matrix4x4_CUSTOM_INTERNAL_CALL_TRS)},
    {"VantuEngine.Quaternion::INTERNAL_CALL_AngleAxis", Address(&Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis)},
    {"VantuEngine.Quaternion::INTERNAL_CALL_FromToRotation",
     Address(&Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation)},
    {"VantuEngine.Quaternion::INTERNAL_CALL_LookRotation",
     Address(&Quaternion_CUSTOM_INTERNAL_CALL_LookRotation)},
    {"VantuEngine.Quaternion::INTERNAL_CALL_Slerp", Address(&Quaternion_CUSTOM_INTERNAL_CALL_Slerp)},
    {"VantuEngine.Quaternion::INTERNAL_CALL_Inverse", Address(&Quaternion_CUSTOM_INTERNAL_CALL_Inverse)},
    {"VantuEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
     Address(&Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad)},
    {"VantuEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
     Address(&Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad)},
    {"VantuEngine.Random::Range", Address(&Random_CUSTOM_Range)},
    {"VantuEngine.Random::RandomRangeInt", Address(&Random_CUSTOM_RandomRangeInt)},
    {"VantuEngine.Random::get_value", Address(&Random_CUSTOM_get_value)},
};
} // namespace

void RegisterMathInternalCalls()
{
    for (const InternalCall& call : kMathInternalCalls)
        AddInternalCall(call.name, call.function);
}
