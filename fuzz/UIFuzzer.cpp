// Fuzz target of the UI canvas classes' readers: the first byte picks the class (rect transform,
// canvas, UI renderer), the rest is its binary form, read with the class's own transfer, checked
// as a load checks it, then used as layout and drawing use it (the rect, the effective alpha, a
// canvas's preparation with its batching) and written back. Whatever the bytes: never a crash,
// an overread or an unbounded allocation.
#include <cstddef>
#include <cstdint>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIRenderer.h"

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
    if (size < 1)
        return 0;
    const int32_t classes[3] = {ClassID_RectTransform, ClassID_Canvas, ClassID_UIRenderer};
    const int32_t classID = classes[data[0] % 3];
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 0;
    object->Reset();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    ReadObjectFromBuffer(*object, bytes, kReadWriteFromSerializedFile);
    object->CheckConsistency();
    if (classID == ClassID_RectTransform)
    {
        UI::RectTransform& rect = *static_cast<UI::RectTransform*>(object);
        rect.GetRect();
        rect.UpdateTransform();
    }
    else if (classID == ClassID_Canvas)
    {
        UI::Canvas& canvas = *static_cast<UI::Canvas*>(object);
        canvas.GetEffectiveAlpha();
        canvas.Prepare();
    }
    else
    {
        static_cast<UI::UIRenderer*>(object)->AwakeAfterLoad(0);
    }
    WriteObjectToBuffer(*object, bytes, kReadWriteFromSerializedFile);
    Object::Delete(object);
    return 0;
}
