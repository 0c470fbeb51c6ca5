/*
 * Turns a handful of settings into device surfaces and switches the device between those surfaces
 * and the back buffer. Setters change the settings while no surface exists; Create checks them
 * against the device limits, makes the colour, resolved and depth surfaces and accounts their
 * memory, and SetActive triggers it through EnsureCreated. SetActiveSurfaces resolves the outgoing
 * multisampled texture, binds the new target and sets up viewport and projection. Release drops
 * the surfaces but keeps the settings, so the next use can make them again. A list of loaded
 * textures lets ReleaseAll reach them, and class registration hooks the temporary pool and the
 * device reload into the player.
 */
#include "Runtime/Shaders/Textures/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Core/Utilities/RenderResourcesInterface.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/Textures/TemporaryRenderTexturePool.h"

namespace
{
// Bytes per pixel of each colour format, as accounted.
const int kColorBytes[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
// Indexed by m_DepthFormat, so the default format 2 counts 4 bytes per pixel. GetRuntimeMemorySize
// checks the range before it reads this.
const int kDepthBytes[3] = {0, 2, 4};

// Sum of m_AccountedMemory over the textures that have surfaces. It is 64-bit because each texture
// may account up to INT32_MAX on its own.
int64_t g_RenderTextureMemory = 0;
// Both function pointers are null until services are installed; SetActiveSurfaces then takes the
// window from the back buffer's size.
RenderTextureCameraServices g_CameraServices;

// Every render texture that finished loading, in the order they did.
std::list<RenderTexture*>& Registry()
{
    // Allocated once and never deleted, so a texture destroyed during static destruction can still
    // take itself off the list.
    static std::list<RenderTexture*>* registry = new std::list<RenderTexture*>;
    return *registry;
}

// Capabilities this code uses by role. The GLES devices render into 3D textures exactly when
// they have them, allow mip maps on every dimension they render into, sample every depth
// surface they make as a texture, and filter half floats by their extension; depth formats
// are never filtered.
bool Supports3DRenderTextures()
{
    return DeviceSupports3DTextures();
}
constexpr bool kForbidsCubeMipMaps = false;
constexpr bool kForbids3DMipMaps = false;
constexpr bool kExcludesSampledDepth = false;
// Half floats depend on the device's extension, depth formats are refused outright, and other
// formats count as filterable without asking the device.
bool CanFilterFormat(int format)
{
    if (IsDepthRTFormat(format))
        return false;
    if (IsHalfFloatRTFormat(format))
        return GetGraphicsCaps().gles.hasHalfFloatLinearFilter;
    return true;
}

// True when the format is a depth format the device can sample directly. Create then gives the
// texture's main ID to the depth surface, and GetRuntimeMemorySize counts no colour bytes.
bool NativeDepthColor(int format)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    return (format == kRTFormatDepth && caps.hasNativeDepthTexture) ||
           (format == kRTFormatShadowMap && caps.hasNativeShadowMap);
}

// A null surface gives false here, so "not the back buffer" does not yet mean "a texture"; callers
// have to test the object as well.
bool IsBackBuffer(RenderSurfaceHandle surface)
{
    return surface.object && surface.object->isBackBuffer;
}
} // namespace

bool IsDepthRTFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

bool IsHalfFloatRTFormat(int format)
{
    return format == kRTFormatARGBHalf || format == kRTFormatRGHalf || format == kRTFormatRHalf;
}

// The range check guards the table: kRTFormatARGBHalf (2) gives 8, while -1 or kRTFormatCount
// gives 0 instead of reading outside it.
int GetRenderTextureColorBytesPerPixel(int format)
{
    return format >= 0 && format < kRTFormatCount ? kColorBytes[format] : 0;
}

void SetRenderTextureCameraServices(const RenderTextureCameraServices& services)
{
    g_CameraServices = services;
}

const RenderTextureCameraServices& GetRenderTextureCameraServices()
{
    return g_CameraServices;
}

// Without a device the depth ID stays 0, and Create asks for one later.
RenderTexture::RenderTexture(MemoryLabel label) : Texture(label)
{
    m_TextureSettings.m_WrapMode = 1;
    if (GfxDevice* device = GetGfxDevice())
        m_DepthTextureID = device->CreateTextureID();
}

