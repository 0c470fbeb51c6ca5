/*
 * Lays out, optionally compresses and wraps the files in memory; the path-based entry point reads
 * them first and writes the result last. Directory and file bytes form the stored data, which
 * becomes the payload either compressed or swapped in as it is, behind a header whose size is
 * computed in advance. The end offsets collected during layout become the header's level entries,
 * so they count uncompressed bytes even when the payload is compressed. Failures add a message to
 * errors and return false.
 */
#include "Tools/ContentTool/WebFilePacker.h"

#include <lzma/LzmaEnc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
constexpr uint32_t kDictionarySize = 0x800000;
constexpr uint32_t kFormatVersion = 3;

// Big-endian whatever the host's byte order: 0x12345678 is appended as 12 34 56 78.
void AppendNumber(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// The closing NUL alone marks where a text ends, since no length is stored; MakeStoredData
// therefore refuses names containing one.
void AppendText(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void* AllocateForEncoder(void*, size_t size)
{
    return malloc(size);
}

void FreeForEncoder(void*, void* address)
{
    free(address);
}

ISzAlloc s_EncoderAllocator = {&AllocateForEncoder, &FreeForEncoder};

// The stored data: the directory, then every file's bytes. Each file's end offset goes to ends.
bool MakeStoredData(const std::vector<WebFilePackEntry>& files, std::vector<uint8_t>& stored,
                    std::vector<uint32_t>& ends, std::vector<std::string>& errors)
{
    // Offsets count from the start of the directory, so its full size is needed before the first
    // entry is written: 4 bytes for the count, then name, NUL and two 4-byte numbers per file. One
    // 5-letter name gives 4 + 5 + 1 + 8 = 18, so its 100 bytes run from 18 to 118.
    uint64_t directorySize = 4;
    for (const WebFilePackEntry& file : files)
        directorySize += file.name.size() + 1 + 8;
    uint64_t offset = directorySize;
    AppendNumber(stored, uint32_t(files.size()));
    for (const WebFilePackEntry& file : files)
    {
        if (file.name.find('\0') != std::string::npos || file.name.empty())
        {
            errors.push_back("a packed file needs a name without NUL characters");
            return false;
        }
        // Compared in 64 bits before the casts below, so an end past 32 bits is refused instead of
        // wrapping.
        if (offset + file.bytes.size() > UINT32_MAX)
        {
            errors.push_back("the packed files exceed 4 GB");
            return false;
        }
        AppendText(stored, file.name);
        AppendNumber(stored, uint32_t(offset));
        AppendNumber(stored, uint32_t(file.bytes.size()));
        offset += file.bytes.size();
        ends.push_back(uint32_t(offset));
    }
    // Must keep the order of the loop above, because the offsets already written assume it.
    for (const WebFilePackEntry& file : files)
        stored.insert(stored.end(), file.bytes.begin(), file.bytes.end());
    return true;
}

// The classic stream: 5 property bytes, the size as 8 little-endian bytes, the data.
bool Compress(const std::vector<uint8_t>& stored, int level, std::vector<uint8_t>& payload,
              std::vector<std::string>& errors)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = level;
    props.dictSize = kDictionarySize;
    props.numThreads = 1;
    // Room for the 13 header bytes and for input that grows when encoded; the final resize cuts
    // the buffer to the length really used.
    payload.assign(13 + stored.size() + stored.size() / 3 + 256, 0);
    SizeT destLength = payload.size() - 13;
    SizeT propsSize = LZMA_PROPS_SIZE;
    // Properties go to the front of payload and data from byte 13, leaving bytes 5 to 12 for the
    // size filled in below. The 0 asks for no end mark, so a decoder relies on that size to know
    // where to stop.
    const SRes result =
        LzmaEncode(payload.data() + 13, &destLength, stored.data(), stored.size(), &props, payload.data(),
                   &propsSize, 0, nullptr, &s_EncoderAllocator, &s_EncoderAllocator);
    if (result != SZ_OK || propsSize != LZMA_PROPS_SIZE)
    {
        errors.push_back("LZMA compression failed with error " + std::to_string(result));
        return false;
    }
    const uint64_t size = stored.size();
    for (int i = 0; i < 8; ++i)
        payload[LZMA_PROPS_SIZE + i] = uint8_t(size >> (8 * i));
    payload.resize(13 + destLength);
    return true;
}
} // namespace

