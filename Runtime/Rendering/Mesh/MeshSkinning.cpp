// Bone weights and bind poses of a mesh and the views the skinned renderer reads from them.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

// Puts each cache into the state its getter takes as "not computed": empty arrays, and -1 for the
// largest bone index. Pointers handed out earlier by GetBoneInfluences must not be used after
// this.
void Mesh::DropSkinningCaches()
{
    m_CachedBoneBounds.clear();
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    m_MaxBoneIndex = -1;
}

// Accepts one influence per vertex, or a count of 0 to remove the skin; a null pointer with a
// matching count removes it too. The caches go before the size check, so a refused call keeps the
// old weights and merely has the caches built again.
bool Mesh::SetBoneWeights(const BoneInfluence* weights, uint32_t count)
{
    DropSkinningCaches();
    if (count != 0 && count != GetVertexCount())
    {
        ErrorString("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                    "Mesh.vertices array.");
        return false;
    }
    if (count != 0 && weights)
    {
        m_Skin.assign(weights, weights + count);
        NotifyUsers(kOnDidModifyMesh);
    }
    else
        m_Skin.clear();
    // Asks for the vertex layout again now that the skin has changed; ResizeVertices returns early
    // if the layout still fits.
    RefreshVertexLayout();
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* matrices, uint32_t count)
{
    if (matrices && count)
        m_BindPose.assign(matrices, matrices + count);
    else
        m_BindPose.clear();
}

// The element type behind the pointer depends on the argument: full influences for 4, pairs of
// weights and indices for 2, bare bone indices for 1. Any other number, or a mesh without a skin,
// gives null. The reduced forms are built on first use and kept.
const void* Mesh::GetBoneInfluences(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return m_Skin.data();
    if (bonesPerVertex == 2)
    {
        if (m_CachedSkin2.empty())
        {
            m_CachedSkin2.resize(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
            {
                const BoneInfluence& in = m_Skin[i];
                // Keeps the first two influences as stored, without looking for the heaviest, and
                // scales them to sum to 1. Weights 0.5 and 0.25 give s = 1.333 and become 0.667
                // and 0.333.
                const float s = 1.0f / (in.weight[0] + in.weight[1]);
                m_CachedSkin2[i] = {{in.weight[0] * s, s * in.weight[1]}, {in.boneIndex[0], in.boneIndex[1]}};
            }
        }
        return m_CachedSkin2.data();
    }
    if (bonesPerVertex == 1)
    {
        if (m_CachedSkin1.empty())
        {
            m_CachedSkin1.resize(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
                m_CachedSkin1[i] = m_Skin[i].boneIndex[0];
        }
        return m_CachedSkin1.data();
    }
    return nullptr;
}

// The search starts at 0, so a finished result is never the -1 that means "not computed", and a
// mesh without a skin gives 0. All four slots count, whatever their weight.
int Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex == -1)
    {
        int largest = 0;
        for (const BoneInfluence& influence : m_Skin)
            for (int k = 0; k < 4; ++k)
            {
                // A negative index (from a script) matches no bone: it counts as out of range.
                const int32_t bone = influence.boneIndex[k];
                largest = std::max(largest, bone < 0 ? std::numeric_limits<int32_t>::max() : bone);
            }
        m_MaxBoneIndex = largest;
    }
    return m_MaxBoneIndex;
}

const dynamic_array<MinMaxAABB>& Mesh::GetCachedBoneBounds()
{
    // The cache counts as current while it has one box per bind pose; without bind poses both are
    // empty and nothing is computed.
    if (m_CachedBoneBounds.size() != m_BindPose.size())
    {
        m_CachedBoneBounds.clear();
        m_CachedBoneBounds.resize(m_BindPose.size());
        const uint32_t n = GetVertexCount();
        std::vector<Vector3f> positions(n);
        CopyVertices(positions.data());
        // The skin is passed only if it has an entry for each vertex, because ComputeBoneBounds
        // reads skin[v] for every one of them.
        ComputeBoneBounds(m_BindPose.data(), int(m_BindPose.size()), positions.data(),
                          m_Skin.size() == n ? m_Skin.data() : nullptr, n, m_Shapes.vertices.data(),
                          uint32_t(m_Shapes.vertices.size()), m_CachedBoneBounds.data());
    }
    return m_CachedBoneBounds;
}

// Grows one box per bone, in that bone's bind space, around the vertices it influences. Boxes are
// only extended, not reset, so the caller supplies them in their starting state; without a skin
// they stay untouched.
void ComputeBoneBounds(const Matrix4x4f* bindPoses, int boneCount, const Vector3f* positions,
                       const BoneInfluence* skin, uint32_t vertexCount, const BlendShapeVertex* shapeVertices,
                       uint32_t shapeVertexCount, MinMaxAABB* boxes)
{
    if (!skin)
        return;
    auto extend = [&](const BoneInfluence& influence, const Vector3f& p)
    {
        for (int k = 0; k < 4; ++k)
        {
            const int bone = influence.boneIndex[k];
            // Slots with zero weight are skipped, or their index would enlarge the box of a bone
            // that does not move the vertex. Indices outside the bone array are skipped as well.
            if (influence.weight[k] > 0 && bone >= 0 && bone < boneCount)
                boxes[bone].Encapsulate(bindPoses[bone].MultiplyPoint3(p));
        }
    };
    if (shapeVertexCount == 0)
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
            extend(skin[v], positions[v]);
        return;
    }
    // Each vertex widened by the blend shapes that move it.
    std::vector<Vector3f> lo(positions, positions + vertexCount), hi(positions, positions + vertexCount);
    // Shapes are taken one at a time at full strength, not summed. A vertex at x = 1 with offsets
    // -3 and +2 gets lo -2 and hi 3.
    for (uint32_t i = 0; i < shapeVertexCount; ++i)
    {
        const BlendShapeVertex& shape = shapeVertices[i];
        if (shape.index >= vertexCount)
            continue;
        const Vector3f moved = positions[shape.index] + shape.vertex;
        for (int a = 0; a < 3; ++a)
        {
            lo[shape.index][a] = std::min(lo[shape.index][a], moved[a]);
            hi[shape.index][a] = std::max(hi[shape.index][a], moved[a]);
        }
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        extend(skin[v], hi[v]);
        extend(skin[v], lo[v]);
    }
}
