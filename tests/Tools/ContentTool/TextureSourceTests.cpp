// Texture sources: a PNG beside the source becomes the texture's pixels in the asked format, and
// the dump shows a summary of them; atlas sources pack several images for the sprites of a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ContentToolTestSupport.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Textures/Image.h"
#include "Runtime/Shaders/Textures/ImageDecoder.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Sprite.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Shaders/Textures/CodecFixtures.h"
#include "Shaders/Textures/ImageBombs.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/ContentDumper.h"
#include "Tools/ContentTool/ReferenceTable.h"

namespace
{
// Builds JSON sources for textures, sprites, render textures and atlases, then reads the objects
// back from the serialized file to check pixels, rectangles and settings. TextureSource and Source
// assemble the JSON, and Build writes it next to the pictures and returns the builder's errors, an
// empty list meaning success. The atlas fixture extends the texture fixture and adds two pictures
// of one colour, so a pixel tells which image it came from. Pixel rows and rectangles both count
// from the bottom. Objects read from a file are deleted by the test that read them.
std::string TextureSource(const std::string& image, const std::string& className = "Texture2D")
{
    // The class name is put between quotes, while the image argument goes in as raw JSON and has
    // to be a whole object. The object is the first and only one, which is why errors about it
    // start at objects[0].
    return R"({"objects": [{"pathID": 1, "class": ")" + className + R"(", "image": )" + image +
           R"(, "fields": {"m_Name": "grey"}}]})";
}

struct TextureSourceTest : ContentToolFixture
{
    // The base fixture goes first, because the picture is written into its folder. The picture is
    // 2 x 2 grey: 0, 64 in the upper row and 128, 255 in the lower one.
    void SetUp() override
    {
        ContentToolFixture::SetUp();
        ASSERT_TRUE(WriteWholeFile(kGrey8Png, sizeof kGrey8Png, folder / "grey.png"));
    }
    // The source is saved as texture.json in the same folder as the pictures. The error tests use
    // that file as an existing, readable file that is not an image.
    std::vector<std::string> Build(const std::string& text, const std::string& output)
    {
        std::vector<std::string> errors;
        BuildSerializedFile(WriteSource("texture.json", text), output, errors);
        return errors;
    }
};

// Grey input with RGB24 output makes the expected bytes easy to name: each pixel is its grey value
// three times.
TEST_F(TextureSourceTest, ImageBecomesPixelsInTheAskedFormat)
{
    const std::string output = folder / "textures";
    ASSERT_EQ(Build(TextureSource(R"({"file": "grey.png", "format": "RGB24", "mipmap": true})"), output),
              std::vector<std::string>());
    SerializedFile file;
    ASSERT_TRUE(file.OpenFromDisk(output, nullptr, 4096, 2, 0, 0));
    ScopedReferenceTable references;
    Object* object = nullptr;
    file.ReadObject(1, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
    Texture2D* texture = dynamic_cast<Texture2D*>(object);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 2);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_TRUE(texture->HasMipMap());
    ASSERT_NE(texture->GetRawImageData(), nullptr);
    // Bottom row first: the picture's lower row is 128, 255.
    const uint8_t* pixels = texture->GetRawImageData();
    // A row is 2 pixels of 3 bytes with no padding, 6 bytes in all. Offset 0 is the lower left
    // pixel, 3 the lower right, and 9 = 6 + 3 the upper right.
    EXPECT_EQ(pixels[0], 128);
    EXPECT_EQ(pixels[3], 255);
    EXPECT_EQ(pixels[9], 64);
    Object::Delete(object);

    // The dump prints the bytes, so that it builds again; the summary is asked for.
    std::string text, summary;
    std::vector<std::string> errors;
    ASSERT_TRUE(DumpSerializedFile(output, text, errors));
    // The bytes are printed in hex: 128 is 80 and 255 is ff, each three times, again starting with
    // the lower row.
    EXPECT_NE(text.find("\"image data\": \"808080ffffff"), std::string::npos) << text;
    ASSERT_TRUE(DumpSerializedFile(output, summary, errors, true));
    // 15 bytes are 2 x 2 x 3 = 12 for level 0 and 3 for the single pixel of level 1. The mean is
    // (0 + 64 + 128 + 255) / 4 = 111.75 with the fraction cut off.
    EXPECT_NE(summary.find("\"image data\": \"15 bytes; level 0 2x2 RGB24; mean RGBA (111, 111, 111, 255)"),
              std::string::npos)
        << summary;
}

TEST_F(TextureSourceTest, BadImageSourcesAreErrors)
{
    // A JPEG cut short (the player would show it, padded) and one that declares 8192x8192 in a
    // few hundred bytes: neither is built.
    ASSERT_TRUE(WriteWholeFile(kBaselineJpeg, sizeof kBaselineJpeg - 200, folder / "cut.jpg"));
    // At four bytes a pixel such an image would take 8192 x 8192 x 4 bytes = 256 MiB once decoded,
    // so it has to be refused by its declared size rather than after decoding.
    const std::vector<uint8_t> bomb =
        ImageBombs::ResizedJpeg(kBaselineJpeg, sizeof kBaselineJpeg, 8192, 8192);
    ASSERT_TRUE(WriteWholeFile(bomb.data(), bomb.size(), folder / "bomb.jpg"));
    // A plain open of a FIFO for reading blocks until a writer comes, and none does here. A
    // builder that opened it that way would hang this test instead of failing it.
    ASSERT_EQ(mkfifo((folder / "fifo.png").c_str(), 0600), 0);
    // Reading /dev/zero never reaches an end, so a read until end of file would not return. The
    // name goes through a symbolic link, so the check has to apply to the link's target.
    ASSERT_EQ(symlink("/dev/zero", (folder / "zero.png").c_str()), 0);
    struct Case
    {
        std::string source, error;
    } cases[] = {
        {TextureSource(R"({"file": "../grey.png"})"), "\"file\" must not leave the source's folder"},
        {TextureSource(R"({"file": "/etc/grey.png"})"), "must be a path relative to the source's folder"},
        {TextureSource(R"({"file": "grey.png", "format": "DXT1"})"), "unknown format \"DXT1\""},
        {TextureSource(R"({"file": "missing.png"})"), "missing.png: cannot be read"},
        // Not regular files: neither waited on nor read.
        {TextureSource(R"({"file": "fifo.png"})"), "fifo.png: cannot be read"},
        {TextureSource(R"({"file": "zero.png"})"), "zero.png: cannot be read"},
        {TextureSource(R"({"file": "texture.json"})"), "not a PNG or JPEG image"},
        {TextureSource(R"({"file": "cut.jpg"})"),
         "cut.jpg: not a PNG or JPEG image this system can read, or damaged"},
        {TextureSource(R"({"file": "bomb.jpg"})"),
         "bomb.jpg: not a PNG or JPEG image this system can read, or damaged"},
        {TextureSource(R"({"file": "grey.png", "size": 4})"), "unknown member \"size\""},
        {TextureSource(R"({"file": "grey.png"})", "TextAsset"), "only textures take an image"},
    };
    for (const Case& c : cases)
    {
        // The cases share one output path, since none of them is expected to build.
        const std::vector<std::string> errors = Build(c.source, folder / "out");
        // The message needs the guard, because this check also fails when the list is empty and
        // errors[0] would then not exist.
        EXPECT_TRUE(AnyContains(errors, c.error)) << c.error << " / " << (errors.empty() ? "" : errors[0]);
        // Besides the reason, an error has to say where in the source the problem is.
        EXPECT_TRUE(AnyContains(errors, "objects[0].image")) << c.error;
    }
}
} // namespace

