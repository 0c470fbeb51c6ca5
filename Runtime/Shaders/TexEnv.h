#pragma once
// The runtime value of one texture property: the bound texture, the dimension the property
// requires, scale and offset, texture matrix, texture-coordinate generation and the default
// texture name used while no texture is set. While it shows a texture object it is on that
// texture's list of users.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

class TexEnvTexture;

namespace Prismel
{
class PropertySheet;
struct ParserProperty;

// Texture dimension values as the shader system stores them.
constexpr int32_t kTexEnvDimNone = 0;
constexpr int32_t kTexEnvDim2D = 2;
constexpr int32_t kTexEnvDimAny = 5;
// "NONE", "1D", "2D", "3D", "cubemap", "any"; "?" outside 0-5.
const char* GetTextureDimensionName(int32_t dimension);

// What a bound stage hands to the graphics device.
struct TexEnvBinding
{
    int32_t textureID = 0;
    int32_t unit = 0;
    uint32_t deviceTexture = 0;
    float mipBias = 0.0f;
    uint16_t flags = 0; // bits 0-3 dimension, 4-7 texgen mode, bit 8 identity matrix
    Matrix4x4f matrix;
};

class TexEnv
{
  public:
    TexEnv();
    explicit TexEnv(const ParserProperty& property);
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    ~TexEnv();

    void SetTexGen(int32_t mode) { m_TexGen = mode; }
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    void SetScaleOffsetComponent(int index, float value);
    void SetMatrix(const Matrix4x4f& matrix);
    void SetTexture(int32_t textureID, int32_t dimension, TexEnvTexture* texture, float* stTarget);
    void SetResolvedTexture(int32_t textureID, float uvScaleX, float uvScaleY);
    void SetDeviceTexture(uint32_t handle) { m_DeviceTexture = handle; }
    void SetUVScale(float x, float y);
    // The texture's mip bias, which reaches the device when the entry is bound.
    void SetMipBias(float bias) { m_MipBias = bias; }
    // Sets the texture and writes its texel size (x, y, width, height) to the output when given and
    // to the device's built-in vector of that index when not -1.
    void AssignTexture(TexEnvTexture* texture, float* texelSizeOut, int builtinVectorIndex);
    void PrepareBinding(int unit, int32_t matrixProperty, const PropertySheet* sheet,
                        TexEnvBinding& out) const;

    void SetOwner(PropertySheet* owner) { m_Owner = owner; }
    void SetSTTarget(float* target) { m_STTarget = target; }
    void SetRequiredDimension(int32_t dimension) { m_RequiredDimension = dimension; }

    int32_t m_TextureDimension = kTexEnvDimNone;
    int32_t m_RequiredDimension = kTexEnvDimAny;
    int32_t m_TextureID = 0;
    int32_t m_ResolvedTextureID = 0;
    TexEnvTexture* m_Texture = nullptr;
    int32_t m_TextureUserIndex = -1; // where m_Texture lists this environment among its users
    PropertySheet* m_Owner = nullptr;
    float* m_STTarget = nullptr;
    float m_UVScale[2] = {1, 1};
    float m_MipBias = 0.0f;
    uint32_t m_DeviceTexture = 0;
    Matrix4x4f m_Matrix;
    int32_t m_MatrixProperty = -1;
    float m_ScaleOffset[4] = {1, 1, 0, 0};
    bool m_IdentityMatrix = true;
    int32_t m_TexGen = 0;
    int32_t m_DefaultTextureID = -1;

  private:
    void ShowTexture(TexEnvTexture* texture);
};

// The engine's built-in default texture of each required dimension, which a binding uses when an
// environment resolves to no texture. Textures fill it; unset entries are 0.
void SetDefaultTextureForDimension(int32_t dimension, int32_t textureID);
int32_t GetDefaultTextureForDimension(int32_t dimension);
} // namespace Prismel
