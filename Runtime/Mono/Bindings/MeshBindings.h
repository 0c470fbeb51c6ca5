#pragma once
// Meshes made from code by other subsystems, as scripts make theirs: a new instance ID, the
// defaults of a reset, then the awake-from-load hook with the given mode.
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"

class Mesh;

Mesh* CreateMeshFromCode(int32_t awakeMode, MemoryLabel label);
