/*
 * Builds one target mesh from the vertices, skin data and triangles of several source meshes.
 * CombineMeshes runs Validate over the whole input, then CombineVertices clears and fills the
 * target, then CombineIndices adds the triangles. The vertex and index passes share no offset
 * table: each recomputes the offsets by skipping the instances IsValid rejects and adding the full
 * vertex count of the others, so these two rules must stay the same in both. An instance brings in
 * its mesh's whole vertex array, even though it names a single submesh.
 */
#include "Runtime/Rendering/MeshCombiner.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Rendering/VertexData.h"

namespace
{
// The null test comes first because the others read the mesh. A mesh without vertices is rejected
// here too, though Validate prints no warning for it.
bool IsValid(const CombineInstance& instance)
{
    const Mesh* mesh = instance.mesh;
    return mesh && mesh->GetVertexCount() > 0 && instance.subMeshIndex >= 0 &&
           instance.subMeshIndex < mesh->GetSubMeshCount();
}

bool HasChannel(const Mesh& mesh, int channel)
{
    return (mesh.GetAvailableChannels() & (1u << channel)) != 0;
}

// Compares exactly with the default {1, 1, 0, 0}, so an instance left at the default does not ask
// for a second texture coordinate.
bool HasTilingOffset(const CombineInstance& instance)
{
    const float* t = instance.lightmapTilingOffset;
    return t[0] != 1 || t[1] != 1 || t[2] != 0 || t[3] != 0;
}

// A bad submesh index only warns, and the checks after it still apply: an unreadable mesh stops
// the whole combine even if its instance would have been skipped.
bool Validate(const CombineInstance* instances, size_t count, Mesh& target)
{
    if (!target.GetIsReadable())
    {
        ErrorString(FormatString("Cannot combine into mesh that does not allow access: %s", target.GetName())
                        .c_str());
        return false;
    }
    uint32_t total = 0;
    for (size_t i = 0; i < count; ++i)
    {
        Mesh* mesh = instances[i].mesh;
        if (!mesh)
        {
            WarningString(FormatString("Combine mesh instance %zu is null.", i).c_str());
            continue;
        }
        if (instances[i].subMeshIndex < 0 || instances[i].subMeshIndex >= mesh->GetSubMeshCount())
            WarningString(FormatString("Submesh index %d is invalid for mesh %s.", instances[i].subMeshIndex,
                                       mesh->GetName())
                              .c_str());
        if (!mesh->GetIsReadable())
        {
            ErrorString(
                FormatString("Cannot combine mesh that does not allow access: %s", mesh->GetName()).c_str());
            return false;
        }
        // CombineVertices clears the target before it copies from the sources, so a target among
        // them would lose its data before it was read.
        if (mesh == &target)
        {
            ErrorString(
                FormatString("Cannot combine into a mesh that is also in the CombineInstances input: %s",
                             mesh->GetName())
                    .c_str());
            return false;
        }
        // Counts vertices as they will be copied: a mesh named by two instances counts twice,
        // whichever submeshes they pick.
        if (IsValid(instances[i]))
            total += mesh->GetVertexCount();
    }
    // Triangles are stored with 16-bit indices: more vertices would wrap them onto wrong vertices.
    if (total > kMeshMaxVertexCount)
    {
        ErrorString(
            FormatString(
                "Cannot combine into mesh %s: the combined mesh would have %u vertices, more than %u.",
                target.GetName(), total, kMeshMaxVertexCount)
                .c_str());
        return false;
    }
    return true;
}

// How a source's normals and tangents follow its matrix.
struct NormalTransform
{
    // The 3x3 part of the source matrix as it stands, divided by its scale, or as its inverse
    // transpose, depending on the case MakeNormalTransform finds.
    Matrix3x3f matrix;
    // Set when the matrix does not keep lengths, so that TransformDirection must normalise each
    // result.
    bool nonUniform = false;
};

// Sorts the matrix by the lengths of its three columns, the scale along each source axis. Lengths
// of 1 leave it as it is, equal lengths are divided out, and the rest take the inverse transpose.
// Scale (2, 2, 2) is thus reduced to its rotation, while (1, 2, 1) goes the last way.
NormalTransform MakeNormalTransform(const Matrix4x4f& transform)
{
    NormalTransform result;
    result.matrix.FromMatrix4x4(transform);
    float lengths[3];
    for (int c = 0; c < 3; ++c)
        lengths[c] = std::sqrt(result.matrix.Get(0, c) * result.matrix.Get(0, c) +
                               result.matrix.Get(1, c) * result.matrix.Get(1, c) +
                               result.matrix.Get(2, c) * result.matrix.Get(2, c));
    const float tolerance = 1e-5f;
    const float smallest = std::min({lengths[0], lengths[1], lengths[2]});
    const float largest = std::max({lengths[0], lengths[1], lengths[2]});
    bool noScale = true;
    for (float length : lengths)
        noScale &= std::fabs(length - 1) <= tolerance;
    if (noScale)
        return result;
    // The test against 0 must precede the ratio, which divides by the smallest length.
    if (smallest > 0 && largest / smallest < 1 + tolerance)
    {
        for (float& v : result.matrix.m_Data)
            v /= smallest;
        return result;
    }
    result.nonUniform = true;
    // The inverse transpose keeps normals perpendicular to a stretched surface. Under scale (1, 2,
    // 1), the normal (0, 1, 0) becomes (0, 0.5, 0), which TransformDirection brings back to length
    // 1.
    result.matrix.InvertTranspose();
    return result;
}

// Outside the non-uniform case the length of the input is kept, so a source normal that is not of
// unit length stays that way.
Vector3f TransformDirection(const NormalTransform& t, const Vector3f& v)
{
    const Vector3f out = t.matrix.MultiplyVector3(v);
    if (!t.nonUniform)
        return out;
    // A result too short to normalise is returned as it is, which avoids dividing by a length near
    // zero.
    const float length = Magnitude(out);
    return length > kSmallLength ? out / length : out;
}

// Covers the upper 3x3 part only, as translation has no effect on orientation. A negative result
// means mirroring: scale (-1, 1, 1) gives -1.
float Determinant3x3(const Matrix4x4f& m)
{
    return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
           m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
           m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
}

// A first pass over the sources adds up the sizes and the union of their channels. A second fills
// one temporary array per channel, and the target then receives each array whole. Bone data
// follows in a pass of its own.
void CombineVertices(const CombineInstance* instances, size_t count, Mesh& target, bool useMatrices)
{
    uint32_t total = 0, bindPoseTotal = 0, channels = 1u << kVertexChannelPosition;
    bool skin = false;
    for (size_t i = 0; i < count; ++i)
    {
        if (!IsValid(instances[i]))
            continue;
        const Mesh& mesh = *instances[i].mesh;
        total += mesh.GetVertexCount();
        bindPoseTotal += uint32_t(mesh.GetBindposes().size());
        for (int c :
             {kVertexChannelNormal, kVertexChannelColor, kVertexChannelTexCoord0, kVertexChannelTangent})
            if (HasChannel(mesh, c))
                channels |= 1u << c;
        // Tiling is baked into the second coordinate set, so an instance that has tiling needs
        // this channel even if its mesh lacks it.
        if (HasChannel(mesh, kVertexChannelTexCoord1) || HasTilingOffset(instances[i]))
            channels |= 1u << kVertexChannelTexCoord1;
        // One source with both bind poses and weights is enough to give the whole target bone
        // data.
        skin |= !mesh.GetBindposes().empty() && !mesh.GetSkin().empty();
    }
    target.Clear(true);
    target.ResizeVerticesDefault(total, channels);

    dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc), scratch3(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<Vector2f> uv0(kMemTempAlloc), uv1(kMemTempAlloc), scratch2(kMemTempAlloc);
    dynamic_array<ColorRGBA> colors(kMemTempAlloc);
    positions.resize(total);
    const bool wantNormals = channels & (1u << kVertexChannelNormal);
    const bool wantTangents = channels & (1u << kVertexChannelTangent);
    const bool wantUV0 = channels & (1u << kVertexChannelTexCoord0);
    const bool wantUV1 = channels & (1u << kVertexChannelTexCoord1);
    const bool wantColors = channels & (1u << kVertexChannelColor);
    if (wantNormals)
        normals.resize(total);
    if (wantTangents)
        tangents.resize(total);
    if (wantUV0)
        uv0.resize(total);
    if (wantUV1)
        uv1.resize(total);
    if (wantColors)
        colors.resize(total);

    // First vertex of the current instance in every array; it moves on only after all channels of
    // the instance are written.
    uint32_t offset = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const CombineInstance& instance = instances[i];
        if (!IsValid(instance))
            continue;
        const Mesh& mesh = *instance.mesh;
        const uint32_t n = mesh.GetVertexCount();
        Vector3f* p = positions.data() + offset;
        mesh.CopyVertices(p);
        if (useMatrices)
            for (uint32_t v = 0; v < n; ++v)
                p[v] = instance.transform.MultiplyPoint3(p[v]);
        // Built once per instance, and only if a channel needs it. Without matrices the default
        // value is just a placeholder that no line below reads.
        const NormalTransform nt = (wantNormals || wantTangents) && useMatrices
                                       ? MakeNormalTransform(instance.transform)
                                       : NormalTransform();
        if (wantNormals)
        {
            Vector3f* out = normals.data() + offset;
            // The default is written without being transformed, so it points along the target's y
            // axis whatever the instance's matrix is.
            if (!HasChannel(mesh, kVertexChannelNormal))
                std::fill(out, out + n, Vector3f(0, 1, 0));
            else
            {
                mesh.CopyNormals(out);
                if (useMatrices)
                    for (uint32_t v = 0; v < n; ++v)
                        out[v] = TransformDirection(nt, out[v]);
            }
        }
        if (wantTangents)
        {
            Vector4f* out = tangents.data() + offset;
            if (!HasChannel(mesh, kVertexChannelTangent))
                std::fill(out, out + n, Vector4f(1, 0, 0, 1));
            else
            {
                mesh.CopyTangents(out);
                if (useMatrices)
                    for (uint32_t v = 0; v < n; ++v)
                    {
                        // Only x, y and z form a direction. The w component is carried over
                        // unchanged, since by convention it holds the sign of the bitangent.
                        const Vector3f d = TransformDirection(nt, Vector3f(out[v].x, out[v].y, out[v].z));
                        out[v] = Vector4f(d.x, d.y, d.z, out[v].w);
                    }
            }
        }
        if (wantUV0)
        {
            Vector2f* out = uv0.data() + offset;
            if (HasChannel(mesh, kVertexChannelTexCoord0))
                mesh.CopyUVs(0, out);
            else
                std::fill(out, out + n, Vector2f(0, 0));
        }
        if (wantUV1)
        {
            Vector2f* out = uv1.data() + offset;
            // Falls back from the second set to the first, then to zeros, so that the tiling below
            // has coordinates to work on.
            if (HasChannel(mesh, kVertexChannelTexCoord1))
                mesh.CopyUVs(1, out);
            else if (HasChannel(mesh, kVertexChannelTexCoord0))
                mesh.CopyUVs(0, out);
            else
                std::fill(out, out + n, Vector2f(0, 0));
            if (HasTilingOffset(instance))
            {
                // Scale comes before offset: (0.5, 0.5) with {0.5, 0.5, 0.25, 0} becomes (0.5,
                // 0.25).
                const float* t = instance.lightmapTilingOffset;
                for (uint32_t v = 0; v < n; ++v)
                    out[v] = Vector2f(out[v].x * t[0] + t[2], out[v].y * t[1] + t[3]);
            }
        }
        if (wantColors)
        {
            ColorRGBA* out = colors.data() + offset;
            if (HasChannel(mesh, kVertexChannelColor))
                mesh.CopyColors32(out);
            else
                std::fill(out, out + n, ColorRGBA(255, 255, 255, 255));
        }
        offset += n;
    }
    target.SetVertices(positions.data(), total);
    if (wantNormals)
        target.SetNormals(normals.data(), total);
    if (wantTangents)
        target.SetTangents(tangents.data(), total);
    if (wantUV0)
        target.SetUVs(0, uv0.data(), total);
    if (wantUV1)
        target.SetUVs(1, uv1.data(), total);
    if (wantColors)
        target.SetColors32(colors.data(), total);

