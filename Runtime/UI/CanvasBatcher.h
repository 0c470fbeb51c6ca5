#pragma once
// Canvas batching: every canvas keeps one batch item per registered UI renderer ref and one per
// nested canvas. The batcher orders the items so that overlapping items keep their order while
// items that do not overlap and share a material and texture come together, merges runs of equal
// material and texture into the submeshes of one hidden mesh ("BatchedMesh"), and records per
// batch its material, its texture property block and whether it stands for a nested canvas.
// A canvas then costs one draw call per run. Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Rendering/AABB.h"
#include "Runtime/UI/UIVertex.h"

class CustomPropertyBlock;
class Mesh;
struct CanvasBatchData;
namespace UI
{
class Canvas;
}

// Where a renderer's item lives: the batch data of a canvas and the item's index there.
struct UIBatchRef
{
    CanvasBatchData* data = nullptr;
    int32_t itemIndex = -1;
    bool IsRegistered() const { return data != nullptr; }
};

struct CanvasRect
{
    float x = 0, y = 0, width = 0, height = 0;
};

struct CanvasBatchItem
{
    int32_t material = 0;
    int32_t texture = 0;
    // Renderer local space to canvas space.
    Matrix4x4f matrix;
    MinMaxAABB localBounds;
    CanvasRect canvasRect;
    ColorRGBA color{255, 255, 255, 255};
    // The renderer's own array: items never own geometry. Whole quads only.
    const UIVertex* vertices = nullptr;
    int32_t vertexCount = 0;
    // 0 normal, 1 mask (the mask material), 2 unmask.
    int32_t stencilMode = 0;
    bool isNestedCanvas = false;

    // The x/y extent of the local bounds under the matrix; empty bounds give an empty rect.
    void UpdateCanvasRect();
};

struct CanvasBatchData
{
    CanvasBatchData();
    ~CanvasBatchData();
    CanvasBatchData(const CanvasBatchData&) = delete;
    CanvasBatchData& operator=(const CanvasBatchData&) = delete;

    // Appends an item for the ref and points the ref at it; both stale flags set.
    CanvasBatchItem& Register(UIBatchRef& ref);
    // An item with no ref (a nested canvas).
    CanvasBatchItem& AppendUnreferenced();
    // The ref leaves (its slot empties, its item loses its geometry); both stale flags set.
    void Forget(UIBatchRef& ref);
    // Every ref becomes none; items and refs are emptied.
    void ForgetAll();
    // Frees the arrays as well.
    void Release();

    Matrix4x4f worldToCanvas;
    // Parallel to items; null for an empty slot or an item without a ref.
    dynamic_array<UIBatchRef*> refs;
    dynamic_array<CanvasBatchItem> items;
    bool meshStale = true;
    bool rendererListStale = true;
};

struct CanvasBatchResult
{
    CanvasBatchResult();
    ~CanvasBatchResult();
    CanvasBatchResult(const CanvasBatchResult&) = delete;
    CanvasBatchResult& operator=(const CanvasBatchResult&) = delete;

    int GetBatchCount() const { return int(materials.size()); }
    Mesh* GetMesh() const;

    dynamic_array<int32_t> materials;
    dynamic_array<CustomPropertyBlock*> propertyBlocks;
    // Instance ID of the merged mesh (0 before the first build).
    int32_t mesh = 0;
    float alpha = -1.0f;
    dynamic_array<uint8_t> isNestedSlot;
};

namespace CanvasBatcher
{
// The merged mesh holds at most this many vertices (16-bit indices).
constexpr int kMaxVertices = 65536;

void Build(const CanvasBatchItem* items, int count, float alpha, bool normals, bool positionUVs,
           CanvasBatchResult& result);
void ClearResult(CanvasBatchResult& result);
// Every pass of the material of the canvas's batch with its property block, drawing its submesh
// under the device's current matrices; nothing without a material.
void DrawBatch(const UI::Canvas& canvas, int index);
// Whether two canvas rects overlap: in both axes neither ends before the other begins.
bool RectsOverlap(const CanvasRect& a, const CanvasRect& b);
// The tint of a vertex colour by an item colour under a canvas alpha (alphaFactor as Build
// derives it from the alpha).
ColorRGBA TintColor(ColorRGBA vertex, ColorRGBA item, int alphaFactor);
int AlphaFactor(float alpha);
} // namespace CanvasBatcher
