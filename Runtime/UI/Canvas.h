#pragma once
// The root of a tree of UI elements. A canvas collects the UI renderers below it into batch
// items, has the batcher merge them into one mesh, and draws that mesh: a screen-space canvas
// (render mode 0) over the finished frame, sized to the screen; a camera-space canvas (render
// mode 1) through the cameras, as one-frame mesh renderers. A canvas below another canvas is
// drawn at its place in the parent's batch order. Stale flags drive the work: a structural
// change marks the renderer list stale, a renderer change marks the mesh stale, and each draw
// prepares first. Main thread only.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/UI/CanvasBatcher.h"

class Camera;

namespace UI
{
class UIRenderer;

enum CanvasRenderMode : int32_t
{
    kRenderModeScreenSpaceOverlay = 0,
    kRenderModeCameraSpace = 1,
};

class Canvas : public Behaviour
{
    VANTU_OBJECT_CLASS(Canvas, Behaviour)
  public:
    explicit Canvas(MemoryLabel label);
    ~Canvas() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    // Joining and leaving the canvas manager.
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    int32_t GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int32_t mode);
    float GetAlpha() const { return m_Alpha; }
    void SetAlpha(float alpha);
    float GetScaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float scale);
    bool GetNormals() const { return m_Normals; }
    void SetNormals(bool normals);
    bool GetPositionUVs() const { return m_PositionUVs; }
    void SetPositionUVs(bool positionUVs);
    float GetSortKey() const { return m_SortKey; }
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    const dynamic_array<Canvas*>& GetChildren() const { return m_Children; }
    CanvasBatchData& GetBatchData() { return m_BatchData; }
    const CanvasBatchResult& GetBatchResult() const { return m_BatchResult; }
    const Matrix4x4f& GetOverlayProjection() const { return m_OverlayProjection; }

    float GetEffectiveAlpha() const;
    void UpdateParentCanvas();
    void UpdateRectTransform();
    void CollectRenderers();
    // True when there is at least one batch to draw.
    bool Prepare();
    void RenderOverlay();
    void SubmitToCameras();
    void OnTransformChanged(uint32_t changeMask);
    // Marks both stale flags.
    void SetStale();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    friend class CanvasManager;
    void RefreshWorldToCanvas();
    // Registers the renderer's ref for the mode (2 = unmask) when this canvas is its nearest;
    // answers the renderer's nearest canvas.
    Canvas* Register(UIRenderer& renderer, int mode);
    void FillNestedItem(Canvas& child, CanvasBatchItem& item);
    void LeaveParentOrManager();
    void JoinParentOrManager(Canvas* parent);
    Canvas* RootCanvas();

    int32_t m_RenderMode = kRenderModeCameraSpace;
    PPtr<Camera> m_Camera;
    float m_Alpha = 1.0f;
    bool m_Normals = false;
    bool m_PositionUVs = false;
    Matrix4x4f m_OverlayProjection;
    CanvasBatchData m_BatchData;
    CanvasBatchResult m_BatchResult;
    Canvas* m_ParentCanvas = nullptr;
    float m_SortKey = 0.0f;
    float m_ScaleFactor = 1.0f;
    bool m_PixelPerfect = true;
    dynamic_array<Canvas*> m_Children;
};

template <class TransferFunction> void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Camera, "m_Camera", 2048);
        return;
    }
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", 2048);
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_PositionUVs, "m_PositionUVs");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
}

// The root canvases in draw order (descending sort key) and the three per-frame hooks the
// player calls. One exists between the canvas class's initialisation and its cleanup.
class CanvasManager
{
  public:
    CanvasManager();
    ~CanvasManager();

    // Before the first canvas with a smaller sort key.
    void Insert(Canvas& canvas);
    void Remove(Canvas& canvas);
    bool Contains(const Canvas& canvas) const;
    // Descending sort key; equal keys keep their order.
    void Sort();
    const dynamic_array<Canvas*>& GetRoots() const { return m_Roots; }

    void UpdateLayout();
    void PrepareCameraSpace();
    void RenderOverlays();

  private:
    dynamic_array<Canvas*> m_Roots;
};

// Null outside the class's lifetime.
CanvasManager* GetCanvasManagerPtr();
} // namespace UI

void RegisterClass_Canvas();