    if (!skin)
        return;
    dynamic_array<BoneInfluence> weights(kMemTempAlloc);
    dynamic_array<Matrix4x4f> bindPoses(kMemTempAlloc);
    dynamic_array<uint32_t> hashes(kMemTempAlloc);
    weights.resize(total);
    // Only reserved, because the growing size of bindPoses serves as the bone offset of the next
    // instance. The hashes are written by position and need their full size at once.
    bindPoses.reserve(bindPoseTotal);
    hashes.resize(bindPoseTotal);
    offset = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (!IsValid(instances[i]))
            continue;
        const Mesh& mesh = *instances[i].mesh;
        const uint32_t n = mesh.GetVertexCount();
        // Bones are concatenated, not matched between sources: after a first source with 20 bind
        // poses, bone 3 of the second becomes bone 23.
        const int32_t boneOffset = int32_t(bindPoses.size());
        const dynamic_array<BoneInfluence>& sourceWeights = mesh.GetSkin();
        // Weights are copied only when there is one entry per vertex, which also passes over
        // sources that have none.
        if (sourceWeights.size() == n)
            for (uint32_t v = 0; v < n; ++v)
            {
                BoneInfluence w = sourceWeights[v];
                for (int32_t& bone : w.boneIndex)
                    bone += boneOffset;
                weights[offset + v] = w;
            }
        const dynamic_array<Matrix4x4f>& poses = mesh.GetBindposes();
        const dynamic_array<uint32_t>& names = mesh.GetBoneNameHashes();
        // Hash i must belong to bind pose i, so names are copied only when their count matches
        // that of the poses. Otherwise they would run into the next source's entries or leave some
        // of their own unset.
        if (names.size() == poses.size())
            std::copy(names.begin(), names.end(), hashes.begin() + boneOffset);
        for (const Matrix4x4f& pose : poses)
            bindPoses.push_back(pose);
        offset += n;
    }
    target.SetBoneWeights(weights.data(), total);
    target.SetBindposes(bindPoses.data(), uint32_t(bindPoses.size()));
    target.SetBoneNameHashes(hashes.data(), uint32_t(hashes.size()));
    // The root bone comes from the first instance as long as it has a mesh, even if IsValid
    // rejects that instance.
    if (count > 0 && instances[0].mesh)
        target.SetRootBoneNameHash(instances[0].mesh->GetRootBoneNameHash());
}

