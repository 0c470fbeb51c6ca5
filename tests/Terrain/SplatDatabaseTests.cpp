// The splat database: missing alphamaps, the weights with their messages, and the base map in
// 16.16 fixed point, with the resolutions and tile sizes that content may get wrong.
#include <cstring>
#include <functional>
#include <thread>

#include "LogCapture.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "Terrain/TerrainTestSupport.h"

namespace
{
struct SplatDatabaseTests : TerrainFixture
{
    void TearDown() override
    {
        for (int32_t id : textures)
            if (Object* object = Object::IDToPointer(id))
                Object::Delete(object);
        textures.clear();
        TerrainFixture::TearDown();
    }

    // A texture of RGBA bytes from `color(x, y)`, packed as the pixel tests read them.
    Texture2D* NewTexture(int width, int height, int format, const std::function<uint32_t(int, int)>& color)
    {
        Texture2D* texture = static_cast<Texture2D*>(Make(ClassID_Texture2D));
        textures.push_back(texture->GetInstanceID());
        texture->Reset();
        texture->AwakeAfterLoad(kAwakeAfterAddOrCopy);
        texture->InitTexture(width, height, format, 0);
        uint8_t* data = texture->GetRawImageData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint32_t c = color(x, y);
                uint8_t* texel = data + (size_t(y) * size_t(width) + size_t(x)) * 4;
                const uint8_t r = uint8_t(c), g = uint8_t(c >> 8), b = uint8_t(c >> 16), a = uint8_t(c >> 24);
                const uint8_t rgba[4] = {r, g, b, a}, argb[4] = {a, r, g, b};
                std::memcpy(texel, format == kTexFormatARGB32 ? argb : rgba, 4);
            }
        return texture;
    }

    // A 16 x 16 alphamap with the weights of its four layers.
    Texture2D* NewAlphamap(int size, uint32_t weights)
    {
        return NewTexture(size, size, kTexFormatARGB32, [weights](int, int) { return weights; });
    }

    TerrainData* NewSplatTerrain(int32_t splatCount, float tile = 64)
    {
        TerrainData* data = NewTerrainData(
            2, [](int32_t, int32_t) { return int16_t(0); }, Vector3f(1, 1, 1));
        for (int32_t i = 0; i < splatCount; ++i)
        {
            SplatPrototype splat;
            splat.tileSize = Vector2f(tile, tile);
            data->GetSplatDatabase().splats.push_back(splat);
        }
        return data;
    }

    static uint32_t BasemapTexel(SplatDatabase& database, int x, int y)
    {
        Texture2D* basemap = database.GetBasemap();
        const uint8_t* texel =
            basemap->GetRawImageData() + (size_t(y) * size_t(basemap->GetDataWidth()) + size_t(x)) * 4;
        uint32_t value;
        std::memcpy(&value, texel, 4);
        return value;
    }

    std::vector<int32_t> textures;
};

constexpr uint32_t Bytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

