#pragma once
// Web file fixtures, made by the content tool's packer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Tools/ContentTool/WebFilePacker.h"

inline std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// count bytes that compress somewhat but are not all alike.
inline std::vector<uint8_t> PatternBytes(size_t count, uint32_t seed = 1)
{
    std::vector<uint8_t> bytes(count);
    uint32_t state = seed;
    for (size_t i = 0; i < count; ++i)
    {
        state = state * 1103515245u + 12345u;
        bytes[i] = uint8_t((state >> 16) % 16 + 'a');
    }
    return bytes;
}

inline std::vector<uint8_t> PackFiles(const std::vector<WebFilePackEntry>& files, bool compressed,
                                      int32_t requiredLevels = -1)
{
    WebFilePackOptions options;
    options.compressed = compressed;
    options.requiredLevelCount = requiredLevels;
    options.compressionLevel = 1;
    std::vector<uint8_t> out;
    std::vector<std::string> errors;
    EXPECT_TRUE(PackWebFile(files, options, out, errors)) << (errors.empty() ? "" : errors[0]);
    return out;
}

// The payload's offset, read back from the header (field after signature, version, texts, number).
inline uint32_t HeaderSizeOf(const std::vector<uint8_t>& file)
{
    size_t position = 9 + 4;
    for (int text = 0; text < 2; ++text)
        while (file[position++] != 0)
        {
        }
    position += 4;
    return uint32_t(file[position]) << 24 | uint32_t(file[position + 1]) << 16 |
           uint32_t(file[position + 2]) << 8 | uint32_t(file[position + 3]);
}

inline void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}