namespace
{
// The rectangle [1, 0, 1, 2] is the right column of the 2 x 2 texture, one pixel wide and two
// high. It differs from the whole texture, so coordinates that ignored the rectangle would show
// up.
TEST_F(TextureSourceTest, SpriteSourceBuildsAQuadWhoseCoordinatesLoad)
{
    const std::string output = folder / "sprites";
    const std::string source = R"({"objects": [
        {"pathID": 1, "class": "Texture2D", "image": {"file": "grey.png"}, "fields": {"m_Name": "grey"}},
        {"pathID": 2, "class": "Sprite", "sprite": {"texture": {"m_FileID": 0, "m_PathID": 1}, "rect": [1, 0, 1, 2],
         "pivot": [0, 0], "pixelsToUnits": 2, "border": [1, 0, 0, 1]}, "fields": {"m_Name": "half"}}]})";
    ASSERT_EQ(Build(source, output), std::vector<std::string>());
    SerializedFile file;
    ASSERT_TRUE(file.OpenFromDisk(output, nullptr, 4096, 2, 0, 0));
    ScopedReferenceTable references;
    Object* texture = nullptr;
    Object* object = nullptr;
    file.ReadObject(1, 0, SerializedFile::kReadOnMainThread, false, nullptr, texture);
    file.ReadObject(2, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
    Sprite* sprite = dynamic_cast<Sprite*>(object);
    ASSERT_NE(sprite, nullptr);
    // Ties path id 1 of this file to the loaded texture. The sprite was read before this, so its
    // texture pointer is set by hand as well, and both are done before AwakeAfterLoad so that step
    // finds the texture.
    references.GetTable().Bind(0, 1, texture->GetInstanceID());
    sprite->GetTexturePPtr() = static_cast<Texture2D*>(texture);
    sprite->AwakeAfterLoad(0);
    const SpriteRenderData& rd = sprite->GetRenderData();
    ASSERT_EQ(rd.vertices.size(), 4u);
    ASSERT_EQ(rd.indices.size(), 6u);
    // The pivot is the rectangle's bottom-left pixel corner (1, 0) of the 2x2 texture.
    EXPECT_FLOAT_EQ(rd.vertices[0].pos.y, 1.0f);
    // Vertex 0 is the upper left corner and vertex 3 the lower right. Positions are pixels from
    // the pivot divided by "pixelsToUnits": the top is 2 / 2 = 1 and the right side 1 / 2 = 0.5.
    EXPECT_FLOAT_EQ(rd.vertices[3].pos.x, 0.5f);
    // Texture coordinates are fractions of the whole texture, not of the rectangle: the left side
    // is 1 / 2 = 0.5 and the right side (1 + 1) / 2 = 1.
    EXPECT_FLOAT_EQ(rd.vertices[0].uv.x, 0.5f);
    EXPECT_FLOAT_EQ(rd.vertices[0].uv.y, 1.0f);
    EXPECT_FLOAT_EQ(rd.vertices[3].uv.x, 1.0f);
    EXPECT_FLOAT_EQ(rd.vertices[3].uv.y, 0.0f);
    // The pivot measured from the rectangle's middle, in pixels: (0 - 0.5) * 1 = -0.5. In units it
    // would be -0.25.
    EXPECT_FLOAT_EQ(sprite->GetOffset().x, -0.5f);
    // The sprite goes before the texture it points to, so it is not left with a pointer to a
    // deleted object.
    Object::Delete(object);
    Object::Delete(texture);

    // The width is 0 here, which leaves no area to make a quad of.
    const std::vector<std::string> errors = Build(
        R"({"objects": [{"pathID": 1, "class": "Sprite", "sprite": {"texture": {"m_FileID": 0, "m_PathID": 1}, "rect": [0, 0, 0, 2]}}]})",
        folder / "bad");
    EXPECT_TRUE(AnyContains(errors, "objects[0].sprite: \"rect\" must be [x, y, width, height]"));
}
// A render texture has no "image" member: its size and formats are plain fields, and those the
// source leaves out keep the class's defaults. The fields hold no references, so no reference
// table is set up.
TEST_F(TextureSourceTest, RenderTextureBuildsFromItsFieldsAndLoads)
{
    const std::string output = folder / "targets";
    const std::string source =
        R"({"objects": [{"pathID": 3, "class": "RenderTexture", "fields": {"m_Name": "Mirror",
        "m_Width": 128, "m_Height": 64, "m_AntiAliasing": 2, "m_ColorFormat": 4}}]})";
    ASSERT_EQ(Build(source, output), std::vector<std::string>());
    SerializedFile file;
    ASSERT_TRUE(file.OpenFromDisk(output, nullptr, 4096, 2, 0, 0));
    Object* object = nullptr;
    file.ReadObject(3, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
    RenderTexture* texture = dynamic_cast<RenderTexture*>(object);
    ASSERT_NE(texture, nullptr);
    texture->AwakeAfterLoad(0);
    EXPECT_EQ(texture->GetWidth(), 128);
    EXPECT_EQ(texture->GetHeight(), 64);
    EXPECT_EQ(texture->GetAntiAliasing(), 2);
    EXPECT_EQ(texture->GetColorFormat(), 4);
    EXPECT_EQ(texture->GetDepthFormat(), 2); // the class's default
    // Also a default; the value 1 is clamp, as in the atlas tests below.
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    Object::Delete(object);
}
} // namespace

