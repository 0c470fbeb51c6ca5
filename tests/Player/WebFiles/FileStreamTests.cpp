/*
 * Feeds packed web files to the compressed and uncompressed streams and checks the entries, sizes
 * and errors that come out. Most tests pack files in memory, strip the file header, feed the
 * remaining payload whole or in pieces, call Finish and then read entries back by name. Others
 * build a directory by hand or damage the payload to reach one particular error. Errors are read
 * from the stream after feeding, not from a return value of Feed. The compressed streams also
 * share one LZMA dictionary across the process, so a stream that still holds it affects the next
 * one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LogCapture.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Player/WebFiles/CompressedFileStream.h"
#include "Runtime/Player/WebFiles/Crc32.h"
#include "Runtime/Player/WebFiles/LzmaStreamAllocator.h"
#include "Runtime/Player/WebFiles/UncompressedFileStream.h"
#include "WebFileTestSupport.h"

namespace
{
// The streams take only what follows the web file's header, so the header has to be cut off before
// feeding.
std::vector<uint8_t> PayloadOf(const std::vector<uint8_t>& file)
{
    return std::vector<uint8_t>(file.begin() + HeaderSizeOf(file), file.end());
}

// The last piece is shortened to what is left. The piece size must not be 0, or the loop would not
// advance.
void FeedInPieces(FileStream& stream, const std::vector<uint8_t>& payload, size_t piece)
{
    for (size_t at = 0; at < payload.size(); at += piece)
        stream.Feed(payload.data() + at, uint32_t(std::min(piece, payload.size() - at)));
}

// A missing entry gives the same empty result as an empty file, so callers that have empty files
// must check the entry count as well.
std::vector<uint8_t> EntryBytes(const FileStream& stream, const char* name)
{
    FileStreamEntry entry;
    if (!stream.FindEntry(name, entry))
        return {};
    std::vector<uint8_t> bytes(entry.GetSize());
    EXPECT_TRUE(FileStream::ReadEntryBytes(entry, 0, bytes.data(), entry.GetSize()));
    return bytes;
}

// Only the uncompressed stream is told its total size; the compressed one is given nothing but the
// data.
std::unique_ptr<FileStream> MakeStream(bool compressed, uint32_t storedSize)
{
    if (compressed)
        return std::make_unique<CompressedFileStreamMemory>();
    return std::make_unique<UncompressedFileStream>(storedSize);
}

// Stored data by hand: the directory's bytes followed by filler up to size.
std::vector<uint8_t> StoredData(const std::vector<uint8_t>& directory, size_t size)
{
    // The size never cuts the directory short: a smaller one is raised to the directory's own
    // length.
    std::vector<uint8_t> stored(directory);
    stored.resize(std::max(size, directory.size()), 'x');
    return stored;
}
} // namespace

TEST(FileStream, StreamsRebuildEveryFileWhateverThePieces)
{
    const std::vector<WebFilePackEntry> files = {
        {"small", Bytes("hello")}, {"spanning", PatternBytes(250000, 3)}, {"empty", {}}};
    for (const bool compressed : {true, false})
    {
        const std::vector<uint8_t> file = PackFiles(files, compressed);
        const std::vector<uint8_t> payload = PayloadOf(file);
        // 13 bytes is exactly the LZMA header, so with that piece size the compressed stream gets
        // its header alone and its data in later calls.
        for (const size_t piece : {payload.size(), size_t(13), size_t(7777), size_t(0x20000)})
        {
            std::unique_ptr<FileStream> stream = MakeStream(compressed, uint32_t(payload.size()));
            FeedInPieces(*stream, payload, piece);
            stream->Finish();
            SCOPED_TRACE(testing::Message()
                         << (compressed ? "VantuWeb" : "VantuRaw") << " pieces of " << piece);
            EXPECT_EQ("", stream->GetError());
            EXPECT_EQ(stream->GetTotalSize(), stream->GetProcessedSize());
            ASSERT_EQ(3u, stream->GetEntries().size());
            for (const WebFilePackEntry& expected : files)
                EXPECT_EQ(expected.bytes, EntryBytes(*stream, expected.name.c_str())) << expected.name;
        }
    }
}

TEST(FileStream, CrcCoversTheFilesAcrossBlocks)
{
    const std::vector<uint8_t> bytes = PatternBytes(102401, 9);
    const std::vector<uint8_t> payload = PayloadOf(PackFiles({{"big", bytes}}, false));
    // The checksum is taken over the file's bytes alone. The payload also carries the directory,
    // which must not enter the stream's own sum.
    const uint32_t crc = Crc32Final(Crc32Update(Crc32Init(), bytes.data(), bytes.size()));

    struct Case
    {
        uint32_t expected;
        std::string error;
    } cases[] = {
        {0, ""},
        {crc, ""},
        {0x1234abcd,
         FormatString("CRC Mismatch. Provided 1234abcd, calculated %x from downloaded data. Will not "
                      "load AssetBundle",
                      crc)},
    };
    for (const Case& c : cases)
    {
        UncompressedFileStream stream(uint32_t(payload.size()));
        stream.SetExpectedCrc(c.expected);
        stream.Feed(payload.data(), uint32_t(payload.size()));
        stream.Finish();
        EXPECT_EQ(c.error, stream.GetError()) << c.expected;
        FileStreamEntry entry;
        // The entry is found in the mismatch case too: a wrong CRC sets the error but does not
        // remove the files.
        ASSERT_TRUE(stream.FindEntry("big", entry));
        EXPECT_EQ(2u, entry.end / kWebStreamBlockSize + 1); // its bytes live in two blocks
    }
}

TEST(Crc32, KnownValues)
{
    // This is the standard CRC-32 check value for the digits 1 to 9.
    EXPECT_EQ(0xCBF43926u, Crc32Final(Crc32Update(Crc32Init(), "123456789", 9)));
    EXPECT_EQ(0u, Crc32Final(Crc32Update(Crc32Init(), "", 0)));
}

TEST(FileStream, DirectoryErrors)
{
    const std::string directoryError = "Invalid Vantu Web File (Can't read Directory).";
    // A directory is a big-endian 32-bit file count, then for each file a NUL-terminated name, a
    // 32-bit offset and a 32-bit size. With the one-letter name it takes 4 + 2 + 4 + 4 = 14 bytes,
    // so data starts at 14. In 20 stored bytes a size of 6 ends exactly at the limit and 10 ends
    // at 24, beyond it. Size 0xFFFFFFFF plus 14 wraps to 13 in 32 bits, which a plain comparison
    // with 20 would let through.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> directory;
        size_t storedSize;
        std::string error;
        size_t entries;
    } cases[] = {
        {"no files", {0, 0, 0, 0}, 4, "", 0},
        {"count cut short", {0, 0}, 2, directoryError, 0},
        {"last name without its NUL", {0, 0, 0, 1, 'n', 'a', 'm', 'e'}, 8, directoryError, 0},
        {"entry ends beyond the data", {0, 0, 0, 1, 'a', 0, 0, 0, 0, 14, 0, 0, 0, 10}, 20, directoryError, 0},
        {"offset and size wrap around",
         {0, 0, 0, 1, 'a', 0, 0, 0, 0, 14, 0xFF, 0xFF, 0xFF, 0xFF},
         20,
         directoryError,
         0},
        {"one file in range", {0, 0, 0, 1, 'a', 0, 0, 0, 0, 14, 0, 0, 0, 6}, 20, "", 1},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> stored = StoredData(c.directory, c.storedSize);
        UncompressedFileStream stream(uint32_t(stored.size()));
        stream.Feed(stored.data(), uint32_t(stored.size()));
        stream.Finish();
        EXPECT_EQ(c.error, stream.GetError()) << c.what;
        EXPECT_EQ(c.entries, stream.GetEntries().size()) << c.what;
    }
}

TEST(FileStream, TolerantParseWaitsForTheDirectoryWithoutAnError)
{
    const std::vector<uint8_t> payload =
        PayloadOf(PackFiles({{"a-rather-long-name", Bytes("abc")}, {"b", Bytes("de")}}, false));
    UncompressedFileStream stream(uint32_t(payload.size()));
    EXPECT_TRUE(stream.ParseDirectoryTolerant()); // no blocks yet
    stream.Feed(payload.data(), 10);
    // Ten bytes hold the count and six letters of the first name. The parse reports that it is not
    // done yet, and sets no error, so feeding can go on.
    EXPECT_FALSE(stream.ParseDirectoryTolerant());
    EXPECT_FALSE(stream.HasError());
    stream.Feed(payload.data() + 10, uint32_t(payload.size() - 10));
    EXPECT_TRUE(stream.ParseDirectoryTolerant());
    EXPECT_EQ(2u, stream.GetEntries().size());
}

TEST(FileStream, EntriesAreListedOnlyOnceTheirBytesArrived)
{
    const std::vector<uint8_t> payload =
        PayloadOf(PackFiles({{"a", Bytes("abc")}, {"b", PatternBytes(5000)}}, true));
    CompressedFileStreamMemory stream;
    // Cut inside the second file's data: the first file is complete, the second is not.
    stream.Feed(payload.data(), uint32_t(payload.size() - 40));
    ASSERT_TRUE(stream.ParseDirectoryTolerant());
    // A successful parse does not mean that all files are there: the second one is left out until
    // its last byte has arrived.
    ASSERT_EQ(1u, stream.GetEntries().size());
    EXPECT_EQ("a", stream.GetEntries()[0].name);
}

TEST(CompressedFileStream, LzmaHeaderErrors)
{
    const std::vector<uint8_t> payload = PayloadOf(PackFiles({{"a", PatternBytes(3000)}}, true));
    {
        CompressedFileStreamMemory stream;
        // One byte less than the 13-byte header. The first Feed must bring the whole header, as a
        // short one is an error and not a reason to wait.
        stream.Feed(payload.data(), 12);
        EXPECT_EQ("Invalid Vantu Web File (LZMA header to short, got 12, needed 13).", stream.GetError());
        stream.Feed(payload.data(), uint32_t(payload.size())); // ignored after the error
        EXPECT_EQ(0u, stream.GetProcessedSize());
    }
    struct Case
    {
        // The first byte packs the three parameters as (pb * 5 + lp) * 9 + lc, at most (4 * 5 + 4)
        // * 9 + 8 = 224, so 0xE1 = 225 is the first value out of range. The other four are the
        // dictionary size in little-endian order.
        std::vector<uint8_t> props;
        const char* error;
    } cases[] = {
        // lc/lp/pb beyond what the format allows.
        {{0xE1, 0, 0, 0x80, 0},
         "Invalid Vantu Web File (Couldn't Decode LZMA Header, Error 4, props: e100008000)"},
        // A 2 GB dictionary for a 2 GB claim is refused rather than allocated.
        {{0x5D, 0, 0, 0, 0x80},
         "Invalid Vantu Web File (Couldn't Decode LZMA Header, Error 4, props: 5d00000080)"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> broken = payload;
        std::copy(c.props.begin(), c.props.end(), broken.begin());
        // The unpacked size follows the five property bytes, lowest byte first, so these four make
        // its low half 0x80000000, which is 2 GB.
        broken[5] = 0, broken[6] = 0, broken[7] = 0, broken[8] = 0x80;
        CompressedFileStreamMemory stream;
        stream.Feed(broken.data(), uint32_t(broken.size()));
        EXPECT_EQ(c.error, stream.GetError());
    }
}

TEST(CompressedFileStream, CorruptDataFailsAndTruncatedDataWaits)
{
    const std::vector<uint8_t> payload = PayloadOf(PackFiles({{"a", PatternBytes(60000)}}, true));
    std::vector<uint8_t> corrupt = payload;
    // The first 13 bytes stay intact, so the header is accepted and the failure comes from the
    // decoder.
    for (size_t i = 13; i < corrupt.size(); ++i)
        corrupt[i] = uint8_t(0xFF - corrupt[i] + i);
    CompressedFileStreamMemory broken;
    broken.Feed(corrupt.data(), uint32_t(corrupt.size()));
    EXPECT_EQ("Invalid Vantu Web File (Decompression Failure).", broken.GetError());

    CompressedFileStreamMemory truncated;
    truncated.Feed(payload.data(), uint32_t(payload.size() / 2));
    // Finishing early is not an error in itself; a caller has to compare the processed size with
    // the total to notice missing data.
    truncated.Finish();
    EXPECT_FALSE(truncated.HasError());
    EXPECT_LT(truncated.GetProcessedSize(), truncated.GetTotalSize());
    EXPECT_TRUE(truncated.GetEntries().empty());
}

TEST(CompressedFileStream, SharedDictionaryServesOneStreamAtATime)
{
    const std::vector<uint8_t> payload = PayloadOf(PackFiles({{"a", PatternBytes(1000)}}, true));
    auto first = std::make_unique<CompressedFileStreamMemory>();
    first->Feed(payload.data(), uint32_t(payload.size()));
    // The first stream has all its data but keeps the shared dictionary until Finish is called.
    EXPECT_TRUE(IsSharedLzmaDictionaryBusy());
    CompressedFileStreamMemory second; // gets a dictionary of its own
    second.Feed(payload.data(), uint32_t(payload.size()));
    second.Finish();
    EXPECT_EQ("", second.GetError());
    // Finishing the second stream must not release the dictionary that the first one still holds.
    EXPECT_TRUE(IsSharedLzmaDictionaryBusy());
    first->Finish();
    EXPECT_FALSE(IsSharedLzmaDictionaryBusy());
    EXPECT_EQ(PatternBytes(1000), EntryBytes(*first, "a"));
}

TEST(UncompressedFileStream, BytesBeyondTheTotalAreReportedAndDropped)
{
    const std::vector<uint8_t> payload = PayloadOf(PackFiles({{"a", Bytes("0123456789")}}, false));
    std::vector<uint8_t> longer = payload;
    longer.insert(longer.end(), 10, '!');
    // The capture has to exist before Feed, which is where the message is logged.
    LogCapture log;
    UncompressedFileStream stream(uint32_t(payload.size()));
    stream.Feed(longer.data(), uint32_t(longer.size()));
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find(FormatString("Processing more than expected, %d < %d",
                                                            int(longer.size()), int(payload.size()))));
    // What fitted is kept and counted; the rest is counted as dropped, not as received.
    EXPECT_EQ(payload.size(), stream.GetProcessedSize());
    EXPECT_EQ(10u, stream.GetDroppedSize());
    stream.Finish();
    EXPECT_EQ(Bytes("0123456789"), EntryBytes(stream, "a"));
}
