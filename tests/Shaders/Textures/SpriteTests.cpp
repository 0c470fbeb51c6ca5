// Sprites: texture coordinates derived at load (plain, padded non-power-of-two texture, bit 7
// clear, missing texture), bounds, the serialized form; and lightmap settings.
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/ObjectAwakeQueue.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Shaders/Textures/LightmapSettings.h"
#include "Runtime/Shaders/Textures/Sprite.h"
#include "Shaders/Textures/TextureTestSupport.h"

namespace
{
// Builds sprites and lightmap settings by hand, runs the load step on them and checks the data
// derived from it. For sprites, AwakeAfterLoad turns vertex positions into texture coordinates and
// clears uvDirty, so it has to run before the coordinates are read, also after deserializing. For
// lightmaps, the settings keep a cache of texture ids in step with the list, and an additive load
// shifts the renderers' indices before its lightmaps are appended. The merge tests share global
// state: the manager slot, the shift callback and g_Shifted.
class SpriteTest : public TextureDeviceTest
{
  protected:
    // Writes the render data directly and leaves the coordinates to AwakeAfterLoad. The two
    // positions are picked for the transform used below, scale 100 and offset 64: they land on the
    // texture's edges, 0 and 128, and on pixel 114 inside it.
    Sprite* MakeSprite(Texture2D* texture, uint32_t settings, SpriteVector4 transform)
    {
        Sprite* sprite = Make<Sprite>();
        SpriteRenderData& rd = sprite->GetRenderData();
        rd.texture = texture;
        rd.settingsRaw = settings;
        rd.uvTransform = transform;
        rd.vertices.resize(2);
        rd.vertices[0].pos = Vector3f(-0.64f, 0.64f, 0);
        rd.vertices[1].pos = Vector3f(0.5f, -0.14f, 0);
        return sprite;
    }
};

TEST_F(SpriteTest, TextureCoordinatesComeFromTheTransform)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(128, 128, kTexFormatRGBA32, 0));
    Sprite* sprite = MakeSprite(texture, 0x80 | 0x5, {100, 64, 100, 64}); // other bits are kept, not read
    sprite->AwakeAfterLoad(0);
    const SpriteRenderData& rd = sprite->GetRenderData();
    EXPECT_FALSE(rd.uvDirty);
    // A coordinate is (position * scale + offset) / texture size: -0.64 gives (-64 + 64) / 128 =
    // 0, 0.64 gives (64 + 64) / 128 = 1, and 0.5 gives (50 + 64) / 128.
    EXPECT_FLOAT_EQ(rd.vertices[0].uv.x, 0.0f);
    EXPECT_FLOAT_EQ(rd.vertices[0].uv.y, 1.0f);
    EXPECT_FLOAT_EQ(rd.vertices[1].uv.x, 114.0f / 128.0f);

    // With bit 7 clear the load still settles the dirty flag, unlike the case without a texture
    // below.
    Sprite* plain = MakeSprite(texture, 0x40, {100, 64, 100, 64});
    plain->AwakeAfterLoad(0);
    EXPECT_FALSE(plain->GetRenderData().uvDirty);
    EXPECT_EQ(plain->GetRenderData().vertices[0].uv.x, 0.0f);

    Sprite* orphan = MakeSprite(nullptr, 0x80, {100, 64, 100, 64});
    orphan->AwakeAfterLoad(0);
    EXPECT_TRUE(orphan->GetRenderData().uvDirty) << "without a texture nothing is computed";
}

TEST_F(SpriteTest, PaddedNonPowerOfTwoTextureIsSampledAtItsDeviceSize)
{
    // Without support for other sizes, the 100 pixel texture is padded to 128 on the device, and
    // that is the divisor. For the first vertex 128 / 128 gives 1; dividing by 100 would give
    // 1.28, outside the texture.
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(100, 100, kTexFormatRGBA32, 0));
    Sprite* sprite = MakeSprite(texture, 0x80, {100, 64, 100, 64});
    sprite->AwakeAfterLoad(0);
    EXPECT_FLOAT_EQ(sprite->GetRenderData().vertices[0].uv.y, 128.0f / 128.0f);
    EXPECT_FLOAT_EQ(sprite->GetRenderData().vertices[1].uv.x, 114.0f / 128.0f);
}

