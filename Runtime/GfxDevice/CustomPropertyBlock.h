#pragma once
// Per-draw property values a renderer carries beside its materials: a flat list of descriptors
// over one float buffer, so that it can be filled every frame, hashed whole and handed to the
// device cheaply. Main thread; the block belongs to its owner.
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class CustomPropertyBlock
{
  public:
    struct Descriptor
    {
        int32_t id;
        uint8_t rows;
        uint8_t columns;
        uint8_t textureDimension; // 0 for values
        int32_t arraySize;
        int32_t offset; // in floats
    };

    explicit CustomPropertyBlock(MemoryLabel label = kMemShader) : m_Descriptors(label), m_Floats(label) {}

    void AddProperty(int32_t id, const float* values, int rows, int columns, int arraySize);
    void AddPropertyFloat(int32_t id, float value) { AddProperty(id, &value, 1, 1, 1); }
    void AddPropertyVector(int32_t id, const float value[4]) { AddProperty(id, value, 1, 4, 1); }
    void AddPropertyColor(int32_t id, const float color[4]);
    void AddPropertyMatrix(int32_t id, const float value[16]) { AddProperty(id, value, 4, 4, 1); }
    void AddPropertyTexture(int32_t id, int dimension, uint32_t texture);
    void ReplacePropertyTexture(int32_t id, int dimension, uint32_t texture);
    void ReplacePropertyVector(int32_t id, const float value[4]);
    void ReplacePropertyFloat(int32_t id, float value) { ReplacePartialFloatProperty(id, value, 1, 0); }
    void ReplacePartialFloatProperty(int32_t id, float value, int columns, int component);
    void ReplacePartialFloatColorProperty(int32_t id, float value, int columns, int component);

    const float* FindProperty(int32_t id, int rows, int columns) const;
    const float* FindFloat(int32_t id) const { return FindProperty(id, 1, 1); }
    const float* FindVector(int32_t id) const { return FindProperty(id, 1, 4); }
    bool GetColor(int32_t id, float out[4]) const;

    void Clear()
    {
        m_Descriptors.clear();
        m_Floats.clear();
    }
    const dynamic_array<Descriptor>& GetDescriptors() const { return m_Descriptors; }
    const dynamic_array<float>& GetFloats() const { return m_Floats; }

  private:
    // The first descriptor of the ID; null when none.
    Descriptor* Find(int32_t id);
    // False (with the error) when the match is not a 1 x columns entry of one element.
    bool HasShape(const Descriptor& descriptor, int columns) const;

    dynamic_array<Descriptor> m_Descriptors;
    dynamic_array<float> m_Floats;
};
