#include "Runtime/Rendering/Mesh/MeshIDPool.h"

#include "Runtime/Core/Utilities/IndexFreeList.h"

namespace
{
// The one pool of mesh IDs, made by its static initialiser and destroyed at exit.
IndexFreeList g_MeshIDPool;
} // namespace

uint32_t TakeMeshID()
{
    return g_MeshIDPool.Allocate();
}

void ReturnMeshID(uint32_t id)
{
    // 0 is a mesh that never took an ID.
    if (id != 0)
        g_MeshIDPool.Release(id);
}
