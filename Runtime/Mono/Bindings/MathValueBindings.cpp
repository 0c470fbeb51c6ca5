// Internal calls of the math and geometry values (Quaternion, Matrix4x4, Mathf, Random,
// LayerMask, GeometryUtility): the pure math lives beside the engine's math, these bind it.
#include "Runtime/Camera/Culling.h"
#include "Runtime/Core/Input/TagManager.h"
#include "Runtime/Core/Math/MathBindings.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"

namespace
{
// Converts the managed name to UTF-8 and leaves the lookup, including the answer for an unknown
// name, to LayerNameToIndex.
int32_t LayerMask_CUSTOM_NameToLayer(MonoString* layerName)
{
    return LayerNameToIndex(ScriptingStringToUTF8(layerName));
}

// The managed side always hands in six planes; anything else is refused before a write. The
// planes are the ones the engine's own culling uses, so a script's test agrees with it.
void GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes(MonoArray* planes,
                                                                 const Matrix4x4f& worldToProjection)
{
    // Both checks rely on the raise calls not returning: nothing below branches around the writes.
    if (!planes)
        RaiseNullReferenceException("(null)");
    // A longer array passes too: with length 8, elements 0 to 5 are written and 6 and 7 keep their
    // values. With length 5 the last write would land past the end of the array, so it raises.
    if (mono_array_length(planes) < 6)
        RaiseArgumentException("Planes array must be of length 6.");
    // The planes are extracted into the engine's own type first and converted afterwards, so the
    // engine's Plane need not share the managed element's layout.
    Plane extracted[6];
    ExtractProjectionPlanes(worldToProjection, extracted);
    // Addresses the array's storage directly with sizeof(PlaneValue) as the stride, so PlaneValue
    // must match the managed plane's layout exactly. Nothing managed is allocated between taking
    // this pointer and the last write.
    auto* out = reinterpret_cast<PlaneValue*>(mono_array_addr_with_size(planes, sizeof(PlaneValue), 0));
    for (int i = 0; i < 6; ++i)
        out[i] = PlaneValue{extracted[i].normal, extracted[i].distance};
}

} // namespace

// Each entry ties a stub identifier and a managed name to the function that serves it. Mono finds
// the function by the string, so it must match the managed namespace, class and method exactly.
// Just the plane extraction and NameToLayer are defined above; the other functions come from the
// included headers.
VANTU_INTERNAL_CALL(VantuEngine_GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes,
                    "VantuEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes",
                    GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes)
VANTU_INTERNAL_CALL(VantuEngine_LayerMask_NameToLayer, "VantuEngine.LayerMask::NameToLayer",
                    LayerMask_CUSTOM_NameToLayer)
VANTU_INTERNAL_CALL(VantuEngine_Mathf_NextPowerOfTwo, "VantuEngine.Mathf::NextPowerOfTwo",
                    Mathf_CUSTOM_NextPowerOfTwo)
VANTU_INTERNAL_CALL(VantuEngine_Matrix4x4_INTERNAL_CALL_TRS, "VantuEngine.Matrix4x4::INTERNAL_CALL_TRS",
                    Matrix4x4_CUSTOM_INTERNAL_CALL_TRS)
VANTU_INTERNAL_CALL(VantuEngine_Quaternion_INTERNAL_CALL_AngleAxis,
                    "VantuEngine.Quaternion::INTERNAL_CALL_AngleAxis",
                    Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis)
VANTU_INTERNAL_CALL(VantuEngine_Quaternion_INTERNAL_CALL_FromToRotation,
                    "VantuEngine.Quaternion::INTERNAL_CALL_FromToRotation",
                    Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation)
VANTU_INTERNAL_CALL(VantuEngine_Quaternion_INTERNAL_CALL_LookRotation,
                    "VantuEngine.Quaternion::INTERNAL_CALL_LookRotation",
                    Quaternion_CUSTOM_INTERNAL_CALL_LookRotation)
VANTU_INTERNAL_CALL(VantuEngine_Quaternion_INTERNAL_CALL_Slerp, "VantuEngine.Quaternion::INTERNAL_CALL_Slerp",
                    Quaternion_CUSTOM_INTERNAL_CALL_Slerp)
VANTU_INTERNAL_CALL(VantuEngine_Quaternion_INTERNAL_CALL_Inverse,
                    "VantuEngine.Quaternion::INTERNAL_CALL_Inverse", Quaternion_CUSTOM_INTERNAL_CALL_Inverse)
VANTU_INTERNAL_CALL(VantuEngine_Quaternion_INTERNAL_CALL_Internal_ToEulerRad,
                    "VantuEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
                    Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad)
VANTU_INTERNAL_CALL(VantuEngine_Quaternion_INTERNAL_CALL_Internal_FromEulerRad,
                    "VantuEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
                    Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad)
VANTU_INTERNAL_CALL(VantuEngine_Random_Range, "VantuEngine.Random::Range", Random_CUSTOM_Range)
VANTU_INTERNAL_CALL(VantuEngine_Random_RandomRangeInt, "VantuEngine.Random::RandomRangeInt",
                    Random_CUSTOM_RandomRangeInt)
VANTU_INTERNAL_CALL(VantuEngine_Random_get_value, "VantuEngine.Random::get_value", Random_CUSTOM_get_value)
