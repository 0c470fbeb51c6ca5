#pragma once
// A sprite: one image cut out of a texture for 2D rendering, with its rectangle in pixels, the
// pivot, a border, the scale from pixels to world units and ready-made render data whose vertex
// positions are in world units and whose texture coordinates are derived when it loads.
#include <cstdint>
#include <vector>
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Shaders/Textures/Rectf.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

struct SpriteVector4
{
    float x = 0, y = 0, z = 0, w = 0;
    static const char* GetTypeString() { return "Vector4f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

struct SpriteVertex
{
    Vector3f pos;
    Vector2f uv; // derived at load, not stored
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos", 0x200000);
    }
};

// A rectangle field as the sprite stores it.
struct SpriteRect
{
    Rectf rect;
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rect.x, "x");
        transfer.Transfer(rect.y, "y");
        transfer.Transfer(rect.width, "width");
        transfer.Transfer(rect.height, "height");
    }
};

struct SpriteRenderData
{
    static constexpr uint32_t kUVFromTransform = 0x80;

    PPtr<Texture2D> texture;
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    SpriteRect textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw = 0;
    SpriteVector4 uvTransform{1, 0, 1, 0};
    bool uvDirty = true;
    // The device's batch frame of the last batch that drew these vertices (not stored).
    uint32_t batchFrame = 0;

    static const char* GetTypeString() { return "SpriteRenderData"; }
    // Texture coordinates from the transform, against the size the texture has on the device.
    void ComputeTextureCoordinates();

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(texture);
        TransferVector(transfer, vertices, "vertices");
        TransferVector(transfer, indices, "indices");
        transfer.Align();
        TRANSFER(textureRect);
        transfer.Transfer(textureRectOffset, "textureRectOffset", 0x200000);
        TRANSFER(settingsRaw);
        transfer.Transfer(uvTransform, "uvTransform", 0x200000);
    }
};

class PathList;
class Sprite;

// A renderer registered with a sprite: told when the sprite goes away (kind 0) so that it drops
// its reference and the device geometry it made for it.
class SpriteUser
{
  public:
    static constexpr int kSpriteDestroyed = 0;
    virtual ~SpriteUser() = default;
    virtual void OnSpriteNotification(int kind, Sprite& sprite) = 0;
};

struct SpriteBounds
{
    Vector3f center, extents;
};

class Sprite : public NamedObject
{
    VANTU_OBJECT_CLASS(Sprite, NamedObject)
  public:
    explicit Sprite(MemoryLabel label) : NamedObject(label) {}
    // Releases the device geometry it owns and tells every registered user that it goes.
    ~Sprite() override;

    void AwakeAfterLoad(int32_t awakeMode) override;

    PPtr<Texture2D>& GetTexturePPtr() { return m_RD.texture; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    SpriteRenderData& GetRenderData() { return m_RD; }
    SpriteBounds GetBounds(float x = 0, float y = 0) const;
    // Position, colour and the first texture coordinate; normal and tangent when the pass takes them.
    static uint32_t GetVertexChannels(const ChannelAssigns& channels);

    // The outline paths of the sprite's opaque pixels in world units; extrude < 0 takes the
    // sprite's own. No texture or unreadable pixels leave the paths alone.
    static void GenerateOutline(const Sprite& sprite, float detail, int alphaTolerance, bool holeDetection,
                                PathList& paths, int extrude);
    // What the polygon collider calls: the list emptied, extrude 0, every point moved by offset.
    static void GenerateOutlineOffset(PathList& paths, const Sprite& sprite, Vector2f offset, float detail,
                                      int alphaTolerance, bool holeDetection);

    // Renderers that draw this sprite; each is told once when the sprite is destroyed.
    void AddUser(SpriteUser* user);
    void RemoveUser(SpriteUser* user);
    int GetUserCount() const { return int(m_Users.size()); }
    // The geometry a sprite renderer made on the device for this sprite, and whether the
    // sprite releases it.
    void SetDeviceGeometry(uintptr_t handle, bool owns)
    {
        m_DeviceGeometry = handle;
        m_OwnsDeviceGeometry = owns;
    }
    uintptr_t GetDeviceGeometry() const { return m_DeviceGeometry; }

    const Rectf& GetRect() const { return m_Rect.rect; }
    void SetRect(const Rectf& rect) { m_Rect.rect = rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    void SetPixelsToUnits(float value) { m_PixelsToUnits = value; }
    uint32_t GetExtrude() const { return m_Extrude; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (transfer.IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_RD.texture, "texture");
            return;
        }
        TRANSFER(m_Rect);
        transfer.Transfer(m_Offset, "m_Offset", 0x200000);
        transfer.Transfer(m_Border, "m_Border", 0x200000);
        TRANSFER(m_PixelsToUnits);
        TRANSFER(m_Extrude);
        TRANSFER(m_RD);
        transfer.Align();
        if (transfer.IsReading())
            m_RD.uvDirty = true;
    }

  private:
    SpriteRect m_Rect;
    Vector2f m_Offset;
    SpriteVector4 m_Border;
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    uintptr_t m_DeviceGeometry = 0;
    bool m_OwnsDeviceGeometry = false;
    std::vector<SpriteUser*> m_Users;
};

void RegisterClass_Sprite();
