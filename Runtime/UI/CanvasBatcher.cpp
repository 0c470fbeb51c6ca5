/*
 * Turns a canvas's batch items into a merged mesh with one submesh per run, and draws those runs
 * by index. Renderers enter and leave CanvasBatchData through refs that point back at it, so the
 * refs and items arrays have to stay parallel. Build sorts the items by overlap depth, then
 * material and texture, joins neighbours into runs, and writes transformed, tinted vertices with
 * 16-bit indices. The CanvasBatchResult it fills owns the mesh and the property blocks until
 * ClearResult. A batch index is at once the submesh number, the slot in the result arrays and the
 * argument of DrawBatch.
 */
#include "Runtime/UI/CanvasBatcher.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/GeometryHelpers.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/GfxDevice/CustomPropertyBlock.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Texture.h"
#include "Runtime/UI/Canvas.h"

void CanvasBatchItem::UpdateCanvasRect()
{
    if (!localBounds.IsValid())
    {
        canvasRect = CanvasRect();
        return;
    }
    // The transformed box is axis-aligned, so under a rotation the rect can be larger than the
    // shape and may report overlaps that the drawn pixels do not have. A centre x of 10 with an
    // extent of 4 gives x 6 and width 8; z is dropped.
    const AABB box = TransformAABB(AABB::FromMinMax(localBounds), matrix);
    canvasRect.x = box.m_Center.x - box.m_Extent.x;
    canvasRect.y = box.m_Center.y - box.m_Extent.y;
    canvasRect.width = box.m_Extent.x * 2;
    canvasRect.height = box.m_Extent.y * 2;
}

CanvasBatchData::CanvasBatchData() = default;

CanvasBatchData::~CanvasBatchData()
{
    Release();
}

// The data keeps the address of the ref, so the ref must stay where it is until Forget or
// ForgetAll. The returned item lives in a growing array: use it before the next append, which may
// move it.
CanvasBatchItem& CanvasBatchData::Register(UIBatchRef& ref)
{
    ref.data = this;
    // Taken before the push, so the size is the index the new item is about to get.
    ref.itemIndex = int32_t(items.size());
    refs.push_back(&ref);
    items.push_back(CanvasBatchItem());
    meshStale = rendererListStale = true;
    return items.back();
}

CanvasBatchItem& CanvasBatchData::AppendUnreferenced()
{
    // The null entry keeps refs the same length as items, so later indices still match.
    refs.push_back(nullptr);
    items.push_back(CanvasBatchItem());
    meshStale = true;
    return items.back();
}

void CanvasBatchData::Forget(UIBatchRef& ref)
{
    if (ref.data != this)
        return;
    // An index of -1 becomes a huge unsigned value and fails the bounds test below. The slot must
    // also hold this very ref before it is emptied.
    const size_t index = size_t(ref.itemIndex);
    if (index < refs.size() && refs[index] == &ref)
    {
        // The slot is emptied rather than erased, since erasing would shift the items behind it
        // and invalidate the index stored in their refs. Dropping the vertex pointer matters
        // because the array belongs to the renderer that is leaving.
        refs[index] = nullptr;
        items[index].vertices = nullptr;
        items[index].vertexCount = 0;
    }
    ref.data = nullptr;
    ref.itemIndex = -1;
    meshStale = rendererListStale = true;
}

void CanvasBatchData::ForgetAll()
{
    for (UIBatchRef* ref : refs)
        if (ref)
        {
            ref->data = nullptr;
            ref->itemIndex = -1;
        }
    refs.clear();
    items.clear();
}

void CanvasBatchData::Release()
{
    // The refs are detached while the array still lists them; otherwise they would go on pointing
    // at this data after it is gone.
    ForgetAll();
    refs.clear_dealloc();
    items.clear_dealloc();
}

CanvasBatchResult::CanvasBatchResult() = default;

CanvasBatchResult::~CanvasBatchResult()
{
    CanvasBatcher::ClearResult(*this);
}

Mesh* CanvasBatchResult::GetMesh() const
{
    // The mesh is held by instance ID and looked up on each call, so callers test for null instead
    // of keeping a pointer.
    return ResolveTypedInstanceID<Mesh>(mesh);
}