RenderTexture::~RenderTexture()
{
    // ReleaseDeviceResources may already have run before destruction. A second pass finds no
    // surfaces and a zero depth ID, so neither is given back twice.
    RenderTexture::ReleaseDeviceResources();
    // Without this the registry would keep a dangling pointer that ReleaseAll follows.
    Unregister();
}

// The surfaces go first (with the active check): they hold the colour and depth IDs, which are
// then returned. A later Create takes new IDs.
bool RenderTexture::ReleaseDeviceResources()
{
    Release();
    // Zero means no ID is held. It is set back to zero below, which keeps a repeated call from
    // freeing the ID twice and tells Create to take a new one.
    if (m_DepthTextureID != 0)
    {
        UnregisterTextureID(m_DepthTextureID);
        if (GfxDevice* device = GetGfxDevice())
            device->FreeTextureID(m_DepthTextureID);
        m_DepthTextureID = 0;
    }
    return Texture::ReleaseDeviceResources();
}

void RenderTexture::Unregister()
{
    // The flag says whether m_RegistryNode points into the list. Before the first load the
    // iterator refers to nothing, and erasing it would be undefined behaviour.
    if (!m_Registered)
        return;
    Registry().erase(m_RegistryNode);
    m_Registered = false;
}

// Loaded values reach the members without passing through the setters, so their limits are
// enforced here. The texture joins the registry at this point, not in the constructor.
void RenderTexture::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    // Brings the sample count into 1 to 8: 0 becomes 1 and 16 becomes 8.
    if (m_AntiAliasing <= 0)
        m_AntiAliasing = 1;
    else if (m_AntiAliasing > 8)
        m_AntiAliasing = 8;
    const bool depth = IsDepthRTFormat(m_ColorFormat);
    if (depth)
        m_MipMap = false;
    // Create refuses a cube map whose sides differ, so the width decides for both.
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    // Wrap mode 0 is kept only when both sides are powers of two; a 300x256 texture is moved to
    // mode 1.
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (depth)
        m_TextureSettings.m_WrapMode = 1;
    // Filter mode 0 is forced on depth formats, and on half floats when the device has no linear
    // filter for them.
    if (!CanFilterFormat(m_ColorFormat) && (depth || IsHalfFloatRTFormat(m_ColorFormat)))
        m_TextureSettings.m_FilterMode = 0;
    // Loading can happen more than once for the same object. Dropping the old node first keeps one
    // entry per texture and moves it to the end of the list.
    Unregister();
    m_RegistryNode = Registry().insert(Registry().end(), this);
    m_Registered = true;
    UpdateTexelSize();
}

// Sets the texel size to one over each side, so 256x128 gives 1/256 and 1/128. Both are positive,
// which undoes an earlier sign change by CorrectVerticalTexelSize.
void RenderTexture::UpdateTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    NotifyUVScaleChanged();
    // The size setters accept any value, so a zero side can arrive here; the previous texel size
    // then stays and nothing is divided by zero.
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
}

bool RenderTexture::EffectiveMipMap(bool requested) const
{
    return requested && GetGraphicsCaps().hasRenderTextureMipMaps &&
           !(m_Dimension == kTexDimCUBE && kForbidsCubeMipMaps) &&
           !(m_Dimension == kTexDim3D && kForbids3DMipMaps);
}

