/*
 * Packs floats, unsigned integers and unit quaternions into bit streams and unpacks them again.
 * Pack sizes and zeroes m_Data, then ORs each code in through WriteBits at a bit position that
 * grows by the item's width; Unpack walks the same positions with ReadBits. Item count, bit size
 * and bytes are one shared state that must agree, so Unpack calls IsConsistent before it reads:
 * ReadBits checks no bounds itself.
 */
#include "Runtime/Rendering/Mesh/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Utilities/Log.h"

namespace
{
// Full width is a case of its own because shifting a 32-bit value by 32 is undefined. Mask(9) is
// 511 and Mask(0) is 0.
uint32_t Mask(int bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

// Rounds up to whole bytes: 3 items of 5 bits are 15 bits, and (15 + 7) / 8 gives 2 bytes. The
// 64-bit product cannot wrap for a 32-bit item count.
uint64_t BytesFor(uint64_t items, int bits)
{
    return (items * uint64_t(bits) + 7) / 8;
}

// Items of 0 bits take no bytes: a few bytes of content could otherwise stand for any number of
// them. Four per vertex of the largest mesh is more than any vector of a mesh or curve holds.
constexpr uint64_t kMaxZeroBitItems = 4 * 65536;

bool FitsData(uint32_t items, int bits, size_t bytes)
{
    // A stored bit size is a byte and may be as high as 255. The limit of 32 keeps an item plus
    // its shift of up to 7 within the 64-bit word of ReadBits.
    return bits <= 32 && BytesFor(items, bits) <= bytes && (bits > 0 || items <= kMaxZeroBitItems);
}

// Writes the low `bits` bits of value at stream bit position `bit` (into zeroed bytes), a byte
// at a time; a value spans at most five bytes.
void WriteBits(uint8_t* data, uint64_t bit, uint32_t value, int bits)
{
    if (bits == 0)
        return;
    // Value 5 in 3 bits at position 6 becomes 5 << 6 = 0x140: the first byte gains 0x40, the next
    // 0x01. The loop may stop once the rest is zero, since the bytes were zeroed beforehand.
    uint64_t word = uint64_t(value & Mask(bits)) << (bit & 7);
    for (uint8_t* p = data + (bit >> 3); word != 0; ++p, word >>= 8)
        *p |= uint8_t(word);
}

// The `bits` bits at stream bit position `bit`. Only the bytes the value spans are read: the
// callers have checked that the data holds every item.
uint32_t ReadBits(const uint8_t* data, uint64_t bit, int bits)
{
    if (bits == 0)
        return 0;
    const int shift = int(bit & 7);
    // At shift 6, 3 bits touch (6 + 3 + 7) / 8 = 2 bytes; at shift 0, 8 bits touch just one.
    const size_t bytes = size_t(shift + bits + 7) / 8;
    uint64_t word = 0;
    const uint8_t* p = data + (bit >> 3);
    for (size_t i = 0; i < bytes; ++i)
        word |= uint64_t(p[i]) << (8 * i);
    return uint32_t((word >> shift) & Mask(bits));
}

// x (in [0, 1]) times mask(bits), in float, truncated. Above 24 bits the float nearest to
// mask(bits) is 2^bits, so x = 1 gives a code that `bits` bits cannot hold (at 32 bits the
// conversion to unsigned overflows): such a product is held at mask(bits), else the largest
// value of the vector would be stored as 0. Below 25 bits the product never passes the mask.
uint32_t QuantiseUnit(float x, int bits)
{
    const float product = x * float(Mask(bits));
    if (product >= float(Mask(bits)) && bits > 24)
        return Mask(bits);
    // Truncation rounds down: x = 0.5 at 8 bits gives 127.5 and is stored as 127.
    return uint32_t(product);
}

void RefuseVector(const char* what)
{
    char message[160];
    snprintf(message, sizeof(message),
             "A packed %s vector is refused: its bit size or item count does not fit its data", what);
    ErrorString(message);
}
} // namespace

// Works in two passes, since the range of all items must be known before the first one can be
// quantised. chunkStride counts bytes, not floats.
void PackedBitVectorFloat::Pack(const float* data, int itemCountInChunk, int chunkStride, int numChunks,
                                int bitSize, bool adjustBitSize, PackedFloatScaling scaling)
{
    // Starting from opposite infinities lets the first ordinary item set both ends. A NaN fails
    // both comparisons and so never enters the range.
    float min = std::numeric_limits<float>::infinity(), max = -std::numeric_limits<float>::infinity();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    for (int c = 0; c < numChunks; ++c)
    {
        const float* chunk = reinterpret_cast<const float*>(bytes + size_t(c) * chunkStride);
        for (int i = 0; i < itemCountInChunk; ++i)
        {
            if (min > chunk[i])
                min = chunk[i];
            if (max < chunk[i])
                max = chunk[i];
        }
    }
    m_Range = max - min;
    m_Start = min;
    // Here bitSize is the precision for a range of 1, and the range's log2 keeps the step size
    // similar: a range of 8 adds 3 bits, one of 0.25 takes 2 away. Zero and infinite ranges are
    // left out because their log2 has no int value.
    if (adjustBitSize && std::isfinite(m_Range) && m_Range > 0)
        bitSize += int(std::ceil(std::log2(m_Range)));
    bitSize = std::clamp(bitSize, 0, 32);
    m_BitSize = uint8_t(bitSize);
    m_NumItems = uint32_t(itemCountInChunk) * uint32_t(std::max(numChunks, 0));
    m_Data.clear();
    m_Data.resize(size_t(BytesFor(m_NumItems, bitSize)));
    std::fill(m_Data.begin(), m_Data.end(), uint8_t(0));
    // Items that all share one value (a zero range) pack as zeros and unpack as the start.
    const float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    uint64_t bit = 0;
    for (int c = 0; c < numChunks; ++c)
    {
        const float* chunk = reinterpret_cast<const float*>(bytes + size_t(c) * chunkStride);
        for (int i = 0; i < itemCountInChunk; ++i, bit += uint64_t(bitSize))
        {
            float x = scaling == PackedFloatScaling::kDivision
                          ? (m_Range > 0.0f ? (chunk[i] - m_Start) / m_Range : 0.0f)
                          : (chunk[i] - m_Start) * scale;
            // NaN must go first, as clamp would let it through and its conversion to unsigned is
            // undefined; it is stored as code 0. The clamp catches products that rounding carried
            // just past 1.
            x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
            WriteBits(m_Data.data(), bit, QuantiseUnit(x, bitSize), bitSize);
        }
    }
}

bool PackedBitVectorFloat::IsConsistent() const
{
    return FitsData(m_NumItems, m_BitSize, m_Data.size());
}

bool PackedBitVectorFloat::Unpack(float* out, int itemCountInChunk, int chunkStride, int startItem,
                                  int numChunks, PackedFloatScaling scaling) const
{
    if (!IsConsistent())
    {
        RefuseVector("float");
        return false;
    }
    // Returning here also keeps the division below from dividing by zero.
    if (itemCountInChunk <= 0)
        return numChunks <= 0;
    // The count takes whole chunks and ignores startItem: 10 items in chunks of 3 give 3 chunks,
    // so startItem 1 still fits and 2 is refused below.
    if (numChunks == -1)
        numChunks = int(m_NumItems / uint32_t(itemCountInChunk));
    if (startItem < 0 || numChunks < 0 ||
        uint64_t(startItem) + uint64_t(numChunks) * uint64_t(itemCountInChunk) > m_NumItems)
    {
        RefuseVector("float");
        return false;
    }
    const int bits = m_BitSize;
    const uint32_t mask = Mask(bits);
    const float scale = m_Range != 0.0f ? 1.0f / m_Range : 0.0f;
    uint64_t bit = uint64_t(startItem) * uint64_t(bits);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
    for (int c = 0; c < numChunks; ++c)
    {
        float* chunk = reinterpret_cast<float*>(bytes + size_t(c) * chunkStride);
        for (int i = 0; i < itemCountInChunk; ++i, bit += uint64_t(bits))
        {
            const uint32_t q = ReadBits(m_Data.data(), bit, bits) & mask;
            // Without range or bits the code says nothing, and a zero mask would be a divisor
            // below. Otherwise code 0 gives the start and the full mask start + range: with start
            // -1, range 2 and 8 bits, code 255 gives 1.
            if (m_Range == 0.0f || mask == 0)
                chunk[i] = m_Start;
            else if (scaling == PackedFloatScaling::kDivision)
                chunk[i] = m_Start + float(q) * m_Range / float(mask);
            else
                chunk[i] = float(q) / (scale * float(mask)) + m_Start;
        }
    }
    return true;
}

// Uses the smallest width that holds the largest value: 5 needs 3 bits. All zeros need 0 bits and
// leave m_Data empty.
template <class T> void PackedBitVectorInt::PackValues(const T* values, int count)
{
    count = std::max(count, 0);
    uint32_t largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, uint32_t(values[i]));
    int bits = 0;
    // The width test comes first, so the shift never reaches 32.
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    m_NumItems = uint32_t(count);
    m_BitSize = uint8_t(bits);
    m_Data.clear();
    m_Data.resize(size_t(BytesFor(m_NumItems, bits)));
    std::fill(m_Data.begin(), m_Data.end(), uint8_t(0));
    for (int i = 0; i < count; ++i)
        WriteBits(m_Data.data(), uint64_t(i) * uint64_t(bits), uint32_t(values[i]), bits);
}

