#pragma once
// What both devices' texture uploads use while preparing a level.
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"

// One scratch buffer per upload, sized by the largest level that needs it; zero-filled, so a
// failed decode uploads a defined level and never uninitialised memory.
class TextureUploadScratch
{
  public:
    TextureUploadScratch() = default;
    TextureUploadScratch(const TextureUploadScratch&) = delete;
    TextureUploadScratch& operator=(const TextureUploadScratch&) = delete;
    ~TextureUploadScratch()
    {
        if (m_Data)
            VANTU_FREE(kMemTempAlloc, m_Data);
    }
    uint8_t* Get(int64_t bytes)
    {
        if (bytes <= 0 || bytes > INT32_MAX)
            return nullptr;
        if (bytes > m_Size)
        {
            if (m_Data)
                VANTU_FREE(kMemTempAlloc, m_Data);
            m_Data = static_cast<uint8_t*>(VANTU_MALLOC(kMemTempAlloc, size_t(bytes)));
            m_Size = m_Data ? bytes : 0;
        }
        if (m_Data)
            std::memset(m_Data, 0, size_t(bytes));
        return m_Data;
    }

  private:
    uint8_t* m_Data = nullptr;
    int64_t m_Size = 0;
};

// A 32-bit float as a half float (round toward zero; infinities and NaN kept).
inline uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    if (((bits >> 23) & 0xFF) == 0xFF)
        return uint16_t(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    if (exponent >= 31)
        return uint16_t(sign | 0x7C00u);
    if (exponent <= 0)
    {
        if (exponent < -10)
            return uint16_t(sign);
        const uint32_t m = mantissa | 0x800000u;
        return uint16_t(sign | (m >> (14 - exponent)));
    }
    return uint16_t(sign | uint32_t(exponent) << 10 | mantissa >> 13);
}
