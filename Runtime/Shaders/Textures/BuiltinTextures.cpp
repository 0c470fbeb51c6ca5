/*
 * Makes the engine's small textures in code and publishes them to the device.
 * InitializeBuiltinTextures runs the creators, keeps the instance ID of each result in one shared
 * record, stores a default device texture per dimension, and last binds the environment names from
 * those IDs. The getters turn an ID back into an object on each call, so before initialisation
 * they give null or 0. The per-dimension defaults are instead device IDs captured once at start.
 */
#include "Runtime/Shaders/Textures/BuiltinTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/Texture3D.h"

namespace
{
constexpr uint32_t kBuiltinHideFlags = 13;

// Zero means that the texture was not made. The two 3D entries stay zero on a device without 3D
// textures.
struct BuiltinTextureIDs
{
    int32_t bump = 0, white = 0, black = 0, randomRotation = 0, red = 0, gray = 0, grayscaleRamp = 0,
            halo = 0, attenuation = 0, default2D = 0, default3D = 0, defaultCube = 0, ditherMask = 0;
};
BuiltinTextureIDs g_Builtins;
bool g_BuiltinsCreated = false;
TextureID g_DefaultTextureIDs[6] = {};

// Clamping first keeps the cast within 0 to 255, and the added half rounds to nearest: 0.5 gives
// 127.5 + 0.5 = 128.
uint8_t ToByte(float value)
{
    return uint8_t(255.0f * std::clamp(value, 0.0f, 1.0f) + 0.5f);
}

// Marsaglia's xorshift128 with a fixed seed, so that the rotation table is the same every run.
class RotationRandom
{
  public:
    // The low 23 bits divided by 2^23 give a value from 0 up to, but not including, 1; a float
    // holds each of these exactly.
    float Next()
    {
        const uint32_t t = m_X ^ (m_X << 11);
        m_X = m_Y;
        m_Y = m_Z;
        m_Z = m_W;
        m_W = m_W ^ (m_W >> 19) ^ (t ^ (t >> 8));
        return float(m_W & 0x7FFFFF) * (1.0f / 8388608.0f);
    }