void PackedBitVectorInt::Pack(const uint32_t* values, int count)
{
    PackValues(values, count);
}

void PackedBitVectorInt::Pack(const uint16_t* values, int count)
{
    PackValues(values, count);
}

bool PackedBitVectorInt::IsConsistent() const
{
    return FitsData(m_NumItems, m_BitSize, m_Data.size());
}

// The caller provides room for m_NumItems values; no size is passed to check against.
template <class T> bool PackedBitVectorInt::UnpackValues(T* out, uint32_t mask) const
{
    if (!IsConsistent())
    {
        RefuseVector("integer");
        return false;
    }
    const int bits = m_BitSize;
    for (uint32_t i = 0; i < m_NumItems; ++i)
        out[i] = T(ReadBits(m_Data.data(), uint64_t(i) * uint64_t(bits), bits) & mask);
    return true;
}

bool PackedBitVectorInt::Unpack(uint32_t* out) const
{
    return UnpackValues(out, Mask(m_BitSize));
}

bool PackedBitVectorInt::Unpack(uint16_t* out) const
{
    // A value wider than 16 bits keeps its low 16: 70000 comes out as 4464.
    return UnpackValues(out, Mask(std::min<int>(m_BitSize, 16)));
}

// Each quaternion takes 32 bits: a 3-bit header, then 9 + 10 + 10 bits for three components. The
// component of largest magnitude is left out and rebuilt from the unit length, so the input must
// be normalised.
void PackedBitVectorQuat::Pack(const Quaternionf* quaternions, int count)
{
    count = std::max(count, 0);
    m_NumItems = uint32_t(count);
    m_Data.clear();
    m_Data.resize(size_t(count) * 4);
    std::fill(m_Data.begin(), m_Data.end(), uint8_t(0));
    uint64_t bit = 0;
    for (int q = 0; q < count; ++q)
    {
        const float c[4] = {quaternions[q].x, quaternions[q].y, quaternions[q].z, quaternions[q].w};
        int largest = 0;
        for (int k = 1; k < 4; ++k)
            if (std::fabs(c[k]) > std::fabs(c[largest]))
                largest = k;
        // The low two bits name the dropped component and bit 2 holds its sign: a negative y gives
        // 1 + 4 = 5.
        const uint32_t header = uint32_t(largest) + (c[largest] < 0 ? 4u : 0u);
        WriteBits(m_Data.data(), bit, header, 3);
        bit += 3;
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            // The component after the dropped one, wrapping from w to x, gets the 9 bits. Unpack
            // must choose by the same rule or it loses its place in the stream.
            const int bits = k == (largest + 1) % 4 ? 9 : 10;
            const float x = std::clamp((c[k] + 1.0f) * 0.5f, 0.0f, 1.0f);
            WriteBits(m_Data.data(), bit, uint32_t(x * float(Mask(bits))), bits);
            bit += uint64_t(bits);
        }
    }
}

bool PackedBitVectorQuat::Unpack(Quaternionf* out) const
{
    if (!IsConsistent())
    {
        RefuseVector("quaternion");
        return false;
    }
    uint64_t bit = 0;
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        const uint32_t header = ReadBits(m_Data.data(), bit, 3);
        bit += 3;
        const int largest = int(header & 3);
        float c[4] = {0, 0, 0, 0};
        float sum = 0;
        for (int k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            const int bits = k == (largest + 1) % 4 ? 9 : 10;
            const uint32_t value = ReadBits(m_Data.data(), bit, bits);
            bit += uint64_t(bits);
            // Reverses the mapping of [-1, 1] onto the codes: a component of 0 was stored in 10
            // bits as 511 and returns as 511 / 511.5 - 1, about -0.001.
            c[k] = float(double(value) / (double(Mask(bits)) * 0.5) - 1.0);
            sum += c[k] * c[k];
        }
        // Quantisation can push the sum of squares past 1, and the max keeps the root from
        // becoming NaN. The root has no sign, so the header supplies it.
        c[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
        if (header & 4)
            c[largest] = -c[largest];
        out[q] = Quaternionf(c[0], c[1], c[2], c[3]);
    }
    return true;
}
