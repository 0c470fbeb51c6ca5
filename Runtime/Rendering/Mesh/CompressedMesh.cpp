/*
 * Converts mesh geometry to bit-packed vectors and back. Packing quantizes float channels, reduces
 * the z of normals and tangents to a sign, and writes skin weights as a run of varying length per
 * vertex. Unpacking works in two phases: it checks counts, indices and skin runs while building
 * them in local buffers, and only then fills the mesh. No channel flags are stored, so item counts
 * tell the reader which channels exist, and both functions must agree on them.
 */
#include "Runtime/Rendering/Mesh/CompressedMesh.h"

#include <cmath>
#include <utility>
#include <vector>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Rendering/Mesh/Mesh.h"

namespace
{
// These bound what a stored count can make the reader allocate: 2^26 indices take 128 MiB at 16
// bits, and 2^16 bind poses of 16 floats take 4 MiB.
constexpr uint32_t kMaxPackedIndices = 1u << 26;
constexpr uint32_t kMaxPackedBindPoses = 1u << 16;

// Reads a channel's elements with the stream stride into a packed float array.
std::vector<float> GatherFloats(const Mesh& mesh, int channel, int components)
{
    const uint32_t n = mesh.GetVertexCount();
    std::vector<float> out(size_t(n) * components);
    int stride = 0;
    const uint8_t* p = mesh.GetVertexData().GetChannelBegin(channel, stride);
    // A missing channel gives an empty vector, so callers test for the channel before using the
    // data.
    if (!p)
        return {};
    for (uint32_t v = 0; v < n; ++v, p += stride)
        memcpy(&out[size_t(v) * components], p, size_t(components) * 4);
    return out;
}

void RefusePacked(const char* why)
{
    std::string message = "A compressed mesh is refused: ";
    message += why;
    ErrorString(message.c_str());
}
} // namespace

// Higher levels use narrower items. A level outside 1 to 3 gets zero widths.
MeshCompressionBits GetMeshCompressionBits(int level)
{
    switch (level)
    {
    case 1:
        return {20, 16, 8};
    case 2:
        return {16, 10, 8};
    case 3:
        return {10, 8, 6};
    default:
        return {0, 0, 0};
    }
}

