/*
 * Builds texture fields from image files named in a content source, and sums up such fields as
 * short text. ExpandTextureImage checks the request, decodes the file through DecodeSourceImage,
 * converts the pixels to the chosen format, adds mip levels if wanted and hands the buffer to
 * SetTexturePixelFields, which stores it as hex. SummarizeTexturePixels goes the other way,
 * reading the hex back to replace it with sizes and averages. DecodeSourceImage also serves the
 * terrain source for its height and count pictures.
 */
#include "Tools/ContentTool/TextureSource.h"

#include <filesystem>
#include <vector>

#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Core/Utilities/HexText.h"
#include "Runtime/Shaders/Textures/Image.h"
#include "Runtime/Shaders/Textures/ImageDecoder.h"

namespace fs = std::filesystem;

namespace
{
// The largest texture edge the engine creates.
constexpr int kMaxSourceImageSize = 10000;

struct FormatName
{
    int format;
    const char* name;
};
// Read in both directions: names from a source become format values, and format values become
// names in the summary. A format added here is therefore accepted in sources and described in
// summaries at once.
const FormatName kSourceFormats[] = {
    {kTexFormatAlpha8, "Alpha8"}, {kTexFormatARGB4444, "ARGB4444"}, {kTexFormatRGB24, "RGB24"},
    {kTexFormatRGBA32, "RGBA32"}, {kTexFormatARGB32, "ARGB32"},     {kTexFormatRGB565, "RGB565"},
    {kTexFormatBGR24, "BGR24"},   {kTexFormatRGBA4444, "RGBA4444"}, {kTexFormatBGRA32, "BGRA32"},
};

// The match is exact, case included. 0 means an unknown name, so an entry whose format value is 0
// could not be told from a failure.
int FormatFromName(const std::string& name)
{
    for (const FormatName& entry : kSourceFormats)
        if (name == entry.name)
            return entry.format;
    return 0;
}

// Only files in the source's folder or below it: a source cannot reach elsewhere.
bool ResolveImagePath(const std::string& folder, const std::string& file, fs::path& path, std::string& error)
{
    const fs::path relative(file);
    if (file.empty() || relative.is_absolute())
    {
        error = "\"file\" must be a path relative to the source's folder";
        return false;
    }
    // Parts are compared whole, so "a..b.png" passes, while "sub/../b.png" is refused even though
    // it would end up back in the folder.
    for (const fs::path& part : relative)
        if (part == "..")
        {
            error = "\"file\" must not leave the source's folder";
            return false;
        }
    path = fs::path(folder) / relative;
    return true;
}
} // namespace

// Leaves a message in error on every failure, led by the full path when the file was found
// unreadable or could not be decoded. The content decides the type, not the file extension: JPEG
// is tried first, then PNG, and only the failure of both is an error.
bool DecodeSourceImage(const std::string& sourceFolder, const std::string& file, Image& decoded,
                       std::string& error)
{
    fs::path path;
    if (!ResolveImagePath(sourceFolder, file, path, error))
        return false;
    std::string bytes;
    if (!ReadWholeFile(bytes, path.string()))
    {
        error = path.string() + ": cannot be read";
        return false;
    }
    // Points into bytes, which must stay alive and unchanged until both loaders have had their
    // try.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // A source image must be whole: a damaged or truncated one is refused, not built as it reads.
    if (!LoadJPEGIntoImage(decoded, data, bytes.size(), kMaxSourceImageSize, kImageDamageRefused) &&
        !LoadPNGIntoImage(decoded, data, bytes.size(), kMaxSourceImageSize, kImageDamageRefused))
    {
        error = path.string() + ": not a PNG or JPEG image this system can read, or damaged or truncated";
        return false;
    }
    return true;
}

// Returns null for a format outside the table, so callers have to test the result before using it
// as text.
const char* TextureFormatSourceName(int format)
{
    for (const FormatName& entry : kSourceFormats)
        if (entry.format == format)
            return entry.name;
    return nullptr;
}