namespace
{
// Atlas sources: two images of one colour each, packed side by side.
struct AtlasSourceTest : TextureSourceTest
{
    // The two images differ in shape as well as colour, 4 x 4 and 8 x 2, so swapped rectangles are
    // caught by their sizes.
    void SetUp() override
    {
        TextureSourceTest::SetUp();
        WriteImage("red.png", 4, 4, 255, 0, 0);
        WriteImage("green.png", 8, 2, 0, 255, 0);
    }
    void WriteImage(const char* name, int w, int h, uint8_t r, uint8_t g, uint8_t b)
    {
        Image image(w, h, kTexFormatRGBA32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The rows are written in storage order without a flip, which is fine only because
                // the whole image is one colour.
                uint8_t* p = image.GetRowPtr(y) + x * 4;
                p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
            }
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(EncodeImagePNG(image, bytes));
        ASSERT_TRUE(WriteWholeFile(bytes.data(), bytes.size(), folder / name));
    }
    // Both arguments are raw JSON objects. The atlas texture has path id 1 and the sprite path id
    // 2, so a sprite reference to 1 means the atlas and one to 2 means the sprite itself.
    static std::string Source(const std::string& atlas, const std::string& sprite)
    {
        return R"({"objects": [{"pathID": 1, "class": "Texture2D", "atlas": )" + atlas +
               R"(, "fields": {"m_Name": "atlas"}}, {"pathID": 2, "class": "Sprite", "sprite": )" + sprite +
               R"(, "fields": {"m_Name": "s"}}]})";
    }
};

// The sprites name an image by "atlasImage" and give no rectangle; the builder has to fill that in
// from where it packed the image.
TEST_F(AtlasSourceTest, ImagesArePackedAndSpritesTakeTheirRectangles)
{
    const std::string output = folder / "atlas";
    const std::string source = R"({"objects": [
        {"pathID": 1, "class": "Texture2D", "atlas": {"files": ["red.png", "green.png"], "padding": 1},
         "fields": {"m_Name": "atlas"}},
        {"pathID": 2, "class": "Sprite", "sprite": {"texture": {"m_FileID": 0, "m_PathID": 1}, "atlasImage": "red.png"}},
        {"pathID": 3, "class": "Sprite", "sprite": {"texture": {"m_FileID": 0, "m_PathID": 1}, "atlasImage": "green.png"}}]})";
    ASSERT_EQ(Build(source, output), std::vector<std::string>());
    SerializedFile file;
    ASSERT_TRUE(file.OpenFromDisk(output, nullptr, 4096, 2, 0, 0));
    ScopedReferenceTable references;
    Object* objects[3] = {};
    for (int i = 0; i < 3; ++i)
        file.ReadObject(i + 1, 0, SerializedFile::kReadOnMainThread, false, nullptr, objects[i]);
    Texture2D* atlas = dynamic_cast<Texture2D*>(objects[0]);
    ASSERT_NE(atlas, nullptr);
    // The format when an atlas source names none.
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    std::vector<uint8_t> rgba(size_t(atlas->GetDataWidth() * atlas->GetDataHeight() * 4));
    // The stored format is ARGB32, so the level is read as RGBA to have red, green, blue and alpha
    // at offsets 0 to 3 in the checks below.
    ASSERT_TRUE(atlas->ReadMipLevelRGBA32(0, rgba.data()));
    const struct
    {
        int w, h;
        // Blue is left out, as both images have none. The entries are in the order of the sprites,
        // objects[1] and objects[2].
        uint8_t r, g;
    } images[] = {{4, 4, 255, 0}, {8, 2, 0, 255}};
    Rectf rects[2];
    for (int i = 0; i < 2; ++i)
    {
        Sprite* sprite = dynamic_cast<Sprite*>(objects[i + 1]);
        ASSERT_NE(sprite, nullptr);
        rects[i] = sprite->GetRect();
        EXPECT_EQ(rects[i].width, float(images[i].w)) << i;
        EXPECT_EQ(rects[i].height, float(images[i].h)) << i;
        // Every pixel of the rectangle is the image's colour.
        for (int y = int(rects[i].y); y < int(rects[i].y + rects[i].height); ++y)
            for (int x = int(rects[i].x); x < int(rects[i].x + rects[i].width); ++x)
            {
                // The rectangle's y is used as the row number directly, because both count from
                // the bottom.
                const uint8_t* p = &rgba[size_t((y * atlas->GetDataWidth() + x) * 4)];
                ASSERT_TRUE(p[0] == images[i].r && p[1] == images[i].g && p[3] == 255)
                    << i << " at " << x << ", " << y;
            }
    }
    // Apart by at least the padding.
    const bool apart =
        rects[0].x + rects[0].width + 1 <= rects[1].x || rects[1].x + rects[1].width + 1 <= rects[0].x ||
        rects[0].y + rects[0].height + 1 <= rects[1].y || rects[1].y + rects[1].height + 1 <= rects[0].y;
    EXPECT_TRUE(apart);
    for (Object* object : objects)
        Object::Delete(object);
}

