#pragma once
// Small integer IDs for live meshes (batching and sorting keys), from one global free list:
// IDs start at 1, 0 is never handed out, and the last ID given back is the next one taken.
// Main thread.
#include <cstdint>

uint32_t TakeMeshID();
void ReturnMeshID(uint32_t id);
