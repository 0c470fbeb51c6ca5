#include "Runtime/Core/Math/TriangleStrips.h"

#include <atomic>
#include <cstring>

#include "Runtime/Core/Math/TriangleStripifierInterface.h"

namespace
{
std::atomic<TriangleStripifierFactory> g_StripifierFactory{nullptr};

template <class Index> bool IsDegenerate(const Index* p)
{
    return p[0] == p[1] || p[0] == p[2] || p[1] == p[2];
}

template <class Index> int CountTriangles(const Index* strip, size_t indexCount)
{
    int count = 0;
    for (size_t i = 0; i + 2 < indexCount; ++i)
        if (!IsDegenerate(strip + i))
            ++count;
    return count;
}

template <class Source, class Destination>
void Destripify(const Source* strip, size_t indexCount, Destination* destination)
{
    for (size_t i = 0; i + 2 < indexCount; ++i)
    {
        const Source* p = strip + i;
        if (IsDegenerate(p))
            continue;
        // Odd candidates run the other way round; swapping restores the first one's winding.
        const bool odd = (i & 1) != 0;
        *destination++ = Destination(odd ? p[1] : p[0]);
        *destination++ = Destination(odd ? p[0] : p[1]);
        *destination++ = Destination(p[2]);
    }
}

template <class Source>
void AppendStripAsTriangles(const Source* strip, size_t indexCount, dynamic_array<uint32_t>& triangles)
{
    const size_t added = 3 * size_t(CountTriangles(strip, indexCount));
    if (added == 0)
        return;
    const size_t start = triangles.size();
    if (!triangles.resize(start + added))
        return;
    Destripify(strip, indexCount, triangles.data() + start);
}

// Replaces the contents with exactly count indices, in a buffer of exactly that capacity.
bool AssignExactly(dynamic_array<uint32_t>& out, const uint32_t* indices, size_t count)
{
    if (out.capacity() != count)
    {
        out.clear_dealloc();
        if (!out.reserve(count))
            return false;
    }
    if (!out.resize(count))
        return false;
    std::memcpy(out.data(), indices, count * sizeof(uint32_t));
    return true;
}
} // namespace

void SetTriangleStripifierFactory(TriangleStripifierFactory factory)
{
    g_StripifierFactory.store(factory);
}
TriangleStripifierFactory GetTriangleStripifierFactory()
{
    return g_StripifierFactory.load();
}

int CountTrianglesInStrip(const uint16_t* strip, size_t indexCount)
{
    return CountTriangles(strip, indexCount);
}
int CountTrianglesInStrip32(const uint32_t* strip, size_t indexCount)
{
    return CountTriangles(strip, indexCount);
}

void DestripifyIndices(const uint16_t* strip, size_t indexCount, uint16_t* destination)
{
    Destripify(strip, indexCount, destination);
}
void DestripifyIndices16To32(const uint16_t* strip, size_t indexCount, uint32_t* destination)
{
    Destripify(strip, indexCount, destination);
}
void DestripifyIndices32(const uint32_t* strip, size_t indexCount, uint32_t* destination)
{
    Destripify(strip, indexCount, destination);
}

void AppendStripAsTriangles16(const uint16_t* strip, size_t indexCount, dynamic_array<uint32_t>& triangles)
{
    AppendStripAsTriangles(strip, indexCount, triangles);
}
void AppendStripAsTriangles32(const uint32_t* strip, size_t indexCount, dynamic_array<uint32_t>& triangles)
{
    AppendStripAsTriangles(strip, indexCount, triangles);
}

bool StripifyTriangles(const uint32_t* triangles, size_t indexCount, dynamic_array<uint32_t>& strip)
{
    strip.clear();
    const TriangleStripifierFactory factory = GetTriangleStripifierFactory();
    if (indexCount == 0 || !factory || indexCount / 3 > UINT32_MAX)
        return false;

    ITriangleStripifier* stripifier = factory();
    if (!stripifier)
        return false;
    int stripCount = 0;
    const uint32_t* lengths = nullptr;
    const uint32_t* indices = nullptr;
    const bool built = stripifier->Build(uint32_t(indexCount / 3), triangles) &&
                       stripifier->GetStrips(stripCount, lengths, indices) && stripCount == 1;
    const bool copied = built && AssignExactly(strip, indices, lengths[0]);
    delete stripifier;
    if (!copied)
        strip.clear();
    return copied;
}
