/*
 * Both encoders start from the same byte pattern, with four channels for PNG and three for JPEG,
 * and return the finished file in memory. The two direct decoders resize the caller's buffer to
 * the decoded size and write tightly packed rows into it, so a buffer passed in again keeps its
 * storage.
 */
#pragma once
// The images the texture benchmarks decode: a 1024x1024 picture with detail in every channel,
// encoded as PNG and JPEG, and the image libraries called directly into a buffer as the
// baseline of our decoding glue.
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/Shaders/Textures/ImageDecoder.h"

namespace ImageBenchFixtures
{
constexpr int kImageSize = 1024;

inline void FillPicture(Image& image)
{
    const int bpp = GetBytesFromTextureFormat(image.GetFormat());
    // Here x counts bytes, not pixels, so each channel gets its own value. Byte 100 of row 50 is
    // 700 + 150 + 156 = 1006, stored as 238.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth() * bpp; ++x)
            image.GetRowPtr(y)[x] = (uint8_t)((x * 7 + y * 3 + ((x * y) >> 5)) & 0xFF);
}

inline std::vector<uint8_t> MakePng()
{
    Image picture(kImageSize, kImageSize, kTexFormatRGBA32);
    FillPicture(picture);
    std::vector<uint8_t> png;
    EncodeImagePNG(picture, png);
    return png;
}

inline std::vector<uint8_t> MakeJpeg()
{
    Image picture(kImageSize, kImageSize, kTexFormatRGB24);
    FillPicture(picture);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // A null buffer of size zero makes jpeg_mem_dest allocate one itself, which the caller must
    // release with free.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = kImageSize;
    info.image_height = kImageSize;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; the quality follows because the
    // defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = picture.GetRowPtr((int)info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing writes out the remaining data and settles out and outSize, so the copy must come
    // later.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(out, out + outSize);
    free(out);
    return bytes;
}

inline bool DirectPng(const std::vector<uint8_t>& png, std::vector<uint8_t>& pixels)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return false;
    // Set between the two read calls, this requests the output layout, and PNG_IMAGE_SIZE depends
    // on it: 1024 x 1024 x 4 is 4194304 bytes.
    image.format = PNG_FORMAT_ARGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

inline bool DirectJpeg(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& pixels)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    // With the standard error manager a fatal decoding error exits the process instead of
    // returning here.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output dimensions are settled by jpeg_start_decompress. The cast widens the product
    // before it is multiplied out.
    pixels.resize((size_t)info.output_width * info.output_height * info.output_components);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row =
            pixels.data() + (size_t)info.output_scanline * info.output_width * info.output_components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace ImageBenchFixtures