void PackCompressedMesh(CompressedMesh& out, const Mesh& mesh, int level)
{
    // Starting empty matters: a channel that is skipped below keeps 0 items, which the reader
    // takes as absent.
    out = CompressedMesh();
    const MeshCompressionBits bits = GetMeshCompressionBits(level);
    const VertexData& data = mesh.GetVertexData();
    const uint32_t n = mesh.GetVertexCount();
    // Packing reads Float channels; a mesh laid out with stream compression packs only what is Float.
    auto isFloat = [&](int channel)
    { return data.HasChannel(channel) && data.GetChannel(channel).format == kVertexFormatFloat; };

    if (isFloat(kVertexChannelPosition))
    {
        std::vector<float> positions = GatherFloats(mesh, kVertexChannelPosition, 3);
        out.m_Vertices.Pack(positions.data(), 3, 12, int(n), bits.positions, false);
    }
    out.m_Triangles.Pack(mesh.GetIndexBuffer(), int(mesh.GetIndexCount()));

    const bool uv0 = isFloat(kVertexChannelTexCoord0), uv1 = isFloat(kVertexChannelTexCoord1);
    if (uv0)
    {
        std::vector<float> uvs = GatherFloats(mesh, kVertexChannelTexCoord0, 2);
        if (uv1)
        {
            std::vector<float> second = GatherFloats(mesh, kVertexChannelTexCoord1, 2);
            // The second set follows the whole first set instead of being interleaved. With 100
            // vertices, one set makes 200 items and two make 400, and that count is how the reader
            // recognizes the second set.
            uvs.insert(uvs.end(), second.begin(), second.end());
        }
        out.m_UV.Pack(uvs.data(), 2, 8, int(uvs.size() / 2), bits.uvs, true);
    }
    else if (uv1)
        ErrorString(
            "Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs "
            "will be dropped.");

    if (isFloat(kVertexChannelNormal))
    {
        std::vector<float> normals = GatherFloats(mesh, kVertexChannelNormal, 3);
        std::vector<float> xy(size_t(n) * 2);
        std::vector<uint32_t> signs(n);
        for (uint32_t v = 0; v < n; ++v)
        {
            xy[2 * v] = normals[3 * v];
            xy[2 * v + 1] = normals[3 * v + 1];
            // Only the sign of z is kept, because the reader rebuilds its size from x and y. This
            // assumes unit length; a normal of another length comes back changed. A z of exactly 0
            // is stored as negative.
            signs[v] = normals[3 * v + 2] > 0 ? 1 : 0;
        }
        out.m_Normals.Pack(xy.data(), 2, 8, int(n), bits.normals, false);
        out.m_NormalSigns.Pack(signs.data(), int(n));
    }
    if (isFloat(kVertexChannelTangent))
    {
        std::vector<float> tangents = GatherFloats(mesh, kVertexChannelTangent, 4);
        std::vector<float> xy(size_t(n) * 2);
        std::vector<uint32_t> signs(size_t(n) * 2);
        for (uint32_t v = 0; v < n; ++v)
        {
            xy[2 * v] = tangents[4 * v];
            xy[2 * v + 1] = tangents[4 * v + 1];
            // Two signs per vertex, interleaved: z first, then w. The size of w is lost, so it
            // returns as 1 or -1.
            signs[2 * v] = tangents[4 * v + 2] > 0 ? 1 : 0;
            signs[2 * v + 1] = tangents[4 * v + 3] > 0 ? 1 : 0;
        }
        out.m_Tangents.Pack(xy.data(), 2, 8, int(n), bits.normals, false);
        out.m_TangentSigns.Pack(signs.data(), int(n * 2));
    }
    // No float test here: colours are copied as 4 raw bytes per vertex and packed without
    // quantizing.
    if (data.HasChannel(kVertexChannelColor))
    {
        std::vector<uint32_t> colors(n);
        int stride = 0;
        const uint8_t* p = data.GetChannelBegin(kVertexChannelColor, stride);
        for (uint32_t v = 0; v < n; ++v, p += stride)
            memcpy(&colors[v], p, 4);
        out.m_Colors.Pack(colors.data(), int(n));
    }

    const dynamic_array<BoneInfluence>& skin = mesh.GetSkin();
    if (!skin.empty())
    {
        std::vector<uint32_t> weights, bones;
        for (const BoneInfluence& influence : skin)
        {
            // Finds the last influence with a non-zero weight; zeros before it are still written,
            // since the reader goes by position. A vertex without any weight keeps last = 0.
            int last = 0;
            for (int k = 3; k >= 1; --k)
                if (influence.weight[k] != 0)
                {
                    last = k;
                    break;
                }
            int sum = 0;
            for (int k = 0;; ++k)
            {
                // Weights are stored in 31sts, rounded down, so their sum can fall short of 31 and
                // the rest has to be assigned below.
                const int q = int(influence.weight[k] * 31.0f);
                weights.push_back(uint32_t(q));
                bones.push_back(uint32_t(influence.boneIndex[k]));
                sum += q;
                // A run ends at the last influence used, after three weights, or once the sum
                // reaches 31. A fourth weight is never written, as it is whatever is missing from
                // 31.
                if (k + 1 > last || k + 1 > 2 || sum >= 31)
                    break;
            }
            // With up to three influences, the last takes the remainder so that the run sums to 31
            // and the reader stops there: 0.5 and 0.5 give 15 and 15, stored as 15 and 16. With
            // four, only the bone index is added: four times 0.25 stores 7, 7, 7, and the reader
            // derives 10 for the fourth.
            if (last < 3 && sum < 31)
                weights.back() += uint32_t(31 - sum);
            else if (last == 3 && sum < 31)
                bones.push_back(uint32_t(influence.boneIndex[3]));
        }
        out.m_Weights.Pack(weights.data(), int(weights.size()));
        out.m_BoneIndices.Pack(bones.data(), int(bones.size()));
    }
}

