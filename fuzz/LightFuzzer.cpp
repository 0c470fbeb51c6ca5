// Fuzz target of the light's reader: the bytes are a light's binary form, read with its own
// transfer, repaired as a load repairs it, its derived values computed, then selected for an
// object and turned into constants as the forward path does, and written back. Whatever the
// bytes: never a crash, an overread or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Camera/ActiveLights.h"
#include "Runtime/Camera/CullOutput.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightSelection.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
}

void UseLight(Light& light)
{
    light.CheckConsistency();
    light.Precompute();
    GfxVertexLight record;
    light.GetDeviceLight(record);
    Matrix4x4f matrix;
    light.ComputeLightMatrix(light.GetWorldToLocalMatrix(), matrix);
    if (!light.IsValidToRender())
        return;
    ActiveLights lights;
    ActiveLight active;
    active.light = &light;
    active.type = light.GetType();
    active.renderMode = light.GetRenderMode();
    active.cullingMask = light.GetCullingMask();
    lights.lights.push_back(active);
    VisibleEntry object;
    object.transform.worldAABB = AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    object.transform.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const int32_t index = 0;
    std::vector<uint8_t> buffer;
    for (int maxPixelLights : {0, 1})
        ComputeForwardLights(GetLightManager(), buffer, &index, 1, lights, object, false, false, false,
                             maxPixelLights, false, ColorRGBAf{0.2f, 0.2f, 0.2f, 1});
    ComputeVertexLitLights(buffer, &index, 1, lights, object);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    Object* object = Object::Produce(ClassID_Light, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 0;
    object->Reset();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    ReadObjectFromBuffer(*object, bytes, kReadWriteFromSerializedFile);
    UseLight(*static_cast<Light*>(object));
    WriteObjectToBuffer(*object, bytes, kReadWriteFromSerializedFile);
    Object::Delete(object);
    return 0;
}
