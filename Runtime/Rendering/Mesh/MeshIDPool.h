#pragma once
// Small integer IDs for live meshes (batching and sorting keys): the lowest free ID from 1 up.
// Main thread.
#include <cstdint>

uint32_t TakeMeshID();
void ReturnMeshID(uint32_t id);
