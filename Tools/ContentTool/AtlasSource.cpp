/*
 * Turns a source's atlas description into one packed image and a rectangle for each listed file.
 * PackAtlasSource checks the members, decodes the files into temporary textures widened by the
 * extruded border, hands them to the engine's packer and reads back where each one landed.
 * ExpandAtlasTexture then writes the finished layout into a texture's fields, so it must run after
 * a pack that succeeded. A failed pack may leave the layout partly filled, and the caller has to
 * discard it.
 */
#include "Tools/ContentTool/AtlasSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Shaders/Textures/Image.h"
#include "Runtime/Shaders/Textures/TexturePacker.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Tools/ContentTool/ContentObject.h"
#include "Tools/ContentTool/TextureSource.h"

namespace
{
// An atlas edge the engine's devices all take.
constexpr int kMaxAtlasSize = 4096;
// More images than this are no atlas a source would write by hand.
constexpr size_t kMaxAtlasFiles = 1024;

// A missing member takes the fallback, which passes through the same range check. The comparison
// is made in 64 bits, so a number too large for an int is refused before it is narrowed. A
// fraction such as 2.0 is refused too, and value is set only on success.
bool ReadSize(const Json& atlas, const char* name, int fallback, int low, int high, int& value,
              std::string& error)
{
    const Json given = atlas.value(name, Json(fallback));
    if (!given.is_number_integer() || given.get<int64_t>() < low || given.get<int64_t>() > high)
    {
        error = std::string("\"") + name + "\" must be a whole number from " + std::to_string(low) + " to " +
                std::to_string(high);
        return false;
    }
    value = int(given.get<int64_t>());
    return true;
}

// Copies the outermost pixels of the image inside a border of `border` pixels out over that
// border, corners included: a filter that samples past a sprite's edge finds the sprite's own
// edge there, not its neighbour in the atlas or the clear gap between them.
void ExtrudeBorder(ImageReference& image, int border)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    // An image no larger than its two borders has no inner pixel to copy from.
    if (border <= 0 || w <= 2 * border || h <= 2 * border)
        return;
    const int pixel = 4; // RGBA32
    for (int y = 0; y < h; ++y)
    {
        // With a border of 2 and a height of 10, rows 0 and 1 copy row 2, and rows 8 and 9 copy
        // row 7. Inner rows map to themselves and are skipped.
        const int from = std::clamp(y, border, h - 1 - border);
        uint8_t* row = image.GetRowPtr(y);
        if (from != y)
            std::memcpy(row, image.GetRowPtr(from), size_t(w) * pixel);
    }
    // The columns come after the rows: the border rows are filled by now, so this pass gives the
    // corners the sprite's corner pixels.
    for (int y = 0; y < h; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < border; ++x)
        {
            std::memcpy(row + size_t(x) * pixel, row + size_t(border) * pixel, pixel);
            std::memcpy(row + size_t(w - 1 - x) * pixel, row + size_t(w - 1 - border) * pixel, pixel);
        }
    }
}
} // namespace