  private:
    uint32_t m_X = 0, m_Y = 1, m_Z = 0x6C078966, m_W = 0x714ACB3F;
};

// The cast is unchecked, so the class ID passed must be that of T or of a class derived from it.
template <class T> T* MakeHidden(int32_t classID)
{
    Object* object = Object::Produce(classID, 0, kMemTexture, kCreateObjectDefault);
    if (!object)
        return nullptr;
    object->Reset();
    object->SetHideFlags(kBuiltinHideFlags);
    return static_cast<T*>(object);
}

// Calls fill once per pixel, row by row, with a pointer to that pixel's bytes, its position and
// the texture size. A null result means the object could not be produced; if only InitTexture
// fails, the object is still returned, without pixels written or uploaded.
template <class Fill>
Texture2D* CreateBuiltinTexture2D(int width, int height, int format, bool hasMipMap, Fill fill)
{
    Texture2D* texture = MakeHidden<Texture2D>(ClassID_Texture2D);
    if (!texture)
        return nullptr;
    texture->AwakeAfterLoad(kAwakeAfterAddOrCopy);
    if (!texture->InitTexture(width, height, format, hasMipMap ? kTextureInitMipmap : 0, 1, 0))
        return texture;
    texture->GetSettings().m_Aniso = 0;
    const int bytes = GetBytesFromTextureFormat(format);
    uint8_t* data = texture->GetRawImageData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            fill(data + (size_t(y) * width + x) * bytes, x, y, width, height);
    // The loop above wrote width x height pixels, which is just the first mip level, so a
    // mip-mapped texture takes the other update call.
    if (hasMipMap)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

// The filler writes four bytes per pixel and therefore suits four-byte formats such as RGBA32. It
// captures by value because it outlives this call.
auto Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return [=](uint8_t* p, int, int, int, int)
    {
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    };
}

int32_t IDOf(Object* object)
{
    return object ? object->GetInstanceID() : 0;
}

template <class T> T* Resolve(int32_t instanceID)
{
    return instanceID ? static_cast<T*>(Object::IDToPointer(instanceID)) : nullptr;
}

TextureID TextureIDOf(int32_t instanceID)
{
    Texture* texture = Resolve<Texture>(instanceID);
    return texture ? texture->GetTextureID() : 0;
}

// A name that the device does not know is skipped. The low four bits of flags hold the dimension
// and the rest are kept: 0x35 with dimension 2 becomes 0x32. A missing texture stores dimension 0
// along with texture 0.
void BindTexEnv(const char* name, int32_t instanceID, int dimension)
{
    int index = -1;
    if (!GetBuiltinTexEnvParamIndex(name, index))
        return;
    TexEnvData& env = Prismel::GetBuiltinParamValues().GetWritableTexEnvParam(index);
    env.texture = TextureIDOf(instanceID);
    env.flags = uint16_t((env.flags & ~0xF) | (env.texture ? dimension : 0));
}

// Both spellings of gray share one texture, and the lightmap names start out on black. Reads the
// stored IDs, so it must run after the textures exist.
void BindBuiltinTexEnvs()
{
    BindTexEnv("white", g_Builtins.white, kTexDim2D);
    BindTexEnv("black", g_Builtins.black, kTexDim2D);
    BindTexEnv("red", g_Builtins.red, kTexDim2D);
    BindTexEnv("gray", g_Builtins.gray, kTexDim2D);
    BindTexEnv("grey", g_Builtins.gray, kTexDim2D);
    BindTexEnv("grayscaleRamp", g_Builtins.grayscaleRamp, kTexDim2D);
    BindTexEnv("greyscaleRamp", g_Builtins.grayscaleRamp, kTexDim2D);
    BindTexEnv("bump", g_Builtins.bump, kTexDim2D);
    BindTexEnv("lightmap", g_Builtins.black, kTexDim2D);
    BindTexEnv("vantu_Lightmap", g_Builtins.black, kTexDim2D);
    BindTexEnv("vantu_LightmapInd", g_Builtins.black, kTexDim2D);
    BindTexEnv("vantu_LightmapThird", g_Builtins.black, kTexDim2D);
    BindTexEnv("_DitherMaskLOD", g_Builtins.ditherMask, kTexDim3D);
    BindTexEnv("vantu_RandomRotation16", g_Builtins.randomRotation, kTexDim2D);
}

Texture3D* CreateDefault3D()
{
    Texture3D* texture = MakeHidden<Texture3D>(ClassID_Texture3D);
    if (!texture)
        return nullptr;
    texture->AwakeAfterLoad(kAwakeAfterAddOrCopy);
    if (texture->InitTexture(1, 1, 1, kTexFormatRGBA32, false))
    {
        memset(texture->GetImageDataPointer(), 128, 4);
        texture->Apply(false);
    }
    return texture;
}

Texture3D* CreateDitherMask()
{
    Texture3D* texture = MakeHidden<Texture3D>(ClassID_Texture3D);
    if (!texture)
        return nullptr;
    texture->AwakeAfterLoad(kAwakeAfterAddOrCopy);
    // 4 x 4 x 16 one-byte pixels make 256 bytes, exactly what BuildDitherMask writes.
    if (texture->InitTexture(4, 4, 16, kTexFormatAlpha8, false))
    {
        texture->GetSettings().m_FilterMode = 0;
        texture->GetSettings().m_Aniso = 0;
        texture->ApplySettings();
        BuildDitherMask(texture->GetImageDataPointer());
        texture->Apply(false);
    }
    return texture;
}

Cubemap* CreateDefaultCube()
{
    Cubemap* texture = MakeHidden<Cubemap>(ClassID_Cubemap);
    if (!texture)
        return nullptr;
    texture->AwakeAfterLoad(kAwakeAfterAddOrCopy);
    if (texture->InitTexture(1, 1, kTexFormatRGBA32, 0, 6, 0))
    {
        // The image size counts one face, hence the factor 6: a 1x1 RGBA32 face has 4 bytes, so 24
        // are filled.
        memset(texture->GetRawImageData(), 128, size_t(texture->GetCompleteImageSize()) * 6);
        texture->GetSettings().m_WrapMode = 1;
        texture->UpdateImageDataDontTouchMipmap();
    }
    return texture;
}
} // namespace

