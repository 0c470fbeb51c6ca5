/*
 * Checks how ParseWebFileHeader reads a web file's header and which of its results (complete,
 * needs more data, invalid) it gives. One test parses a file made by the real packer; the others
 * parse bytes that MakeHeader lays out by hand, so that single fields can be wrong or the data can
 * stop early. Parse turns a byte count into the end pointer the parser takes.
 */
#include <gtest/gtest.h>

#include "Runtime/Player/WebFiles/WebFileHeader.h"
#include "WebFileTestSupport.h"

namespace
{
// The defaults describe a valid header, so a test changes just the field it is about. headerSize
// is 64 bits wide so that -1 stays apart from every 32-bit size.
struct HeaderFields
{
    const char* signature = "VantuWeb";
    uint32_t version = 3;
    uint32_t required = 1;
    uint32_t levels = 2;
    int64_t headerSize = -1; // -1: the true size
    uint32_t completeFileSize = 5000;
};

// Most significant byte first: 5000 (0x1388) becomes 00 00 13 88.
void AppendNumber(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

std::vector<uint8_t> MakeHeader(const HeaderFields& fields)
{
    std::vector<uint8_t> out;
    auto text = [&](const std::string& t)
    {
        out.insert(out.end(), t.begin(), t.end());
        out.push_back(0);
    };
    text(fields.signature);
    AppendNumber(out, fields.version);
    text("a");
    text("b");
    AppendNumber(out, 7);
    // The header size counts bytes that are not written yet, so a zero holds its place until the
    // end. An index is kept, not a pointer, because the vector may reallocate as it grows.
    const size_t sizeAt = out.size();
    AppendNumber(out, 0);
    AppendNumber(out, fields.required);
    AppendNumber(out, fields.levels);
    for (uint32_t i = 0; i < fields.levels; ++i)
    {
        AppendNumber(out, 0);
        AppendNumber(out, 100 * (i + 1));
    }
    if (fields.version >= 2)
        AppendNumber(out, fields.completeFileSize);
    if (fields.version >= 3)
        AppendNumber(out, 0);
    PutBigEndian(out, sizeAt, fields.headerSize < 0 ? uint32_t(out.size()) : uint32_t(fields.headerSize));
    return out;
}

int Parse(const std::vector<uint8_t>& bytes, size_t available, WebFileHeader& header)
{
    // The clamp keeps the end pointer inside the vector when a case asks for more bytes than the
    // header has.
    return ParseWebFileHeader(header, bytes.data(), bytes.data() + std::min(available, bytes.size()));
}
} // namespace

TEST(WebFileHeader, PackedFileParsesWithItsLevelsAndSizes)
{
    const std::vector<uint8_t> file = PackFiles({{"a", Bytes("first")}, {"b", Bytes("second!")}}, false, 1);
    WebFileHeader header;
    ASSERT_EQ(kWebFileHeaderComplete, Parse(file, file.size(), header));
    EXPECT_TRUE(header.complete);
    EXPECT_FALSE(header.compressed);
    EXPECT_EQ(3u, header.formatVersion);
    EXPECT_EQ(HeaderSizeOf(file), header.headerSize);
    EXPECT_EQ(file.size(), header.completeFileSize);
    EXPECT_EQ(1u, header.requiredLevelCount);
    ASSERT_EQ(2u, header.levels.size());
    // The directory is 4 + (2 + 8) * 2 bytes; each level completes with its file.
    EXPECT_EQ(24u + 5, header.levels[0].completionOffset);
    EXPECT_EQ(24u + 12, header.levels[1].completionOffset);
}

TEST(WebFileHeader, ResultsForPartialAndBrokenHeaders)
{
    struct Case
    {
        const char* what;
        HeaderFields fields;
        int64_t available; // -1: all bytes; negative below that: all but -(n+1)
        int expected;
    };
    HeaderFields tooManyRequired;
    tooManyRequired.required = 3;
    HeaderFields unknown;
    unknown.signature = "VantuXyz";
    HeaderFields version1;
    version1.version = 1;
    HeaderFields version2;
    version2.version = 2;
    HeaderFields shortHeaderSize;
    shortHeaderSize.headerSize = 20;
    // The default header is 57 bytes long and its level table covers bytes 33 to 48, so 40 bytes
    // end within the first level's second number. Versions 2 and 1 end at 53 and 49 bytes.
    const Case cases[] = {
        {"signature without its NUL", {}, 5, kWebFileHeaderNeedsMoreData},
        {"unknown signature", unknown, -1, kWebFileHeaderInvalid},
        {"stops inside the level table", {}, 40, kWebFileHeaderNeedsMoreData},
        {"more required levels than levels", tooManyRequired, -1, kWebFileHeaderInvalid},
        {"format version 1 ends after the levels", version1, -1, kWebFileHeaderComplete},
        {"format version 2 has the size, not the extra number", version2, -1, kWebFileHeaderComplete},
        {"header size inside the fields before it", shortHeaderSize, -1, kWebFileHeaderInvalid},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = MakeHeader(c.fields);
        WebFileHeader header;
        EXPECT_EQ(c.expected, Parse(bytes, c.available < 0 ? bytes.size() : size_t(c.available), header))
            << c.what;
    }
}

TEST(WebFileHeader, VersionOneHasNoCompleteSize)
{
    HeaderFields fields;
    fields.version = 1;
    const std::vector<uint8_t> bytes = MakeHeader(fields);
    WebFileHeader header;
    // A value left from before: the zero expected below shows that the parser resets the field
    // even though version 1 does not carry it.
    header.completeFileSize = 99;
    ASSERT_EQ(kWebFileHeaderComplete, Parse(bytes, bytes.size(), header));
    EXPECT_EQ(0u, header.completeFileSize);
    EXPECT_EQ(bytes.size(), header.headerSize);
}

TEST(WebFileHeader, CountsAndSizesThatLieAreRefusedBeforeUse)
{
    // A level count of four billion in a header of a few dozen bytes: refused, nothing allocated.
    HeaderFields fields;
    std::vector<uint8_t> bytes = MakeHeader(fields);
    // Signature with NUL, version, two one-letter texts with NUL, number, header size, required
    // levels: 29. The two fields before the count are therefore at 25 and 21.
    const size_t levelCountAt = 9 + 4 + 2 + 2 + 4 + 4 + 4;
    PutBigEndian(bytes, levelCountAt, 0xFFFFFFFFu);
    // One required level is within any level count of one or more, so the refusal must come from
    // the huge count itself.
    PutBigEndian(bytes, levelCountAt - 4, 1);
    WebFileHeader header;
    EXPECT_EQ(kWebFileHeaderInvalid, Parse(bytes, bytes.size(), header));
    EXPECT_TRUE(header.levels.empty());

    // A header size of four billion waits for data, it does not read past what arrived.
    bytes = MakeHeader(fields);
    PutBigEndian(bytes, levelCountAt - 8, 0xFFFFFFFFu);
    EXPECT_EQ(kWebFileHeaderNeedsMoreData, Parse(bytes, bytes.size(), header));
}
