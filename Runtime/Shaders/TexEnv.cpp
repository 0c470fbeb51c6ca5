/*
 * Keeps a texture property's state and turns it into the binding a device stage needs. Setting a
 * texture records both the requested ID and the one it resolves to, and puts the environment on
 * the texture's user list, which it must leave before it changes texture or dies. Scale and offset
 * are held twice, as four floats and as matrix elements, and the setters keep the two in step.
 * PrepareBinding combines the resolved texture, the matrix and the UV scale without changing the
 * environment.
 */
#include "Runtime/Shaders/TexEnv.h"

#include <cmath>
#include <cstdio>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Prismel/PrismelParseTree.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/TexEnvTexture.h"

namespace Prismel
{
namespace
{
int32_t g_DefaultTextures[6] = {0, 0, 0, 0, 0, 0};
}

const char* GetTextureDimensionName(int32_t dimension)
{
    static const char* const names[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= 5 ? names[dimension] : "?";
}

void SetDefaultTextureForDimension(int32_t dimension, int32_t textureID)
{
    if (dimension >= 0 && dimension <= 5)
        g_DefaultTextures[dimension] = textureID;
}

int32_t GetDefaultTextureForDimension(int32_t dimension)
{
    return dimension >= 0 && dimension <= 5 ? g_DefaultTextures[dimension] : 0;
}

TexEnv::TexEnv() = default;

TexEnv::TexEnv(const ParserProperty& property)
{
    FastPropertyName defaultName(property.m_DefaultTexture.c_str());
    m_DefaultTextureID = defaultName.index;
    if (!property.m_TextureMatrix.empty())
    {
        m_MatrixProperty = FastPropertyName(property.m_TextureMatrix.c_str()).index;
        // The matrix will come from a property at bind time, so nothing can be assumed about its
        // value.
        m_IdentityMatrix = false;
    }
    m_TextureDimension = m_RequiredDimension = property.m_TextureDimension;
    m_TexGen = property.m_TexGen;
}

TexEnv::TexEnv(const TexEnv& other)
    : m_TextureDimension(other.m_TextureDimension), m_RequiredDimension(other.m_RequiredDimension),
      m_TextureID(other.m_TextureID), m_ResolvedTextureID(other.m_ResolvedTextureID),
      m_DeviceTexture(other.m_DeviceTexture), m_Matrix(other.m_Matrix),
      m_MatrixProperty(other.m_MatrixProperty), m_IdentityMatrix(other.m_IdentityMatrix),
      m_TexGen(other.m_TexGen), m_DefaultTextureID(other.m_DefaultTextureID)
{
    m_UVScale[0] = other.m_UVScale[0];
    m_UVScale[1] = other.m_UVScale[1];
    m_MipBias = other.m_MipBias;
    for (int i = 0; i < 4; ++i)
        m_ScaleOffset[i] = other.m_ScaleOffset[i];
    // The user list holds environment addresses, so the copy registers itself instead of copying
    // m_Texture. It starts with m_Texture null; the owner, the ST target and the user index are
    // not copied either.
    ShowTexture(other.m_Texture);
}

TexEnv::~TexEnv()
{
    ShowTexture(nullptr);
}

void TexEnv::ShowTexture(TexEnvTexture* texture)
{
    // Showing the same texture again keeps the existing registration, so an environment is not
    // listed twice.
    if (texture == m_Texture)
        return;
    // The user index belongs to the old texture's list, so removal must come before the new
    // texture is registered.
    if (m_Texture)
        m_Texture->RemoveTexEnvUser(this, m_TextureUserIndex);
    m_Texture = texture;
    if (m_Texture)
        m_Texture->AddTexEnvUser(this);
}

void TexEnv::SetScale(float x, float y)
{
    // Values within a millionth of 1 are stored as exactly 1. The identity flag is left alone
    // here, since an offset or a custom matrix may already have cleared it.
    if (std::fabs(x - 1.0f) <= 0.000001f && std::fabs(y - 1.0f) <= 0.000001f)
    {
        m_ScaleOffset[0] = m_ScaleOffset[1] = 1.0f;
        m_Matrix[0] = m_Matrix[5] = 1.0f;
        return;
    }
    // Elements 0 and 5 are the x and y scale on the matrix diagonal; SetOffset uses 12 and 13, the
    // translation.
    m_ScaleOffset[0] = m_Matrix[0] = x;
    m_ScaleOffset[1] = m_Matrix[5] = y;
    m_IdentityMatrix = false;
}

void TexEnv::SetOffset(float x, float y)
{
    if (std::fabs(x) <= 0.000001f && std::fabs(y) <= 0.000001f)
    {
        m_ScaleOffset[2] = m_ScaleOffset[3] = 0.0f;
        m_Matrix[12] = m_Matrix[13] = 0.0f;
        return;
    }
    m_ScaleOffset[2] = m_Matrix[12] = x;
    m_ScaleOffset[3] = m_Matrix[13] = y;
    m_IdentityMatrix = false;
}

void TexEnv::SetScaleOffsetComponent(int index, float value)
{
    if (index < 0 || index > 3)
        return;
    // All four values are copied to the matrix, not just the changed one, and the identity flag is
    // cleared without comparing values.
    m_ScaleOffset[index] = value;
    m_Matrix[0] = m_ScaleOffset[0];
    m_Matrix[5] = m_ScaleOffset[1];
    m_Matrix[12] = m_ScaleOffset[2];
    m_Matrix[13] = m_ScaleOffset[3];
    m_IdentityMatrix = false;
}

void TexEnv::SetMatrix(const Matrix4x4f& matrix)
{
    m_Matrix = matrix;
    // Drops the property link; otherwise PrepareBinding would look that property up and ignore the
    // matrix stored here.
    m_MatrixProperty = -1;
    m_IdentityMatrix = false;
}

void TexEnv::SetTexture(int32_t textureID, int32_t dimension, TexEnvTexture* texture, float* stTarget)
{
    m_STTarget = stTarget;
    m_TextureID = textureID;
    // With no texture of its own the environment resolves through its default name: none gives 0,
    // a built-in ID reads the parameter block, and a plain ID reads the global sheet. The result
    // is fixed at this moment, so a later change to the default shows only after the texture is
    // set again.
    if (textureID != 0)
        m_ResolvedTextureID = textureID;
    else if (m_DefaultTextureID == -1)
        m_ResolvedTextureID = 0;
    else if ((m_DefaultTextureID & kPropertyTagMask) != 0)
    {
        m_ResolvedTextureID = GetBuiltinTexEnvTexture(m_DefaultTextureID & kPropertyIndexMask);
    }
    else
    {
        const PropertySheet* global = GetGlobalProperties();
        const TexEnv* env = global ? global->GetTexEnv(m_DefaultTextureID) : nullptr;
        m_ResolvedTextureID = env ? env->m_ResolvedTextureID : 0;
    }
    m_TextureDimension = dimension;
    // Values of the previous texture are reset before the early return below, so they cannot
    // outlive it.
    m_UVScale[0] = m_UVScale[1] = 1.0f;
    m_DeviceTexture = 0;
    if (!texture)
    {
        // Cleared: it no longer shows the old texture, so it leaves that texture's list (the
        // texture would otherwise push its changes into an environment that shows nothing).
        if (textureID == 0)
            ShowTexture(nullptr);
        return;
    }
    m_UVScale[0] = texture->GetUVScaleX();
    m_UVScale[1] = texture->GetUVScaleY();
    m_DeviceTexture = texture->GetDeviceTexture();
    ShowTexture(texture);
    // A mismatch is only logged: the texture stays assigned with the dimension the caller passed.
    if (m_RequiredDimension != kTexEnvDimAny && m_RequiredDimension != texture->GetDimension())
    {
        char message[200];
        snprintf(message, sizeof(message),
                 "Error assigning %s texture to %s texture property: Dimensions must match",
                 GetTextureDimensionName(texture->GetDimension()),
                 GetTextureDimensionName(m_RequiredDimension));
        ErrorString(message);
    }
}

void TexEnv::SetResolvedTexture(int32_t textureID, float uvScaleX, float uvScaleY)
{
    m_ResolvedTextureID = textureID;
    m_UVScale[0] = uvScaleX;
    m_UVScale[1] = uvScaleY;
    m_DeviceTexture = 0;
    // Without a target, later SetUVScale calls change only this environment and no longer write to
    // the old sheet values.
    m_STTarget = nullptr;
    ShowTexture(nullptr);
}

void TexEnv::SetUVScale(float x, float y)
{
    m_UVScale[0] = x;
    m_UVScale[1] = y;
    if (m_STTarget)
    {
        // The target receives the UV scale multiplied into the tiling: a UV scale of 0.5 with a
        // property scale of 2 writes 1.
        m_STTarget[0] = x * m_ScaleOffset[0];
        m_STTarget[1] = y * m_ScaleOffset[1];
        m_STTarget[2] = m_ScaleOffset[2];
        m_STTarget[3] = m_ScaleOffset[3];
    }
}

void TexEnv::AssignTexture(TexEnvTexture* texture, float* texelSizeOut, int builtinVectorIndex)
{
    // Passes the current ST target back in, because SetTexture overwrites it.
    SetTexture(texture ? texture->GetInstanceID() : 0, texture ? texture->GetDimension() : kTexEnvDimNone,
               texture, m_STTarget);
    // Clearing the texture leaves the texel size output and the built-in vector at their previous
    // values.
    if (!texture)
        return;
    const float texel[4] = {texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                            float(texture->GetDataWidth()), float(texture->GetDataHeight())};
    if (texelSizeOut)
        for (int i = 0; i < 4; ++i)
            texelSizeOut[i] = texel[i];
    if (builtinVectorIndex != -1)
        SetBuiltinVector(builtinVectorIndex, texel);
}

void TexEnv::PrepareBinding(int unit, int32_t matrixProperty, const PropertySheet* sheet,
                            TexEnvBinding& out) const
{
    int32_t resolved = m_ResolvedTextureID;
    int32_t dimension = m_TextureDimension;
    if (resolved == 0)
    {
        // The fallback is chosen by the dimension the property requires, not by that of the last
        // texture set. If the current dimension is "none" or "any", the binding reports 2D.
        resolved = GetDefaultTextureForDimension(m_RequiredDimension);
        if (dimension == kTexEnvDimNone || dimension == kTexEnvDimAny)
            dimension = kTexEnvDim2D;
    }
    out.textureID = resolved;
    out.unit = unit;
    out.deviceTexture = m_DeviceTexture;
    out.mipBias = m_MipBias;
    out.flags = uint16_t((dimension & 0xF) | (m_TexGen & 0xF) << 4);
    // Stays false for a matrix found through a property, even if that lookup returns the identity.
    bool identity = false;
    int count = 0, source = 0;
    if (matrixProperty == -1 && m_MatrixProperty == -1)
    {
        out.matrix = m_Matrix;
        identity = m_IdentityMatrix;
    }
    else
    {
        // The caller's matrix property takes precedence over the environment's own.
        const int32_t id = matrixProperty == -1 ? m_MatrixProperty : matrixProperty;
        // One matrix is wanted, not 16: the lookup uses a sheet's matrices only when it holds at
        // least the wanted count, so with 16 a single texture matrix set on a material would never
        // be used and the stage would get the identity (a wrong result avoided).
        out.matrix = *ResolveMatrixProperty(sheet, id, 1, count, source);
    }
    if (m_UVScale[0] != 1.0f || m_UVScale[1] != 1.0f)
    {
        // Elements 0, 4, 8 and 12 produce the x coordinate, so the translation is scaled too:
        // scale 2 and offset 0.25 with a UV scale of 0.5 become 1 and 0.125. The next loop does
        // the same for y.
        for (int i : {0, 4, 8, 12})
            out.matrix[i] *= m_UVScale[0];
        for (int i : {1, 5, 9, 13})
            out.matrix[i] *= m_UVScale[1];
        // The scaled matrix is no longer the identity, so the flag bit must not be set below.
        identity = false;
    }
    if (identity)
        out.flags |= 0x100;
}
} // namespace Prismel
