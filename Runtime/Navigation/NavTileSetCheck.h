#pragma once
// Why a tile set cannot become a navigation mesh, in words: the value that breaks a rule of
// dtNavMesh::initFromSetData and the bound it breaks. A NavMesh asset names this when its mesh
// cannot be made, and the content tool refuses a built set with it, so that what the tool
// writes is what the player makes.
#include <cstddef>
#include <cstdint>
#include <string>

// Empty when initFromSetData takes the set of `size` bytes (memory aside).
std::string DescribeTileSetProblem(const uint8_t* set, size_t size);
