#pragma once
// The header of a web file, the container in which asset bundles are downloaded. All numbers
// are 32-bit big-endian, texts NUL-terminated, with no padding:
//   signature ("VantuWeb": LZMA payload, "VantuRaw": stored payload), format version, two
//   texts, an unused number, header size (the payload's offset), required level count, level
//   count, level count pairs (kept value, completion offset), the complete file size (format
//   version 2 and up) and one more number (format version 3 and up, skipped).
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Core/Utilities/dynamic_array.h"

extern const char kWebFileSignatureCompressed[]; // "VantuWeb"
extern const char kWebFileSignatureRaw[];        // "VantuRaw"

struct WebFileLevel
{
    uint32_t firstValue = 0;       // kept, not used
    uint32_t completionOffset = 0; // payload bytes after which the level's data is complete
};

struct WebFileHeader
{
    bool compressed = false;
    bool complete = false;
    uint32_t formatVersion = 0;
    std::string firstText;
    std::string secondText;
    uint32_t unusedNumber = 0;
    uint32_t headerSize = 0;
    uint32_t requiredLevelCount = 0;
    dynamic_array<WebFileLevel> levels{kMemFile};
    uint32_t completeFileSize = 0; // 0 below format version 2
};

enum WebFileHeaderResult
{
    kWebFileHeaderComplete = 0,
    kWebFileHeaderNeedsMoreData = 1,
    kWebFileHeaderInvalid = 2, // not a web file, or a header that contradicts itself
};

// Parses the header from the bytes available so far. A header whose fields do not fit in the
// header size it declares is invalid: those bytes belong to the payload.
int ParseWebFileHeader(WebFileHeader& header, const uint8_t* begin, const uint8_t* end);
