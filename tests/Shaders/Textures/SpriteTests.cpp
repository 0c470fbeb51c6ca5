// Sprites: texture coordinates derived at load (plain, padded non-power-of-two texture, bit 7
// clear, missing texture), bounds, the serialized form; and lightmap settings.
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Shaders/Textures/LightmapSettings.h"
#include "Runtime/Shaders/Textures/Sprite.h"
#include "Shaders/Textures/TextureTestSupport.h"

namespace
{
class SpriteTest : public TextureDeviceTest
{
  protected:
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
    EXPECT_FLOAT_EQ(rd.vertices[0].uv.x, 0.0f);
    EXPECT_FLOAT_EQ(rd.vertices[0].uv.y, 1.0f);
    EXPECT_FLOAT_EQ(rd.vertices[1].uv.x, 114.0f / 128.0f);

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
    EXPECT_FLOAT_EQ(bounds.center.x, 0);
    EXPECT_FLOAT_EQ(bounds.extents.x, 0.5f);
    EXPECT_FLOAT_EQ(bounds.extents.y, 0.3f);
    EXPECT_FLOAT_EQ(bounds.extents.z, 0.1f);
    sprite->SetOffset(Vector2f(10, 0));
    EXPECT_FLOAT_EQ(sprite->GetBounds().center.x, -0.1f);
    sprite->SetRect(Rectf(0, 0, -100, 60));
    EXPECT_FLOAT_EQ(sprite->GetBounds().extents.x, 0.5f) << "a negative width still gives a box";
    EXPECT_EQ(Sprite::GetVertexChannels(0xFF), 0xDu | 0x2u | 0x20u);
    EXPECT_EQ(Sprite::GetVertexChannels(0), 0xDu);
}

TEST_F(SpriteTest, SerializedFormKeepsBorderAndPositionsAndRecomputesCoordinates)
{
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(128, 128, kTexFormatRGBA32, 0));
    Sprite* sprite = MakeSprite(texture, 0x80, {100, 64, 100, 64});
    sprite->GetRenderData().indices = {0, 1, 0};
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
    EXPECT_EQ(rd.texture.GetInstanceID(), texture->GetInstanceID());
    copy->AwakeAfterLoad(0);
    EXPECT_FLOAT_EQ(copy->GetRenderData().vertices[0].uv.y, 1.0f);
}

TEST_F(SpriteTest, LightmapsAppendUpToTheLimit)
{
    LightmapSettings* settings = Make<LightmapSettings>();
    Texture2D* texture = Make<Texture2D>();
    LightmapData data;
    data.m_Lightmap = texture;
    settings->SetLightmaps(std::vector<LightmapData>(3, data));
    ASSERT_EQ(settings->GetTextureIDCache().size(), 9u);
    EXPECT_EQ(settings->GetTextureIDCache()[0], texture->GetTextureID());
    EXPECT_EQ(settings->GetTextureIDCache()[2], 0u);
    EXPECT_FALSE(settings->UseDualLightmapsInForward());

    settings->SetLightmaps(std::vector<LightmapData>(250, data));
    settings->AppendLightmaps(std::vector<LightmapData>(10, data));
    EXPECT_TRUE(
        m_Log.Saw("Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending "
                  "only 4 lightmaps."));
    EXPECT_EQ(settings->GetLightmaps().size(), 254u);
    EXPECT_EQ(settings->GetTextureIDCacheCount(), 254);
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
    EXPECT_EQ(copy->GetTextureIDCache()[3], texture->GetTextureID());
}
} // namespace
