#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Mono/AssemblyImageCheck.h"

namespace
{
std::vector<uint8_t> ReadAssembly(const char* name)
{
    std::ifstream in(std::string(VANTU_DATA_DIR) + "/Managed/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

size_t Find(const std::vector<uint8_t>& bytes, const char* text)
{
    const size_t length = std::strlen(text);
    for (size_t i = 0; i + length <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, text, length) == 0)
            return i;
    return std::string::npos;
}

// The file offset of a metadata stream's data, found through the stream headers.
size_t StreamOffset(const std::vector<uint8_t>& bytes, const char* name)
{
    const size_t root = Find(bytes, "BSJB");
    const uint32_t version = Read32(bytes, root + 12);
    size_t header = root + 16 + version + 4;
    const uint32_t streams = bytes[root + 16 + version + 2];
    for (uint32_t i = 0; i < streams; ++i)
    {
        const char* streamName = reinterpret_cast<const char*>(bytes.data() + header + 8);
        if (std::strcmp(streamName, name) == 0)
            return root + Read32(bytes, header);
        header += 8 + ((std::strlen(streamName) + 4) & ~size_t(3));
    }
    return std::string::npos;
}
} // namespace

TEST(AssemblyImageCheck, TheBuiltAssembliesPass)
{
    for (const char* name : {"VantuEngine.dll", "VantuEngineTests.dll", "Game.dll"})
    {
        const std::vector<uint8_t> bytes = ReadAssembly(name);
        ASSERT_FALSE(bytes.empty()) << name;
        std::string error;
        EXPECT_TRUE(CheckAssemblyImage(bytes.data(), bytes.size(), error)) << name << ": " << error;
    }
}

TEST(AssemblyImageCheck, DamagedImagesAreRefusedWithAReason)
{
    const std::vector<uint8_t> good = ReadAssembly("VantuEngineTests.dll");
    ASSERT_FALSE(good.empty());
    const size_t root = Find(good, "BSJB");
    const size_t tables = StreamOffset(good, "#~");
    const size_t blob = StreamOffset(good, "#Blob");
    ASSERT_NE(tables, std::string::npos);
    ASSERT_NE(blob, std::string::npos);
    struct Case
    {
        const char* label;
        void (*damage)(std::vector<uint8_t>& bytes, size_t root, size_t tables, size_t blob);
        const char* reason;
    } cases[] = {
        {"empty", [](std::vector<uint8_t>& b, size_t, size_t, size_t) { b.clear(); }, "empty"},
        {"truncated", [](std::vector<uint8_t>& b, size_t, size_t, size_t) { b.resize(b.size() / 2); }, ""},
        {"no MZ", [](std::vector<uint8_t>& b, size_t, size_t, size_t) { b[0] = 'X'; }, "MZ"},
        {"PE offset", [](std::vector<uint8_t>& b, size_t, size_t, size_t) { b[0x3F] = 0x7F; }, "PE signature"},
        {"metadata signature", [](std::vector<uint8_t>& b, size_t r, size_t, size_t) { b[r] ^= 0xFF; },
         "signature"},
        {"row count", [](std::vector<uint8_t>& b, size_t, size_t t, size_t) { b[t + 24 + 2] = 0x7F; },
         "runs past"},
        {"unknown table", [](std::vector<uint8_t>& b, size_t, size_t t, size_t) { b[t + 15] |= 0x80; },
         "unknown table"},
        {"blob length", [](std::vector<uint8_t>& b, size_t, size_t, size_t bl) { b[bl + 1] = 0xDF; }, "blob"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes, root, tables, blob);
        std::string error;
        EXPECT_FALSE(CheckAssemblyImage(bytes.data(), bytes.size(), error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.label << ": " << error;
    }
}