// The first problem found is kept and the later steps are skipped. The order of the checks
// matters: the vertex count is bounded first, so products such as 4 * n cannot overflow further
// down.
bool UnpackCompressedMesh(const CompressedMesh& in, Mesh& mesh)
{
    const uint32_t n = in.m_Vertices.m_NumItems / 3;
    const uint32_t indexCount = in.m_Triangles.m_NumItems;
    const char* problem = nullptr;
    if (in.m_Vertices.m_NumItems % 3 != 0 || n > kMeshMaxVertexCount)
        problem = "its vertex count is not a whole count of at most 65535 vertices";
    // A vector of 0-bit items takes no bytes whatever its count: counts are bounded by the
    // vertex count where the format ties them to it, and by fixed limits elsewhere.
    else if (indexCount > kMaxPackedIndices)
        problem = "its index count is too large";
    else if (in.m_BindPoses.m_NumItems > 16 * kMaxPackedBindPoses)
        problem = "it has too many bind poses";
    else if (in.m_Weights.m_NumItems > 3 * uint64_t(n) || in.m_BoneIndices.m_NumItems > 4 * uint64_t(n))
        problem = "its skin weights disagree with its vertex count";
    else if (!in.m_Vertices.IsConsistent() || !in.m_UV.IsConsistent() || !in.m_BindPoses.IsConsistent() ||
             !in.m_Normals.IsConsistent() || !in.m_Tangents.IsConsistent() || !in.m_Weights.IsConsistent() ||
             !in.m_NormalSigns.IsConsistent() || !in.m_TangentSigns.IsConsistent() ||
             !in.m_BoneIndices.IsConsistent() || !in.m_Triangles.IsConsistent() ||
             !in.m_Colors.IsConsistent())
        problem = "a packed vector's bit size or item count does not fit its data";
    // Indices are 16-bit: a wider item cannot be one, and would be cut when unpacked.
    else if (in.m_Triangles.m_BitSize > 16)
        problem = "its indices are wider than 16 bits";
    else if ((in.m_UV.m_NumItems != 0 && in.m_UV.m_NumItems != 2 * n && in.m_UV.m_NumItems != 4 * n) ||
             (in.m_Normals.m_NumItems != 0 &&
              (in.m_Normals.m_NumItems != 2 * n || in.m_NormalSigns.m_NumItems != n)) ||
             (in.m_Tangents.m_NumItems != 0 &&
              (in.m_Tangents.m_NumItems != 2 * n || in.m_TangentSigns.m_NumItems != 2 * n)) ||
             (in.m_Colors.m_NumItems != 0 && in.m_Colors.m_NumItems != n) ||
             in.m_BindPoses.m_NumItems % 16 != 0)
        problem = "its channel sizes disagree with its vertex count";
    // The indices are unpacked straight into a 16-bit buffer, made only once the stored bits
    // are known to hold every index: nothing larger than the index buffer itself is made for them.
    dynamic_array<uint8_t> indexBytes(kMemGeometry);
    if (!problem && !indexBytes.resize(size_t(indexCount) * 2))
        problem = "its index count is too large";
    uint16_t* triangles = reinterpret_cast<uint16_t*>(indexBytes.data());
    if (!problem && indexCount != 0 && !in.m_Triangles.Unpack(triangles))
        problem = "its indices cannot be unpacked";
    // With no vertices, every index is refused, since none can be below 0.
    for (uint32_t i = 0; !problem && i < indexCount; ++i)
        if (triangles[i] >= n)
            problem = "an index is beyond the vertex count";
    // The skin is read weight by weight: the weights and bone indices must cover every vertex.
    std::vector<uint32_t> weights(problem ? 0 : in.m_Weights.m_NumItems),
        bones(problem ? 0 : in.m_BoneIndices.m_NumItems);
    dynamic_array<BoneInfluence> skin(kMemVertexData);
    if (!problem && in.m_Weights.m_NumItems != 0)
    {
        in.m_Weights.Unpack(weights.data());
        in.m_BoneIndices.Unpack(bones.data());
        skin.resize(n);
        // Two cursors are needed because a vertex with four influences uses three weights but four
        // bone indices.
        size_t w = 0, b = 0;
        for (uint32_t v = 0; v < n && !problem; ++v)
        {
            BoneInfluence& influence = skin[v];
            uint32_t sum = 0;
            for (int k = 0;; ++k)
            {
                // Checked before each read, because the length of a run is known only from its own
                // sum.
                if (w >= weights.size() || b >= bones.size())
                {
                    problem = "its skin weights do not cover every vertex";
                    break;
                }
                influence.weight[k] = float(double(weights[w]) / 31.0);
                influence.boneIndex[k] = int32_t(bones[b++]);
                sum += weights[w++];
                // This test must precede the one for three weights: a run that reaches 31 on its
                // third weight has no fourth bone index to read.
                if (sum >= 31)
                    break;
                if (k + 1 == 3)
                {
                    if (b >= bones.size())
                    {
                        problem = "its skin weights do not cover every vertex";
                        break;
                    }
                    // The sum is below 31 here, so the unsigned subtraction cannot wrap.
                    influence.weight[3] = float(double(31 - sum) / 31.0);
                    influence.boneIndex[3] = int32_t(bones[b++]);
                    break;
                }
            }
        }
    }
    // A refused mesh ends without indices, skin or vertices, so no geometry from before the call
    // remains to be drawn with it.
    if (problem)
    {
        RefusePacked(problem);
        mesh.m_IndexBuffer.clear();
        mesh.m_Skin.clear();
        mesh.m_VertexData.Clear();
        return false;
    }

    // From here on the data has passed the checks and no path returns false.
    mesh.m_IndexBuffer = std::move(indexBytes);

    uint32_t channels = 0;
    if (in.m_Vertices.m_NumItems)
        channels |= 1u << kVertexChannelPosition;
    if (in.m_Normals.m_NumItems)
        channels |= 1u << kVertexChannelNormal;
    if (in.m_Colors.m_NumItems)
        channels |= 1u << kVertexChannelColor;
    if (in.m_UV.m_NumItems)
        channels |= 1u << kVertexChannelTexCoord0;
    // Without the test of n, an empty mesh would match 0 == 4 * 0 and gain a second UV channel.
    if (in.m_UV.m_NumItems == 4 * n && n > 0)
        channels |= 1u << kVertexChannelTexCoord1;
    if (in.m_Tangents.m_NumItems)
        channels |= 1u << kVertexChannelTangent;
    mesh.m_Skin.clear();
    mesh.m_VertexData.Clear();
    // Unpacking writes Float data: the full layout, whatever the stream compression says.
    mesh.m_VertexData.Resize(n, channels, skin.empty() ? GetSingleStreamLayout() : GetSplitStreamLayout(),
                             GetFullPrecisionChannelLayout());
    VertexData& data = mesh.m_VertexData;
    int stride = 0;
    // Values are unpacked in place, stepping by the stream's stride, which GetChannelBegin sets
    // anew for each channel.
    if (uint8_t* p = data.GetChannelBegin(kVertexChannelPosition, stride))
        in.m_Vertices.Unpack(reinterpret_cast<float*>(p), 3, stride);
    if (uint8_t* p = data.GetChannelBegin(kVertexChannelTexCoord0, stride))
        in.m_UV.Unpack(reinterpret_cast<float*>(p), 2, stride, 0, int(n));
    // Skips the 2 * n items of the first UV set.
    if (uint8_t* p = data.GetChannelBegin(kVertexChannelTexCoord1, stride))
        in.m_UV.Unpack(reinterpret_cast<float*>(p), 2, stride, int(2 * n), int(n));
    // When none are stored, the mesh keeps the bind poses it had.
    if (in.m_BindPoses.m_NumItems)
    {
        mesh.m_BindPose.resize(in.m_BindPoses.m_NumItems / 16);
        in.m_BindPoses.Unpack(reinterpret_cast<float*>(mesh.m_BindPose.data()), 16, sizeof(Matrix4x4f));
    }
    // Rebuilds unit directions from x, y and the sign of z: 0.6 and 0 give s = 0.64 and z = 0.8.
    // The sign counts were checked against n above, so the indexing below stays in range.
    auto unpackDirections = [&](int channel, const PackedBitVectorFloat& packed,
                                const PackedBitVectorInt& signs, int signsPerVertex)
    {
        uint8_t* p = data.GetChannelBegin(channel, stride);
        if (!p)
            return;
        std::vector<float> xy(size_t(n) * 2);
        std::vector<uint32_t> sign(signs.m_NumItems);
        packed.Unpack(xy.data(), 2, 8);
        signs.Unpack(sign.data());
        for (uint32_t v = 0; v < n; ++v, p += stride)
        {
            float x = xy[2 * v], y = xy[2 * v + 1], z;
            const float s = 1 - x * x - y * y;
            if (s >= 0)
                z = std::sqrt(s);
            else
            {
                // Quantizing can push x and y slightly outside the unit circle, where the root
                // would be NaN. They are scaled back onto it with z = 0; len is above 1 here, so
                // the division is sound.
                const float len = std::sqrt(x * x + y * y);
                x /= len;
                y /= len;
                z = 0;
            }
            if (sign[size_t(v) * signsPerVertex] == 0)
                z = -z;
            float* out = reinterpret_cast<float*>(p);
            out[0] = x, out[1] = y, out[2] = z;
            // Only tangents carry a second sign, which fills their fourth component. Normals have
            // three floats, and writing a fourth would overwrite whatever follows in the stream.
            if (signsPerVertex == 2)
                out[3] = sign[size_t(v) * 2 + 1] == 1 ? 1.0f : -1.0f;
        }
    };
    unpackDirections(kVertexChannelNormal, in.m_Normals, in.m_NormalSigns, 1);
    unpackDirections(kVertexChannelTangent, in.m_Tangents, in.m_TangentSigns, 2);
    if (uint8_t* p = data.GetChannelBegin(kVertexChannelColor, stride))
    {
        std::vector<uint32_t> colors(n);
        in.m_Colors.Unpack(colors.data());
        for (uint32_t v = 0; v < n; ++v, p += stride)
            memcpy(p, &colors[v], 4);
    }
    mesh.m_Skin = std::move(skin);
    return true;
}