// Shared guard of the setters: once a surface exists it logs the message and returns true, and the
// caller must leave its member unchanged. Otherwise the settings would no longer describe the
// surfaces on the device.
bool RenderTexture::Refuses(const char* message) const
{
    if (!IsCreated())
        return false;
    ErrorStringObject(message, GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int width)
{
    if (Refuses("Resizing of render texture that is loaded not supported!"))
        return;
    // The value is stored unchecked; Create is where a width or height of zero or less is
    // rejected.
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    if (Refuses("Resizing of render texture that is loaded not supported!"))
        return;
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetDepthFormat(int format)
{
    if (Refuses("Setting depth of render texture that is loaded not supported!"))
        return;
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    if (Refuses("Changing format of render texture that is loaded not supported!"))
        return;
    // The default format is replaced by the device's concrete one now, so later format tests and
    // the byte table see the real format. Without a device the placeholder itself is stored.
    if (format == kRTFormatDefault)
        if (GfxDevice* device = GetGfxDevice())
            format = device->GetDefaultRTFormat();
    m_ColorFormat = format;
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDimension(int dimension)
{
    // Tested before Refuses, so setting the current dimension again on a created texture is
    // accepted silently.
    if (m_Dimension == dimension)
        return;
    if (Refuses("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // The comparison uses what the device can do, not what was asked. On a device without
    // render-texture mip maps a request for true becomes false, which equals the default and
    // returns without an error.
    const bool effective = EffectiveMipMap(mipMap);
    if (effective == m_MipMap)
        return;
    if (Refuses("Setting mipmap mode of render texture that is loaded not supported!"))
        return;
    m_MipMap = effective;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (Refuses("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    GfxDevice* device = GetGfxDevice();
    const int hdr = device ? device->GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    // The result depends on the colour space and the colour format at the time of this call.
    // SetColorFormat does not work it out again, so the format has to be set first.
    m_SRGB = sRGB && GetActiveColorSpace() == 1 && m_ColorFormat != hdr;
}

void RenderTexture::SetAntiAliasing(int antiAliasing)
{
    if (antiAliasing == m_AntiAliasing)
        return;
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (Refuses("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = antiAliasing;
}

// Computed from the settings, whether or not surfaces exist. For 256x256 ARGB32 with depth format
// 2, colour takes 65536 * 4 = 262144 bytes and depth the same, 524288 in total; with four samples
// that becomes 2097152.
int RenderTexture::GetRuntimeMemorySize() const
{
    // In double: loaded sizes are not bounded, and the answer saturates instead of overflowing.
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const double pixels = double(m_Width) * double(m_Height);
    double color = NativeDepthColor(m_ColorFormat) ? 0 : GetRenderTextureColorBytesPerPixel(m_ColorFormat);
    color *= pixels;
    if (m_Dimension == kTexDimCUBE)
        color *= 6;
    else if (m_Dimension == kTexDim3D)
        color *= m_VolumeDepth;
    // Each smaller mip level has a quarter of the pixels, and 1/4 + 1/16 + ... approaches 1/3. The
    // 262144 colour bytes above grow by 87381.
    if (caps.hasRenderTextureMipMaps && m_MipMap)
        color += std::floor(color / 3);
    const int depthBytes = m_DepthFormat >= 0 && m_DepthFormat <= 2 ? kDepthBytes[m_DepthFormat] : 0;
    const double total = (color + pixels * depthBytes) * m_AntiAliasing;
    return total >= double(INT32_MAX) ? INT32_MAX : total <= 0 ? 0 : int(total);
}

// Drops the surfaces without checking whether this texture is the active target; Release adds that
// check. Calling it with no surfaces does nothing.
void RenderTexture::DestroySurfaces()
{
    if (!IsCreated())
        return;
    // The amount stored at creation is subtracted, not a new calculation: SetVolumeDepth can
    // change the computed size while surfaces exist, and the global sum would then drift.
    g_RenderTextureMemory -= m_AccountedMemory;
    m_AccountedMemory = 0;
    GfxDevice* device = GetGfxDevice();
    if (!device)
    {
        // With no device left there is nobody to destroy the surfaces, so the handles are just
        // cleared and IsCreated turns false.
        m_ColorSurface = m_ResolvedSurface = m_DepthSurface = RenderSurfaceHandle();
        return;
    }
    device->DestroyRenderSurface(m_ColorSurface);
    device->DestroyRenderSurface(m_ResolvedSurface);
    device->DestroyRenderSurface(m_DepthSurface);
}

void RenderTexture::Release()
{
    GfxDevice* device = GetGfxDevice();
    if (device && device->GetActiveRenderTexture() == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!",
                          GetInstanceID());
        // The device must not go on pointing at a texture that is losing its surfaces. The release
        // itself still goes ahead after the error.
        device->SetActiveRenderTexture(nullptr);
    }
    DestroySurfaces();
}

bool RenderTexture::IsEnabled()
{
    return GetGraphicsCaps().hasRenderToTexture;
}

// Checks the settings, picks which surface gets which texture ID, makes the surfaces and then
// registers and configures the result. It may reduce m_Width and m_Height, so callers should read
// the size again afterwards. A failure logs an error, except when the device or render-to-texture
// support is absent.
bool RenderTexture::Create()
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    GfxDevice* device = GetGfxDevice();
    if (!caps.hasRenderToTexture || !device)
        return false;
    // Old surfaces are given up before the checks below, so a Create that fails does not leave the
    // previous ones in use.
    DestroySurfaces();

    const int id = GetInstanceID();
    if (m_Width <= 0 || m_Height <= 0)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", id);
        return false;
    }
    const bool cube = m_Dimension == kTexDimCUBE, volume = m_Dimension == kTexDim3D;
    if (cube && (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height) || m_Width != m_Height))
    {
        ErrorStringObject(
            "RenderTexture.Create failed: cube maps must be power of two and width must match height", id);
        return false;
    }
    // An oversized target is shrunk only when both sides are powers of two; other sizes fail. Both
    // sides are halved together: if 1024 is the largest side accepted, 4096x1024 becomes 2048x512
    // and then 1024x256.
    if (!device->IsRenderTargetConfigValid(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
    {
        if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", id);
            return false;
        }
        if (caps.maxRenderTextureSize <= 3)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", id);
            return false;
        }
        // Halving stops at 4 per side, which is inside any limit above 3.
        while (!device->IsRenderTargetConfigValid(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
        {
            const int width = std::max(m_Width / 2, 4), height = std::max(m_Height / 2, 4);
            // Both sides have reached the floor of 4, so another round would change nothing and
            // the loop would never end.
            if (width == m_Width && height == m_Height)
                break;
            m_Width = width;
            m_Height = height;
        }
    }
    // The range test comes first because the format indexes the capability array.
    const bool supported = m_ColorFormat >= 0 && m_ColorFormat < kRenderTextureFormatCount &&
                           caps.supportsRenderTextureFormat[m_ColorFormat];
    if (!supported)
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", id);
        return false;
    }
    const bool pot = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (!pot && caps.npotRenderTextureSupport == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", id);
        return false;
    }
    if (cube && (!caps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", id);
        return false;
    }
    if (volume && !Supports3DRenderTextures())
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", id);
        return false;
    }

    // Multisampling applies to 2D textures alone; cube and volume textures get one sample whatever
    // m_AntiAliasing says.
    const int samples = m_Dimension == kTexDim2D && caps.hasMultisample && m_AntiAliasing > 0
                            ? std::min(m_AntiAliasing, 8)
                            : 1;
    // Mip maps also need power-of-two sides and a single sample. With four samples the surfaces
    // are made without the mip flag even though m_MipMap is set.
    const bool mipmapped = m_MipMap && caps.hasRenderTextureMipMaps && !(cube && kForbidsCubeMipMaps) &&
                           !(volume && kForbids3DMipMaps) && pot && samples < 2;

    // ReleaseDeviceResources may have returned both IDs, and the constructor may have run without
    // a device, so each is obtained here if it is absent.
    EnsureTextureID();
    if (m_DepthTextureID == 0)
        m_DepthTextureID = device->CreateTextureID();
    TextureID colorID = 0, resolvedID = 0, depthID = 0;
    const bool separateResolve = samples >= 2 && !caps.hasMultisampleAutoResolve;
    // m_TexID is the ID the texture is sampled through, so it goes to the surface that holds the
    // final image. That is depth for a native depth format, the resolved surface when the device
    // needs a separate resolve, and the colour surface otherwise. With four samples and no
    // automatic resolve, colorID stays 0 and resolvedID gets m_TexID.
    if (NativeDepthColor(m_ColorFormat))
    {
        depthID = m_TexID;
        // Depth is already read through m_TexID here, so the second depth ID stays out of use.
        m_DepthSampled = false;
    }
    else
    {
        if (separateResolve)
            resolvedID = m_TexID;
        else
            colorID = m_TexID;
        // Depth of a colour texture can be sampled as well, through its own ID, if the texture is
        // 2D, has a depth format and is single-sampled, and the device supports it.
        m_DepthSampled = m_Dimension == kTexDim2D && m_DepthFormat != 0 && caps.hasDepthStencilTexture &&
                         samples <= 1 && !kExcludesSampledDepth;
        depthID = m_DepthSampled ? m_DepthTextureID : 0;
    }

    uint32_t colorFlags = 0;
    if (mipmapped)
        colorFlags |= 2;
    if (m_GenerateMips)
        colorFlags |= 0x80;
    if (m_SRGB)
        colorFlags |= 4;
    if (m_ExtraColorFlag)
        colorFlags |= 0x10;
    // A separate resolve also leaves colorID at 0, but it needs at least two samples. The sample
    // test therefore leaves the native depth case.
    if (colorID == 0 && samples < 2)
        colorFlags |= 0x40;
    const TextureDimension dimension = TextureDimension(m_Dimension);
    m_ColorSurface = device->CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth,
                                                      dimension, m_ColorFormat, colorFlags);
    if (separateResolve)
        m_ResolvedSurface = device->CreateRenderColorSurface(resolvedID, m_Width, m_Height, 1, m_VolumeDepth,
                                                             dimension, m_ColorFormat, colorFlags);
    uint32_t depthFlags = m_ColorFormat == kRTFormatShadowMap ? 8 : 0;
    if (m_ExtraDepthFlag)
        depthFlags |= 0x20;
    m_DepthSurface = device->CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, dimension,
                                                      m_DepthFormat, depthFlags);

    // One valid surface is enough, since a depth-only texture counts as created. If both failed, a
    // resolved surface may still exist and has to go too.
    if (!m_ColorSurface.IsValid() && !m_DepthSurface.IsValid())
    {
        device->DestroyRenderSurface(m_ResolvedSurface);
        ErrorStringObject("RenderTexture.Create failed", id);
        return false;
    }
    // Taken after any halving of the size, and stored so that DestroySurfaces subtracts exactly
    // the same amount.
    m_AccountedMemory = GetRuntimeMemorySize();
    g_RenderTextureMemory += m_AccountedMemory;
    if (m_Discardable)
    {
        device->SetSurfaceFlags(m_ColorSurface, 2, ~3u);
        device->SetSurfaceFlags(m_DepthSurface, 2, ~3u);
    }
    RegisterTextureID(m_TexID, this);
    if (m_DepthSampled)
        RegisterTextureID(m_DepthTextureID, this);
    SetColorSpaceNoApply(m_SRGB ? 1 : 0);
    // Has to follow the surfaces, as ApplySettings returns at once while IsCreated is false.
    ApplySettings();
    UpdateTexelSize();
    return true;
}

RenderTexture* RenderTexture::EnsureCreated()
{
    if (!GetGraphicsCaps().hasRenderToTexture)
        return nullptr;
    if (m_ColorSurface.IsValid())
        return this;
    // A depth surface without a colour one is a finished depth-only texture, so Create is skipped
    // and the texture is not rebuilt on each use.
    if (!m_DepthSurface.IsValid())
    {
        Create();
        if (m_ColorSurface.IsValid())
            return this;
    }
    return m_DepthSurface.IsValid() ? this : nullptr;
}

void RenderTexture::ApplySettings()
{
    // The device texture exists only while the surfaces do; creation applies the settings.
    if (!IsCreated())
        return;
    // Anisotropy is cleared on every pass because the settings may have changed since the format
    // was chosen. A colour texture with sampled depth loses it too, since both IDs share one set
    // of settings.
    if (IsDepthRTFormat(m_ColorFormat) || m_DepthSampled)
        m_TextureSettings.m_Aniso = 0;
    m_TextureSettings.Apply(m_TexID, m_Dimension, m_MipMap, GetActiveTextureColorSpace());
    if (m_DepthSampled)
        m_TextureSettings.Apply(m_DepthTextureID, m_Dimension, m_MipMap, GetActiveTextureColorSpace());
    PassMipBiasToUsers();
    NotifyUVScaleChanged();
}

bool RenderTexture::SetActive(RenderTexture* rt, int mipLevel, int cubeFace, unsigned flags)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return false;
    // Null, or a texture whose surfaces cannot be made, selects the back buffer, and the active
    // texture then becomes null.
    RenderTexture* target = rt ? rt->EnsureCreated() : nullptr;
    RenderSurfaceHandle color, depth;
    int mip = 0;
    if (target)
    {
        color = target->m_ColorSurface;
        depth = target->m_DepthSurface;
        mip = target->m_MipMap ? mipLevel : 0;
    }
    else
    {
        color = device->GetBackBufferColorSurface();
        depth = device->GetBackBufferDepthSurface();
    }
    return SetActiveSurfaces(1, &color, depth, target, mip, cubeFace, flags);
}

// Binds the surfaces, then records rt as active and sets viewport and projection. Returns false
// when nothing could be bound, or when the colour texture and depth surface are the ones already
// bound; in that second case the state after the bind is left alone.
bool RenderTexture::SetActiveSurfaces(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                      RenderTexture* rt, int mipLevel, int cubeFace, unsigned flags)
{
    GfxDevice* device = GetGfxDevice();
    if (!device || !colors || count < 1)
        return false;
    if (!GetGraphicsCaps().hasRenderToTexture)
    {
        // Without render-to-texture the caller's own array is overwritten, leaving the back buffer
        // as its single valid entry.
        std::fill(colors, colors + count, RenderSurfaceHandle());
        colors[0] = device->GetBackBufferColorSurface();
        depth = device->GetBackBufferDepthSurface();
    }
    const RenderSurfaceHandle color = colors[0];
    int width = 1, height = 1;
    if (color.object && !color.object->isBackBuffer)
    {
        width = color.object->width;
        height = color.object->height;
    }
    const int mipCount = int(std::floor(std::log2(double(std::max(std::max(width, height), 1))))) + 1;
    // Limits the level to those the size allows: a 256x256 surface has 8 + 1 = 9 levels, so a
    // request for 12 becomes 8. The back buffer keeps the 1x1 size from above and gets level 0.
    const int mip = mipLevel < 0 ? 0 : std::min(mipLevel, mipCount - 1);

    // Read before SetRenderTarget replaces them; the comparisons below need the outgoing surfaces.
    const RenderSurfaceHandle previousColor = device->GetActiveRenderColorSurface(0);
    const RenderSurfaceHandle previousDepth = device->GetActiveRenderDepthSurface();
    const bool isTexture = color.object && !IsBackBuffer(color);
    RenderTexture* active = device->GetActiveRenderTexture();
    // The outgoing multisampled texture is resolved before the switch, because shaders read its
    // resolved surface. Bit 2 in flags forces this even when the colour surface stays the same.
    if ((color.object != previousColor.object || (flags & 2)) && active && active->m_AntiAliasing >= 2)
        active->ResolveAntiAliasedSurface();

    // Bit 2 of the caller's flags becomes 8 for the device, and the two bits above it move down to
    // the lowest places: flags 6 gives 8 | 1 = 9.
    const uint32_t deviceFlags = ((flags & 2) ? 8u : 0u) | ((flags >> 2) & 3u);
    device->SetRenderTarget(count, colors, depth, mip, cubeFace, deviceFlags);
    if (color.object == previousColor.object && depth.object == previousDepth.object && isTexture)
        return false;

    // Must come before the window code below, which asks the device for the active texture.
    device->SetActiveRenderTexture(rt);
    const bool invert = isTexture && rt && rt->m_InvertProjection && !device->UsesOpenGLTextureCoords();
    // With this bit the caller keeps the current viewport, and only the projection flip is
    // updated.
    if (flags & 1)
    {
        device->SetInvertProjectionMatrix(invert);
        return true;
    }
    if (isTexture)
    {
        device->SetViewport(0, 0, width >> mip, height >> mip);
        device->SetInvertProjectionMatrix(invert);
        return true;
    }
    // Reached when colour is the back buffer or null. The installed camera service decides the
    // rectangle; its false result leaves the viewport as it was, as does a back buffer without a
    // size.
    float window[4] = {0, 0, 0, 0};
    float screenHeight = 0;
    bool haveWindow = false;
    if (g_CameraServices.getWindowRect)
        haveWindow = g_CameraServices.getWindowRect(window, screenHeight);
    else if (RenderSurfaceBase* backBuffer = device->GetBackBufferColorSurface().object)
    {
        window[2] = float(backBuffer->width);
        window[3] = float(backBuffer->height);
        screenHeight = window[3];
        haveWindow = backBuffer->width > 0 && backBuffer->height > 0;
    }
    if (haveWindow)
    {
        // The inverted state read here is the one left by the previous target, so this has to run
        // before the projection is reset below.
        const bool keep = (device->UsesOpenGLTextureCoords() && !device->GetInvertProjectionMatrix()) ||
                          device->GetActiveRenderTexture() != nullptr;
        // Turns the rectangle over when the device counts from the other edge: y 10 and height 200
        // on a 720 high screen give 720 - 210 = 510. A window filling the whole screen gives 0
        // either way.
        const float y = keep ? window[1] : screenHeight - (window[1] + window[3]);
        device->SetViewport(int(window[0]), int(y), int(window[2]), int(window[3]));
    }
    device->SetInvertProjectionMatrix(false);
    return true;
}

RenderTexture* RenderTexture::GetActive()
{
    GfxDevice* device = GetGfxDevice();
    return device ? device->GetActiveRenderTexture() : nullptr;
}

void RenderTexture::SetSRGBWriteForActive(RenderTexture* rt)
{
    // Null stands for the back buffer, which takes sRGB writes whenever the active colour space is
    // 1. This can turn the write mode on but does not turn it off.
    if (GfxDevice* device = GetGfxDevice())
        if (GetActiveColorSpace() == 1 && (!rt || rt->m_SRGB))
            device->SetSRGBWrite(true);
}

// Does nothing for a texture without a resolved surface, so callers need not know whether the
// device resolves by itself.
void RenderTexture::ResolveAntiAliasedSurface()
{
    GfxDevice* device = GetGfxDevice();
    if (device && m_ResolvedSurface.IsValid())
        device->ResolveColorSurface(m_ColorSurface, m_ResolvedSurface);
}

void RenderTexture::DiscardContents()
{
    if (IsCreated())
        DiscardContents(this, true, true);
}

// Null rt means the back buffer, which has no resolved surface. A multisampled texture discards
// its resolved copy along with the colour.
void RenderTexture::DiscardContents(RenderTexture* rt, bool color, bool depth)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    RenderSurfaceHandle colorSurface = rt ? rt->m_ColorSurface : device->GetBackBufferColorSurface();
    RenderSurfaceHandle resolved = rt ? rt->m_ResolvedSurface : RenderSurfaceHandle();
    RenderSurfaceHandle depthSurface = rt ? rt->m_DepthSurface : device->GetBackBufferDepthSurface();
    if (color)
    {
        if (colorSurface.IsValid())
            device->DiscardContents(colorSurface);
        if (resolved.IsValid())
            device->DiscardContents(resolved);
    }
    if (depth && depthSurface.IsValid())
        device->DiscardContents(depthSurface);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return;
    if (!IsCreated())
        Create();
    // A multisampled texture is grabbed into its resolved surface; a device that made it
    // single-sampled (or resolves by itself) made none, and the colour surface holds the texture.
    const RenderSurfaceHandle source =
        m_AntiAliasing > 1 && m_ResolvedSurface.IsValid() ? m_ResolvedSurface : m_ColorSurface;
    if (!source.IsValid())
        return;
    // A negative origin is cut off the size before it is set to 0: x -10 with width 100 becomes x
    // 0 with width 90. Changing x first would lose the amount.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    device->GrabIntoRenderTexture(source, m_DepthSurface, x, y, std::min(m_Width, width),
                                  std::min(m_Height, height));
    device->GetFrameStats().GetStateStats().grabs++;
}

// Gives the vertical texel size the requested sign, except on devices with OpenGL texture
// coordinates, where it is left alone. Returns true on those devices, or when the size was already
// negative and negative was wanted. Starting from 1/256, asking for negative stores -1/256 and
// returns false; asking again returns true.
bool RenderTexture::CorrectVerticalTexelSize(bool positive)
{
    GfxDevice* device = GetGfxDevice();
    if (device && device->UsesOpenGLTextureCoords())
        return true;
    float& texel = m_TexelSizeY;
    if (texel < 0)
    {
        if (!positive)
            return true;
        texel = -texel;
        return false;
    }
    if (texel > 0 && !positive)
        texel = -texel;
    return false;
}

void RenderTexture::SetGlobalProperty(const FastPropertyName& name)
{
    Prismel::PropertySheet* sheet = Prismel::GetGlobalProperties();
    if (!sheet || !name.IsValid())
        return;
    Prismel::TexEnv* entry = sheet->SetTexture(name.index, this);
    if (!entry)
        return;
    entry->m_Matrix = Matrix4x4f();
    entry->m_MatrixProperty = -1;
    entry->SetScale(1, 1);
    entry->SetOffset(0, 0);
    entry->m_IdentityMatrix = true;
}

void RenderTexture::ReleaseAll()
{
    // Makes the back buffer active first; otherwise Release would log an error for the texture
    // still set as active.
    SetActive(nullptr, 0, -1, 0);
    // Release touches neither the registry nor other textures, so the walk is safe.
    for (RenderTexture* texture : Registry())
        texture->Release();
}

int64_t RenderTexture::GetRenderTextureMemory()
{
    return g_RenderTextureMemory;
}

// Counts loaded textures, including those that have no surfaces at the moment.
int RenderTexture::GetRegisteredCount()
{
    return int(Registry().size());
}

namespace
{
// The player loop ages the pool once a frame through this; the shaders' part of the interface
// goes on to whatever was installed before.
class TemporaryRenderTextureAgeing : public RenderResourcesInterface
{
  public:
    // The interface that was installed before this one. It is not owned, and it must stay alive
    // while this object is installed.
    RenderResourcesInterface* previous = nullptr;
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    void ReleaseUnusedTemporaryRenderTextures() override { ::ReleaseUnusedTemporaryRenderTextures(); }
    void ReleaseQueuedShaderStates() override
    {
        if (previous)
            previous->ReleaseQueuedShaderStates();
    }
};
TemporaryRenderTextureAgeing g_Ageing;

void CleanupTemporaryRenderTextures()
{
    // The hook can run when no pool exists, hence the test.
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->Cleanup();
}

void RegisterRenderTextureClass()
{
    RegisterObjectClass<RenderTexture>();
    RegisterObjectTransfers<RenderTexture>();
    // The player makes the pool at start-up, ages it every frame, empties its free list after a
    // level load and destroys it at shutdown.
    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    hooks.createRenderTexturePool = &CreateTemporaryRenderTexturePool;
    hooks.destroyRenderTexturePool = &DestroyTemporaryRenderTexturePool;
    hooks.releaseTemporaryRenderTextures = &CleanupTemporaryRenderTextures;
    hooks.releaseFreeTemporaryRenderTextures = &ReleaseAllFreeTemporaryRenderTextures;
    // A lost context takes every surface with it: the device's reload drops them all, and
    // each texture makes its surfaces again on its next use. The other reload steps stay.
    GraphicsReloadServices reload = GetGraphicsReloadServices();
    reload.releaseAllRenderTextures = &RenderTexture::ReleaseAll;
    SetGraphicsReloadServices(reload);
    RenderResourcesInterface& installed = GetRenderResourcesInterface();
    // Guards against a second registration: g_Ageing would become its own previous, and
    // ReleaseQueuedShaderStates would recurse without end.
    if (&installed != &g_Ageing)
    {
        g_Ageing.previous = &installed;
        SetRenderResourcesInterface(&g_Ageing);
    }
}
} // namespace

void RegisterClass_RenderTexture()
{
    RegisterClassCallbacks(ClassID_RenderTexture, &RegisterRenderTextureClass, nullptr, nullptr, nullptr);
}
