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
        {"PE offset", [](std::vector<uint8_t>& b, size_t, size_t, size_t) { b[0x3F] = 0x7F; },
         "PE signature"},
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

namespace
{
// The file offset of a table's first row in an assembly with small tables (every table index
// two bytes), as the game's own assemblies are: the tables below MemberRef only. The heaps'
// indices are two or four bytes, as the heap sizes' flags say.
size_t TableOffset(const std::vector<uint8_t>& bytes, int table)
{
    const size_t stream = StreamOffset(bytes, "#~");
    const uint8_t heaps = bytes[stream + 6];
    const uint32_t s = heaps & 1 ? 4 : 2, g = heaps & 2 ? 4 : 2, b = heaps & 4 ? 4 : 2;
    const uint32_t kRowSize[] = {2 + s + 3 * g, 2 + 2 * s, 10 + 2 * s, 2, 2 + s + b, 2,
                                 10 + s + b,    2,         4 + s,      4, 2 + s + b};
    uint64_t valid = 0;
    std::memcpy(&valid, bytes.data() + stream + 8, sizeof(valid));
    size_t counts = stream + 24, rows = counts;
    for (int i = 0; i < 64; ++i)
        rows += (valid >> i & 1) ? 4 : 0;
    size_t at = rows;
    for (int i = 0; i < table; ++i)
        if (valid >> i & 1)
        {
            at += size_t(kRowSize[i]) * Read32(bytes, counts);
            counts += 4;
        }
    return at;
}

// The offset of the first instruction with this opcode whose token names the table, searched
// in the method bodies (between the CLI header and the metadata).
size_t FindInstruction(const std::vector<uint8_t>& bytes, uint8_t opcode, uint8_t table)
{
    const size_t root = Find(bytes, "BSJB");
    for (size_t i = 0x250; i + 5 <= root; ++i)
        if (bytes[i] == opcode && bytes[i + 4] == table && bytes[i + 3] == 0)
            return i;
    return std::string::npos;
}
} // namespace

// Damage the runtime does not survive (its compiler or loader asserts or reads out of bounds):
// an instruction's token naming a row of the wrong table or past a table's end, a string past
// the user string heap, a member reference or type reference whose owner is the null row.
TEST(AssemblyImageCheck, DamageTheRuntimeCrashesOnIsRefused)
{
    const std::vector<uint8_t> good = ReadAssembly("Game.dll");
    ASSERT_FALSE(good.empty());
    const size_t call = FindInstruction(good, 0x28, 0x0A);
    const size_t load = FindInstruction(good, 0x7B, 0x04);
    const size_t text = FindInstruction(good, 0x72, 0x70);
    ASSERT_NE(call, std::string::npos);
    ASSERT_NE(load, std::string::npos);
    ASSERT_NE(text, std::string::npos);
    const size_t memberRefs = TableOffset(good, 0x0A), typeRefs = TableOffset(good, 0x01);
    struct Case
    {
        const char* label;
        size_t at;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"a call naming a field", call + 4, {0x04}, "token"},
        {"a call past the member references", call + 1, {0xFF, 0xFF}, "token"},
        {"a field load naming a method", load + 4, {0x06}, "token"},
        {"a field load naming a type", load + 4, {0x02}, "token"},
        {"a string past its heap", text + 1, {0xFF, 0xFF}, "token"},
        {"an unknown opcode", call, {0xF0}, "unknown instruction"},
        {"a member reference of no type", memberRefs, {0x00, 0x00}, "required index is null"},
        {"a type reference of the null assembly", typeRefs, {0x02, 0x00}, "a coded index tag"},
        {"a type reference of no scope", typeRefs, {0x00, 0x00}, "required index is null"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.at, c.bytes.data(), c.bytes.size());
        std::string error;
        EXPECT_FALSE(CheckAssemblyImage(bytes.data(), bytes.size(), error)) << c.label;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.label << ": " << error;
    }
}
