/*
 * Cuts one string out of a byte range and steps position over it.
 */
#include "Runtime/Player/Serialize/NulTerminatedString.h"

#include <cstring>

bool ReadNulTerminatedString(std::string& out, const uint8_t* data, uint64_t& position, uint64_t end)
{
    if (position >= end)
    {
        position = end + 1;
        return true;
    }
    const uint8_t* begin = data + position;
    const size_t available = size_t(end - position);
    const uint8_t* stop = static_cast<const uint8_t*>(memchr(begin, 0, available));
    const size_t count = stop ? size_t(stop - begin) : available;
    out.append(reinterpret_cast<const char*>(begin), count);
    // From position 4 with a zero at 7, three bytes are appended and position becomes 8.
    position += count + 1;
    return true;
}
