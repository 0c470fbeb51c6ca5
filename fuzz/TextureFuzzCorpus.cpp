// Writes the seed corpus of the texture readers' fuzz target into a folder: the codec fixtures
// behind an 'L', and the binary forms of small 2D, cube and 3D textures written by the classes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "CodecFixtures.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Texture3D.h"

namespace
{
// Taking the fixture as an array reference lets N carry its full length, so zero bytes inside the
// image survive; a plain C string would stop at the first one.
template <size_t N> void AddImage(std::vector<std::string>& seeds, const uint8_t (&data)[N])
{
    seeds.push_back("L" + std::string((const char*)data, N));
}

// Consumes the object: it is deleted once its bytes are stored, so the caller's reference dangles
// afterwards.
void AddObject(std::vector<std::string>& seeds, char kind, Object& object)
{
    seeds.push_back(std::string(1, kind) + SerializedObjectBytes(object));
    Object::Delete(&object);
}

// The unchecked cast relies on T::kClassID naming T's own class. The caller owns the result and
// passes it to AddObject.
template <class T> T& Make()
{
    Object* object = Object::Produce(T::kClassID, 0, kMemTexture, kCreateObjectDefault);
    object->Reset();
    return *static_cast<T*>(object);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: TextureFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    std::vector<std::string> seeds;
    AddImage(seeds, kGrey8Png);
    AddImage(seeds, kInterlacedPng);
    AddImage(seeds, kBaselineJpeg);
    // The sizes include partial blocks: 6 x 6 in ETC2 needs 2 x 2 blocks of 4 x 4 pixels.
    struct Plain
    {
        int w, h, format, flags;
    } plains[] = {{4, 4, kTexFormatRGBA32, 1},
                  {3, 5, kTexFormatRGB24, 0},
                  {8, 8, kTexFormatETC2_RGB8, 1},
                  {6, 6, kTexFormatETC2_RGBA8, 0},
                  {16, 8, kTexFormatPVRTC_RGB_4BPP, 0}};
    for (const Plain& p : plains)
    {
        Texture2D& texture = Make<Texture2D>();
        texture.InitTexture(p.w, p.h, p.format, p.flags, 1, 0);
        // InitTexture has to run first, since the fill covers the storage it set up.
        memset(texture.GetRawImageData(), 0x5A, texture.GetRawImageDataSize());
        AddObject(seeds, '2', texture);
    }
    Cubemap& cube = Make<Cubemap>();
    cube.InitTexture(2, 2, kTexFormatAlpha8, 1, 6, 0);
    AddObject(seeds, 'C', cube);
    Texture3D& volume = Make<Texture3D>();
    volume.InitTexture(2, 2, 4, kTexFormatAlpha8, true);
    AddObject(seeds, '3', volume);
    RenderTexture& target = Make<RenderTexture>();
    target.SetWidth(64);
    target.SetAntiAliasing(4);
    AddObject(seeds, 'R', target);
    // An 8x6 ring and a 5x5 plus for the outline tracer.
    std::string ring = "O\x07\x05\x02";
    // Size bytes are stored less one, so 7 and 5 give 8 x 6. Choice 2 asks for holes at tolerance
    // 0, and the clear 4 x 2 middle provides one.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ring += (x >= 2 && x < 6 && y >= 2 && y < 4) ? '\0' : '\xff';
    seeds.push_back(ring);
    // Of 25 alpha bytes only index 12, the centre, is opaque. Choice 0x81 gives tolerance -1,
    // threshold 0 and no holes.
    seeds.push_back(std::string("O\x04\x04\x81") + std::string(12, '\0') + "\xff" + std::string(12, '\0'));

    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
