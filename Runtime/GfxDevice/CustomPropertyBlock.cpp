#include "Runtime/GfxDevice/CustomPropertyBlock.h"

#include <cstring>

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"

namespace
{
bool IsLinear()
{
    return GetActiveColorSpace() == 1;
}
} // namespace

void CustomPropertyBlock::AddProperty(int32_t id, const float* values, int rows, int columns, int arraySize)
{
    if (rows < 0 || columns < 0 || arraySize < 0 || rows > 255 || columns > 255)
        return;
    const size_t count = size_t(rows) * size_t(columns) * size_t(arraySize);
    if (count && !values)
    {
        ErrorString("CustomPropertyBlock: property values missing");
        return;
    }
    Descriptor descriptor{id, uint8_t(rows), uint8_t(columns), 0, arraySize, int32_t(m_Floats.size())};
    if (m_Descriptors.size() == m_Descriptors.capacity() &&
        !m_Descriptors.reserve(m_Descriptors.empty() ? 1 : m_Descriptors.size() * 2))
        return;
    const size_t start = m_Floats.size();
    // Exactly what is needed: blocks are refilled every frame and keep their capacity.
    if (!m_Floats.reserve(start + count) || !m_Floats.resize(start + count))
        return;
    m_Descriptors.push_back(descriptor);
    if (count)
        memcpy(m_Floats.data() + start, values, count * sizeof(float));
}

void CustomPropertyBlock::AddPropertyColor(int32_t id, const float color[4])
{
    float value[4] = {color[0], color[1], color[2], color[3]};
    if (IsLinear())
        for (int i = 0; i < 3; ++i)
            value[i] = GammaToLinear(value[i]);
    AddProperty(id, value, 1, 4, 1);
}

void CustomPropertyBlock::AddPropertyTexture(int32_t id, int dimension, uint32_t texture)
{
    float slot;
    memcpy(&slot, &texture, sizeof(slot));
    AddProperty(id, &slot, 1, 1, 1);
    m_Descriptors.back().textureDimension = uint8_t(dimension);
}

CustomPropertyBlock::Descriptor* CustomPropertyBlock::Find(int32_t id)
{
    for (Descriptor& descriptor : m_Descriptors)
        if (descriptor.id == id)
            return &descriptor;
    return nullptr;
}

bool CustomPropertyBlock::HasShape(const Descriptor& descriptor, int columns) const
{
    if (descriptor.rows == 1 && descriptor.columns == columns && descriptor.arraySize == 1)
        return true;
    ErrorString("The material property is different from already stored property.");
    return false;
}

void CustomPropertyBlock::ReplacePropertyTexture(int32_t id, int dimension, uint32_t texture)
{
    Descriptor* match = Find(id);
    if (!match)
    {
        AddPropertyTexture(id, dimension, texture);
        return;
    }
    if (!HasShape(*match, 1))
        return;
    memcpy(&m_Floats[size_t(match->offset)], &texture, sizeof(float));
    match->textureDimension = uint8_t(dimension);
}

void CustomPropertyBlock::ReplacePropertyVector(int32_t id, const float value[4])
{
    Descriptor* match = Find(id);
    if (!match)
    {
        AddPropertyVector(id, value);
        return;
    }
    if (HasShape(*match, 4))
        memcpy(&m_Floats[size_t(match->offset)], value, 4 * sizeof(float));
}

void CustomPropertyBlock::ReplacePartialFloatProperty(int32_t id, float value, int columns, int component)
{
    if (columns < 1 || columns > 4 || component < 0 || component >= columns)
        return;
    Descriptor* match = Find(id);
    if (!match)
    {
        float values[4] = {0, 0, 0, 0};
        values[component] = value;
        AddProperty(id, values, 1, columns, 1);
        return;
    }
    if (HasShape(*match, columns))
        m_Floats[size_t(match->offset + component)] = value;
}

void CustomPropertyBlock::ReplacePartialFloatColorProperty(int32_t id, float value, int columns,
                                                           int component)
{
    ReplacePartialFloatProperty(id, IsLinear() ? GammaToLinear(value) : value, columns, component);
}

const float* CustomPropertyBlock::FindProperty(int32_t id, int rows, int columns) const
{
    for (const Descriptor& descriptor : m_Descriptors)
        if (descriptor.id == id && descriptor.rows == rows && descriptor.columns == columns)
            return m_Floats.data() + descriptor.offset;
    return nullptr;
}

bool CustomPropertyBlock::GetColor(int32_t id, float out[4]) const
{
    const float* value = FindVector(id);
    if (!value)
        return false;
    for (int i = 0; i < 4; ++i)
        out[i] = value[i];
    if (IsLinear())
        for (int i = 0; i < 3; ++i)
            out[i] = LinearToGamma(out[i]);
    return true;
}
