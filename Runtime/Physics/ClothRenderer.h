#pragma once
// ClothRenderer: draws the InteractiveCloth of its game object from one dynamic vertex buffer,
// refilled only when the kit has produced new vertices, the shader asks for channels the
// buffer lacks or the buffer was lost. The cloth's vertices are in world space, so it draws
// with the identity as world matrix; its bounds are the cloth's. While no camera sees it, it
// pauses the cloth (unless told not to). Without an InteractiveCloth it draws and pauses
// nothing. Main thread only.
#include <cstdint>

#include "Runtime/Rendering/Renderer.h"

class InteractiveCloth;
class VBO;

class ClothRenderer : public Renderer
{
    VANTU_OBJECT_CLASS(ClothRenderer, Renderer)
  public:
    static constexpr uint8_t kRendererType = 3;

    explicit ClothRenderer(MemoryLabel label);
    ~ClothRenderer() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    void Reset() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // The cloth's new output into its draw buffers and the bounds.
    void UpdateFromCloth();
    void RecomputeBounds();
    // Writes the requested channels the cloth can supply, interleaved.
    void FillVertexBuffer(uint32_t requestedChannels);

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    void SetPauseWhenNotVisible(bool pause) { m_PauseWhenNotVisible = pause; }
    bool IsPaused() const { return m_Paused; }
    uint32_t GetChannelsInBuffer() const { return m_ChannelsInBuffer; }
    uint32_t GetMissingChannels() const { return m_MissingChannels; }
    const AABB& GetClothBounds() const { return m_Bounds; }
    VBO* GetVertexBuffer() const { return m_VBO; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
    }

  private:
    InteractiveCloth* GetCloth() const;
    void DeleteVertexBuffer();

    VBO* m_VBO = nullptr;
    uint32_t m_ChannelsInBuffer = 0;
    uint32_t m_MissingChannels = 0;
    AABB m_Bounds;
    bool m_PauseWhenNotVisible = true;
    bool m_Paused = false;
    // The bounds have not been computed yet.
    bool m_ClothBoundsDirty = true;
    // The cloth's output was taken but has not reached the buffer.
    bool m_BufferStale = false;
};

void RegisterClass_ClothRenderer();