bool PackWebFile(const std::vector<WebFilePackEntry>& files, const WebFilePackOptions& options,
                 std::vector<uint8_t>& out, std::vector<std::string>& errors)
{
    std::vector<uint8_t> stored, payload;
    std::vector<uint32_t> ends;
    if (!MakeStoredData(files, stored, ends, errors))
        return false;
    if (options.compressed)
    {
        if (!Compress(stored, options.compressionLevel, payload, errors))
            return false;
    }
    else
        payload.swap(stored);

    const uint32_t levelCount = uint32_t(ends.size());
    // Any negative count selects all levels; 0 is accepted too.
    const uint32_t required =
        options.requiredLevelCount < 0 ? levelCount : uint32_t(options.requiredLevelCount);
    if (required > levelCount)
    {
        errors.push_back("more required levels than packed files");
        return false;
    }
    // The header's size is known before it is written: the texts and the numbers around them.
    const std::string firstText = "1", secondText = "1.0.0";
    // Both signatures have eight letters, so one sizeof, NUL included, fits either. The sum must
    // match the appends below: for one file 9 + 4 + 2 + 6 + 16 + 8 + 8 = 53, the byte where the
    // payload starts.
    const uint32_t headerSize = uint32_t(sizeof("VantuWeb") + 4 + firstText.size() + 1 + secondText.size() +
                                         1 + 4 * 4 + 8 * levelCount + 4 + 4);
    const uint64_t fileSize = uint64_t(headerSize) + payload.size();
    if (fileSize > UINT32_MAX)
    {
        errors.push_back("the web file would exceed 4 GB");
        return false;
    }
    // Cleared only after the last check, so a failed call leaves the caller's buffer as it was.
    out.clear();
    AppendText(out, options.compressed ? "VantuWeb" : "VantuRaw");
    AppendNumber(out, kFormatVersion);
    AppendText(out, firstText);
    AppendText(out, secondText);
    AppendNumber(out, 0);
    AppendNumber(out, headerSize);
    AppendNumber(out, required);
    AppendNumber(out, levelCount);
    for (uint32_t end : ends)
    {
        AppendNumber(out, 0);
        AppendNumber(out, end);
    }
    AppendNumber(out, uint32_t(fileSize));
    AppendNumber(out, 0);
    out.insert(out.end(), payload.begin(), payload.end());
    return true;
}

namespace
{
// Whether two paths name the same file (also through links or another spelling).
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    // This can only match files that exist, and the output may not exist yet; the fallback
    // compares the resolved spellings of both paths instead.
    if (std::filesystem::equivalent(a, b, error) && !error)
        return true;
    const std::filesystem::path first = std::filesystem::weakly_canonical(a, error);
    if (error)
        return false;
    const std::filesystem::path second = std::filesystem::weakly_canonical(b, error);
    return !error && first == second;
}

bool ReadInputFile(const std::string& path, std::vector<uint8_t>& bytes, std::vector<std::string>& errors)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
    {
        errors.push_back("cannot read " + path + ": the file does not exist");
        return false;
    }
    if (!std::filesystem::is_regular_file(path, error))
    {
        errors.push_back("cannot read " + path + ": not a regular file");
        return false;
    }
    std::ifstream input(path, std::ios::binary);
    if (!input)
    {
        errors.push_back("cannot read " + path);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    if (input.bad())
    {
        errors.push_back("cannot read " + path);
        return false;
    }
    return true;
}
} // namespace

bool PackWebFileFromPaths(const std::vector<std::string>& paths, const WebFilePackOptions& options,
                          const std::string& outPath, std::vector<std::string>& errors)
{
    std::vector<WebFilePackEntry> files;
    for (const std::string& path : paths)
    {
        // Writing the output would destroy the input before anything is packed.
        if (SameFile(path, outPath))
        {
            errors.push_back("the output " + outPath + " is also an input");
            return false;
        }
        WebFilePackEntry entry;
        entry.name = std::filesystem::path(path).filename().string();
        if (!ReadInputFile(path, entry.bytes, errors))
            return false;
        files.push_back(std::move(entry));
    }
    std::vector<uint8_t> bytes;
    if (!PackWebFile(files, options, bytes, errors))
        return false;
    // Opening truncates an existing file, so it waits until packing has succeeded.
    std::ofstream output(outPath, std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing brings out errors still hidden by buffering; a failed open also ends up here,
    // because the stream stays failed through the write.
    if (!output.flush())
    {
        errors.push_back("cannot write " + outPath);
        return false;
    }
    return true;
}
