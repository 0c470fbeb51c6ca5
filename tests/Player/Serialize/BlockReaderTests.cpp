/*
 * Reads and writes byte ranges through BlockReader and BlockWriter over memory and file sources
 * cut into blocks. A reader is bound to a range by Begin, holds one block at a time for its quick
 * reads, and gives its final position from End. Most tests fill the source with bytes that equal
 * their positions, so a value read shows where it was read from. The others cover what is logged
 * and returned when a range, a file or a resource image is left, cut short or absent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <unistd.h>
#include <vector>

#include "Core/Files/TempFolder.h"
#include "LogCapture.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Player/Serialize/BlockReader.h"
#include "Runtime/Player/Serialize/BlockWriter.h"
#include "Runtime/Player/Serialize/FileCacherRead.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Runtime/Player/Serialize/MemoryCacherReadBlocks.h"

namespace
{

// Builds the exact text logged for a position out of bounds. For ("none", 12, ">", 10) the last
// line reads "[Position out of bounds! 12 > 10]"; memory blocks go by the name "none".
std::string CorruptedMessage(const std::string& name, size_t end, const char* relation, size_t limit)
{
    char text[512];
    snprintf(
        text, sizeof(text),
        "The file '%s' is corrupted! Remove it and launch vantu again!\n[Position out of bounds! %zu %s %zu]",
        name.c_str(), end, relation, limit);
    return text;
}

// Memory blocks of a given size holding 0, 1, 2 ... (mod 256), counting block acquisitions.
struct CountingBlocks : MemoryCacherReadBlocks
{
    CountingBlocks(std::vector<uint8_t*>& blocks, uint32_t length, uint32_t blockSize)
        : MemoryCacherReadBlocks(blocks.data(), length, blockSize)
    {
    }
    void AcquireBlock(int32_t index, uint8_t*& begin, uint8_t*& end) override
    {
        // Noted before the base class does the work, so the list shows the order of requests;
        // releases are not recorded.
        acquired.push_back(index);
        MemoryCacherReadBlocks::AcquireBlock(index, begin, end);
    }
    std::vector<int32_t> acquired;
};

// Cuts one continuous buffer into blocks. The last may be shorter: 20 bytes in blocks of 8 give
// blocks at 0, 8 and 16, the last with 4 bytes.
struct BlockSet
{
    BlockSet(uint32_t length, uint32_t blockSize) : bytes(length)
    {
        std::iota(bytes.begin(), bytes.end(), 0);
        // The pointers lead into bytes, so that vector must not be resized afterwards, and a
        // copied BlockSet would still point into the first one.
        for (uint32_t start = 0; start < length; start += blockSize)
            pointers.push_back(bytes.data() + start);
    }
    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> pointers;
};

// Records the reads that go directly to the file as pairs of position and size; block acquisitions
// don't show up here.
struct RecordingFileSource : FileCacherRead
{
    using FileCacherRead::FileCacherRead;
    void ReadRange(void* buffer, uint32_t position, uint32_t size) override
    {
        direct.push_back({position, size});
        FileCacherRead::ReadRange(buffer, position, size);
    }
    std::vector<std::pair<uint32_t, uint32_t>> direct;
};

struct BlockReaderTest : ::testing::Test
{
    LogCapture log;
    TempFolder temp;
};
} // namespace

TEST_F(BlockReaderTest, InlineReadsUseTheHeldBlockAndCrossBoundariesOnTheSlowPath)
{
    BlockSet set(32, 8);
    CountingBlocks source(set.pointers, 32, 8);
    BlockReader reader;
    reader.Begin(source, 4, 28);
    uint32_t value = 0;
    reader.Read4(&value); // 4..8 ends exactly at the block end
    // Little-endian: the bytes 4, 5, 6, 7 make 0x07060504.
    EXPECT_EQ(value, 0x07060504u);
    EXPECT_EQ(source.acquired, std::vector<int32_t>({0}));
    reader.Skip(2);       // position 10
    reader.Read4(&value); // 10..14 inside block 1, acquired on the slow path
    EXPECT_EQ(value, 0x0D0C0B0Au);
    EXPECT_EQ(source.acquired, std::vector<int32_t>({0, 1}));
    // The last read ended at 14, so neither this nor the seek to 14 moves the reader.
    reader.Skip(0);
    reader.Seek(14);
    reader.Read4(&value); // 14..18: two bytes from each of blocks 1 and 2
    EXPECT_EQ(value, 0x11100F0Eu);
    EXPECT_EQ(reader.GetPosition(), 18u);
    // Counted from the start at 4, position 18 is 14 bytes in; rounding that up to 16 gives 20.
    reader.Align();
    EXPECT_EQ(reader.End(), 20u);
    EXPECT_TRUE(log.GetLines().empty());
}

TEST_F(BlockReaderTest, BulkReadGoesStraightToTheFileForWholeBlocks)
{
    std::vector<uint8_t> bytes(30000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    const std::string path = temp / "data.bin";
    ASSERT_TRUE(WriteWholeFile(bytes.data(), bytes.size(), path));
    // Blocks of 7168 bytes, with at most two kept while none beyond that are held.
    RecordingFileSource source(path, 7168, 2);
    BlockReader reader;
    reader.Begin(source, 100, 20000);
    std::vector<uint8_t> out(20000);
    reader.ReadBulk(out.data(), 20000);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 100));
    // 7068 bytes through block 0, one whole block directly, 5764 bytes through block 2.
    ASSERT_EQ(source.direct.size(), 1u);
    // The whole block in the middle is read into the caller's buffer in one go, without passing
    // through the cache.
    EXPECT_EQ(source.direct[0], std::make_pair(7168u, 7168u));
    EXPECT_EQ(reader.End(), 20100u);
    EXPECT_LE(source.GetCachedBlockCount(), 2u);
    EXPECT_TRUE(log.GetLines().empty());
}

TEST_F(BlockReaderTest, ReadingPastTheRangeReportsOnceAndYieldsZerosFromThenOn)
{
    BlockSet set(64, 16);
    CountingBlocks source(set.pointers, 64, 16);
    BlockReader reader;
    // The source has 64 bytes, but the range of 10 is what limits the reader.
    reader.Begin(source, 0, 10);
    // Filled with ones so that the zeros checked below must have been written by the reader.
    uint8_t buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    reader.Skip(8);
    reader.Read4(buffer); // 8..12 leaves the range of 10 bytes
    EXPECT_EQ(log.Messages(), std::vector<std::string>({CorruptedMessage("none", 12, ">", 10)}));
    EXPECT_TRUE(reader.IsOutOfBounds());
    // Bytes 8 and 9 were still within the range, yet a read that crosses the end delivers none of
    // them.
    EXPECT_EQ(buffer[0] | buffer[1] | buffer[2] | buffer[3], 0);
    reader.ReadBulk(buffer, 8);
    EXPECT_EQ(buffer[7], 0);
    // The reader stays out of bounds, so the second read gives zeros without another message.
    EXPECT_EQ(log.Messages().size(), 1u);
    reader.End();
}

TEST_F(BlockReaderTest, SeekingBeforeTheRangeReportsTheEndAgainstTheRangeBegin)
{
    BlockSet set(64, 16);
    CountingBlocks source(set.pointers, 64, 16);
    BlockReader reader;
    reader.Begin(source, 20, 10);
    uint8_t buffer[4];
    reader.Seek(18);
    EXPECT_EQ(reader.GetPosition(), 20u); // did not move
    reader.Read(buffer, 4);
    // The message names the position asked for, 18, though the reader stayed at 20.
    EXPECT_EQ(log.Messages(), std::vector<std::string>({CorruptedMessage("none", 18, "<", 20)}));
    reader.End();
}

TEST_F(BlockReaderTest, EmptyMemoryStreamReadsAZeroAndReportsAgainstItsLength)
{
    dynamic_array<uint8_t> empty;
    MemoryCacheReader source(empty);
    BlockReader reader;
    reader.Begin(source, 0, 0);
    uint8_t byte = 7;
    // Reading one byte of an empty range ends at 1, beyond the length 0; the 7 is replaced by
    // zero.
    reader.Read1(&byte);
    EXPECT_EQ(byte, 0);
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_EQ(log.Messages()[0], CorruptedMessage("MemoryStream", 1, ">", 0));
    reader.End();
}

TEST_F(BlockReaderTest, FileCacheGrowsPastItsLimitWhileBlocksAreHeldAndShrinksOnRelease)
{
    std::vector<uint8_t> bytes(64, 3);
    const std::string path = temp / "cache.bin";
    ASSERT_TRUE(WriteWholeFile(bytes.data(), bytes.size(), path));
    FileCacherRead source(path, 16, 2);
    uint8_t *begin, *end;
    source.AcquireBlock(0, begin, end);
    source.AcquireBlock(1, begin, end);
    // Held blocks can't be evicted because callers have pointers into them, so the cache goes past
    // its limit of 2.
    source.AcquireBlock(2, begin, end);
    EXPECT_EQ(source.GetCachedBlockCount(), 3u);
    source.ReleaseBlock(2);
    // Block 2 is the only idle one.
    EXPECT_EQ(source.GetCachedBlockCount(), 2u);
    // Releasing a block within the limit leaves it cached. The order matters, as block 0 becomes
    // the one evicted next.
    source.ReleaseBlock(0);
    source.ReleaseBlock(1);
    source.AcquireBlock(3, begin, end); // evicts block 0, the least recently used
    EXPECT_EQ(end - begin, 16);
    source.ReleaseBlock(3);
    // Block 1 is still cached, so the count stays at 2.
    source.AcquireBlock(1, begin, end);
    EXPECT_EQ(source.GetCachedBlockCount(), 2u);
    source.ReleaseBlock(1);
    // A block past the end of the file holds nothing.
    source.AcquireBlock(9, begin, end);
    // Block 9 would start at 144 in a file of 64 bytes: the range is empty, but it is released
    // like any other.
    EXPECT_EQ(begin, end);
    source.ReleaseBlock(9);
    EXPECT_TRUE(log.GetLines().empty());
}

TEST_F(BlockReaderTest, FileSourceFailuresAreReported)
{
    const std::string missing = temp / "missing.bin";
    {
        FileCacherRead source(missing, 16, 2);
        // The failure is logged by the constructor; afterwards the source acts as one of length 0.
        EXPECT_EQ(log.Messages(), std::vector<std::string>({"Could not open file " + missing + " for read"}));
        EXPECT_EQ(source.GetLength(), 0u);
        EXPECT_EQ(source.GetAddressOfMemory(), nullptr);
        EXPECT_TRUE(log.Saw("GetAddressOfMemory called on CacheReaderBase which does not support it"));
    }
    log.Clear();
    std::vector<uint8_t> bytes(8, 1);
    const std::string path = temp / "short.bin";
    ASSERT_TRUE(WriteWholeFile(bytes.data(), bytes.size(), path));
    FileCacherRead source(path, 16, 2);
    uint8_t buffer[16] = {};
    // Only 4 bytes remain from position 4, fewer than the 8 asked for. The failed check is logged
    // and the available bytes are still copied.
    source.ReadRange(buffer, 4, 8);
    EXPECT_TRUE(log.Saw("m_FileSize - position < size"));
    EXPECT_EQ(buffer[3], 1);
}

TEST_F(BlockReaderTest, AFileThatShrankAfterOpeningReadsAsCorruptedNeverAsStaleBytes)
{
    std::vector<uint8_t> bytes(64, 7);
    const std::string path = temp / "shrinking.bin";
    ASSERT_TRUE(WriteWholeFile(bytes.data(), bytes.size(), path));
    FileCacherRead source(path, 16, 2);
    // The source has already taken the length 64, so it finds out about the new end only when it
    // reads.
    ASSERT_EQ(truncate(path.c_str(), 20), 0);

    uint8_t buffer[16];
    // Neither the file's 7 nor zero, so bytes left untouched would be noticed.
    memset(buffer, 0xAA, sizeof(buffer));
    source.ReadRange(buffer, 16, 16);
    EXPECT_EQ(buffer[3], 7);
    EXPECT_EQ(buffer[4], 0);
    EXPECT_EQ(buffer[15], 0);
    EXPECT_TRUE(log.Saw("The file '" + path + "' is corrupted! Remove it and launch vantu again!\n[Read 4 of 16 bytes at 16]"));

    // A block the file no longer fills ends where the file ends; the reader then reports
    // positions past it.
    uint8_t *begin, *end;
    source.AcquireBlock(1, begin, end);
    EXPECT_EQ(end - begin, 4);
    source.ReleaseBlock(1);
    // The short reads have corrected the length the source remembers.
    EXPECT_EQ(source.GetLength(), 20u);
    log.Clear();
    BlockReader reader;
    reader.InitRead();
    reader.Begin(source, 0, 64);
    uint8_t eight[8] = {};
    // The third read covers 16 to 24 and so passes the real end at 20. The message gives that end
    // and not the 64 passed to Begin.
    for (int i = 0; i < 3; ++i)
        reader.Read(eight, 8);
    reader.End();
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_EQ(log.Messages()[0], CorruptedMessage(path, 24, ">", 20));
}

TEST_F(BlockReaderTest, ReadThroughBlocksCopiesAcrossBlocks)
{
    BlockSet set(20, 8);
    MemoryCacherReadBlocks source(set.pointers.data(), 20, 8);
    uint8_t buffer[12] = {};
    // Positions 6 to 18 take two bytes from block 0, all eight of block 1 and two from block 2.
    source.ReadRange(buffer, 6, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(buffer[i], 6 + i);
    EXPECT_EQ(source.GetAddressOfMemory(), set.bytes.data());
    // With no blocks there is no first address to give, so the answer is null.
    MemoryCacherReadBlocks empty(nullptr, 0, 8);
    EXPECT_EQ(empty.GetAddressOfMemory(), nullptr);
}

TEST_F(BlockReaderTest, WriterFillsMemoryExactlyAndPadsWithZeros)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BlockWriter writer;
    writer.Begin(sink);
    // One byte more than a 256-byte block, to show that the last, nearly empty block is cut to
    // what was written.
    std::vector<uint8_t> data(257);
    std::iota(data.begin(), data.end(), 0);
    writer.WriteBulk(data.data(), 257);
    EXPECT_TRUE(writer.End());
    ASSERT_EQ(bytes.size(), 257u);
    EXPECT_EQ(bytes.capacity(), 257u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), bytes.begin()));

    dynamic_array<uint8_t> padded;
    MemoryCacheWriter paddedSink(padded);
    // After End the same writer can begin again on another sink.
    writer.Begin(paddedSink);
    const uint8_t one = 0xFF;
    for (int i = 0; i < 255; ++i)
        writer.Write1(&one);
    const uint32_t word = 0xA1B2C3D4;
    // One byte goes into the first block and three into the next, ending at 259; Align then adds
    // one zero to reach 260.
    writer.Write4(&word); // crosses the first 256-byte block
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 260u);
    writer.Write1(&one);
    writer.Align();
    EXPECT_TRUE(writer.End());
    ASSERT_EQ(padded.size(), 264u);
    uint32_t read = 0;
    // Copied out because position 255 is not aligned for a 32-bit read.
    memcpy(&read, padded.data() + 255, 4);
    EXPECT_EQ(read, word);
    EXPECT_EQ(padded[259], 0);
    EXPECT_EQ(padded[261] | padded[262] | padded[263], 0);
    EXPECT_EQ(paddedSink.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.Saw("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

TEST_F(BlockReaderTest, ResourceImagesHandOutOnlyRangesInsideThem)
{
    std::vector<uint8_t> bytes(100);
    std::iota(bytes.begin(), bytes.end(), 0);
    const std::string path = temp / "file.res";
    ASSERT_TRUE(WriteWholeFile(bytes.data(), bytes.size(), path));
    ResourceImage image(path, false);
    // A streamed image only keeps its path: no such file is created here, and nothing is logged
    // about it.
    ResourceImage streamed(temp / "file.resS", true);
    ASSERT_EQ(image.GetSize(), 100u);
    EXPECT_EQ(streamed.GetData(), nullptr);

    dynamic_array<uint8_t> stream;
    MemoryCacheReader source(stream);
    BlockReader reader;
    reader.Begin(source, 0, 0);
    ResourceImage* images[kResourceImageCount] = {nullptr, &image, &streamed};
    reader.SetResourceImages(images);

    // No image has been made active yet, so even a small range gives null and a message naming the
    // reader's source.
    EXPECT_EQ(reader.GetResourceImageData(0, 4), nullptr);
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>({"Resource image for 'MemoryStream' couldn't be loaded!"}));
    log.Clear();
    reader.SetActiveResourceImage(reader.GetResourceImage(kResourceImageCPU));
    // 96 + 4 ends exactly at the size of 100, which is still inside; one byte further is refused
    // below.
    const uint8_t* data = reader.GetResourceImageData(96, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[3], 99);
    EXPECT_EQ(reader.GetResourceImageData(97, 4), nullptr);
    // In 32 bits this offset plus size wraps round to 0x10, which would look like a valid end, so
    // the bounds check must not rely on that sum.
    EXPECT_EQ(reader.GetResourceImageData(0xFFFFFFF0u, 0x20), nullptr);
    EXPECT_EQ(log.Messages().size(), 2u);

    reader.SetActiveResourceImage(&streamed);
    StreamedDataRef ref;
    // Hands out offset, size and path for loading later; the file itself is not touched.
    reader.FillStreamedDataRef(16, 32, ref);
    EXPECT_EQ(ref.offset, 16u);
    EXPECT_EQ(ref.size, 32u);
    EXPECT_EQ(ref.path, temp / "file.resS");
    reader.End();
}

TEST_F(BlockReaderTest, UnreadableResourceImageIsReportedAndHoldsNothing)
{
    ResourceImage image(temp / "absent.resG", false);
    EXPECT_TRUE(log.Saw("Resource image couldn't be loaded completely"));
    // After a failed load the size is 0 and the data null, so no range can be served from a partly
    // read image.
    EXPECT_EQ(image.GetSize(), 0u);
    EXPECT_EQ(image.GetData(), nullptr);
}

TEST_F(BlockReaderTest, AlignmentCountsFromWhereTheReadBegan)
{
    // A file held at an odd offset of a larger source (a file inside a web file's data): its
    // padding lies where the writer put it, relative to the object's first byte.
    BlockSet set(32, 8);
    CountingBlocks source(set.pointers, 32, 8);
    BlockReader reader;
    reader.Begin(source, 5, 20);
    reader.Skip(1);
    reader.Align();
    // Position 6 is one byte in, rounded up to 4, hence 5 + 4 = 9. Aligning the absolute position
    // would have given 8.
    EXPECT_EQ(reader.GetPosition(), 9u);
    uint32_t value = 0;
    reader.Read4(&value);
    EXPECT_EQ(value, 0x0C0B0A09u);
    reader.Align(); // already aligned
    // 13 - 5 = 8 is already a multiple of 4, so the second Align adds nothing.
    EXPECT_EQ(reader.End(), 13u);
}
