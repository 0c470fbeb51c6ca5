/*
 * Decodes the header from a byte range that may still be growing. ParseWebFileHeader starts again
 * at the first byte on every call, so a caller repeats the call with more bytes while it gets
 * kWebFileHeaderNeedsMoreData. HeaderReader is bounded first by the bytes at hand and later by the
 * declared header size, and that switch turns a failed read from a wait into an error. The level
 * table and the version-dependent numbers are read after it.
 */
#include "Runtime/Player/WebFiles/WebFileHeader.h"

#include <cstring>

const char kWebFileSignatureCompressed[] = "VantuWeb";
const char kWebFileSignatureRaw[] = "VantuRaw";

namespace
{
// Reads fields one after another; every read checks its bytes against the limit first.
class HeaderReader
{
  public:
    HeaderReader(const uint8_t* begin, size_t available) : m_Begin(begin), m_Limit(available) {}

    bool ReadNumber(uint32_t& value)
    {
        // The subtraction cannot wrap as long as m_Position stays at or below m_Limit, which
        // whoever calls LimitTo has to ensure.
        if (m_Limit - m_Position < 4)
            return false;
        const uint8_t* p = m_Begin + m_Position;
        // The bytes 00 00 01 2C give 300 on any host. The casts keep a first byte of 0x80 or more
        // out of an int's sign bit.
        value = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        m_Position += 4;
        return true;
    }

    bool ReadText(std::string& text)
    {
        const void* nul = memchr(m_Begin + m_Position, 0, m_Limit - m_Position);
        if (!nul)
            return false;
        const size_t length = static_cast<const uint8_t*>(nul) - (m_Begin + m_Position);
        text.assign(reinterpret_cast<const char*>(m_Begin + m_Position), length);
        // The extra one steps over the NUL: "VantuRaw" has length 8 and moves the position by 9.
        m_Position += length + 1;
        return true;
    }

    size_t Remaining() const { return m_Limit - m_Position; }
    size_t Position() const { return m_Position; }
    // Once the header size is known, nothing of the header may lie beyond it.
    void LimitTo(size_t limit) { m_Limit = limit; }

  private:
    const uint8_t* m_Begin;
    size_t m_Limit;
    size_t m_Position = 0;
};

int ReadLevels(WebFileHeader& header, HeaderReader& reader)
{
    uint32_t levelCount = 0;
    if (!reader.ReadNumber(header.requiredLevelCount) || !reader.ReadNumber(levelCount))
        return kWebFileHeaderInvalid;
    if (header.requiredLevelCount > levelCount)
        return kWebFileHeaderInvalid;
    // Checked before anything is allocated for the table.
    if (levelCount > reader.Remaining() / 8)
        return kWebFileHeaderInvalid;
    if (!header.levels.resize(levelCount))
        return kWebFileHeaderInvalid;
    for (WebFileLevel& level : header.levels)
    {
        // The results can be ignored because the table is known to fit: with 20 bytes left, 20 / 8
        // allows 2 levels and refuses 3.
        reader.ReadNumber(level.firstValue);
        reader.ReadNumber(level.completionOffset);
    }
    return kWebFileHeaderComplete;
}
} // namespace

int ParseWebFileHeader(WebFileHeader& header, const uint8_t* begin, const uint8_t* end)
{
    header.complete = false;
    if (!begin || end < begin)
        return kWebFileHeaderNeedsMoreData;
    const size_t available = size_t(end - begin);
    HeaderReader reader(begin, available);

    std::string signature;
    // Data without a NUL ends here too, even when it could not match a signature.
    if (!reader.ReadText(signature))
        return kWebFileHeaderNeedsMoreData;
    if (signature != kWebFileSignatureCompressed && signature != kWebFileSignatureRaw)
        return kWebFileHeaderInvalid;
    header.compressed = signature == kWebFileSignatureCompressed;

    if (!reader.ReadNumber(header.formatVersion) || !reader.ReadText(header.firstText) ||
        !reader.ReadText(header.secondText) || !reader.ReadNumber(header.unusedNumber) ||
        !reader.ReadNumber(header.headerSize))
        return kWebFileHeaderNeedsMoreData;
    if (available < header.headerSize)
        return kWebFileHeaderNeedsMoreData;
    // The whole header has arrived: a field that does not fit in it is a lie, not a wait.
    if (header.headerSize < reader.Position())
        return kWebFileHeaderInvalid;
    reader.LimitTo(header.headerSize);

    if (const int levels = ReadLevels(header, reader); levels != kWebFileHeaderComplete)
        return levels;

    // Below version 2 a reused header would otherwise keep the size of an earlier parse.
    header.completeFileSize = 0;
    if (header.formatVersion >= 2 && !reader.ReadNumber(header.completeFileSize))
        return kWebFileHeaderInvalid;
    // The value is dropped; reading it only proves that it lies within the header size.
    uint32_t extra = 0;
    if (header.formatVersion >= 3 && !reader.ReadNumber(extra))
        return kWebFileHeaderInvalid;
    header.complete = true;
    return kWebFileHeaderComplete;
}
