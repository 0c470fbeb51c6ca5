#include "Runtime/Shaders/Textures/ImageDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// jerror.h after jpeglib.h: it needs the library types.
#include <jerror.h>
#include <png.h>
#include <zlib.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
// Decoding budgets. A file's declared size is only believed as far as its bytes can back it:
// a few hundred bytes must not make the decoder allocate gigabytes and spend a minute filling
// them. Whatever the bytes, an image up to this many pixels is always allowed.
constexpr uint64_t kFreePixels = 1024 * 1024;
// Deflate never expands data by more than this: a PNG's pixel data needs at least its size
// divided by this in compressed bytes.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Every 8x8 block of every component costs at least one bit in a Huffman-coded scan.
constexpr uint64_t kJpegBlocksPerByte = 8;
// Each scan of a progressive JPEG is a pass over its blocks; encoders write about ten.
constexpr int kMaxJpegScans = 100;
// The largest decompressed ancillary PNG chunk kept (the decoder keeps none but the gamma).
constexpr uint32_t kMaxPngAncillaryBytes = 1u << 20;

void ReportTooLarge(const char* kind, unsigned width, unsigned height, int maxSize)
{
    char message[160];
    snprintf(message, sizeof message, "%s image of %ux%u is larger than the maximum texture size %d", kind,
             width, height, maxSize);
    ErrorString(message);
}

void ReportUnbacked(const char* kind, unsigned width, unsigned height, size_t length)
{
    char message[200];
    snprintf(message, sizeof message, "%s image of %ux%u cannot be held in %zu bytes: it is refused", kind,
             width, height, length);
    ErrorString(message);
}

// ---- JPEG ----
struct JpegError
{
    jpeg_error_mgr manager;
    jmp_buf jump;
    void (*emitMessage)(j_common_ptr, int);
};

// A warning is damage the library read past; where damage is refused it ends the decode.
void JpegWarningRefused(j_common_ptr info, int level)
{
    if (level < 0)
        (*info->err->error_exit)(info);
    ((JpegError*)info->err)->emitMessage(info, level);
}

// Stops a progressive file whose scans would make the decoder pass over its blocks without end.
void JpegProgress(j_common_ptr info)
{
    j_decompress_ptr decompress = (j_decompress_ptr)info;
    if (info->is_decompressor && decompress->input_scan_number > kMaxJpegScans)
    {
        info->err->msg_code = JERR_BAD_SCAN_SCRIPT;
        (*info->err->error_exit)(info);
    }
}

// True when the blocks of all components, as the header declares them, fit the budget.
bool JpegBlocksBacked(const jpeg_decompress_struct& info, size_t length)
{
    uint64_t blocks = 0;
    for (int i = 0; i < info.num_components; ++i)
        blocks += uint64_t(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
    const uint64_t pixels = uint64_t(info.image_width) * info.image_height;
    return pixels <= kFreePixels || blocks <= kJpegBlocksPerByte * length;
}

void JpegFatal(j_common_ptr info)
{
    (*info->err->output_message)(info);
    longjmp(((JpegError*)info->err)->jump, 1);
}

void JpegOutputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    WarningString(text);
}

// The whole memory block is the first buffer; past its end the decoder gets an end-of-image
// marker, so truncated data ends early with one warning instead of failing.
struct MemorySource
{
    jpeg_source_mgr manager;
    JOCTET eoi[2];
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info)
{
    MemorySource* source = (MemorySource*)info->src;
    WARNMS(info, JWRN_JPEG_EOF);
    source->eoi[0] = 0xFF;
    source->eoi[1] = JPEG_EOI;
    source->manager.next_input_byte = source->eoi;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    while (count > (long)source->bytes_in_buffer)
    {
        count -= (long)source->bytes_in_buffer;
        FillInputBuffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= (size_t)count;
}

void AttachMemorySource(j_decompress_ptr info, const uint8_t* bytes, size_t length)
{
    MemorySource* source =
        (MemorySource*)(*info->mem->alloc_small)((j_common_ptr)info, JPOOL_PERMANENT, sizeof(MemorySource));
    source->manager.init_source = InitSource;
    source->manager.fill_input_buffer = FillInputBuffer;
    source->manager.skip_input_data = SkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = TermSource;
    source->manager.next_input_byte = bytes;
    source->manager.bytes_in_buffer = length;
    info->src = &source->manager;
}

// ---- PNG ----
struct PngMemoryReader
{
    const uint8_t* bytes;
    size_t length;
    size_t position;
};

void PngRead(png_structp png, png_bytep out, png_size_t count)
{
    PngMemoryReader* reader = (PngMemoryReader*)png_get_io_ptr(png);
    if (count > reader->length - reader->position)
        png_error(png, "read past the end of the data");
    memcpy(out, reader->bytes + reader->position, count);
    reader->position += count;
}

// Walks the chunks the bytes hold before the library sees them: every chunk must lie inside the
// data and the data must reach the end chunk. Answers the bytes of compressed pixel data; false,
// with the problem reported, otherwise.
bool ScanPngChunks(const uint8_t* bytes, size_t length, uint64_t& compressed)
{
    auto read32 = [](const uint8_t* p)
    { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); };
    compressed = 0;
    for (size_t at = 8; length - at >= 12;)
    {
        const uint32_t size = read32(bytes + at);
        const uint8_t* type = bytes + at + 4;
        if (size > 0x7FFFFFFFu || size > length - at - 12)
        {
            char message[160];
            snprintf(message, sizeof message, "PNG chunk '%.4s' declares %u bytes, but only %zu remain",
                     (const char*)type, size, length - at - 12);
            ErrorString(message);
            return false;
        }
        if (memcmp(type, "IDAT", 4) == 0)
            compressed += size;
        else if (memcmp(type, "IEND", 4) == 0)
            return true;
        at += 12 + size_t(size);
    }
    return false;
}

