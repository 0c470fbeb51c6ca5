/*
 * Input records are checked first, then the accepted meshes are gathered into CPU arrays, and only
 * after that is the target cleared and refilled. A refusal therefore returns with the target
 * unchanged, while a skipped record just leaves the rest to be combined. The vertex arrays run in
 * parallel: entry v of each one in use belongs to the same vertex, and triangle indices are
 * shifted to match.
 */
#include "Runtime/Rendering/Mesh/MeshCombine.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/Log.h"

namespace
{
// The format must hold exactly one %s, filled by name; text beyond 511 characters is cut off.
void Report(const char* format, const char* name)
{
    char message[512];
    std::snprintf(message, sizeof(message), format, name);
    ErrorString(message);
}

// A channel of the result when every input has it.
bool AllHave(const std::vector<const CombineInstance*>& inputs, int channel)
{
    for (const CombineInstance* input : inputs)
        if (!input->mesh->GetVertexData().HasChannel(channel))
            return false;
    // With no inputs the loop finds nothing missing, so this check makes the answer false and no
    // optional channel is written.
    return !inputs.empty();
}

template <class T, class Copy> void Append(std::vector<T>& out, const Mesh& mesh, Copy copy)
{
    const size_t first = out.size();
    out.resize(first + mesh.GetVertexCount());
    // For a mesh without vertices, first equals out.size(), so out[first] would be past the end.
    if (mesh.GetVertexCount())
        copy(mesh, &out[first]);
}
} // namespace

void CombineMeshes(const dynamic_array<CombineInstance>& instances, Mesh& target, bool mergeSubMeshes,
                   bool useTransforms)
{
    if (!target.GetIsReadable())
        return Report("Cannot combine into mesh that does not allow access: %s", target.GetName());
    std::vector<const CombineInstance*> inputs;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const CombineInstance& instance = instances[i];
        if (!instance.mesh)
        {
            char message[64];
            std::snprintf(message, sizeof(message), "Combine mesh instance %zu is null.", i);
            ErrorString(message);
            continue;
        }
        if (instance.mesh == &target)
            return Report("Cannot combine into a mesh that is also in the CombineInstances input: %s",
                          target.GetName());
        if (!instance.mesh->GetIsReadable())
            return Report("Cannot combine mesh that does not allow access: %s", instance.mesh->GetName());
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= instance.mesh->GetSubMeshCount())
        {
            char message[512];
            std::snprintf(message, sizeof(message), "Submesh index %d is invalid for mesh %s.",
                          instance.subMeshIndex, instance.mesh->GetName());
            ErrorString(message);
            continue;
        }
        // The pointers refer into the caller's array, which must stay unchanged until the function
        // returns.
        inputs.push_back(&instance);
    }

    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uv0, uv1;
    std::vector<ColorRGBA> colors;
    // One input without normals drops them from the whole result; otherwise normals would be
    // shorter than positions and index v would no longer match. The other optional channels follow
    // the same rule.
    const bool hasNormals = AllHave(inputs, kVertexChannelNormal);
    const bool hasTangents = AllHave(inputs, kVertexChannelTangent);
    const bool hasUV0 = AllHave(inputs, kVertexChannelTexCoord0),
               hasUV1 = AllHave(inputs, kVertexChannelTexCoord1);
    const bool hasColors = AllHave(inputs, kVertexChannelColor);
    // Lists are numbered by accepted input: if record 1 of 0, 1, 2 is skipped, record 2 fills
    // submesh 1. Merging makes one list even when no input is left.
    std::vector<dynamic_array<int32_t>> lists(mergeSubMeshes ? 1 : inputs.size(),
                                              dynamic_array<int32_t>(kMemTempAlloc));
    for (size_t k = 0; k < inputs.size(); ++k)
    {
        const CombineInstance& input = *inputs[k];
        const Mesh& mesh = *input.mesh;
        // Must be read before the vertices are appended. After a first mesh of 4 vertices, base is
        // 4 and the second mesh's triangle 0, 1, 2 becomes 4, 5, 6.
        const size_t base = positions.size();
        // All the mesh's vertices are added, even those the chosen submesh doesn't use, so its
        // indices need only the base offset.
        Append(positions, mesh, [](const Mesh& m, Vector3f* out) { m.CopyVertices(out); });
        if (hasNormals)
            Append(normals, mesh, [](const Mesh& m, Vector3f* out) { m.CopyNormals(out); });
        if (hasTangents)
            Append(tangents, mesh, [](const Mesh& m, Vector4f* out) { m.CopyTangents(out); });
        if (hasUV0)
            Append(uv0, mesh, [](const Mesh& m, Vector2f* out) { m.CopyUVs(0, out); });
        if (hasUV1)
            Append(uv1, mesh, [](const Mesh& m, Vector2f* out) { m.CopyUVs(1, out); });
        if (hasColors)
            Append(colors, mesh, [](const Mesh& m, ColorRGBA* out) { m.CopyColors32(out); });
        if (useTransforms)
            for (size_t v = base; v < positions.size(); ++v)
            {
                positions[v] = input.transform.MultiplyPoint3(positions[v]);
                if (hasNormals)
                    normals[v] = Normalize(input.transform.MultiplyVector3(normals[v]));
                if (hasTangents)
                {
                    const Vector3f t = Normalize(input.transform.MultiplyVector3(
                        Vector3f(tangents[v].x, tangents[v].y, tangents[v].z)));
                    // Only the direction is transformed; w is carried over as it was.
                    tangents[v] = Vector4f(t.x, t.y, t.z, tangents[v].w);
                }
            }
        dynamic_array<int32_t> triangles(kMemTempAlloc);
        mesh.GetSubMeshTriangles(triangles, input.subMeshIndex);
        dynamic_array<int32_t>& list = lists[mergeSubMeshes ? 0 : k];
        for (int32_t index : triangles)
            list.push_back(index + int32_t(base));
    }

    target.Clear(false);
    const uint32_t count = uint32_t(positions.size());
    target.SetVertices(positions.data(), count);
    if (hasNormals)
        target.SetNormals(normals.data(), count);
    if (hasTangents)
        target.SetTangents(tangents.data(), count);
    if (hasUV0)
        target.SetUVs(0, uv0.data(), count);
    if (hasUV1)
        target.SetUVs(1, uv1.data(), count);
    if (hasColors)
        target.SetColors32(colors.data(), count);
    // The submesh slots are set up before the loop fills them by index.
    target.SetSubMeshCount(uint32_t(lists.size()));
    for (size_t s = 0; s < lists.size(); ++s)
        target.SetTrianglesFromScript(lists[s].data(), uint32_t(lists[s].size()), int(s),
                                      kMeshTopologyTriangles);
    target.RecalculateBounds();
}
