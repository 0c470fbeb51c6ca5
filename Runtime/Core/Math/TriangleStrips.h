#pragma once
// Conversion between triangle strips and triangle lists. In a strip of n indices, candidate
// triangle i uses positions i, i + 1, i + 2; a candidate with two equal indices is degenerate
// (it joins pieces of a strip) and yields no triangle. Unrolling keeps the winding of the
// first triangle: odd candidates have their first two indices swapped, the parity counting
// degenerate candidates too.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"

// The number of non-degenerate triangles; fewer than 3 indices give 0.
int CountTrianglesInStrip(const uint16_t* strip, size_t indexCount);
int CountTrianglesInStrip32(const uint32_t* strip, size_t indexCount);

// Write 3 indices per non-degenerate triangle; the destination must have room for
// 3 * CountTrianglesInStrip indices.
void DestripifyIndices(const uint16_t* strip, size_t indexCount, uint16_t* destination);
void DestripifyIndices16To32(const uint16_t* strip, size_t indexCount, uint32_t* destination);
void DestripifyIndices32(const uint32_t* strip, size_t indexCount, uint32_t* destination);

// Grow triangles by 3 indices per non-degenerate triangle and unroll the strip into the new
// room. The vector keeps its own label (callers use "TempAlloc").
void AppendStripAsTriangles16(const uint16_t* strip, size_t indexCount, dynamic_array<uint32_t>& triangles);
void AppendStripAsTriangles32(const uint32_t* strip, size_t indexCount, dynamic_array<uint32_t>& triangles);

// Turns a triangle list (indexCount / 3 whole triangles) into one strip through the installed
// stripifier. False, with strip empty, when the stripifier fails or yields more than one
// strip; on success strip holds exactly the strip's indices.
bool StripifyTriangles(const uint32_t* triangles, size_t indexCount, dynamic_array<uint32_t>& strip);
