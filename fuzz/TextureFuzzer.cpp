// Fuzz target of the texture readers: the first byte picks what the rest is taken as.
//   'L'       PNG or JPEG bytes loaded into a 2D texture (the error image with a false answer
//             for anything else);
//   '2', 'C', '3' the binary form of a 2D texture, a cube map or a 3D texture, read with the
//             class's own transfer, then its pixels read, extracted, written and written back;
//   'R'       the binary form of a render texture, awakened, accounted and written back;
//   'O'       a sprite's pixels: width and height bytes (1..64), then alpha bytes, traced into
//             outlines with the next byte's choice of tolerance and holes.
// Whatever the bytes: never a crash, an overread or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "FuzzEngine.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/SpriteOutline.h"
#include "Runtime/Shaders/Textures/Texture3D.h"
#include "Runtime/Shaders/Textures/TextureDecoding.h"

namespace
{
void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
}

void ExerciseTexture2D(Texture2D& texture)
{
    Image small(5, 3, kTexFormatRGBA32);
    texture.ExtractImage(small, 0);
    texture.ExtractImageInternal(small, false, texture.GetImageCount() - 1);
    // The caller's buffer holds level 0; the sizes were checked against the data by the reader.
    if (texture.GetDataWidth() <= 256 && texture.GetDataHeight() <= 256)
    {
        std::vector<uint8_t> level(size_t(std::max(1, texture.GetDataWidth())) *
                                   std::max(1, texture.GetDataHeight()) * 4);
        texture.ReadMipLevelRGBA32(0, level.data());
    }
    texture.SetPixel(0, -1, 7, {1, 0, 0, 1});
    texture.RebuildMipMap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    if (size < 1)
        return 0;
    const uint8_t kind = data[0];
    if (kind == 'L')
    {
        Object* object = Object::Produce(ClassID_Texture2D, 0, kMemTexture, kCreateObjectDefault);
        LoadMemoryImageIntoTexture(*static_cast<Texture2D*>(object), data + 1, size - 1, false, false);
        Object::Delete(object);
        return 0;
    }
    if (kind == 'O')
    {
        if (size < 4)
            return 0;
        const int width = 1 + data[1] % 64, height = 1 + data[2] % 64;
        const uint8_t choice = data[3];
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
        for (size_t i = 0; i + 4 < size && i < size_t(width) * size_t(height); ++i)
            rgba[i * 4 + 3] = data[4 + i];
        std::vector<std::vector<Vector2f>> outlines;
        BuildSpriteOutlines(rgba.data(), width, height, (choice & 1) ? -1.0f : float(choice >> 2) / 63.0f,
                            choice & 0x80 ? 0 : 128, (choice & 2) != 0, 1 + (choice >> 5), 1.0f, outlines);
        for (std::vector<Vector2f>& outline : outlines)
            RemoveCollinearPoints(outline);
        return 0;
    }
    if (kind == 'R')
    {
        Object* object = Object::Produce(ClassID_RenderTexture, 0, kMemTexture, kCreateObjectDefault);
        object->Reset();
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(data + 1, data + size);
        ReadObjectFromBuffer(*object, bytes, kReadWriteFromSerializedFile);
        RenderTexture* texture = static_cast<RenderTexture*>(object);
        texture->AwakeAfterLoad(0);
        texture->GetRuntimeMemorySize();
        texture->Create();
        WriteObjectToBuffer(*object, bytes, kReadWriteFromSerializedFile);
        Object::Delete(object);
        return 0;
    }
    const int32_t classID = kind == 'C'   ? ClassID_Cubemap
                            : kind == '3' ? ClassID_Texture3D
                                          : ClassID_Texture2D;
    Object* object = Object::Produce(classID, 0, kMemTexture, kCreateObjectDefault);
    object->Reset();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    ReadObjectFromBuffer(*object, bytes, kReadWriteFromSerializedFile);
    if (classID == ClassID_Texture3D)
    {
        Image small(4, 4, kTexFormatRGBA32);
        static_cast<Texture3D*>(object)->ExtractImage(small, 0);
        static_cast<Texture3D*>(object)->Apply(true);
    }
    else
        ExerciseTexture2D(*static_cast<Texture2D*>(object));
    WriteObjectToBuffer(*object, bytes, kReadWriteFromSerializedFile);
    Object::Delete(object);
    return 0;
}
