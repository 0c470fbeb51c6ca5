#pragma once
// Cloth on the physics test set-up: grid meshes made in code, interactive cloths built from
// them the way a loaded scene builds them, and a check that every simulated vertex is finite.
#include <cmath>
#include <vector>

#include "Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

struct ClothMeshes
{
    std::vector<int32_t> ids;

    void DeleteAll()
    {
        for (int32_t id : ids)
            if (Object* mesh = Object::IDToPointer(id))
                Object::Delete(mesh);
        ids.clear();
    }

    Mesh* NewMesh(const std::vector<Vector3f>& points, const std::vector<uint32_t>& indices,
                  bool normals = true)
    {
        Mesh* mesh =
            static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->AwakeAfterLoad(0);
        ids.push_back(mesh->GetInstanceID());
        mesh->SetVertices(points.data(), uint32_t(points.size()));
        if (normals)
        {
            std::vector<Vector3f> n(points.size(), Vector3f(0, 0, -1));
            mesh->SetNormals(n.data(), uint32_t(n.size()));
        }
        mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, 0);
        return mesh;
    }

    // (columns + 1) x (rows + 1) vertices in the plane z = 0, from (x0, y0) spanning width x
    // height; row 0 is the top edge. Two triangles a cell.
    Mesh* NewGrid(int columns, int rows, float x0, float y0, float width, float height, bool normals = true)
    {
        std::vector<Vector3f> points;
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c)
                points.push_back(Vector3f(x0 + width * float(c) / float(columns),
                                          y0 - height * float(r) / float(rows), 0));
        std::vector<uint32_t> indices;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
            {
                const uint32_t a = uint32_t(r * (columns + 1) + c), b = a + 1, d = a + uint32_t(columns + 1),
                               e = d + 1;
                indices.insert(indices.end(), {a, b, e, a, e, d});
            }
        return NewMesh(points, indices, normals);
    }
};

inline bool AllFinite(const dynamic_array<Vector3f>& vertices, uint32_t count)
{
    for (uint32_t i = 0; i < count && i < vertices.size(); ++i)
        if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y) || !std::isfinite(vertices[i].z))
            return false;
    return true;
}
