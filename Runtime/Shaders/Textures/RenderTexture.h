#pragma once
// The texture the graphics device renders into: a colour surface, for multisampling without
// automatic resolve a single-sample surface it resolves into, and a depth surface, all made
// lazily on the device from a handful of settings. Also the switch of the active render target
// (RenderTexture.active) and the registry of every loaded render texture.
#include <cstdint>
#include <list>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Textures/Texture.h"

// Render-texture colour formats (the device's surface formats).
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatA2R10G10B10 = 8,
    kRTFormatDefaultHDR = 9,
    kRTFormatARGB64 = 10,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
    kRTFormatARGBInt = 17,
    kRTFormatRGInt = 18,
    kRTFormatRInt = 19,
    kRTFormatBGRA32 = 20,
    kRTFormatCount
};

bool IsDepthRTFormat(int format);
bool IsHalfFloatRTFormat(int format);
// Bytes per pixel of a colour format, for memory accounting (0 for unknown values).
int GetRenderTextureColorBytesPerPixel(int format);

// Services of the cameras that render textures rely on: the current camera's pixel viewport (for
// temporary textures sized after it) and the render manager's window rectangle (the back
// buffer's viewport). Until they are installed there is no camera and the window is the back
// buffer's size.
struct RenderTextureCameraServices
{
    // False when there is no current camera; else its viewport rounded to whole pixels.
    bool (*getCurrentCameraViewport)(int out[4]) = nullptr;
    // x, y, width, height and the screen's height, in pixels.
    bool (*getWindowRect)(float out[4], float& screenHeight) = nullptr;
};
void SetRenderTextureCameraServices(const RenderTextureCameraServices& services);
const RenderTextureCameraServices& GetRenderTextureCameraServices();

struct FastPropertyName;

class RenderTexture : public Texture
{
    VANTU_OBJECT_CLASS(RenderTexture, Texture)
  public:
    explicit RenderTexture(MemoryLabel label);
    ~RenderTexture() override;
    // Recorded difference: the main-thread cleanup is overridden here too. Texture's own returns
    // the colour ID, which the surfaces still hold; this one releases the surfaces first.
    bool ReleaseDeviceResources() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    // The object model's memory query answers the device memory the surfaces take.
    size_t GetMemoryUsage() const override { return size_t(GetRuntimeMemorySize()); }

    // Texture.
    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference&, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // Whether render textures can be used on the device.
    static bool IsEnabled();
    bool Create();
    void Release();
    void DestroySurfaces();
    // The texture when its surfaces exist or could be made (depth-only counts), else null.
    RenderTexture* EnsureCreated();
    bool IsCreated() const { return m_ColorSurface.IsValid() || m_DepthSurface.IsValid(); }

    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepthFormat(int format);
    void SetColorFormat(int format);
    void SetDimension(int dimension);
    void SetMipMap(bool mipMap);
    void SetSRGBReadWrite(bool sRGB);
    void SetAntiAliasing(int antiAliasing);
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }
    void SetGenerateMips(bool generate) { m_GenerateMips = generate; }
    void SetDiscardable(bool discardable) { m_Discardable = discardable; }
    void SetExtraDepthFlag(bool flag) { m_ExtraDepthFlag = flag; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetExtraDepthFlag() const { return m_ExtraDepthFlag; }
    bool IsDiscardable() const { return m_Discardable; }
    bool IsDepthSampled() const { return m_DepthSampled; }
    TextureID GetDepthTextureID() const { return m_DepthTextureID; }
    RenderSurfaceHandle GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceHandle GetResolvedSurface() const { return m_ResolvedSurface; }
    RenderSurfaceHandle GetDepthSurface() const { return m_DepthSurface; }
    // Bytes of device memory the surfaces take, as accounted at creation.
    int GetRuntimeMemorySize() const;

    static bool SetActive(RenderTexture* rt, int mipLevel = 0, int cubeFace = -1, unsigned flags = 0);
    static bool SetActiveSurfaces(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                  RenderTexture* rt, int mipLevel, int cubeFace, unsigned flags);
    static RenderTexture* GetActive();
    static void SetSRGBWriteForActive(RenderTexture* rt);
    static void DiscardContents(RenderTexture* rt, bool color, bool depth);
    // SetActive(null), then every registered texture released.
    static void ReleaseAll();
    // Bytes all created render textures account for.
    static int64_t GetRenderTextureMemory();
    static int GetRegisteredCount();

    void ResolveAntiAliasedSurface();
    void DiscardContents();
    void GrabPixels(int x, int y, int width, int height);
    bool CorrectVerticalTexelSize(bool positive);
    // Binds this texture as a global shader texture under the name, with an identity texture
    // matrix and no scale or offset.
    void SetGlobalProperty(const FastPropertyName& name);

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
            return;
        TRANSFER(m_Width);
        TRANSFER(m_Height);
        TRANSFER(m_AntiAliasing);
        TRANSFER(m_DepthFormat);
        TRANSFER(m_ColorFormat);
        TRANSFER(m_MipMap);
        TRANSFER(m_GenerateMips);
        TRANSFER(m_SRGB);
        transfer.Align();
        TRANSFER(m_TextureSettings);
    }

  private:
    void UpdateTexelSize();
    bool EffectiveMipMap(bool requested) const;
    bool Refuses(const char* message) const;
    void Unregister();

    int m_Width = 256;
    int m_Height = 256;
    int m_AntiAliasing = 1;
    int m_VolumeDepth = 1;
    int m_ColorFormat = kRTFormatARGB32;
    int m_DepthFormat = 2;
    int m_Dimension = kTexDim2D;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_ExtraColorFlag = false;
    bool m_Discardable = false;
    bool m_ExtraDepthFlag = false;
    bool m_InvertProjection = true;
    // The order of these members is free (the sampled-depth flag before the depth texture, the
    // registry node kept as a flag and a list position): the stored form is written field by field
    // by Transfer in its own order, and scripts reach them only through the class's calls, so
    // nothing outside this class sees how they are laid out.
    bool m_DepthSampled = false;
    TextureID m_DepthTextureID = 0;
    RenderSurfaceHandle m_ColorSurface;
    RenderSurfaceHandle m_ResolvedSurface;
    RenderSurfaceHandle m_DepthSurface;
    int m_AccountedMemory = 0;
    bool m_Registered = false;
    std::list<RenderTexture*>::iterator m_RegistryNode;
};

void RegisterClass_RenderTexture();