TEST_F(SpriteTest, BoundsFollowRectangleOffsetAndScale)
{
    Sprite* sprite = Make<Sprite>();
    sprite->SetRect(Rectf(3, 4, 100, 60));
    SpriteBounds bounds = sprite->GetBounds();
    // The rectangle's position (3, 4) does not move the box. Its size is halved and divided by the
    // default 100 pixels per unit: 100 gives 0.5 and 60 gives 0.3. The depth does not come from
    // the rectangle.
    EXPECT_FLOAT_EQ(bounds.center.x, 0);
    EXPECT_FLOAT_EQ(bounds.extents.x, 0.5f);
    EXPECT_FLOAT_EQ(bounds.extents.y, 0.3f);
    EXPECT_FLOAT_EQ(bounds.extents.z, 0.1f);
    sprite->SetOffset(Vector2f(10, 0));
    // The offset moves the pivot, so the box shifts the other way: 10 pixels give -10 / 100.
    EXPECT_FLOAT_EQ(sprite->GetBounds().center.x, -0.1f);
    sprite->SetRect(Rectf(0, 0, -100, 60));
    EXPECT_FLOAT_EQ(sprite->GetBounds().extents.x, 0.5f) << "a negative width still gives a box";
    ChannelAssigns all;
    for (int channel = kShaderChannelVertex; channel < kShaderChannelCount; ++channel)
        all.Bind(ShaderChannel(channel), VertexComponent(kVertexCompAttrib0 + channel));
    // The bits of 0xD are requested whatever the shader binds, as the empty assignment below
    // shows. Binding every channel adds just 0x2 and 0x20.
    EXPECT_EQ(Sprite::GetVertexChannels(all), 0xDu | 0x2u | 0x20u);
    EXPECT_EQ(Sprite::GetVertexChannels(ChannelAssigns()), 0xDu);
}

TEST_F(SpriteTest, SerializedFormKeepsBorderAndPositionsAndRecomputesCoordinates)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(128, 128, kTexFormatRGBA32, 0));
    Sprite* sprite = MakeSprite(texture, 0x80, {100, 64, 100, 64});
    sprite->GetRenderData().indices = {0, 1, 0};
    // Settles the source first, so it is written with uvDirty false; the copy must still come back
    // dirty.
    sprite->AwakeAfterLoad(0);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*sprite, bytes, 0);
    Sprite* copy = Make<Sprite>();
    ReadObjectFromBuffer(*copy, bytes, 0);
    const SpriteRenderData& rd = copy->GetRenderData();
    ASSERT_EQ(rd.vertices.size(), 2u);
    EXPECT_FLOAT_EQ(rd.vertices[1].pos.x, 0.5f);
    EXPECT_EQ(rd.indices.size(), 3u);
    EXPECT_TRUE(rd.uvDirty);
    // The reference is kept by instance id: the copy shares the texture instead of getting its
    // own.
    EXPECT_EQ(rd.texture.GetInstanceID(), texture->GetInstanceID());
    copy->AwakeAfterLoad(0);
    EXPECT_FLOAT_EQ(copy->GetRenderData().vertices[0].uv.y, 1.0f);
}

// Removes itself from inside the callback, so the sprite's walk over its users must cope with a
// list that shrinks meanwhile. A plain index loop would skip the second user once the first had
// gone.
struct RecordingSpriteUser : SpriteUser
{
    void OnSpriteNotification(int kind, Sprite& sprite) override
    {
        kinds.push_back(kind);
        // Unregistering while told is allowed.
        sprite.RemoveUser(this);
    }
    std::vector<int> kinds;
};

TEST_F(SpriteTest, DestructionTellsEveryRegisteredUserOnce)
{
    Sprite* sprite = Make<Sprite>();
    RecordingSpriteUser first, second, gone;
    sprite->AddUser(&first);
    sprite->AddUser(&second);
    sprite->AddUser(&first); // once only
    sprite->AddUser(&gone);
    sprite->RemoveUser(&gone);
    EXPECT_EQ(sprite->GetUserCount(), 2);
    sprite->SetDeviceGeometry(7, true);
    Object::Delete(sprite);
    // The sprite is already deleted, so its pointer is taken off the fixture's list before
    // teardown; only the pointer value is compared.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), sprite));
    EXPECT_EQ(first.kinds, std::vector<int>{SpriteUser::kSpriteDestroyed});
    EXPECT_EQ(second.kinds, std::vector<int>{SpriteUser::kSpriteDestroyed});
    EXPECT_TRUE(gone.kinds.empty());
}