bool PackAtlasSource(const Json& atlas, const std::string& sourceFolder, AtlasLayout& layout,
                     std::string& error)
{
    if (!atlas.is_object())
    {
        error = "expected {\"files\": [...], \"padding\": ..., \"extrude\": ..., \"maxSize\": ...}";
        return false;
    }
    // A misspelled optional member would otherwise pass unnoticed and leave its default in force.
    for (auto it = atlas.begin(); it != atlas.end(); ++it)
        if (it.key() != "files" && it.key() != "padding" && it.key() != "extrude" && it.key() != "maxSize")
        {
            error = "unknown member \"" + it.key() +
                    "\" (expected \"files\", \"padding\", \"extrude\" and \"maxSize\")";
            return false;
        }
    int padding = 0, extrude = 0, maxSize = 0;
    if (!ReadSize(atlas, "padding", 2, 0, 64, padding, error) ||
        !ReadSize(atlas, "extrude", 2, 0, 8, extrude, error) ||
        !ReadSize(atlas, "maxSize", 1024, 8, kMaxAtlasSize, maxSize, error))
        return false;
    const Json files = atlas.value("files", Json());
    if (!files.is_array() || files.empty() || files.size() > kMaxAtlasFiles)
    {
        error = "\"files\" must list 1 to " + std::to_string(kMaxAtlasFiles) + " image files";
        return false;
    }
    std::vector<std::string> names;
    // The holders own the objects that the raw texture pointers refer to, so they must outlive the
    // packing and the size check after it.
    std::vector<std::unique_ptr<ContentObject>> holders;
    std::vector<Texture2D*> textures;
    for (const Json& file : files)
    {
        if (!file.is_string())
        {
            error = "\"files\" must list image files";
            return false;
        }
        const std::string name = file.get<std::string>();
        // The rectangles double as the record of names already seen, so the layout must come in
        // empty. Names are compared as written, and sprites later look them up by the same text.
        if (layout.rects.count(name))
        {
            error = "\"" + name + "\" is listed twice";
            return false;
        }
        Image decoded;
        if (!DecodeSourceImage(sourceFolder, name, decoded, error))
            return false;
        holders.push_back(std::make_unique<ContentObject>(ClassID_Texture2D));
        Texture2D* texture = static_cast<Texture2D*>(holders.back()->Get());
        const int w = decoded.GetWidth(), h = decoded.GetHeight();
        // The border is added on both sides: a 64 by 64 image with an extrude of 2 gets a 68 by 68
        // texture.
        if (!texture || !texture->InitTexture(w + 2 * extrude, h + 2 * extrude, kTexFormatRGBA32,
                                              kTextureInitKeepData, 1, 0))
        {
            error = name + ": no texture of its size can be made";
            return false;
        }
        ImageReference pixels;
        texture->GetImageReference(&pixels, 0, 0);
        ImageReference inner = pixels.ClipImage(extrude, extrude, w, h);
        ImageReference::BlitImage(inner, decoded, kBlitNoScale);
        ExtrudeBorder(pixels, extrude);
        // An empty placeholder marks the name as taken; the real rectangle is known only after
        // packing.
        layout.rects[name] = {};
        names.push_back(name);
        textures.push_back(texture);
    }
    ContentObject atlasHolder(ClassID_Texture2D);
    Texture2D* packed = static_cast<Texture2D*>(atlasHolder.Get());
    std::vector<Rectf> rects(textures.size());
    if (!packed || !PackDistinctTextures(packed, maxSize, int(textures.size()), textures.data(), rects.data(),
                                         padding, kTextureInitKeepData))
    {
        error = "the images do not fit an atlas of " + std::to_string(maxSize) + " pixels";
        return false;
    }
    layout.width = packed->GetDataWidth();
    layout.height = packed->GetDataHeight();
    // The packer gives rectangles as fractions of the atlas, in the order of the textures. A width
    // of 0.265625 in an atlas 256 wide is 68 pixels; rounding keeps a small float error from
    // truncating to 67.
    for (size_t i = 0; i < textures.size(); ++i)
    {
        // A packer that had to shrink an image leaves it no longer pixel for pixel: refused, so
        // that a sprite's rectangle is exactly its source image (inside its extruded border).
        const float w = std::round(rects[i].width * float(layout.width));
        const float h = std::round(rects[i].height * float(layout.height));
        if (int(w) != textures[i]->GetDataWidth() || int(h) != textures[i]->GetDataHeight())
        {
            error = "the images do not fit an atlas of " + std::to_string(maxSize) + " pixels at their size";
            return false;
        }
        // The stored rectangle leaves the border out: a 68 pixel wide texture placed at x 0 with
        // an extrude of 2 gives x 2 and width 64.
        layout.rects[names[i]] = {std::round(rects[i].x * float(layout.width)) + float(extrude),
                                  std::round(rects[i].y * float(layout.height)) + float(extrude),
                                  w - float(2 * extrude), h - float(2 * extrude)};
    }
    const uint8_t* data = packed->GetRawImageData();
    // The pixels are copied because the packed texture goes away with its holder on return.
    layout.pixels.assign(data, data + packed->GetCompleteImageSize());
    return true;
}

void ExpandAtlasTexture(const AtlasLayout& layout, Json& fields)
{
    SetTexturePixelFields(fields, layout.width, layout.height, kTexFormatARGB32, false, layout.pixels.data(),
                          int64_t(layout.pixels.size()));
    // An atlas clamps: a sprite at its edge would otherwise be filtered with the far side.
    Json& settings = fields["m_TextureSettings"];
    // The lookup above inserts a null when the settings are missing; that, or any other value that
    // is no object, becomes an empty object here.
    if (!settings.is_object())
        settings = Json::object();
    if (!settings.contains("m_WrapMode"))
        settings["m_WrapMode"] = 1;
}
