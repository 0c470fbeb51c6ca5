// Fuzz target of the stored collision-mesh reader: the bytes are cooked collision-mesh data,
// read as a triangle mesh and as a convex mesh. Whatever reads becomes a static shape in a
// scene of its own and answers a ray; anything malformed is refused with a log line. Never a
// crash, an overread or an unbounded allocation.
#include <cstddef>
#include <cstdint>

#include "FuzzEngine.h"
#include "Runtime/Physics/CollisionMeshData.h"

namespace
{
Kit::Scene* g_Scene = nullptr;

void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        g_Scene = Kit::CreateScene(Kit::Vec3{0, -9.81f, 0});
}

void Use(Kit::Mesh* mesh, bool convex)
{
    if (!mesh)
        return;
    Kit::GetMeshTriangleCount(*mesh);
    Kit::Actor* actor = Kit::CreateActor(*g_Scene, Kit::Pose{}, nullptr, nullptr);
    Kit::ShapeDesc desc;
    desc.kind = convex ? Kit::kShapeConvexMesh : Kit::kShapeTriangleMesh;
    desc.mesh = mesh;
    if (Kit::Shape* shape = Kit::CreateShape(*actor, desc))
    {
        Kit::RaycastHit hit;
        Kit::Raycast(*shape, Kit::Vec3{0, 100, 0}, Kit::Vec3{0, -1, 0}, 1000, hit);
        Kit::Simulate(*g_Scene, 0.02f);
        Kit::FetchResults(*g_Scene);
    }
    Kit::ReleaseActor(actor);
    Kit::ReleaseMesh(mesh);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    if (size > 0xFFFFFFFFu)
        return 0;
    MemoryStream stream(nullptr, 0);
    if (size)
        stream.StoreBuffer(data, uint32_t(size));
    for (bool convex : {false, true})
        Use(CreateCollisionMeshFromStream(convex, stream), convex);
    return 0;
}
