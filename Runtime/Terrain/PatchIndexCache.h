#pragma once
// PatchIndexCache: the 16 index lists a terrain patch of 17 x 17 vertices is drawn with, one
// per edge mask (bit 0 -x, bit 1 +x, bit 2 +z, bit 3 -z; a clear bit means the neighbour on
// that side is coarser, so that side uses only every second border vertex). Each list is one
// triangle strip of 16-bit indices, made on first use and shared by every patch of every
// terrain for the life of the process.
#include <cstdint>
#include <vector>

namespace PatchIndexCache
{
// The strip of a mask (0..15, other values are masked) and its index count.
const uint16_t* GetIndices(int32_t mask, int32_t& outCount);
// The topology of the lists: 1 (strip), or 0 (plain triangles) when no stripifier is there.
int32_t GetTopology(int32_t mask);
// The triangle list of a mask before it becomes a strip (three indices a triangle).
std::vector<uint16_t> BuildTriangles(int32_t mask);
// Frees the lists (process shutdown); a later use makes them again.
void Cleanup();
} // namespace PatchIndexCache