void PngWarning(png_structp, png_const_charp) {}
// A warning is damage the library read past; where damage is refused it ends the decode.
void PngWarningRefused(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWrite(png_structp png, png_bytep data, png_size_t count)
{
    std::vector<uint8_t>* out = (std::vector<uint8_t>*)png_get_io_ptr(png);
    out->insert(out->end(), data, data + count);
}
void PngFlush(png_structp) {}
} // namespace

bool LoadJPEGIntoTarget(ImageDecodeTarget& target, const uint8_t* bytes, size_t length, int maxSize,
                        ImageDamage damage)
{
    if (!bytes || length < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFatal;
    error.manager.output_message = JpegOutputMessage;
    error.emitMessage = error.manager.emit_message;
    if (damage == kImageDamageRefused)
        error.manager.emit_message = JpegWarningRefused;
    if (setjmp(error.jump))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_progress_mgr progress = {};
    progress.progress_monitor = JpegProgress;
    info.progress = &progress;
    AttachMemorySource(&info, bytes, length);
    jpeg_read_header(&info, TRUE);
    if ((int64_t)info.image_width > maxSize || (int64_t)info.image_height > maxSize)
    {
        ReportTooLarge("JPEG", info.image_width, info.image_height, maxSize);
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (!JpegBlocksBacked(info, length))
    {
        ReportUnbacked("JPEG", info.image_width, info.image_height, length);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    if (components != 1 && components != 3)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const int width = (int)info.output_width, height = (int)info.output_height;
    ImageReference* image = target.Prepare(width, height, kTexFormatRGB24);
    if (!image || !image->GetImageData())
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JSAMPARRAY line = (*info.mem->alloc_sarray)((j_common_ptr)&info, JPOOL_IMAGE, width * components, 1);
    while (info.output_scanline < info.output_height)
    {
        const int k = (int)info.output_scanline;
        jpeg_read_scanlines(&info, line, 1);
        uint8_t* row = image->GetRowPtr(height - 1 - k);
        if (components == 3)
            memcpy(row, line[0], (size_t)width * 3);
        else
            for (int x = 0; x < width; ++x)
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = line[0][x];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool LoadPNGIntoTarget(ImageDecodeTarget& target, const uint8_t* bytes, size_t length, int maxSize,
                       ImageDamage damage)
{
    uint64_t compressed = 0;
    if (!bytes || length < 8 || png_sig_cmp(bytes, 0, 8) != 0 || !ScanPngChunks(bytes, length, compressed))
        return false;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError,
                               damage == kImageDamageTolerated ? PngWarning : PngWarningRefused);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    png_bytep* volatile rows = nullptr;
    PngMemoryReader reader = {bytes, length, 0};
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (rows)
            VANTU_FREE(kMemTexture, rows);
        return false;
    }
    png_set_read_fn(png, &reader, PngRead);
    // Only the gamma chunk is used: every other ancillary chunk is skipped unread, and what the
    // library keeps of one is bounded. Pixel data that ends before the image does is an error.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static const png_byte kKeptChunks[] = {'g', 'A', 'M', 'A', '\0'};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kKeptChunks, 1);
    png_set_chunk_malloc_max(png, kMaxPngAncillaryBytes);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if ((int64_t)width > maxSize || (int64_t)height > maxSize)
    {
        ReportTooLarge("PNG", width, height, maxSize);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The pixels as stored, without the filter bytes, are what the compressed data must give; and
    // however few bits a pixel has, each one decoded costs a byte of compressed data per
    // kMaxDeflateRatio pixels, which bounds what the decode allocates and spends.
    const uint64_t pixels = uint64_t(width) * height;
    if (pixels > kFreePixels &&
        std::max(uint64_t(png_get_rowbytes(png, info)) * height, pixels) > kMaxDeflateRatio * compressed)
    {
        ReportUnbacked("PNG", width, height, length);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE || (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) ||
        png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_swap_alpha(png);
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (size_t)width * 4)
        png_error(png, "unexpected row size");

    ImageReference* image = target.Prepare((int)width, (int)height, kTexFormatARGB32);
    if (!image || !image->GetImageData())
        png_error(png, "no memory for the image");
    rows = (png_bytep*)VANTU_MALLOC(kMemTexture, sizeof(png_bytep) * height);
    for (png_uint_32 k = 0; k < height; ++k)
        rows[k] = image->GetRowPtr((int)(height - 1 - k));
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    VANTU_FREE(kMemTexture, rows);
    return true;
}

namespace
{
// The decoded pixels go into an image of their own.
class OwnImageTarget : public ImageDecodeTarget
{
  public:
    explicit OwnImageTarget(Image& image) : m_Image(image) {}
    ImageReference* Prepare(int width, int height, int format) override
    {
        m_Image.SetImage(width, height, format, true);
        return &m_Image;
    }

  private:
    Image& m_Image;
};
} // namespace

bool LoadJPEGIntoImage(Image& image, const uint8_t* bytes, size_t length, int maxSize, ImageDamage damage)
{
    OwnImageTarget target(image);
    return LoadJPEGIntoTarget(target, bytes, length, maxSize, damage);
}

bool LoadPNGIntoImage(Image& image, const uint8_t* bytes, size_t length, int maxSize, ImageDamage damage)
{
    OwnImageTarget target(image);
    return LoadPNGIntoTarget(target, bytes, length, maxSize, damage);
}

void MakeErrorImage(Image& image)
{
    static const char* const kRows[8] = {"oooXXooo", "oooXXooo", "oooooooo", "oooXXooo",
                                         "ooooXXoo", "oXXooXXo", "oXXooXXo", "ooXXXXoo"};
    image.SetImage(8, 8, kTexFormatRGB24, true);
    for (int y = 0; y < 8 && image.GetImageData(); ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < 8; ++x)
        {
            const bool red = kRows[y][x] == 'X';
            row[3 * x] = 255;
            row[3 * x + 1] = red ? 0 : 255;
            row[3 * x + 2] = red ? 0 : 255;
        }
    }
}

bool LoadMemoryImageIntoImage(Image& image, const uint8_t* bytes, size_t length, int maxSize)
{
    if (LoadJPEGIntoImage(image, bytes, length, maxSize, kImageDamageTolerated) ||
        LoadPNGIntoImage(image, bytes, length, maxSize, kImageDamageTolerated))
        return true;
    MakeErrorImage(image);
    return false;
}

bool EncodeImagePNG(const ImageReference& source, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (!source.GetImageData())
        return false;
    const bool rgb = source.GetFormat() == kTexFormatRGB24 || source.GetFormat() == kTexFormatRGB565;
    const int format = rgb ? kTexFormatRGB24 : kTexFormatRGBA32;
    // Rows already in the written format go to the encoder as they are.
    Image copy;
    const ImageReference* rows = &source;
    if (source.GetFormat() != format)
    {
        copy.SetImage(source.GetWidth(), source.GetHeight(), format, false);
        if (!copy.GetImageData())
            return false;
        ImageReference::BlitImage(copy, source, kBlitNoScale);
        rows = &copy;
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        bytes.clear();
        return false;
    }
    // Room for a quarter of the raw rows up front, more than a rendered frame compresses to:
    // growing from a few kilobytes copied the output again and again. Pages never written are
    // never made resident.
    bytes.reserve(size_t(rows->GetHeight()) * size_t(rows->GetWidth()) * (rgb ? 3 : 4) / 4 + 4096);
    png_set_write_fn(png, &bytes, PngWrite, PngFlush);
    // Speed over size: the fastest level and one cheap filter instead of trying all five on
    // every row. The row above predicts rendered frames (flat areas, gradients, repeated tiles)
    // well, and the fast level's matching then finds long runs: measured on the game's frames,
    // faster and smaller than run-length matching alone.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, (png_uint_32)rows->GetWidth(), (png_uint_32)rows->GetHeight(), 8,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = rows->GetHeight() - 1; y >= 0; --y)
        png_write_row(png, rows->GetRowPtr(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return !bytes.empty();
}

bool EncodeImagePNGToString(const ImageReference& image, std::string& bytes)
{
    std::vector<uint8_t> data;
    const bool ok = EncodeImagePNG(image, data);
    bytes.assign(data.begin(), data.end());
    return ok;
}
