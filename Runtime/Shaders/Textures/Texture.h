#pragma once
// The abstract base of every texture asset: its device identity (a texture ID from the graphics
// device), its sampling settings and their application, the usage mode and colour space handed
// along at upload, the texel size and UV scale, and the texture environments that show it. It
// also holds the engine-wide controls: the anisotropic filtering mode, the master texture limit,
// the reload of all textures and the registry from device texture IDs back to textures.
#include <map>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/TexEnvTexture.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "Runtime/Shaders/Textures/TextureSettings.h"

class ImageReference;

// The operations below from GetDimension to UploadToGfxDevice take this class's own virtual
// slots, in their declared order, directly after the object model's: those that also override
// the environment interface (dimension, data width and height) are given slots here too. The
// interface's other operations (identity, texel size, UV scale, device handle, users) follow.
class Texture : public NamedObject, public TexEnvTexture
{
    VANTU_OBJECT_CLASS(Texture, NamedObject)
  public:
    explicit Texture(MemoryLabel label);
    ~Texture() override;

    // The main-thread cleanup: the texture ID leaves the registry and goes back to the device,
    // and every entry that showed the texture loses its link. The destructor runs it too; a
    // second run finds nothing left.
    bool ReleaseDeviceResources() override;
    void CheckConsistency() override { m_TextureSettings.CheckConsistency(); }
    void Reset() override;
    bool QueryClassFlag() const override { return true; }

    int GetDimension() const override = 0;
    virtual bool ExtractImage(ImageReference& destination, int imageIndex = 0) const = 0;
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    int GetDataWidth() const override = 0;
    int GetDataHeight() const override = 0;
    virtual bool SupportsNonPowerOfTwo() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    virtual void ApplySettings();
    // Hands the settings' mip bias to every entry that shows this texture; part of applying them.
    void PassMipBiasToUsers();
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;

    TextureID GetTextureID() const { return m_TexID; }
    TextureSettings& GetSettings() { return m_TextureSettings; }
    const TextureSettings& GetSettings() const { return m_TextureSettings; }

    void SetFilterMode(int mode);
    void SetMipMapBias(float bias);
    void SetWrapMode(int mode);
    void SetLightmapFormat(int format);
    int GetLightmapFormat() const { return m_LightmapFormat; }
    void SetStoredColorSpace(int colorSpace);
    void SetColorSpaceNoApply(int colorSpace) { m_ColorSpace = colorSpace; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // m_ColorSpace while the active colour space is linear, else 0.
    int GetActiveTextureColorSpace() const;

    float GetUVScaleXValue() const { return m_UVScaleX; }
    float GetUVScaleYValue() const { return m_UVScaleY; }
    void SetUVScale(float x, float y)
    {
        m_UVScaleX = x;
        m_UVScaleY = y;
    }
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }
    void NotifyUVScaleChanged();

    // The texture environments that show this texture (called by the property sheets). Each
    // entry records the texture and its index here; removal moves the last entry into the freed
    // index and clears the removed entry's link.
    void AddUser(Prismel::TexEnv* entry);
    void RemoveUser(Prismel::TexEnv* entry, int index);
    int GetUserCount() const { return int(m_Users.size()); }

    // TexEnvTexture.
    int32_t GetInstanceID() const override { return Object::GetInstanceID(); }
    float GetTexelSizeX() const override { return m_TexelSizeX; }
    float GetTexelSizeY() const override { return m_TexelSizeY; }
    float GetUVScaleX() const override { return m_UVScaleX; }
    float GetUVScaleY() const override { return m_UVScaleY; }
    uint32_t GetDeviceTexture() const override { return m_TexID; }
    void AddTexEnvUser(Prismel::TexEnv* env) override { AddUser(env); }
    void RemoveTexEnvUser(Prismel::TexEnv* env, int index) override { RemoveUser(env, index); }

    // Engine-wide controls.
    static void SetAnisoMode(int mode, bool force);
    static int GetAnisoMode();
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static int GetMasterTextureLimit();
    static void ReloadAll(bool unload, bool load, bool forceUnloadAll);
    // Device size of one edge for the installed device's non-power-of-two support.
    static int GetGLSize(int size, bool hasMipMap, int format);
    // The texture a device texture ID was last uploaded for, or null.
    static Texture* FindTextureByID(TextureID texture);

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

  protected:
    // A fresh texture ID from the installed device; 0 while there is none (taken at upload then).
    static TextureID NewTextureID();
    void EnsureTextureID();
    static void RegisterTextureID(TextureID id, Texture* texture);
    static void UnregisterTextureID(TextureID id);

    TextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    int m_LightmapFormat = 0;
    int m_ColorSpace = 0;
    float m_UVScaleX = 1.0f, m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f, m_TexelSizeY = 1.0f;
    std::vector<Prismel::TexEnv*> m_Users;
};

// True when the device takes non-power-of-two sizes fully, or (without mips) at least restricted.
bool HasNonPowerOfTwoSupport(bool hasMipMap);
// 3D textures come with OpenGL ES 3.0.
bool DeviceSupports3DTextures();

void RegisterClass_Texture();
