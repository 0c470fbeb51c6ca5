// Fuzz target of the material reader: the bytes are a material's binary form (keywords, render
// queue and the three maps of saved values), read with the class's own transfer, then woken,
// its values set and read through the property setters, and written back. Whatever the bytes:
// never a crash, an overread or an unbounded allocation.
#include <cstddef>
#include <cstdint>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Shaders/Material.h"

namespace
{
void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    Object* object = Object::Produce(ClassID_Material, 0, kMemShader, kCreateObjectDefault);
    if (!object)
        return 0;
    object->Reset();
    Vantu::Material& material = *static_cast<Vantu::Material*>(object);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    ReadObjectFromBuffer(material, bytes, kReadWriteFromSerializedFile);
    material.AwakeAfterLoad(0);
    material.GetRenderQueue();
    const VantuPropertySheet saved = material.GetSavedProperties();
    for (const auto& [name, value] : saved.m_Floats)
        material.SetFloat(name.index, material.GetFloat(name.index) + value);
    for (const auto& [name, color] : saved.m_Colors)
    {
        material.SetColor(name.index, color);
        material.SetColorComponent(name.index, 3, color.r);
    }
    for (const auto& [name, env] : saved.m_TexEnvs)
    {
        material.GetTexture(name.index);
        material.SetTextureScaleOffsetComponent(name.index, 2, env.m_Scale.x);
    }
    material.SetShaderKeywords(material.GetShaderKeywords());
    WriteObjectToBuffer(material, bytes, kReadWriteFromSerializedFile);
    Object::Delete(object);
    return 0;
}
