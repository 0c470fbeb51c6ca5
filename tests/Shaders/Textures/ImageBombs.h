#pragma once
// Small images that declare far more than their bytes hold, made from the codec fixtures: the
// decoders must refuse them before allocating what they declare.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CodecFixtures.h"

namespace ImageBombs
{
inline uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// A chunk with its CRC; declaredLength, when given, replaces the length field alone.
inline void AddChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data,
                     int64_t declaredLength = -1)
{
    Put32(out, declaredLength >= 0 ? uint32_t(declaredLength) : uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, Crc32(out.data() + start, out.size() - start));
}

inline std::vector<uint8_t> Header(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> ihdr;
    Put32(ihdr, width);
    Put32(ihdr, height);
    for (uint8_t byte : {8, 6, 0, 0, 0}) // 8-bit RGBA, not interlaced
        ihdr.push_back(byte);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    AddChunk(png, "IHDR", ihdr);
    return png;
}

// A zlib stream of one stored block of zero bytes: valid, and far too short for the image.
inline std::vector<uint8_t> ShortPixelData()
{
    return {0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0, 0, 0, 0, 0x00, 0x04, 0x00, 0x01};
}

// An RGBA image of width x height whose pixel data is a few bytes.
inline std::vector<uint8_t> PixelBombPng(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png = Header(width, height);
    AddChunk(png, "IDAT", ShortPixelData());
    AddChunk(png, "IEND", {});
    return png;
}

// A 16x16 image whose chunk of the given type declares about 2 GB and holds a few bytes.
inline std::vector<uint8_t> HugeChunkPng(const char* type)
{
    std::vector<uint8_t> png = Header(16, 16);
    AddChunk(png, type, {'k', 0, 0, 0x78, 0x01}, 0x7FFFFFF0);
    AddChunk(png, "IEND", {});
    return png;
}

// A fixture JPEG whose frame header declares width x height instead of 16x16.
inline std::vector<uint8_t> ResizedJpeg(const uint8_t* jpeg, size_t size, uint16_t width, uint16_t height)
{
    std::vector<uint8_t> bytes(jpeg, jpeg + size);
    for (size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2))
        {
            bytes[i + 5] = uint8_t(height >> 8);
            bytes[i + 6] = uint8_t(height);
            bytes[i + 7] = uint8_t(width >> 8);
            bytes[i + 8] = uint8_t(width);
            break;
        }
    return bytes;
}
} // namespace ImageBombs
