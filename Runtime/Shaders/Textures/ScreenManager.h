#pragma once
// The engine's abstract view of the display: current and requested resolution, full-screen and
// cursor state, orientation and the orientations allowed for auto-rotation, sleep timeout and
// DPI. The base stores requests and answers neutral defaults; the platform's screen manager
// derives from it and answers what the device provides. It also owns the LowerResBlitTexture
// through which the platform shows a frame rendered at a lower resolution.
//
// Orientations: 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right,
// 5 auto-rotation; the bit of an orientation in the enabled mask is 1 << (orientation - 1).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Utilities/ScreenManagerInterface.h"
#include "Runtime/Shaders/Textures/Texture.h"

struct Resolution
{
    int32_t width;
    int32_t height;
    int32_t refreshRate;
};

class LowerResBlitTexture;

// The screen layer also has two boolean property queries with their setters and one further
// query that nothing calls and that have no names; a C++ member cannot be declared without a
// name, and nothing could call one, so they are left out (the slot order is never observed).
class ScreenManager : public ScreenManagerInterface
{
  public:
    ScreenManager() = default;
    ~ScreenManager() override = default;

    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate);
    // Applies the pending requests; true when one was applied.
    virtual bool Update();
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate)
    {
        return false;
    }
    virtual std::vector<Resolution> GetResolutions() const { return {}; }
    virtual Resolution GetCurrentResolution() const { return {m_Width, m_Height, 0}; }
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool show) {}
    bool GetLockCursor() const override { return false; }
    virtual void SetLockCursor(bool lock) {}
    virtual int32_t GetScreenTimeout() const { return -1; }
    virtual void SetScreenTimeout(int32_t timeout) {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    virtual void SetCursorInsideWindow(bool inside);
    int GetWidth() override { return m_Width; }
    int GetHeight() override { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const { return m_FullScreen; }
    virtual bool IsStereoscopic3D() const { return false; }
    virtual void RequestOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    virtual int32_t GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    virtual void SetSizeFromView(float width, float height);
    virtual void SetIsOrientationEnabled(uint32_t orientationBit, bool enabled);

    void RequestSetFullscreen(bool fullScreen) { m_RequestedFullScreen = fullScreen ? 1 : 0; }
    void SetAllowCursorLock(bool allow);
    // The player settings' four auto-rotation flags, in their stored order portrait, portrait
    // upside down, landscape right, landscape left, into the enabled set (nothing without
    // player settings).
    void ApplyAutorotationSettings();
    // The player settings' default orientation 0-3 (portrait, upside down, landscape right,
    // landscape left) as a request; other values do nothing.
    void RequestDefaultOrientation(int setting);
    LowerResBlitTexture* GetLowerResBlitTexture();

    uint32_t GetEnabledOrientations() const { return m_EnabledOrientations; }
    int32_t GetRequestedOrientationValue() const { return m_RequestedOrientation; }
    bool HasPendingRequest() const { return m_RequestedWidth != -1 || m_RequestedFullScreen != -1; }

  protected:
    // Lets the platform re-evaluate the interface orientation after the enabled set changed.
    virtual void OrientationsChanged() {}

    int32_t m_RequestedWidth = -1;
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullScreen = -1;
    int32_t m_RequestedRefreshRate = -1;
    bool m_AllowCursorLock = true;
    bool m_CursorInsideWindow = false;
    bool m_FullScreen = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t m_EnabledOrientations = 0;
    int32_t m_ScreenOrientation = 1;
    int32_t m_RequestedOrientation = 0;
    int32_t m_BlitTexture = 0; // instance ID, made on first use
};

// The texture that shows a frame rendered at a lower resolution: its size is set by the
// platform layer and its device texture is the lower-resolution colour buffer. It is made by
// code only and has no persistent class ID of its own: it answers the Texture class ID. Its
// further unnamed query (answering false) is left out, as the screen layer's unnamed ones are.
class LowerResBlitTexture : public Texture
{
  public:
    explicit LowerResBlitTexture(MemoryLabel label) : Texture(label) {}

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference&, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    void SetSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
        SetTexelSize(width > 0 ? 1.0f / width : 1.0f, height > 0 ? 1.0f / height : 1.0f);
    }

  private:
    int m_Width = 0;
    int m_Height = 0;
};
