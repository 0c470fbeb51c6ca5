// Fuzz target of the cloth readers: the first byte picks what reads the rest (the interactive
// cloth, the skinned cloth or the cloth renderer with its own transfer; or the kit's cooked
// cloth-mesh stream). A cloth read is put through its setters, which check every value as a
// load does, and written back. Whatever the bytes: never a crash, an overread, an unbounded
// allocation or a cloth mesh made from a malformed stream.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
}

void UseCloth(Cloth& cloth)
{
    cloth.SetThickness(cloth.m_Thickness);
    cloth.SetBendingStiffness(cloth.m_BendingStiffness);
    cloth.SetStretchingStiffness(cloth.m_StretchingStiffness);
    cloth.SetDamping(cloth.m_Damping);
    if (cloth.IsDerivedFrom(ClassID_InteractiveCloth))
    {
        InteractiveCloth& interactive = static_cast<InteractiveCloth&>(cloth);
        interactive.SetFriction(interactive.m_Friction);
        interactive.SetPressure(interactive.m_Pressure);
        interactive.SetTearFactor(interactive.m_TearFactor);
        interactive.SetDensity(interactive.m_Density);
    }
    // A setting that was not finite is refused, one out of range clamped: none stays outside.
    if (!(cloth.m_Damping <= 1) && std::isfinite(cloth.m_Damping))
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    if (size < 1)
        return 0;
    if (data[0] % 4 == 3)
    {
        const size_t live = Platform::PhysicsKit::GetLiveClothMeshCount();
        Platform::PhysicsKit::ClothMesh* mesh = Platform::PhysicsKit::CreateClothMesh(data + 1, size - 1);
        if (mesh && Platform::PhysicsKit::GetClothMeshVertexCount(*mesh) * 12u > size)
            abort();
        Platform::PhysicsKit::ReleaseClothMesh(mesh);
        if (Platform::PhysicsKit::GetLiveClothMeshCount() != live)
            abort();
        return 0;
    }
    const int32_t classes[3] = {ClassID_InteractiveCloth, ClassID_SkinnedCloth, ClassID_ClothRenderer};
    const int32_t classID = classes[data[0] % 4];
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 0;
    object->Reset();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    ReadObjectFromBuffer(*object, bytes, kReadWriteFromSerializedFile);
    if (object->IsDerivedFrom(ClassID_Cloth))
        UseCloth(*static_cast<Cloth*>(object));
    WriteObjectToBuffer(*object, bytes, kReadWriteFromSerializedFile);
    Object::Delete(object);
    return 0;
}
