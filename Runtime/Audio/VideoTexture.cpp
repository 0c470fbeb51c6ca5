/*
 * Keeps three sizes for a video image: the video itself, the device texture and the padded CPU
 * copy between them. InitVideoMemory derives all three, allocates the copy for a readable texture
 * and has CreateGfxTexture fill the whole device texture once. After that, UploadTextureData sends
 * just the padded area for each new frame. Constructor and destructor keep the global list in step
 * with the live textures.
 */
#include "Runtime/Audio/VideoTexture.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Textures/Image.h"

namespace
{
// The list is never deleted, so a texture destroyed late during program exit can still remove
// itself from it.
std::vector<BaseVideoTexture*>& VideoTextureList()
{
    static std::vector<BaseVideoTexture*>* list = new std::vector<BaseVideoTexture*>;
    return *list;
}

// Where the whole-texture upload must send an image that is not the CPU copy.
constexpr size_t kStackFillBytes = 1984;
} // namespace

BaseVideoTexture::BaseVideoTexture(MemoryLabel label) : Texture(label)
{
    VideoTextureList().push_back(this);
}

BaseVideoTexture::~BaseVideoTexture()
{
    ReleaseVideoMemory();
    std::vector<BaseVideoTexture*>& list = VideoTextureList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (GfxDevice* device = GetGfxDevice(); device && m_TexID != 0)
        device->DeleteTexture(m_TexID);
}

const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetVideoTextures()
{
    return VideoTextureList();
}

// A refused change is silently dropped here. The base CanSetReadable returns its argument, so
// without an override a texture can be made readable but not the reverse. An accepted change
// affects memory at the next InitVideoMemory.
void BaseVideoTexture::SetReadable(bool readable)
{
    if (CanSetReadable(readable))
        m_IsReadable = readable;
}

// For a 640 x 480 video without non-power-of-two support, the texture is 1024 x 512 and the padded
// copy 641 x 481. With that support all three sizes are 640 x 480. The old copy is freed first, so
// nobody may still be writing to it.
void BaseVideoTexture::InitVideoMemory(int width, int height)
{
    ReleaseVideoMemory();
    m_VideoWidth = width;
    m_VideoHeight = height;
    if (GetGraphicsCaps().npotSupport > 0)
    {
        m_TextureWidth = width;
        m_TextureHeight = height;
    }
    else
    {
        m_TextureWidth = NextPowerOfTwo(width);
        m_TextureHeight = NextPowerOfTwo(height);
    }
    // The sum is made in 64 bits so that a width of INT_MAX cannot overflow. A side that already
    // fills the texture gets no padding.
    m_PaddedWidth = int(std::min<int64_t>(int64_t(width) + 1, m_TextureWidth));
    m_PaddedHeight = int(std::min<int64_t>(int64_t(height) + 1, m_TextureHeight));

    if (m_IsReadable)
    {
        // The buffer starts one row into its allocation.
        if (m_PaddedHeight == INT_MAX)
            ErrorString("integer overflow in addition");
        else
        {
            // The limit keeps the byte count within 32 bits: 0x3fffffff pixels times 4 is
            // 0xfffffffc. A 641 x 481 copy needs 641 x 482 = 308962 pixels, or 1235848 bytes. A
            // rejected size leaves the buffer null, and the device texture is still created below.
            const int64_t pixels = int64_t(m_PaddedWidth) * int64_t(m_PaddedHeight + 1);
            if (m_PaddedWidth < 0 || pixels > 0x3fffffff)
                ErrorString("integer overflow in multiplication");
            else if (pixels > 0)
            {
                m_Allocation = static_cast<uint32_t*>(VANTU_MALLOC(kMemTexture, size_t(pixels) * 4));
                if (m_Allocation)
                {
                    // This pointer lies inside the allocation, so memory must be freed through
                    // m_Allocation. The fill starts here too and leaves the leading row unset.
                    m_ImageBuffer = m_Allocation + m_PaddedWidth;
                    std::fill_n(m_ImageBuffer, size_t(m_PaddedWidth) * size_t(m_PaddedHeight), 255u);
                }
            }
        }
    }
    CreateGfxTexture(false);
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_Allocation)
        VANTU_FREE(kMemTexture, m_Allocation);
    m_Allocation = nullptr;
    m_ImageBuffer = nullptr;
}