// Falls off with the squared distance from the centre. In a 64x64 texture, (32, 32) gives 255 and
// (0, 32) gives 0. The distance is capped at 1 so that the corners, where it would be 2, stay at 0
// instead of going negative. Both sizes must be at least 2, because their halves are divisors.
uint8_t BuiltinHaloAlpha(int x, int y, int width, int height)
{
    const int hw = width / 2, hh = height / 2;
    const float dx = float(x - hw) / float(hw), dy = float(y - hh) / float(hh);
    const float r = std::min(dx * dx + dy * dy, 1.0f);
    return uint8_t((1.0f - r) * 255.0f + 0.5f);
}

// The curve is 1 / (1 + 25t), with a linear fade from t = 0.64 that brings it to zero at t = 1.
// The two pieces meet, as the fade factor is 1 at 0.64. Pixel 512 of 1024 has t = 0.5 and f = 1 /
// 13.5, which gives 19 in 8 bits and 4854 in 16 bits.
uint32_t BuiltinAttenuationValue(int x, int width, bool sixteenBit)
{
    const float t = float(x) / float(width);
    float f = 0.0f;
    if (t < 0.64f)
        f = 1.0f / (1.0f + 25.0f * t);
    else if (t <= 1.0f)
        f = (1.0f / (1.0f + 25.0f * t)) * (1.0f - (t - 0.64f) / 0.36f);
    return uint32_t(f * (sixteenBit ? 65535.0f : 255.0f) + 0.5f);
}

void BuildDitherMask(uint8_t out[16 * 16])
{
    // The values 0 to 7 occur once each and set the order in which pixels switch on; the eight
    // nines stay off throughout slices 0 to 7. Slice i has i pixels set, and slice 15 - i is its
    // complement: slice 1 has one pixel set and slice 14 the other fifteen. Slice 0 is thus empty
    // and slice 15 full.
    static const int kPattern[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int i = 0; i < 8; ++i)
        for (int p = 0; p < 16; ++p)
        {
            out[i * 16 + p] = kPattern[p] < i ? 255 : 0;
            out[(15 - i) * 16 + p] = kPattern[p] >= i ? 255 : 0;
        }
}

