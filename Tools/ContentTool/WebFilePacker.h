#pragma once
// Packs files into a web file, the container asset bundles are downloaded in: "VantuRaw"
// stores the payload, "VantuWeb" compresses it with the LZMA SDK's encoder. The payload is a
// directory (big-endian: count, then name, offset, size per file) followed by the files.
// The header lists one level per file, complete once that file's last byte has arrived.
#include <cstdint>
#include <string>
#include <vector>

struct WebFilePackEntry
{
    std::string name;
    std::vector<uint8_t> bytes;
};

struct WebFilePackOptions
{
    bool compressed = true;
    // Levels that must be complete before a download counts as ready; -1 means all of them.
    int32_t requiredLevelCount = -1;
    // The encoder's level (0 fastest to 9); the dictionary is always 8 MB.
    int compressionLevel = 5;
};

bool PackWebFile(const std::vector<WebFilePackEntry>& files, const WebFilePackOptions& options,
                 std::vector<uint8_t>& out, std::vector<std::string>& errors);

// The files at the given paths, each under its own file name, written to outPath.
bool PackWebFileFromPaths(const std::vector<std::string>& paths, const WebFilePackOptions& options,
                          const std::string& outPath, std::vector<std::string>& errors);