// Each image keeps a border of its own outermost pixels ("extrude", 2 unless given), so that a
// filter that samples past a sprite's edge finds the sprite there; the atlas clamps unless its
// fields say otherwise. Without a border the pixels beside a sprite are the clear gap.
TEST_F(AtlasSourceTest, SpritesKeepAnExtrudedBorderAndTheAtlasClamps)
{
    const struct
    {
        // The text goes into the JSON right after a comma, while "fields" follows a finished
        // member and so brings its own leading comma when it isn't empty.
        const char* members;
        const char* fields;
        // The values to expect: the width of the extruded border, and the wrap mode, where 1 is
        // clamp. The first case gives no "extrude" and so checks the default of 2, the second
        // overrides the wrap mode, and the third turns the border off.
        int border, wrap;
    } cases[] = {{R"("padding": 1)", "", 2, 1},
                 {R"("padding": 2, "extrude": 1)", R"(, "m_TextureSettings": {"m_WrapMode": 0})", 1, 0},
                 {R"("padding": 2, "extrude": 0)", "", 0, 1}};
    for (const auto& c : cases)
    {
        const std::string output = folder / "extruded";
        // The first piece is made a std::string because two C strings can't be joined with +.
        const std::string source = std::string(R"({"objects": [
            {"pathID": 1, "class": "Texture2D", "atlas": {"files": ["red.png", "green.png"], )") +
                                   c.members + R"(}, "fields": {"m_Name": "atlas")" + c.fields + R"(}},
            {"pathID": 2, "class": "Sprite", "sprite": {"texture": {"m_FileID": 0, "m_PathID": 1}, "atlasImage": "red.png"}},
            {"pathID": 3, "class": "Sprite", "sprite": {"texture": {"m_FileID": 0, "m_PathID": 1}, "atlasImage": "green.png"}}]})";
        ASSERT_EQ(Build(source, output), std::vector<std::string>()) << c.members;
        SerializedFile file;
        ASSERT_TRUE(file.OpenFromDisk(output, nullptr, 4096, 2, 0, 0));
        // The file, the table and the objects belong to one round of the loop; the next round
        // builds to the same path.
        ScopedReferenceTable references;
        Object* objects[3] = {};
        for (int i = 0; i < 3; ++i)
            file.ReadObject(i + 1, 0, SerializedFile::kReadOnMainThread, false, nullptr, objects[i]);
        Texture2D* atlas = dynamic_cast<Texture2D*>(objects[0]);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->GetSettings().m_WrapMode, c.wrap) << c.members;
        const int W = atlas->GetDataWidth(), H = atlas->GetDataHeight();
        std::vector<uint8_t> rgba(size_t(W * H * 4));
        ASSERT_TRUE(atlas->ReadMipLevelRGBA32(0, rgba.data()));
        // The red value of each image. Green is 255 minus it, so one number describes both images.
        const uint8_t reds[2] = {255, 0};
        for (int i = 0; i < 2; ++i)
        {
            Sprite* sprite = dynamic_cast<Sprite*>(objects[i + 1]);
            ASSERT_NE(sprite, nullptr);
            const Rectf r = sprite->GetRect();
            const int x0 = int(r.x), y0 = int(r.y), x1 = int(r.x + r.width), y1 = int(r.y + r.height);
            // The ring of `border` pixels around the rectangle is the image's colour; the ring just
            // beyond it, where it lies inside the atlas, is not (the gap, or another image).
            for (int y = y0 - c.border - 1; y < y1 + c.border + 1; ++y)
                for (int x = x0 - c.border - 1; x < x1 + c.border + 1; ++x)
                {
                    // Images may be packed against the atlas edge, where part of the outer ring
                    // doesn't exist.
                    if (x < 0 || y < 0 || x >= W || y >= H)
                        continue;
                    // True just for the outermost pixels of the loop. In the red example those are
                    // the columns x0 - 3 and x0 + 6 and the matching rows; with a border of 0 they
                    // touch the rectangle itself.
                    const bool ring =
                        x < x0 - c.border || y < y0 - c.border || x >= x1 + c.border || y >= y1 + c.border;
                    const uint8_t* p = &rgba[size_t((y * W + x) * 4)];
                    // Alpha counts as well, so a clear pixel is not taken for the image's colour.
                    const bool same = p[0] == reds[i] && p[1] == 255 - reds[i] && p[3] == 255;
                    // One comparison checks both directions: a border that is too narrow fails
                    // inside the ring, and one that is too wide fails on it.
                    EXPECT_EQ(same, !ring) << c.members << ": image " << i << " at " << x << ", " << y;
                }
        }
        for (Object* object : objects)
            Object::Delete(object);
    }
}