// A texture that is not readable gets an ID, sampling and UV scale here, but no pixels. The upload
// flag matters just when the fill image is used, since the other branch already sends the copy.
void BaseVideoTexture::CreateGfxTexture(bool upload)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    EnsureTextureID();
    if (m_IsReadable)
    {
        const int format = GetTextureFormat();
        // A size the device cannot take is not uploaded (nor its fill image made).
        const int maxSize = GetGraphicsCaps().maxTextureSize;
        const bool fits = m_TextureWidth > 0 && m_TextureHeight > 0 && m_TextureWidth <= maxSize &&
                          m_TextureHeight <= maxSize;
        const int bytes = fits ? m_TextureWidth * m_TextureHeight * 4 : 0;
        auto uploadWhole = [&](const uint8_t* data)
        {
            device->DeleteTexture(m_TexID);
            device->UploadTexture2D(m_TexID, kTexDim2D, data, bytes, m_TextureWidth, m_TextureHeight, format,
                                    1, 0);
            RegisterTextureID(m_TexID, this);
        };
        // The copy can be sent as a whole texture only when its rows are as long as the texture's.
        // Rows of 641 pixels read as rows of 1024 would shear, so a constant image of full size
        // goes up instead and the padded area is uploaded over it later.
        if (fits && m_ImageBuffer && m_PaddedWidth == m_TextureWidth && m_PaddedHeight == m_TextureHeight)
            uploadWhole(reinterpret_cast<const uint8_t*>(m_ImageBuffer));
        else if (bytes > 0)
        {
            // The array holds 496 pixels: a 16 x 16 texture (1024 bytes) fits, while 32 x 16 (2048
            // bytes) goes to the heap.
            uint32_t onStack[kStackFillBytes / 4];
            uint32_t* fill = size_t(bytes) <= kStackFillBytes
                                 ? onStack
                                 : static_cast<uint32_t*>(VANTU_MALLOC(kMemTempAlloc, size_t(bytes)));
            if (fill)
            {
                std::fill_n(fill, size_t(bytes) / 4, 255u);
                uploadWhole(reinterpret_cast<const uint8_t*>(fill));
                if (fill != onStack)
                    VANTU_FREE(kMemTempAlloc, fill);
            }
            if (upload)
                UploadTextureData();
        }
        m_DidUpdateThisFrame = true;
    }
    TextureSettings sampling;
    sampling.m_FilterMode = 1;
    sampling.m_WrapMode = 1;
    sampling.Apply(m_TexID, kTexDim2D, false, GetActiveTextureColorSpace());
    // A 640 x 480 video in a 1024 x 512 texture gives 0.625 and 0.9375.
    SetUVScale(m_TextureWidth > 0 ? float(m_VideoWidth) / float(m_TextureWidth) : 1.0f,
               m_TextureHeight > 0 ? float(m_VideoHeight) / float(m_TextureHeight) : 1.0f);
    NotifyUVScaleChanged();
}

void BaseVideoTexture::UploadTextureData()
{
    // Without a copy, a texture that is not readable counts as updated, because its image comes by
    // another route; a readable one does not.
    if (!m_ImageBuffer)
    {
        m_DidUpdateThisFrame = !m_IsReadable;
        return;
    }
    const size_t stride = size_t(m_PaddedWidth);
    // The row is repeated before the column, so the column loop also covers the new row and sets
    // the corner. For 640 x 480 in 641 x 481, row 479 is copied to row 480, then pixel 639 to
    // pixel 640 in all 481 rows.
    if (m_VideoHeight < m_PaddedHeight && m_PaddedHeight > 1)
        std::memcpy(m_ImageBuffer + stride * m_VideoHeight, m_ImageBuffer + stride * (m_VideoHeight - 1),
                    stride * 4);
    if (m_VideoWidth < m_PaddedWidth && m_PaddedWidth > 1)
        for (int y = 0; y < m_PaddedHeight; ++y)
            m_ImageBuffer[stride * y + m_VideoWidth] = m_ImageBuffer[stride * y + m_VideoWidth - 1];
    if (GfxDevice* device = GetGfxDevice())
        device->UploadTextureSubData2D(m_TexID, reinterpret_cast<const uint8_t*>(m_ImageBuffer), 0, 0, 0,
                                       m_PaddedWidth, m_PaddedHeight, GetTextureFormat(), 0);
    m_DidUpdateThisFrame = true;
}

// Fails when there is no CPU copy. The source is described with the video size but the padded row
// stride, so the repeated edge pixels stay out of the result, which is scaled to the destination.
bool BaseVideoTexture::ExtractImage(ImageReference& destination, int) const
{
    if (!m_ImageBuffer)
        return false;
    ImageReference source(m_VideoWidth, m_VideoHeight, m_PaddedWidth * 4, GetTextureFormat(), m_ImageBuffer);
    ImageReference::BlitImage(destination, source, kBlitBilinearScale);
    return true;
}
