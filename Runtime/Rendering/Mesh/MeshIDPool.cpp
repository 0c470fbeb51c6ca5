#include "Runtime/Rendering/Mesh/MeshIDPool.h"

#include <vector>

namespace
{
// The returned IDs, reused before new ones.
std::vector<uint32_t>& FreeIDs()
{
    static std::vector<uint32_t> ids;
    return ids;
}
uint32_t g_NextID = 1;
} // namespace

uint32_t TakeMeshID()
{
    std::vector<uint32_t>& free = FreeIDs();
    if (free.empty())
        return g_NextID++;
    const uint32_t id = free.back();
    free.pop_back();
    return id;
}

void ReturnMeshID(uint32_t id)
{
    if (id != 0)
        FreeIDs().push_back(id);
}
