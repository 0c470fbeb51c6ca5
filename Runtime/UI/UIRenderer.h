#pragma once
// The geometry of one UI element: vertices in the element's local space, a tint, a material and
// a texture, and whether it masks its descendants through the stencil buffer. It does not draw
// itself: the nearest canvas above it collects it into batch items, and it keeps those items up
// to date: every setter and every change of its transform rewrites the fields concerned of the
// item (or the two items of a mask) registered for it. Main thread only.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/UI/CanvasBatcher.h"
#include "Runtime/UI/UIVertex.h"

namespace UI
{
class Canvas;

class UIRenderer : public Vantu::Component
{
    VANTU_OBJECT_CLASS(UIRenderer, Vantu::Component)
  public:
    // The groups of an item's fields that change together.
    enum ItemFields : uint32_t
    {
        kItemStencil = 1,
        kItemMaterial = 2,
        kItemColor = 4,
        kItemVertices = 8,
        kItemMatrix = 16,
        kItemBounds = 32,
        kItemRect = 64,
        kItemAll = 127,
    };

    explicit UIRenderer(MemoryLabel label) : Vantu::Component(label) {}
    ~UIRenderer() override;
    void AwakeAfterLoad(int32_t awakeMode) override;

    // A count that differs reallocates (0 frees); the vertices are copied.
    void SetVertices(const UIVertex* vertices, int count);
    void SetColor(ColorRGBA color);
    // True when the material or the texture changed.
    bool SetMaterialAndTexture(int32_t material, int32_t texture);
    // Marks the element as a stencil mask of its descendants.
    void SetIsMask(bool isMask);

    const UIVertex* GetVertices() const { return m_Vertices; }
    int GetVertexCount() const { return m_VertexCount; }
    ColorRGBA GetColor() const { return m_Color; }
    int32_t GetMaterial() const { return m_Material; }
    int32_t GetMaskMaterial() const { return m_MaskMaterial; }
    int32_t GetUnmaskMaterial() const { return m_UnmaskMaterial; }
    int32_t GetTexture() const { return m_Texture; }
    bool IsMask() const { return m_IsMask; }
    UIBatchRef& GetPrimaryRef() { return m_PrimaryRef; }
    UIBatchRef& GetUnmaskRef() { return m_UnmaskRef; }
    // Bit 1: the primary ref is registered; bit 2: the unmask ref is.
    uint32_t GetRefMask() const;

    // The item the ref points at, all its fields filled from this renderer.
    void FillItem(UIBatchRef& ref, uint32_t fields);
    // Every registered ref's item rewritten in those fields; its mesh marked stale.
    void UpdateItems(uint32_t fields);
    // Both refs leave their batch data.
    void UnregisterRefs();
    void OnTransformChanged(uint32_t changeMask);

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

  private:
    void DestroyMaterialCopies();

    ColorRGBA m_Color{255, 255, 255, 255};
    UIVertex* m_Vertices = nullptr;
    int32_t m_VertexCount = 0;
    int32_t m_Material = 0;
    int32_t m_MaskMaterial = 0;
    int32_t m_UnmaskMaterial = 0;
    int32_t m_Texture = 0;
    bool m_IsMask = false;
    UIBatchRef m_PrimaryRef;
    UIBatchRef m_UnmaskRef;
};

// The nearest canvas of the game object or its parents, or null.
Canvas* FindCanvasInParents(Vantu::GameObject* gameObject);
} // namespace UI

void RegisterClass_UIRenderer();
