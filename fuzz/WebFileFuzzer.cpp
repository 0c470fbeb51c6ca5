// Fuzz target of the web file reader: any bytes taken as a downloaded web file. The header is
// parsed, the payload fed to the stream its signature picks in pieces of a few sizes, with
// the tolerant directory parse between pieces as the per-frame update runs it, then finished
// and every listed file read back. Whatever the bytes: reports and failures, never a crash, a
// hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzEngine.h"
#include "Runtime/Player/WebFiles/CompressedFileStream.h"
#include "Runtime/Player/WebFiles/UncompressedFileStream.h"
#include "Runtime/Player/WebFiles/WebFileHeader.h"

namespace
{
// An LZMA stream may legitimately expand a few kilobytes into gigabytes; the target bounds
// what it lets the decoder produce so that each input runs in moments.
constexpr uint32_t kMaxFuzzedOutput = 16u << 20;

void InitializeOnce()
{
    StartFuzzEngineOnce();
}

uint32_t ClaimedLzmaSize(const uint8_t* payload, size_t length)
{
    if (length < kLzmaHeaderSize)
        return 0;
    return uint32_t(payload[5]) | uint32_t(payload[6]) << 8 | uint32_t(payload[7]) << 16 |
           uint32_t(payload[8]) << 24;
}

void ReadEntries(const FileStream& stream)
{
    std::vector<uint8_t> bytes;
    MutexLock lock(stream.GetEntryMutex());
    for (const FileStreamEntry& entry : stream.GetEntries())
    {
        if (!entry.blocks)
            continue;
        bytes.resize(entry.GetSize());
        FileStream::ReadEntryBytes(entry, 0, bytes.data(), entry.GetSize());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    WebFileHeader header;
    if (ParseWebFileHeader(header, data, data + size) != kWebFileHeaderComplete)
        return 0;
    const uint8_t* payload = data + header.headerSize;
    const size_t length = size - header.headerSize;
    std::unique_ptr<FileStream> stream;
    if (header.compressed)
    {
        if (ClaimedLzmaSize(payload, length) > kMaxFuzzedOutput)
            return 0;
        stream = std::make_unique<CompressedFileStreamMemory>();
    }
    else
    {
        if (header.completeFileSize < header.headerSize)
            return 0;
        stream = std::make_unique<UncompressedFileStream>(header.completeFileSize - header.headerSize);
    }
    // The piece size comes from the input too, so that splits are explored.
    const size_t piece = 1 + (size ? data[size - 1] * 97 : 0);
    for (size_t at = 0; at < length; at += piece)
    {
        stream->Feed(payload + at, uint32_t(std::min(piece, length - at)));
        if (header.compressed)
            static_cast<CompressedFileStreamMemory*>(stream.get())->ParseDirectoryTolerant();
        else
            static_cast<UncompressedFileStream*>(stream.get())->ParseDirectoryTolerant();
    }
    stream->Finish();
    ReadEntries(*stream);
    return 0;
}
