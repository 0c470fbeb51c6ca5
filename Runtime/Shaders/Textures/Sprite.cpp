/*
 * Derives a sprite's texture coordinates and bounds and keeps the list of renderers that use it.
 * Reading the sprite sets uvDirty, AwakeAfterLoad then calls ComputeTextureCoordinates, and that
 * clears the flag once the coordinates are settled. Users register through AddUser and are told
 * from the destructor.
 */
#include "Runtime/Shaders/Textures/Sprite.h"

#include <algorithm>

#include "Runtime/Player/Serialize/ObjectTransfers.h"

void SpriteRenderData::ComputeTextureCoordinates()
{
    if (!(settingsRaw & kUVFromTransform))
    {
        uvDirty = false;
        return;
    }
    Texture2D* resolved = texture;
    // uvDirty stays true on this exit and on the size check below, so a later call can still fill
    // the coordinates in.
    if (!resolved)
        return;
    float width = float(resolved->GetDataWidth()), height = float(resolved->GetDataHeight());
    // A texture the device pads to other edges is sampled at its padded size.
    if (!resolved->IsPowerOfTwoSized() && !resolved->SupportsNonPowerOfTwo())
    {
        width = float(resolved->GetGLWidth());
        height = float(resolved->GetGLHeight());
    }
    if (width <= 0 || height <= 0)
        return;
    for (SpriteVertex& vertex : vertices)
    {
        // The transform turns world units into texels and the division scales them to the texture:
        // scale 100, offset 50, x 0.5 and width 200 give (50 + 50) / 200 = 0.5.
        vertex.uv.x = (uvTransform.x * vertex.pos.x + uvTransform.y) / width;
        vertex.uv.y = (uvTransform.z * vertex.pos.y + uvTransform.w) / height;
    }
    uvDirty = false;
}

Sprite::~Sprite()
{
    // The device geometry is released through the device, which keeps nothing for it on
    // either GLES device: forgetting the handle is the release.
    if (m_OwnsDeviceGeometry)
    {
        m_DeviceGeometry = 0;
        m_OwnsDeviceGeometry = false;
    }
    // A user may unregister (or be destroyed) while it is told: the list is taken first.
    std::vector<SpriteUser*> users;
    users.swap(m_Users);
    for (SpriteUser* user : users)
        user->OnSpriteNotification(SpriteUser::kSpriteDestroyed, *this);
}

void Sprite::AddUser(SpriteUser* user)
{
    // Duplicates are refused because RemoveUser erases a single entry, while the destructor
    // notifies every entry.
    if (user && std::find(m_Users.begin(), m_Users.end(), user) == m_Users.end())
        m_Users.push_back(user);
}

void Sprite::RemoveUser(SpriteUser* user)
{
    const auto found = std::find(m_Users.begin(), m_Users.end(), user);
    if (found != m_Users.end())
        m_Users.erase(found);
}

void Sprite::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (m_RD.uvDirty)
        m_RD.ComputeTextureCoordinates();
}

SpriteBounds Sprite::GetBounds(float x, float y) const
{
    const float p = m_PixelsToUnits;
    const float w = m_Rect.rect.width / p, h = m_Rect.rect.height / p;
    const float ox = m_Offset.x / p, oy = m_Offset.y / p;
    const float x0 = x + (-w / 2 - ox), x1 = x + (w / 2 - ox);
    const float y0 = y + (-h / 2 - oy), y1 = y + (h / 2 - oy);
    // A negative scale or rectangle size would swap the edges; ordering them keeps the extents
    // non-negative.
    const float minX = std::min(x0, x1), maxX = std::max(x0, x1);
    const float minY = std::min(y0, y1), maxY = std::max(y0, y1);
    SpriteBounds bounds;
    bounds.center = Vector3f((minX + maxX) / 2, (minY + maxY) / 2, 0.0f);
    bounds.extents = Vector3f((maxX - minX) / 2, (maxY - minY) / 2, 0.1f);
    return bounds;
}

uint32_t Sprite::GetVertexChannels(const ChannelAssigns& channels)
{
    // Bits 0, 2 and 3 are set unconditionally; bits 1 and 5 are added only when the source map has
    // them.
    return 0xD | (channels.GetSourceMap() & (0x2 | 0x20));
}

namespace
{
void RegisterSpriteClass()
{
    RegisterObjectClass<Sprite>();
    RegisterObjectTransfers<Sprite>();
}
} // namespace

void RegisterClass_Sprite()
{
    RegisterClassCallbacks(ClassID_Sprite, &RegisterSpriteClass, nullptr, nullptr, nullptr);
}
