#include "Runtime/Player/WebFiles/Crc32.h"

namespace
{
struct CrcTable
{
    uint32_t entries[256];
};

CrcTable BuildCrcTable()
{
    CrcTable table;
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
        table.entries[i] = value;
    }
    return table;
}

// Built on first use and kept for the life of the process; the language makes a second thread
// that arrives during the build wait for it, so no reader ever sees a partial table.
const uint32_t* GetCrcTable()
{
    static const CrcTable s_Table = BuildCrcTable();
    return s_Table.entries;
}
} // namespace

uint32_t Crc32Init()
{
    return 0xFFFFFFFFu;
}

uint32_t Crc32Update(uint32_t crc, const void* data, size_t length)
{
    const uint32_t* table = GetCrcTable();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t Crc32Final(uint32_t crc)
{
    return ~crc;
}