// Each case pairs a bad atlas with a good sprite or the reverse, so the fault is on one side. The
// sprite's "atlasImage" is looked up among the atlas's files, which is why a file listed twice is
// refused.
TEST_F(AtlasSourceTest, BadAtlasSourcesAreErrors)
{
    const std::string sprite = R"({"texture": {"m_FileID": 0, "m_PathID": 1}, "atlasImage": "red.png"})";
    const std::string atlas = R"({"files": ["red.png"]})";
    struct Case
    {
        // For the case that doesn't fit, green.png alone is as wide as the limit of 8. With the
        // default border of 2 on each side it needs 8 + 2 + 2 = 12, before any padding.
        std::string source, error;
    } cases[] = {
        {Source(R"({"files": []})", sprite), "\"files\" must list 1 to"},
        {Source(R"({"files": ["red.png", "red.png"]})", sprite), "\"red.png\" is listed twice"},
        {Source(R"({"files": ["../red.png"]})", sprite), "must not leave the source's folder"},
        {Source(R"({"files": ["texture.json"]})", sprite), "not a PNG or JPEG image"},
        {Source(R"({"files": ["red.png"], "padding": -1})", sprite), "\"padding\" must be a whole number"},
        {Source(R"({"files": ["red.png"], "maxSize": 100000})", sprite),
         "\"maxSize\" must be a whole number"},
        {Source(R"({"files": ["red.png"], "extrude": 9})", sprite),
         "\"extrude\" must be a whole number from 0 to 8"},
        {Source(R"({"files": ["green.png"], "maxSize": 8, "padding": 4})", sprite), "do not fit an atlas"},
        {Source(R"({"files": ["red.png"], "mipmap": true})", sprite), "unknown member \"mipmap\""},
        {Source(atlas, R"({"texture": {"m_FileID": 0, "m_PathID": 1}, "atlasImage": "green.png"})"),
         "\"green.png\" is no image of the atlas"},
        {Source(atlas, R"({"texture": {"m_FileID": 0, "m_PathID": 2}, "atlasImage": "red.png"})"),
         "needs a texture of this file with an atlas"},
        {Source(
             atlas,
             R"({"texture": {"m_FileID": 0, "m_PathID": 1}, "atlasImage": "red.png", "rect": [0, 0, 1, 1]})"),
         "in place of \"rect\""},
        {R"({"objects": [{"pathID": 1, "class": "TextAsset", "atlas": {"files": ["red.png"]}}]})",
         "only textures take an atlas"},
    };
    for (const Case& c : cases)
    {
        const std::vector<std::string> errors = Build(c.source, folder / "out");
        // Just the reason is checked here, not the place in the source, as some errors concern the
        // atlas and others the sprite.
        EXPECT_TRUE(AnyContains(errors, c.error)) << c.error << " / " << (errors.empty() ? "" : errors[0]);
    }
}
} // namespace