// The source's triangles with the vertex offset added, reversed under a mirroring matrix.
void AppendIndices(const CombineInstance& instance, uint32_t vertexOffset, dynamic_array<uint16_t>& out,
                   dynamic_array<int32_t>& scratch)
{
    instance.mesh->GetSubMeshTriangles(scratch, instance.subMeshIndex);
    const size_t first = out.size();
    // The sum fits 16 bits because Validate has limited the total vertex count.
    for (int32_t index : scratch)
        out.push_back(uint16_t(uint32_t(index) + vertexOffset));
    // Reversing the list flips the winding of every triangle and also their order: 0 1 2, 2 1 3
    // becomes 3 1 2, 2 1 0. It starts at first, so triangles that earlier instances added to a
    // merged list keep their winding.
    if (Determinant3x3(instance.transform) < 0)
        std::reverse(out.begin() + first, out.end());
}

// Merging gathers all instances in one list and sets it once; otherwise the list is emptied and
// set again for each instance. In both cases the offset runs on across instances, because the
// vertices share one array.
void CombineIndices(const CombineInstance* instances, size_t count, Mesh& target, bool mergeSubMeshes)
{
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<int32_t> scratch(kMemTempAlloc);
    uint32_t offset = 0;
    if (mergeSubMeshes)
    {
        target.SetSubMeshCount(1);
        for (size_t i = 0; i < count; ++i)
            if (IsValid(instances[i]))
            {
                AppendIndices(instances[i], offset, indices, scratch);
                offset += instances[i].mesh->GetVertexCount();
            }
        target.SetTriangles(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles,
                            kSetTrianglesIndices16);
        return;
    }
    // One submesh per instance, including rejected ones, which receive an empty list. Submesh i
    // therefore always belongs to instance i, and callers can assign materials by that number.
    target.SetSubMeshCount(uint32_t(count));
    for (size_t i = 0; i < count; ++i)
    {
        indices.clear();
        if (IsValid(instances[i]))
        {
            AppendIndices(instances[i], offset, indices, scratch);
            offset += instances[i].mesh->GetVertexCount();
        }
        target.SetTriangles(indices.data(), uint32_t(indices.size()), int(i), kMeshTopologyTriangles,
                            kSetTrianglesIndices16);
    }
}
} // namespace

void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& target, bool mergeSubMeshes,
                   bool useMatrices)
{
    if (!Validate(instances, count, target))
        return;
    // Vertices go first, since this call clears the target and the triangles refer to the vertices
    // it sets. The bounds are recalculated last, from the finished mesh.
    CombineVertices(instances, count, target, useMatrices);
    CombineIndices(instances, count, target, mergeSubMeshes);
    target.RecalculateBounds();
    target.SetChannelsDirty(target.GetAvailableChannels(), true);
}