namespace CanvasBatcher
{
namespace
{
// The sort key of one item: its overlap depth, then material and texture, then its place.
struct SortKey
{
    int32_t depth;
    int32_t material;
    int32_t texture;
    int32_t index;
    // Depth comes first so that an item is drawn after the earlier ones it overlaps. The original
    // index settles ties, which makes the order the same on each build although std::sort is not
    // stable.
    bool operator<(const SortKey& o) const
    {
        if (depth != o.depth)
            return depth < o.depth;
        if (material != o.material)
            return material < o.material;
        if (texture != o.texture)
            return texture < o.texture;
        return index < o.index;
    }
};

// A stretch of the sorted keys that becomes one submesh. firstItem is a position in the sorted
// order, not an index into the items; go through keys to reach the item.
struct CanvasRun
{
    int32_t vertexCount = 0;
    int32_t firstItem = 0;
    int32_t itemCount = 0;
    bool hasGeometry = false;
};

// Up to this many items are sorted in a stack array; a larger count takes temporary heap memory.
constexpr int kStackKeys = 124;
constexpr int kHideAndDontSave = 13;

// Pushes exactly one entry, null when there is no texture to bind, so that propertyBlocks stays
// parallel to materials.
void FillPropertyBlock(CanvasBatchResult& result, int32_t textureID)
{
    CustomPropertyBlock* block = nullptr;
    Object* object = textureID ? ResolveInstanceID(textureID) : nullptr;
    if (object && object->IsDerivedFrom(ClassID_Texture))
    {
        Texture* texture = static_cast<Texture*>(object);
        // Built by placement new in labelled memory, so ClearResult has to run the destructor and
        // free it under the same label.
        block = new (VANTU_MALLOC(kMemShader, sizeof(CustomPropertyBlock))) CustomPropertyBlock();
        block->AddPropertyTexture(FastPropertyName("_MainTex").index, texture->GetDimension(),
                                  uint32_t(texture->GetTextureID()));
    }
    result.propertyBlocks.push_back(block);
}

Mesh* NewBatchedMesh()
{
    Mesh* mesh = CreateMeshFromCode(0, kMemGeometry);
    if (!mesh)
        return nullptr;
    mesh->SetHideFlags(kHideAndDontSave);
    mesh->SetName("BatchedMesh");
    mesh->MarkDynamic();
    return mesh;
}
} // namespace

bool RectsOverlap(const CanvasRect& a, const CanvasRect& b)
{
    // Touching edges count as overlap: a rect from 0 to 10 and one starting at 10 overlap. A rect
    // of zero size still overlaps one that covers its point.
    return !(a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y);
}

int AlphaFactor(float alpha)
{
    // Alphas outside [0, 1] (a stored one not yet checked) saturate rather than wrap.
    const float a = alpha > 0 ? std::min(alpha, 1.0f) : 0.0f;
    // Maps the alpha to 1..256 so that a shift by 8 can replace a division by 255. An alpha of 1
    // gives 256, 0.5 gives 128 + 1 = 129, and 0 gives 1.
    return (int(std::floor(a * 255.0f + 0.5f)) & 255) + 1;
}

ColorRGBA TintColor(ColorRGBA c, ColorRGBA k, int alphaFactor)
{
    // Canvas alpha scales the item alpha first, then the result scales the vertex alpha. With item
    // alpha 255 and factor 129, 32895 >> 8 is 128; a vertex alpha of 255 then ends as 128. Adding
    // 1 before a shift keeps full white exact: 255 * 256 >> 8 is 255.
    const int itemAlpha = (k.a * alphaFactor) >> 8;
    return ColorRGBA(uint8_t((c.r * (k.r + 1)) >> 8), uint8_t((c.g * (k.g + 1)) >> 8),
                     uint8_t((c.b * (k.b + 1)) >> 8), uint8_t((c.a * (itemAlpha + 1)) >> 8));
}

// Leaves the result reusable, with a batch count of 0. The stored alpha is not touched; Build sets
// it afterwards.
void ClearResult(CanvasBatchResult& result)
{
    if (Mesh* mesh = result.GetMesh())
        DestroyObjectChecked(mesh, true);
    result.mesh = 0;
    result.materials.clear();
    for (CustomPropertyBlock* block : result.propertyBlocks)
        if (block)
        {
            block->~CustomPropertyBlock();
            VANTU_FREE(kMemShader, block);
        }
    result.propertyBlocks.clear();
    result.isNestedSlot.clear();
}

void Build(const CanvasBatchItem* items, int count, float alpha, bool normals, bool positionUVs,
           CanvasBatchResult& result)
{
    ClearResult(result);
    result.alpha = alpha;

    // Ordering: an item sits one deeper than every earlier item it overlaps.
    SortKey stackKeys[kStackKeys];
    // Declared at function scope because keys may point into it until the last submesh is written.
    dynamic_array<SortKey> heapKeys(kMemTempAlloc);
    SortKey* keys = stackKeys;
    if (count > kStackKeys)
    {
        heapKeys.resize(size_t(count));
        keys = heapKeys.data();
    }
    for (int i = 0; i < count; ++i)
    {
        int depth = 0;
        // Keys are still in item order here, so keys[j] belongs to item j; sorting has to wait
        // until the depths are done. The cheap depth test goes first and skips rect tests that
        // could not raise the depth. Say A and C share a material, B has another, and B overlaps A
        // while C overlaps neither: the depths are 0, 1, 0, the order becomes A, C, B, and A and C
        // merge into one run.
        for (int j = 0; j < i; ++j)
            if (keys[j].depth + 1 > depth && RectsOverlap(items[i].canvasRect, items[j].canvasRect))
                depth = keys[j].depth + 1;
        keys[i] = SortKey{depth, items[i].material, items[i].texture, i};
    }
    std::sort(keys, keys + count);

    // Runs of equal material and texture; a nested canvas stands alone.
    dynamic_array<CanvasRun> runs(kMemTempAlloc);
    int64_t totalVertices = 0;
    for (int s = 0; s < count; ++s)
    {
        const CanvasBatchItem& item = items[keys[s].index];
        // Depth is not compared, so a run can continue into the next depth when material and
        // texture match. That keeps the picture right, since indices within a run follow the
        // sorted order too. A nested canvas run has no geometry, so nothing joins it either.
        const bool joins = !runs.empty() && runs.back().hasGeometry && !item.isNestedCanvas &&
                           items[keys[runs.back().firstItem].index].material == item.material &&
                           items[keys[runs.back().firstItem].index].texture == item.texture;
        if (!joins)
        {
            CanvasRun run;
            run.firstItem = s;
            run.hasGeometry = !item.isNestedCanvas;
            runs.push_back(run);
        }
        CanvasRun& run = runs.back();
        ++run.itemCount;
        if (run.hasGeometry && item.vertices)
            run.vertexCount += item.vertexCount;
    }
    for (const CanvasRun& run : runs)
        totalVertices += run.vertexCount;
    // Exactly 65536 vertices still pass, as the highest index is then 65535. Above that the runs
    // are dropped, and the code below produces an empty mesh and a result without batches.
    if (totalVertices > kMaxVertices)
    {
        ErrorString(FormatString("A canvas cannot batch %lld vertices: at most %d fit its mesh",
                                 (long long)totalVertices, kMaxVertices)
                        .c_str());
        runs.clear();
        totalVertices = 0;
    }

    Mesh* mesh = NewBatchedMesh();
    if (!mesh)
        return;
    // Stored at once, so the result owns the mesh from here and the next ClearResult destroys it.
    result.mesh = mesh->GetInstanceID();

    uint32_t channels =
        (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
    StreamLayout streams = {};
    streams.channelMasks[0] = channels;
    // Optional channels take the next free stream: the second UV set lands in stream 1 without
    // normals and in stream 2 with them.
    int nextStream = 1;
    if (normals)
    {
        const uint32_t nt = (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);
        streams.channelMasks[nextStream++] = nt;
        channels |= nt;
    }
    if (positionUVs)
    {
        streams.channelMasks[nextStream++] = 1u << kVertexChannelTexCoord1;
        channels |= 1u << kVertexChannelTexCoord1;
    }
    mesh->ResizeVertices(uint32_t(totalVertices), channels, streams, GetFullPrecisionChannelLayout());
    mesh->SetSubMeshCount(uint32_t(runs.size()));

    // Channel pointers and strides are fetched after the resize, which decides the layout they
    // describe.
    VertexData& data = mesh->GetVertexDataForEdit();
    int posStride = 0, colorStride = 0, uvStride = 0, normalStride = 0, tangentStride = 0, uv1Stride = 0;
    uint8_t* positions = data.GetChannelBegin(kVertexChannelPosition, posStride);
    uint8_t* colors = data.GetChannelBegin(kVertexChannelColor, colorStride);
    uint8_t* uvs = data.GetChannelBegin(kVertexChannelTexCoord0, uvStride);
    uint8_t* normalOut = normals ? data.GetChannelBegin(kVertexChannelNormal, normalStride) : nullptr;
    uint8_t* tangentOut = normals ? data.GetChannelBegin(kVertexChannelTangent, tangentStride) : nullptr;
    uint8_t* uv1Out = positionUVs ? data.GetChannelBegin(kVertexChannelTexCoord1, uv1Stride) : nullptr;

    const int alphaFactor = AlphaFactor(alpha);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    // Counts on across runs, because indices address the whole merged mesh rather than one
    // submesh.
    uint32_t written = 0;
    for (size_t r = 0; r < runs.size(); ++r)
    {
        const CanvasRun& run = runs[r];
        indices.clear();
        if (run.hasGeometry && positions)
        {
            for (int s = run.firstItem; s < run.firstItem + run.itemCount; ++s)
            {
                const CanvasBatchItem& item = items[keys[s].index];
                if (!item.vertices || item.vertexCount <= 0)
                    continue;
                // One normal and one tangent serve the whole item, which is treated as a flat
                // surface facing -z in its own space.
                const Vector3f normal = item.matrix.MultiplyVector3(Vector3f(0, 0, -1));
                const Vector3f tangent = item.matrix.MultiplyVector3(Vector3f(1, 0, 0));
                const uint32_t first = written;
                TransformPoints3x4(item.matrix, &item.vertices[0].position, sizeof(UIVertex),
                                   reinterpret_cast<Vector3f*>(positions + size_t(first) * posStride), posStride,
                                   size_t(item.vertexCount));
                for (int v = 0; v < item.vertexCount; ++v, ++written)
                {
                    const UIVertex& in = item.vertices[v];
                    *reinterpret_cast<ColorRGBA*>(colors + size_t(written) * colorStride) =
                        TintColor(in.color, item.color, alphaFactor);
                    *reinterpret_cast<Vector2f*>(uvs + size_t(written) * uvStride) = in.uv;
                    // The second UV set carries the position in the renderer's own space, before
                    // the matrix is applied.
                    if (uv1Out)
                        *reinterpret_cast<Vector2f*>(uv1Out + size_t(written) * uv1Stride) =
                            Vector2f(in.position.x, in.position.y);
                    if (normalOut)
                    {
                        *reinterpret_cast<Vector3f*>(normalOut + size_t(written) * normalStride) = normal;
                        *reinterpret_cast<Vector4f*>(tangentOut + size_t(written) * tangentStride) =
                            Vector4f(tangent.x, tangent.y, tangent.z, -1.0f);
                    }
                }
                // Whole quads only; a trailing partial quad is never indexed.
                for (uint32_t q = first; q + 4 <= written; q += 4)
                {
                    // The cast loses nothing, since the limit checked above keeps indices at 65535
                    // or below. A base of 4 yields the triangles 4, 5, 6 and 6, 7, 4.
                    const uint16_t base = uint16_t(q);
                    const uint16_t quad[6] = {
                        base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2), uint16_t(base + 3),
                        base};
                    for (uint16_t index : quad)
                        indices.push_back(index);
                }
            }
        }
        // Also called with an empty index list, as for a nested canvas, so that submesh r stays
        // batch r.
        mesh->SetTriangles(indices.data(), uint32_t(indices.size()), int(r), kMeshTopologyTriangles,
                           kSetTrianglesIndices16);

        const CanvasBatchItem& first = items[keys[run.firstItem].index];
        result.materials.push_back(run.hasGeometry ? first.material : 0);
        result.isNestedSlot.push_back(run.hasGeometry ? 0 : 1);
        if (run.hasGeometry)
            FillPropertyBlock(result, first.texture);
        else
            result.propertyBlocks.push_back(nullptr);
    }
    // Runs after the loop because the bounds depend on the positions written there.
    mesh->RecalculateBounds();
    mesh->SetChannelsDirty(channels, true);
}

void DrawBatch(const UI::Canvas& canvas, int index)
{
    const CanvasBatchResult& result = canvas.GetBatchResult();
    if (index < 0 || index >= result.GetBatchCount())
        return;
    Vantu::Material* material = ResolveTypedInstanceID<Vantu::Material>(result.materials[size_t(index)]);
    Mesh* mesh = result.GetMesh();
    GfxDevice* device = GetGfxDevice();
    if (!material || !mesh || !device)
        return;
    const CustomPropertyBlock* block = result.propertyBlocks[size_t(index)];
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        // A pass that yields no channels is skipped and the later ones are still tried. The
        // property block is applied again for each pass drawn, after SetPass.
        const ChannelAssigns* channels = material->SetPass(pass);
        if (!channels)
            continue;
        if (block)
            device->SetMaterialProperties(*block);
        DrawUtil::DrawMesh(*channels, *mesh, index);
    }
}
} // namespace CanvasBatcher
