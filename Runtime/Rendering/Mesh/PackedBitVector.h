#pragma once
// Quantising containers that pack floats, unsigned integers or unit quaternions into a bit
// stream, least significant bit first. All three serialize under the type name
// "PackedBitVector". A vector read from content is checked before it is unpacked: a bit size
// above 32, fewer bytes than its items need, or more than 262144 items of 0 bits makes Unpack
// refuse (with a log line) instead of reading past the data or making unbounded output.
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

// How an item's position in the range becomes a fraction and back: meshes multiply by the
// reciprocal of the range; the rotation curves' slopes divide by the range, and their stored
// bits differ from the reciprocal form's.
enum class PackedFloatScaling
{
    kReciprocal, // x = (v - start) * (1 / range); v = q / ((1 / range) * mask) + start
    kDivision,   // x = (v - start) / range; v = start + q * range / mask
};

class PackedBitVectorFloat
{
  public:
    // numChunks chunks of chunkStride bytes, each starting with itemCountInChunk floats.
    void Pack(const float* data, int itemCountInChunk, int chunkStride, int numChunks, int bitSize,
              bool adjustBitSize, PackedFloatScaling scaling = PackedFloatScaling::kReciprocal);
    // itemCountInChunk floats at the start of each chunk of out; numChunks -1 means all items.
    // False when the vector does not hold what is asked.
    bool Unpack(float* out, int itemCountInChunk, int chunkStride, int startItem = 0, int numChunks = -1,
                PackedFloatScaling scaling = PackedFloatScaling::kReciprocal) const;
    bool IsConsistent() const;
    void Clear() { *this = PackedBitVectorFloat(); }

    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

class PackedBitVectorInt
{
  public:
    void Pack(const uint32_t* values, int count);
    void Pack(const uint16_t* values, int count);
    // All m_NumItems values; false (nothing written) when the vector is inconsistent.
    bool Unpack(uint32_t* out) const;
    bool Unpack(uint16_t* out) const;
    bool IsConsistent() const;
    void Clear() { *this = PackedBitVectorInt(); }

    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

  private:
    template <class T> void PackValues(const T* values, int count);
    template <class T> bool UnpackValues(T* out, uint32_t mask) const;
};

class PackedBitVectorQuat
{
  public:
    void Pack(const Quaternionf* quaternions, int count);
    bool Unpack(Quaternionf* out) const;
    bool IsConsistent() const { return uint64_t(m_NumItems) * 4 <= m_Data.size(); }

    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }
};