TEST_F(SpriteTest, LightmapsAppendUpToTheLimit)
{
    LightmapSettings* settings = Make<LightmapSettings>();
    Texture2D* texture = Make<Texture2D>();
    LightmapData data;
    data.m_Lightmap = texture;
    settings->SetLightmaps(std::vector<LightmapData>(3, data));
    // The cache holds three ids for each lightmap, so three lightmaps give nine. Only m_Lightmap
    // is set here, which leaves the third id of the first entry, index 2, at 0.
    ASSERT_EQ(settings->GetTextureIDCache().size(), 9u);
    EXPECT_EQ(settings->GetTextureIDCache()[0], texture->GetTextureID());
    EXPECT_EQ(settings->GetTextureIDCache()[2], 0u);
    EXPECT_FALSE(settings->UseDualLightmapsInForward());

    settings->SetLightmaps(std::vector<LightmapData>(250, data));
    // The append is cut short, not refused: 250 + 4 reaches the limit of 254 and the other six are
    // dropped.
    settings->AppendLightmaps(std::vector<LightmapData>(10, data));
    EXPECT_TRUE(
        m_Log.Saw("Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending "
                  "only 4 lightmaps."));
    EXPECT_EQ(settings->GetLightmaps().size(), 254u);
    EXPECT_EQ(settings->GetTextureIDCacheCount(), 254);
    // On a full list nothing is added, but the message still appears, with a count of 0.
    settings->AppendLightmaps(std::vector<LightmapData>(2, data));
    EXPECT_TRUE(
        m_Log.Saw("Can't append 2 lightmaps, since that would exceed the 254 lightmaps limit. Appending "
                  "only 0 lightmaps."));
    settings->AppendLightmaps({});
    EXPECT_EQ(settings->GetLightmaps().size(), 254u);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    settings->SetLightmaps(std::vector<LightmapData>(2, data));
    WriteObjectToBuffer(*settings, bytes, 0);
    LightmapSettings* copy = Make<LightmapSettings>();
    ReadObjectFromBuffer(*copy, bytes, 0);
    copy->AwakeAfterLoad(0);
    EXPECT_EQ(copy->GetTextureIDCacheCount(), 2);
    // With three ids per lightmap, index 3 is the first id of the second one.
    EXPECT_EQ(copy->GetTextureIDCache()[3], texture->GetTextureID());
}
// The shift callback is a plain function pointer without a context argument, so it records into a
// global that has to be cleared before a merge is checked.
std::vector<std::pair<int32_t, int>> g_Shifted;
void RecordShift(Object& renderer, int offset)
{
    g_Shifted.push_back({renderer.GetInstanceID(), offset});
}

TEST_F(SpriteTest, AdditiveLoadShiftsTheLoadedRenderersAndAppendsTheLightmaps)
{
    Texture2D* texture = Make<Texture2D>();
    LightmapData data;
    data.m_Lightmap = texture;
    LightmapSettings* current = Make<LightmapSettings>();
    current->SetLightmaps(std::vector<LightmapData>(3, data));
    LightmapSettings* loaded = Make<LightmapSettings>();
    loaded->SetLightmaps(std::vector<LightmapData>(2, data));
    Object* renderer = Object::Produce(ClassID_MeshRenderer, 0, kMemTexture, kCreateObjectDefault);
    // Produce is called directly here, so the renderer is added by hand to the objects the fixture
    // tracks.
    m_Objects.push_back(renderer);
    // A texture in the same queue must be passed over: only the renderer may appear in g_Shifted.
    Object* other = Make<Texture2D>();
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(*loaded);
    queue.Add(*renderer);
    queue.Add(*other);
    GlobalManagerTable::SetSlot(kLightmapSettingsSlot, current);
    SetRendererLightmapIndexShift(&RecordShift);
    g_Shifted.clear();

    // The loader reaches the merge through its hook, which the class installed.
    ASSERT_NE(GetPlayerModuleHooks().mergeLoadedLightmaps, nullptr);
    m_Log.Clear();
    GetPlayerModuleHooks().mergeLoadedLightmaps(*loaded, queue);
    // The shift is the number of lightmaps before the append. Index 0 of the loaded level becomes
    // 3, the place its first lightmap takes; counting after the append would give 5.
    EXPECT_EQ(g_Shifted, (std::vector<std::pair<int32_t, int>>{{renderer->GetInstanceID(), 3}}));
    EXPECT_EQ(current->GetLightmaps().size(), 5u);
    EXPECT_EQ(current->GetTextureIDCacheCount(), 5);
    EXPECT_TRUE(m_Log.GetLines().empty());

    // An empty loaded list shifts nothing; a different mode is reported, the current one kept.
    LightmapSettings* none = Make<LightmapSettings>();
    g_Shifted.clear();
    MergeLoadedLightmaps(*none, queue);
    EXPECT_TRUE(g_Shifted.empty());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*loaded, bytes, 0);
    // Changes the mode through the serialized bytes, where it starts 12 bytes before the end.
    // Fields added or resized behind it would move that position, which the assertion on the mode
    // below is there to catch.
    bytes[bytes.size() - 12] = 2; // m_LightmapsMode: directional
    ReadObjectFromBuffer(*loaded, bytes, 0);
    ASSERT_EQ(loaded->GetLightmapsMode(), 2);
    MergeLoadedLightmaps(*loaded, queue);
    EXPECT_TRUE(
        m_Log.Saw("The loaded level has a different lightmaps mode than the current one. Current: Dual "
                  "Lightmaps. Loaded: Directional Lightmaps. Will use: Dual Lightmaps."));
    EXPECT_EQ(current->GetLightmapsMode(), 1);
    // The list already held 3 + 2 lightmaps, so this merge shifts by 5. The differing mode does
    // not stop the append, and the list grows to 7.
    EXPECT_EQ(g_Shifted.back().second, 5);
    EXPECT_EQ(current->GetLightmaps().size(), 7u);

    // The callback and the slot outlive the test, so both are reset before its objects go away.
    SetRendererLightmapIndexShift(nullptr);
    GlobalManagerTable::SetSlot(kLightmapSettingsSlot, nullptr);
}
} // namespace