bool ExpandTextureImage(const Json& image, const std::string& sourceFolder, Json& fields, std::string& error)
{
    if (!image.is_object())
    {
        error = "expected {\"file\": ..., \"format\": ..., \"mipmap\": ...}";
        return false;
    }
    // Unknown members are refused by name, so a misspelt "mipmaps" is reported instead of being
    // silently ignored.
    for (auto it = image.begin(); it != image.end(); ++it)
        if (it.key() != "file" && it.key() != "format" && it.key() != "mipmap")
        {
            error = "unknown member \"" + it.key() + "\" (expected \"file\", \"format\" and \"mipmap\")";
            return false;
        }
    // A missing "file" becomes a null value, which the type test below refuses with the same
    // message as a wrong type. The other two have working defaults: RGBA32 and no mip levels.
    const Json file = image.value("file", Json());
    const Json formatName = image.value("format", Json("RGBA32"));
    const Json mipmap = image.value("mipmap", Json(false));
    if (!file.is_string() || !formatName.is_string() || !mipmap.is_boolean())
    {
        error = "\"file\" and \"format\" are strings, \"mipmap\" is true or false";
        return false;
    }
    const int format = FormatFromName(formatName.get<std::string>());
    if (format == 0)
    {
        error = "unknown format \"" + formatName.get<std::string>() + "\"";
        return false;
    }
    Image decoded;
    if (!DecodeSourceImage(sourceFolder, file.get<std::string>(), decoded, error))
        return false;
    const int width = decoded.GetWidth(), height = decoded.GetHeight();
    const bool mips = mipmap.get<bool>();
    const int64_t imageSize =
        mips ? CalculateImageMipMapSize(width, height, format) : CalculateImageSize(width, height, format);
    // The 16 extra bytes lie beyond imageSize and do not reach the fields, because only imageSize
    // bytes are turned into hex.
    std::vector<uint8_t> pixels(size_t(imageSize) + 16, 0);
    // A view over the start of pixels, not a buffer of its own: the blit converts straight into
    // the final data. The mip levels are made from this level, so the blit has to come first.
    ImageReference level0(width, height, GetRowSize(width, format), format, pixels.data());
    ImageReference::BlitImage(level0, decoded, kBlitNoScale);
    if (mips)
        CreateMipMap(pixels.data(), width, height, 1, format);
    SetTexturePixelFields(fields, width, height, format, mips, pixels.data(), imageSize);
    return true;
}

// Writes the size, format and pixel members together so that they agree with each other. The
// pixels must hold at least imageSize bytes, mip levels included; the hex text is twice that long.
void SetTexturePixelFields(Json& fields, int width, int height, int format, bool mipmap, const uint8_t* pixels,
                           int64_t imageSize)
{
    fields["m_Width"] = width;
    fields["m_Height"] = height;
    fields["m_CompleteImageSize"] = imageSize;
    fields["m_TextureFormat"] = format;
    fields["m_MipMap"] = mipmap;
    fields["m_ImageCount"] = 1;
    fields["m_TextureDimension"] = 2;
    fields["image data"] = BytesToHex(pixels, size_t(imageSize));
}

// Replaces the pixel data in fields for good, so it suits output meant for reading, not for
// building. Fields without a text "image data" are left untouched.
void SummarizeTexturePixels(Json& fields)
{
    const auto found = fields.find("image data");
    if (found == fields.end() || !found->is_string())
        return;
    // A reference into fields, valid only until the summary is assigned over it, which is why that
    // assignment is the last step.
    const std::string& hex = found->get_ref<const std::string&>();
    const size_t length = hex.size() / 2;
    std::string summary = std::to_string(length) + " bytes";
    const int width = fields.value("m_Width", 0), height = fields.value("m_Height", 0);
    const int format = fields.value("m_TextureFormat", 0);
    const int64_t level0 = CalculateImageSize(width, height, format);
    const char* name = TextureFormatSourceName(format);
    // Pixels are described only if the format has a name and the data holds a complete level 0;
    // the decoding below would otherwise read past the hex text. Failing that, the summary is just
    // the byte count.
    if (name && width > 0 && height > 0 && level0 > 0 && uint64_t(level0) <= length)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(level0));
        HexToBytes(hex.c_str(), bytes.size(), bytes.data());
        Image rgba(width, height, kTexFormatRGBA32);
        ImageReference::BlitImage(
            rgba, ImageReference(width, height, GetRowSize(width, format), format, bytes.data()),
            kBlitNoScale);
        // 64 bits are needed: a picture of 10000 x 10000 pixels can add up to 25,500,000,000 in
        // one channel.
        uint64_t sum[4] = {};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c)
                    sum[c] += rgba.GetRowPtr(y)[x * 4 + c];
        const uint64_t count = uint64_t(width) * uint64_t(height);
        const uint8_t* first = rgba.GetImageData();
        char text[200];
        // The means are cut to whole numbers, so an average of 127.9 prints as 127. The pixel
        // called bottom-left is the first one of row 0.
        snprintf(text, sizeof(text),
                 "; level 0 %dx%d %s; mean RGBA (%d, %d, %d, %d); bottom-left (%d, %d, %d, %d)", width,
                 height, name, int(sum[0] / count), int(sum[1] / count), int(sum[2] / count),
                 int(sum[3] / count), first[0], first[1], first[2], first[3]);
        summary += text;
    }
    *found = summary;
}
