#pragma once
// Vertex data of meshes as the content tool gathers it, and the generated shapes of the built-in
// meshes: quad (1 x 1 in the xy plane, normal +z), cube (1 unit), sphere (radius 0.5), cylinder
// and capsule (2 high, radius 0.5, along y) and plane (10 x 10 in the xz plane, facing +y, 10 x 10
// cells), and the light volumes icosahedron and icosphere (around the unit sphere) and pyramid
// (apex at the origin, base -1..1 at z = 1). Every shape has positions, normals, tangents and texture coordinates and is wound so
// that its outside faces front.
#include <string>
#include <vector>

#include "Runtime/Rendering/Mesh/Mesh.h"

struct MeshGeometry
{
    struct Part
    {
        int topology = kMeshTopologyTriangles;
        std::vector<uint32_t> indices;
    };
    std::vector<float> positions, normals, tangents, uv, uv2; // 3, 3, 4, 2, 2 per vertex
    std::vector<ColorRGBA> colors;
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> bindPoses;
    std::vector<Part> parts;
};

// False for a name that is not one of these.
bool GeneratePrimitiveMesh(const std::string& name, MeshGeometry& out);
// Through the mesh's own editing operations; false when the mesh refused part of it.
bool BuildMeshFromGeometry(const MeshGeometry& geometry, Mesh& mesh);
