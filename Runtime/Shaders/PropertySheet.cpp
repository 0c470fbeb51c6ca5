#include "Runtime/Shaders/PropertySheet.h"

#include <cstdio>
#include <string>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TexEnvTexture.h"

namespace Prismel
{
namespace
{
// The value of a built-in vector parameter, as a writable run of four floats.
float* BuiltinVectorValue(int index)
{
    const ShaderVector4& value = GetBuiltinParamValues().GetVectorParam(index);
    return const_cast<float*>(&value.x);
}
} // namespace

PropertySheet::PropertySheet(const PropertySheet& other)
    : ThreadSharedObject(other), m_Floats(other.m_Floats), m_Vectors(other.m_Vectors),
      m_FloatArrays(other.m_FloatArrays), m_FloatPool(other.m_FloatPool), m_ColorIDs(other.m_ColorIDs),
      m_Handles(other.m_Handles)
{
    for (const auto& [id, source] : other.m_Textures)
    {
        TextureEntry& entry = m_Textures[id];
        entry.texEnv = new TexEnv(*source.texEnv);
        entry.texEnv->SetOwner(this);
        MakeCompanions(id, entry);
        for (int i = 0; i < 4; ++i)
        {
            if (source.scaleOffsetValue)
                entry.scaleOffsetValue[i] = source.scaleOffsetValue[i];
            if (source.texelSizeValue)
                entry.texelSizeValue[i] = source.texelSizeValue[i];
        }
        entry.texEnv->SetSTTarget(entry.scaleOffsetValue);
    }
}

PropertySheet::~PropertySheet()
{
    for (auto& [id, entry] : m_Textures)
        delete entry.texEnv;
}

void PropertySheet::SetVector(int32_t id, const float value[4])
{
    SetVector(id, value[0], value[1], value[2], value[3]);
}

float* PropertySheet::SetVector(int32_t id, float x, float y, float z, float w)
{
    PropertyVector& stored = m_Vectors[id];
    stored.v[0] = x;
    stored.v[1] = y;
    stored.v[2] = z;
    stored.v[3] = w;
    return stored.v;
}

void PropertySheet::SetVectorComponent(int32_t id, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    m_Vectors[id].v[component] = value;
}

void PropertySheet::SetFloatArray(int32_t id, int32_t count, const float* values)
{
    if (count < 0 || (count > 0 && !values))
        return;
    auto found = m_FloatArrays.find(id);
    if (found == m_FloatArrays.end())
    {
        found = m_FloatArrays.emplace(id, FloatArray{int32_t(m_FloatPool.size()), count}).first;
        m_FloatPool.resize(m_FloatPool.size() + size_t(count));
    }
    else if (found->second.count < count)
    {
        found->second.start = int32_t(m_FloatPool.size());
        m_FloatPool.resize(m_FloatPool.size() + size_t(count));
    }
    for (int32_t i = 0; i < count; ++i)
        m_FloatPool[size_t(found->second.start + i)] = values[i];
    found->second.count = count;
}

void PropertySheet::MakeCompanions(int32_t id, TextureEntry& entry)
{
    const std::string name = FastPropertyName::GetName(id);
    const char* suffixes[2] = {"_ST", "_TexelSize"};
    float** targets[2] = {&entry.scaleOffsetValue, &entry.texelSizeValue};
    const float initial[2] = {0.0f, 1.0f};
    for (int k = 0; k < 2; ++k)
    {
        if (*targets[k])
            continue;
        const std::string companion = name + suffixes[k];
        int builtin = 0;
        if (GetBuiltinVectorParamIndex(companion.c_str(), builtin))
        {
            *targets[k] = BuiltinVectorValue(builtin);
            continue;
        }
        const int32_t companionID = FastPropertyName(companion.c_str()).index;
        auto found = m_Vectors.find(companionID);
        if (found == m_Vectors.end())
        {
            PropertyVector value;
            for (float& c : value.v)
                c = initial[k];
            found = m_Vectors.emplace(companionID, value).first;
        }
        *targets[k] = found->second.v;
    }
}

PropertySheet::TextureEntry& PropertySheet::GetOrCreateTextureEntry(int32_t id)
{
    auto found = m_Textures.find(id);
    if (found == m_Textures.end())
    {
        TexEnv* env = new TexEnv;
        env->m_TextureDimension = kTexEnvDimAny;
        env->SetOwner(this);
        found = m_Textures.emplace(id, TextureEntry{env, nullptr, nullptr}).first;
    }
    MakeCompanions(id, found->second);
    return found->second;
}

PropertySheet::TextureEntry& PropertySheet::AddTexEnv(int32_t id, TexEnv* env)
{
    auto found = m_Textures.find(id);
    if (found != m_Textures.end())
    {
        delete found->second.texEnv;
        found->second.texEnv = env;
    }
    else
        found = m_Textures.emplace(id, TextureEntry{env, nullptr, nullptr}).first;
    env->SetOwner(this);
    MakeCompanions(id, found->second);
    env->SetSTTarget(found->second.scaleOffsetValue);
    UpdateScaleOffset(found->second);
    return found->second;
}

void PropertySheet::UpdateScaleOffset(TextureEntry& entry)
{
    const TexEnv& env = *entry.texEnv;
    float* st = entry.scaleOffsetValue;
    st[0] = env.m_ScaleOffset[0] * env.m_UVScale[0];
    st[1] = env.m_ScaleOffset[1] * env.m_UVScale[1];
    st[2] = env.m_ScaleOffset[2];
    st[3] = env.m_ScaleOffset[3];
}

TexEnv* PropertySheet::SetTexture(int32_t id, TexEnvTexture* texture, float** scaleOffsetOut)
{
    TextureEntry& entry = GetOrCreateTextureEntry(id);
    TexEnv& env = *entry.texEnv;
    float* texel = entry.texelSizeValue;
    if (texture)
    {
        const int32_t required = env.m_RequiredDimension;
        // The environment's own message names no property; the sheet's names it, so it reports
        // the mismatch itself and lets the environment take the texture quietly.
        env.SetRequiredDimension(kTexEnvDimAny);
        env.SetTexture(texture->GetInstanceID(), texture->GetDimension(), texture, entry.scaleOffsetValue);
        env.SetRequiredDimension(required);
        texel[0] = texture->GetTexelSizeX();
        texel[1] = texture->GetTexelSizeY();
        texel[2] = float(texture->GetDataWidth());
        texel[3] = float(texture->GetDataHeight());
        if (required != kTexEnvDimAny && required != texture->GetDimension())
        {
            char message[300];
            snprintf(message, sizeof(message),
                     "Error assigning %s texture to %s texture property '%s': Dimensions must match",
                     GetTextureDimensionName(texture->GetDimension()), GetTextureDimensionName(required),
                     FastPropertyName::GetName(id));
            ErrorString(message);
        }
    }
    else
    {
        env.SetTexture(0, kTexEnvDimNone, nullptr, entry.scaleOffsetValue);
        texel[0] = texel[1] = texel[2] = texel[3] = 1.0f;
    }
    UpdateScaleOffset(entry);
    if (scaleOffsetOut)
        *scaleOffsetOut = entry.scaleOffsetValue;
    return &env;
}

void PropertySheet::SetTextureWithScaleOffset(int32_t id, int32_t textureID, int width, int height,
                                              float texelX, float texelY, float uvScaleX, float uvScaleY)
{
    TextureEntry& entry = GetOrCreateTextureEntry(id);
    TexEnv& env = *entry.texEnv;
    float* texel = entry.texelSizeValue;
    if (textureID != 0)
    {
        env.SetTexture(textureID, kTexEnvDim2D, nullptr, entry.scaleOffsetValue);
        env.m_UVScale[0] = uvScaleX;
        env.m_UVScale[1] = uvScaleY;
        texel[0] = texelX;
        texel[1] = texelY;
        texel[2] = float(width);
        texel[3] = float(height);
    }
    else
    {
        env.SetTexture(0, kTexEnvDimNone, nullptr, entry.scaleOffsetValue);
        texel[0] = texel[1] = texel[2] = texel[3] = 1.0f;
    }
    UpdateScaleOffset(entry);
}

void PropertySheet::SetTextureWithPlacement(int32_t id, TexEnvTexture* texture, float tilingX, float tilingY,
                                            float offsetX, float offsetY)
{
    TextureEntry& entry = GetOrCreateTextureEntry(id);
    entry.texEnv->SetScale(tilingX, tilingY);
    entry.texEnv->SetOffset(offsetX, offsetY);
    SetTexture(id, texture);
}

void PropertySheet::SetTextureOffset(int32_t id, float x, float y)
{
    TextureEntry& entry = GetOrCreateTextureEntry(id);
    entry.texEnv->SetOffset(x, y);
    UpdateScaleOffset(entry);
}

void PropertySheet::SetTextureScale(int32_t id, float x, float y)
{
    TextureEntry& entry = GetOrCreateTextureEntry(id);
    entry.texEnv->SetScale(x, y);
    UpdateScaleOffset(entry);
}

void PropertySheet::SetTextureScaleOffsetComponent(int32_t id, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    TextureEntry& entry = GetOrCreateTextureEntry(id);
    entry.texEnv->SetScaleOffsetComponent(index, value);
    UpdateScaleOffset(entry);
}

const float* PropertySheet::GetFloat(int32_t id) const
{
    auto found = m_Floats.find(id);
    return found == m_Floats.end() ? nullptr : &found->second;
}

const float* PropertySheet::GetVector(int32_t id) const
{
    auto found = m_Vectors.find(id);
    return found == m_Vectors.end() ? nullptr : found->second.v;
}

const TexEnv* PropertySheet::GetTexEnv(int32_t id) const
{
    auto found = m_Textures.find(id);
    return found == m_Textures.end() ? nullptr : found->second.texEnv;
}

TexEnv* PropertySheet::GetTexEnv(int32_t id)
{
    auto found = m_Textures.find(id);
    return found == m_Textures.end() ? nullptr : found->second.texEnv;
}

const PropertySheet::TextureEntry* PropertySheet::GetTextureEntry(int32_t id) const
{
    auto found = m_Textures.find(id);
    return found == m_Textures.end() ? nullptr : &found->second;
}

const float* PropertySheet::GetFloatArray(int32_t id, int32_t& count) const
{
    auto found = m_FloatArrays.find(id);
    if (found == m_FloatArrays.end())
    {
        count = 0;
        return nullptr;
    }
    count = found->second.count;
    return m_FloatPool.data() + found->second.start;
}

const uint32_t* PropertySheet::GetHandle(int32_t id) const
{
    static const uint32_t zero = 0;
    auto found = m_Handles.find(id);
    return found == m_Handles.end() ? &zero : &found->second;
}

bool PropertySheet::HasProperty(int32_t id) const
{
    return m_Floats.count(id) || m_Vectors.count(id) || m_FloatArrays.count(id) || m_Textures.count(id) ||
           m_Handles.count(id);
}

int PropertySheet::GetMemoryUsage() const
{
    return int(sizeof(PropertySheet) + 20 * m_Vectors.size() + 12 * m_FloatArrays.size() +
               m_FloatPool.size() + 16 * m_Textures.size() +
               8 * (m_Floats.size() + m_ColorIDs.size() + m_Handles.size()));
}
} // namespace Prismel
