#pragma once
// Textures whose image is replaced frame by frame from a video source. BaseVideoTexture keeps
// an optional CPU copy of the current frame (when readable), pads it into a power-of-two
// texture where the device needs that (the column right of the video and the row below it
// repeat the video's edge pixels, so bilinear sampling at the edge shows no padding), uploads
// it and scales texture coordinates so that only the video area is shown. BaseWebCamTexture
// adds the camera's device name.
//
// Every video texture is in one global list that the audio module walks once per frame
// (UpdateVideoTextures), on level loads (PauseVideoTextures) and at shutdown
// (StopVideoTextures). Main thread only, except where a subclass says otherwise.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Shaders/Textures/Texture.h"

class BaseVideoTexture : public Texture
{
  public:
    explicit BaseVideoTexture(MemoryLabel label);
    ~BaseVideoTexture() override;

    // Video operations, in their slot order.
    virtual void UpdateFrame() {}
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    // The two release hooks the audio module calls after Stop at shutdown.
    virtual void UnloadFromGfxDeviceAtShutdown() {}
    virtual void ReleaseVideoSource() {}
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    virtual int GetTextureFormat() const { return kTexFormatARGB32; }
    virtual bool CanSetReadable(bool readable) const { return readable; }

    // Texture operations.
    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference& destination, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    int GetGLWidth() const override { return m_TextureWidth; }
    int GetGLHeight() const override { return m_TextureHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    int GetDataSize() const { return m_TextureWidth * m_TextureHeight * 4; }

    void InitVideoMemory(int width, int height);
    void CreateGfxTexture(bool upload);
    void UploadTextureData();
    void ReleaseVideoMemory();

    // The CPU copy: padded width x padded height pixels (row stride = padded width), or null.
    uint32_t* GetImageBuffer() const { return m_ImageBuffer; }
    int GetPaddedWidth() const { return m_PaddedWidth; }
    int GetPaddedHeight() const { return m_PaddedHeight; }
    bool IsReadable() const { return m_IsReadable; }
    // Kept only when CanSetReadable allows it.
    void SetReadable(bool readable);
    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    void SetDidUpdateThisFrame(bool updated) { m_DidUpdateThisFrame = updated; }

    // Every live video texture, in creation order.
    static const std::vector<BaseVideoTexture*>& GetVideoTextures();

  private:
    uint32_t* m_ImageBuffer = nullptr;
    // The allocation: one row before the buffer.
    uint32_t* m_Allocation = nullptr;
    int m_VideoWidth = 16, m_VideoHeight = 16;
    int m_TextureWidth = 16, m_TextureHeight = 16;
    int m_PaddedWidth = 0, m_PaddedHeight = 0;
    bool m_IsPlaying = false;
    bool m_DidUpdateThisFrame = false;
    bool m_IsReadable = true;
};

class BaseWebCamTexture : public BaseVideoTexture
{
  public:
    using BaseVideoTexture::BaseVideoTexture;
    // "" is the first camera.
    const std::string& GetDevice() const { return m_DeviceName; }
    void SetDevice(const std::string& name) { m_DeviceName = name; }

  private:
    std::string m_DeviceName;
};
