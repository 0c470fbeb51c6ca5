// Writes the seed corpus of the mesh reader's fuzz target into a folder: the binary forms of
// small meshes written by the class itself, raw and compressed at each level, with every
// channel, bone weights, several submeshes and topologies.
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

namespace
{
// Builds a five-vertex mesh with three submeshes; with everything set it also gets the optional
// channels and skinning data. The caller owns the result and must release it with Object::Delete.
Mesh& MakeMesh(bool everything)
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemGeometry, kCreateObjectDefault));
    const std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5f}, {2, 0, -1}};
    mesh.SetVertices(positions.data(), 5);
    mesh.SetSubMeshCount(3);
    // The index lists cover different vertex ranges: 0 to 3, 1 to 4 and 0 to 4. The strip's four
    // indices make two triangles, 1 2 4 and 2 4 3.
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3}, strip[4] = {1, 2, 4, 3}, lines[3] = {4, 0, 1};
    mesh.SetTriangles(triangles, 6, 0, kMeshTopologyTriangles, 0);
    mesh.SetTriangles(strip, 4, 1, kMeshTopologyTriangleStrip, 0);
    mesh.SetTriangles(lines, 3, 2, kMeshTopologyLines, 0);
    if (!everything)
        return mesh;
    const std::vector<Vector3f> normals(5, Vector3f(0, 0.6f, -0.8f));
    const std::vector<Vector4f> tangents(5, Vector4f(1, 0, 0, -1));
    const std::vector<Vector2f> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}};
    const std::vector<ColorRGBA> colors(5, ColorRGBA(10, 20, 30, 40));
    mesh.SetNormals(normals.data(), 5);
    mesh.SetTangents(tangents.data(), 5);
    mesh.SetUVs(0, uvs.data(), 5);
    mesh.SetUVs(1, uvs.data(), 5);
    mesh.SetColors32(colors.data(), 5);
    // The weights of each vertex sum to 1 (0.5 + 0.25 + 0.25), and bones 0 to 2 match the three
    // bind poses set below.
    const std::vector<BoneInfluence> weights(5, BoneInfluence{{0.5f, 0.25f, 0.25f, 0}, {0, 1, 2, 0}});
    mesh.SetBoneWeights(weights.data(), 5);
    const std::vector<Matrix4x4f> poses(3);
    mesh.SetBindposes(poses.data(), 3);
    return mesh;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: MeshFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    // Must come before MakeMesh, which produces its mesh by class ID.
    InitializeEngineClasses(RegisterAllClasses);
    std::vector<std::string> seeds;
    for (bool everything : {false, true})
        for (int level = 0; level <= 3; ++level)
        {
            Mesh& mesh = MakeMesh(everything);
            // Set before serializing, so that the seed carries this level. Two shapes at levels 0
            // to 3 give eight seeds, the four plain ones first.
            mesh.m_MeshCompression = uint8_t(level);
            seeds.push_back(SerializedObjectBytes(mesh));
            Object::Delete(&mesh);
        }
    // Exit code 1 means the seeds were not written, 2 a wrong command line.
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