TEST_F(SplatDatabaseTests, WithoutSplatsTheBaseMapIsWhite)
{
    TerrainData* data = NewSplatTerrain(0);
    SplatDatabase& database = data->GetSplatDatabase();
    database.baseMapResolution = 8;
    database.RecalculateBasemap(false);
    ASSERT_NE(database.GetBasemap(), nullptr);
    EXPECT_EQ(database.GetBasemap()->GetDataWidth(), 8);
    EXPECT_EQ(database.GetBasemap()->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_EQ(database.GetBasemap()->GetStoredColorSpace(), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(BasemapTexel(database, x, y), 0xFFFFFFFFu);
    EXPECT_FALSE(database.basemapDirty);
    EXPECT_FALSE(database.RecalculateBasemapIfDirty());
}

TEST_F(SplatDatabaseTests, ASmallSplatTiledOnceFillsALargeBaseMapFromItsFullSizeLevel)
{
    LogCapture log;
    TerrainData* data = NewSplatTerrain(1);
    SplatDatabase& database = data->GetSplatDatabase();
    // 4 x 4 texels, each its own colour; tiled once over the 64 x 64 terrain, weight 255.
    auto colour = [](int x, int y) { return Bytes(uint8_t(40 * x + 10), uint8_t(40 * y + 20), 200, 255); };
    database.splats[0].texture = NewTexture(4, 4, kTexFormatRGBA32, colour);
    database.alphamapResolution = 16;
    database.alphaTextures.push_back(NewAlphamap(16, Bytes(255, 0, 0, 0)));
    database.RecalculateBasemap(false);
    for (int y : {0, 127, 128, 300, 511})
        for (int x : {0, 127, 128, 400, 511})
        {
            const uint32_t c = colour(x / 128, y / 128);
            const uint32_t expected =
                Bytes(uint8_t((uint8_t(c) * 255) >> 8), uint8_t((uint8_t(c >> 8) * 255) >> 8),
                      uint8_t((uint8_t(c >> 16) * 255) >> 8), 0);
            EXPECT_EQ(BasemapTexel(database, x, y), expected) << x << " " << y;
        }
    EXPECT_TRUE(log.GetLines().empty());
}

TEST_F(SplatDatabaseTests, ABackgroundLoadGivesTheForegroundLoadsBaseMap)
{
    LogCapture log; // the second case's alphamap is made by the awake
    auto colour = [](int x, int y) { return Bytes(uint8_t(60 * x + 10), uint8_t(50 * y + 20), 90, 255); };
    auto split = [](int x, int) { return x < 8 ? Bytes(255, 0, 0, 0) : Bytes(0, 255, 0, 0); };
    // Each case loads the same terrain twice: awoken on the main thread only, and first on a
    // loading thread. Without a stored alphamap the loading thread's pixels are made without
    // it, so the main thread must make them again once it has made the alphamap.
    for (bool withAlphamap : {true, false})
    {
        SCOPED_TRACE(withAlphamap);
        std::vector<uint32_t> pixels[2];
        for (int background = 0; background < 2; ++background)
        {
            TerrainData* data = NewSplatTerrain(2, 16);
            SplatDatabase& database = data->GetSplatDatabase();
            database.baseMapResolution = 32;
            database.alphamapResolution = 16;
            database.splats[0].texture = NewTexture(4, 4, kTexFormatRGBA32, colour);
            database.splats[1].texture =
                NewTexture(2, 2, kTexFormatRGBA32, [](int, int) { return Bytes(0, 0, 255, 255); });
            if (withAlphamap)
                database.alphaTextures.push_back(NewTexture(16, 16, kTexFormatARGB32, split));
            if (background)
            {
                std::thread loading([data] { data->AwakeAfterThreadedLoad(); });
                loading.join();
                EXPECT_EQ(database.GetBasemap(), nullptr); // nothing is made off the main thread
                EXPECT_EQ(database.basemapDirty, !withAlphamap);
            }
            data->AwakeAfterLoad(kAwakeCreatedFromCode);
            if (!withAlphamap)
                textures.push_back(database.GetAlphaTexture(0)->GetInstanceID());
            ASSERT_NE(database.GetBasemap(), nullptr);
            EXPECT_FALSE(database.basemapDirty);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    pixels[background].push_back(BasemapTexel(database, x, y));
        }
        EXPECT_EQ(pixels[0], pixels[1]);
        EXPECT_NE(pixels[0][0], pixels[0][31]); // the two halves differ (or the first splat's texels do)
    }
}

TEST_F(SplatDatabaseTests, MissingAlphamapsAreMadeAndAShortListIsGrownFirst)
{
    LogCapture log; // the splats have no textures
    struct Case
    {
        int32_t splats;
        size_t stored;
    } cases[] = {{6, 2}, {6, 0}, {8, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        TerrainData* data = NewSplatTerrain(c.splats);
        SplatDatabase& database = data->GetSplatDatabase();
        database.alphamapResolution = 8;
        database.baseMapResolution = 8;
        database.alphaTextures.resize(c.stored);
        data->AwakeAfterLoad(kAwakeCreatedFromCode);
        ASSERT_EQ(database.alphaTextures.size(), 2u);
        for (int k = 0; k < 2; ++k)
        {
            Texture2D* alphamap = database.GetAlphaTexture(k);
            ASSERT_NE(alphamap, nullptr);
            textures.push_back(alphamap->GetInstanceID());
            EXPECT_EQ(alphamap->GetName(), std::string("SplatAlpha 2"));
            EXPECT_EQ(alphamap->GetDataWidth(), 8);
            std::vector<uint8_t> pixels(8 * 8 * 4);
            ASSERT_TRUE(alphamap->ReadMipLevelRGBA32(0, pixels.data()));
            EXPECT_EQ(pixels[0], k == 0 ? 255 : 0);
            EXPECT_EQ(pixels[1] + pixels[2] + pixels[3], 0);
        }
        // Past the end reads as a missing alphamap.
        EXPECT_EQ(database.GetAlphaTexture(2), nullptr);
        EXPECT_EQ(database.GetAlphaTexture(-1), nullptr);
    }
}

TEST_F(SplatDatabaseTests, WeightsReportMissingOddSizedAndInvalidAlphamaps)
{
    LogCapture log;
    TerrainData* data = NewSplatTerrain(6);
    SplatDatabase& database = data->GetSplatDatabase();
    // Alphamap 0 of width 8 against a resolution of 16: a warning, and 8 is used from then on.
    database.alphamapResolution = 16;
    database.alphaTextures.push_back(NewAlphamap(8, Bytes(10, 20, 30, 40)));
    std::vector<uint8_t> weights;
    database.GetAlphamaps(weights);
    EXPECT_TRUE(
        log.Saw("splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: please "
                "resave the terrain asset."));
    EXPECT_TRUE(log.Saw("splatdatabase alphamap 1 is null"));
    EXPECT_TRUE(log.Saw("splatdatabase alphamap 1 is invalid"));
    EXPECT_EQ(database.alphamapResolution, 8);
    ASSERT_EQ(weights.size(), size_t(6 * 8 * 8));
    const uint8_t first[6] = {10, 20, 30, 40, 0, 0};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(weights[size_t(5 * 6 + s)], first[s]) << s;

    // A second alphamap of another width is an error, its weights 0.
    log.Clear();
    database.alphaTextures.push_back(NewAlphamap(4, Bytes(255, 255, 0, 0)));
    database.GetAlphamaps(weights);
    EXPECT_TRUE(log.Saw("splatdatabase alphamap 1 texture size doesn't match to other alphamap textures."));
    EXPECT_EQ(weights[4], 0);
}

TEST_F(SplatDatabaseTests, AMissingSplatTextureIsWhiteScaledByItsWeight)
{
    LogCapture log;
    TerrainData* data = NewSplatTerrain(2);
    SplatDatabase& database = data->GetSplatDatabase();
    database.splats[1].texture =
        NewTexture(2, 2, kTexFormatRGBA32, [](int, int) { return Bytes(0, 0, 255, 255); });
    database.alphamapResolution = 4;
    database.baseMapResolution = 4;
    database.alphaTextures.push_back(NewAlphamap(4, Bytes(128, 127, 0, 0)));
    database.RecalculateBasemap(false);
    EXPECT_TRUE(log.Saw("Terrain splat 0 is null."));
    // White x 128 >> 8 = 127 in every channel, plus blue x 127 >> 8 = 126.
    EXPECT_EQ(BasemapTexel(database, 1, 2), Bytes(127, 127, 127 + 126, 0));
}

TEST_F(SplatDatabaseTests, UnusableResolutionsAndTileSizesAreReportedAndReplaced)
{
    struct Case
    {
        int32_t alphamap, basemap;
        float tile;
        const char* message;
    } cases[] = {
        {0, 8, 64, "The terrain alphamap resolution 0 cannot be used"},
        {-3, 8, 64, "The terrain alphamap resolution -3 cannot be used"},
        {8, 40000, 64, "The terrain base map resolution 40000 cannot be used"},
        {8, 8, 0, "Terrain splat 0 has a tile size that is not above 0"},
        {8, 8, -1, "Terrain splat 0 has a tile size that is not above 0"},
        // A tiny tile on the terrain: steps far beyond 32 bits, taken modulo the texture.
        {8, 8, 1e-6f, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.basemap);
        LogCapture log;
        TerrainData* data = NewSplatTerrain(1, c.tile);
        SplatDatabase& database = data->GetSplatDatabase();
        database.splats[0].texture =
            NewTexture(4, 4, kTexFormatRGBA32, [](int x, int) { return Bytes(255, 0, 0, 255); });
        database.alphamapResolution = c.alphamap;
        database.baseMapResolution = c.basemap;
        database.alphaTextures.push_back(NewAlphamap(c.alphamap > 0 ? c.alphamap : 512, Bytes(255, 0, 0, 0)));
        database.RecalculateBasemap(false);
        if (c.message)
            EXPECT_TRUE(log.Saw(c.message));
        ASSERT_NE(database.GetBasemap(), nullptr);
        const int expectedSize = c.basemap > 0 && c.basemap < 32768 ? c.basemap : 512;
        EXPECT_EQ(database.GetBasemap()->GetDataWidth(), expectedSize);
        EXPECT_EQ(BasemapTexel(database, 1, 1), Bytes(254, 0, 0, 0));
        // Reported once per asset.
        log.Clear();
        database.RecalculateBasemap(false);
        EXPECT_FALSE(c.message && log.Saw(c.message));
    }
}
// A base map that no texture can hold is not tried again every frame: a resolution beyond the
// largest texture edge is unusable like the others (the default is taken, said once), and a base
// map that cannot be made at all is reported once with the dirty flag cleared.
TEST_F(SplatDatabaseTests, ABaseMapThatCannotBeMadeIsReportedOnceAndNotRetried)
{
    {
        LogCapture log;
        TerrainData* data = NewSplatTerrain(0);
        SplatDatabase& database = data->GetSplatDatabase();
        database.baseMapResolution = 20000;
        EXPECT_TRUE(database.RecalculateBasemapIfDirty());
        EXPECT_TRUE(log.Saw("The terrain base map resolution 20000 cannot be used; 512 is used instead."));
        ASSERT_NE(database.GetBasemap(), nullptr);
        EXPECT_EQ(database.GetBasemap()->GetDataWidth(), 512);
        EXPECT_FALSE(database.basemapDirty);
        EXPECT_FALSE(database.RecalculateBasemapIfDirty());
    }
    LogCapture log;
    TerrainData* data = NewSplatTerrain(0);
    SplatDatabase& database = data->GetSplatDatabase();
    database.baseMapResolution = 8;
    database.RecalculateBasemap(false);
    ASSERT_NE(database.GetBasemap(), nullptr);
    // A base map that can no longer be written refuses every new size, the default too.
    database.GetBasemap()->SetIsReadable(false);
    database.baseMapResolution = 16;
    database.basemapDirty = true;
    log.Clear();
    EXPECT_TRUE(database.RecalculateBasemapIfDirty());
    EXPECT_TRUE(log.Saw("The terrain base map could not be made."));
    EXPECT_FALSE(database.basemapDirty);
    log.Clear();
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(database.RecalculateBasemapIfDirty()) << "not retried every frame";
    database.basemapDirty = true;
    database.RecalculateBasemapIfDirty();
    EXPECT_FALSE(log.Saw("The terrain base map could not be made.")) << "said once";
}
} // namespace