void InitializeBuiltinTextures()
{
    if (g_BuiltinsCreated)
        return;
    // Set before the work starts, so a texture that fails to be created is not tried again by a
    // later call.
    g_BuiltinsCreated = true;
    g_Builtins.bump = IDOf(CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, false, Solid(127, 127, 255, 127)));
    g_Builtins.white = IDOf(CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, false, Solid(255, 255, 255, 255)));
    g_Builtins.black = IDOf(CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, false, Solid(0, 0, 0, 0)));
    // Captured by reference below, so the sequence advances from pixel to pixel.
    RotationRandom random;
    g_Builtins.randomRotation = IDOf(CreateBuiltinTexture2D(16, 16, kTexFormatRGBA32, false,
                                                            [&](uint8_t* p, int, int, int, int)
                                                            {
                                                                // Each pixel stores cos, -sin, sin and cos of one
                                                                // random angle, the four entries of a 2x2 rotation
                                                                // matrix, moved from -1..1 to 0..1. An angle of 0
                                                                // gives 255, 128, 128, 255.
                                                                const float a =
                                                                    2.0f * float(M_PI) * random.Next();
                                                                const float c = 0.5f + 0.5f * std::cos(a);
                                                                p[0] = ToByte(c);
                                                                p[1] = ToByte(0.5f - 0.5f * std::sin(a));
                                                                p[2] = ToByte(0.5f + 0.5f * std::sin(a));
                                                                p[3] = ToByte(c);
                                                            }));
    g_Builtins.red = IDOf(CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, true, Solid(255, 0, 0, 0)));
    g_Builtins.gray = IDOf(CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, false, Solid(127, 127, 127, 127)));
    // All four channels equal x; the width of 256 makes x cover the byte range exactly.
    Texture2D* ramp = CreateBuiltinTexture2D(256, 2, kTexFormatRGBA32, false,
                                             [](uint8_t* p, int x, int, int, int) { memset(p, x, 4); });
    Texture2D* halo = CreateBuiltinTexture2D(64, 64, kTexFormatAlpha8, false,
                                             [](uint8_t* p, int x, int y, int w, int h)
                                             { p[0] = BuiltinHaloAlpha(x, y, w, h); });
    const bool lumAlpha = GetGraphicsCaps().supportsTextureFormat[kTexFormatLumAlpha16];
    Texture2D* attenuation =
        CreateBuiltinTexture2D(1024, 1, lumAlpha ? kTexFormatLumAlpha16 : kTexFormatAlpha8, false,
                               [=](uint8_t* p, int x, int, int w, int)
                               {
                                   const uint32_t value = BuiltinAttenuationValue(x, w, lumAlpha);
                                   // Low byte first: 4854 is 0x12F6 and is stored as 0xF6, 0x12.
                                   // In the 8-bit format the value already fits in one byte.
                                   p[0] = uint8_t(value);
                                   if (lumAlpha)
                                       p[1] = uint8_t(value >> 8);
                               });
    for (Texture2D* clamped : {ramp, halo, attenuation})
        if (clamped)
            clamped->SetWrapMode(1);
    g_Builtins.grayscaleRamp = IDOf(ramp);
    g_Builtins.halo = IDOf(halo);
    g_Builtins.attenuation = IDOf(attenuation);
    g_Builtins.default2D =
        IDOf(CreateBuiltinTexture2D(16, 16, kTexFormatRGBA32, false, Solid(128, 128, 128, 128)));
    if (DeviceSupports3DTextures())
    {
        g_Builtins.default3D = IDOf(CreateDefault3D());
        g_Builtins.ditherMask = IDOf(CreateDitherMask());
    }
    g_Builtins.defaultCube = IDOf(CreateDefaultCube());

    // Slots 0 and 1 are not assigned and stay 0. Without 3D textures slot 3 is 0 too, and that 0
    // is handed to the device below.
    g_DefaultTextureIDs[2] = TextureIDOf(g_Builtins.default2D);
    g_DefaultTextureIDs[3] = TextureIDOf(g_Builtins.default3D);
    g_DefaultTextureIDs[4] = TextureIDOf(g_Builtins.defaultCube);
    g_DefaultTextureIDs[5] = g_DefaultTextureIDs[2];
    for (int dimension = 2; dimension <= 5; ++dimension)
        Prismel::SetDefaultTextureForDimension(dimension, int32_t(g_DefaultTextureIDs[dimension]));
    BindBuiltinTexEnvs();
}

Texture2D* GetWhiteTexture()
{
    return Resolve<Texture2D>(g_Builtins.white);
}

Texture2D* GetBlackTexture()
{
    return Resolve<Texture2D>(g_Builtins.black);
}

Texture2D* GetAttenuationTexture()
{
    return Resolve<Texture2D>(g_Builtins.attenuation);
}

Texture2D* GetHaloTexture()
{
    return Resolve<Texture2D>(g_Builtins.halo);
}

TextureID GetBlackTextureID()
{
    return TextureIDOf(g_Builtins.black);
}

TextureID GetDefaultTextureID(int dimension)
{
    return dimension >= 0 && dimension < 6 ? g_DefaultTextureIDs[dimension] : 0;
}
