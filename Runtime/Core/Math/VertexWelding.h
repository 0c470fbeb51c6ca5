#pragma once
// Merging of vertices with exactly the same position, for building collision meshes.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

// Compacts vertices in place to the distinct positions in order of first occurrence and
// rewrites every index through remap (remap[i] = where input vertex i went; a duplicate
// maps to the first vertex with its position). Positions match when their coordinates
// compare equal as floats: 0 and -0 merge, NaN merges with nothing. True when at least one
// vertex was merged; false when all are distinct (vertices and indices unchanged, remap the
// identity). Any thread; touches only its arguments.
//
// Input that 16-bit remap values cannot express (more than 65536 vertices, or an index past
// the end of vertices) is refused with an error and false, everything unchanged and remap
// empty.
bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                  dynamic_array<uint16_t>& remap);
