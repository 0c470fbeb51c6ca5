#include "Runtime/Player/Startup/TextConversion.h"

#include <climits>

namespace
{
constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kMaximumBMP = 0xFFFF;
constexpr uint32_t kMaximumUTF16 = 0x10FFFF;
constexpr uint32_t kSurrogateHighStart = 0xD800;
constexpr uint32_t kSurrogateLowStart = 0xDC00;
constexpr uint32_t kSurrogateLowEnd = 0xDFFF;

// The trailing bytes announced by a first byte.
int TrailingBytes(uint8_t first)
{
    if (first < 0xC0)
        return 0;
    if (first < 0xE0)
        return 1;
    if (first < 0xF0)
        return 2;
    if (first < 0xF8)
        return 3;
    if (first < 0xFC)
        return 4;
    return 5;
}

// What accumulating a sequence of that many trailing bytes with 6-bit shifts adds on top of
// the code point: the marker bits of its bytes.
constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                          0x03C82080u, 0xFA082080u, 0x82082080u};

bool IsLegalSequence(const uint8_t* sequence, int length)
{
    const uint8_t first = sequence[0];
    if (length > 4 || (first >= 0x80 && first < 0xC2) || first > 0xF4)
        return false;
    for (int i = 1; i < length; ++i)
        if (sequence[i] < 0x80 || sequence[i] > 0xBF)
            return false;
    if (length < 2)
        return true;
    const uint8_t second = sequence[1];
    switch (first)
    {
    case 0xE0:
        return second >= 0xA0;
    case 0xED:
        return second <= 0x9F;
    case 0xF0:
        return second >= 0x90;
    case 0xF4:
        return second <= 0x8F;
    default:
        return true;
    }
}
} // namespace

void ToLowerAscii(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c | 0x20);
}

UTF8ConversionResult ConvertUTF8toUTF16(const uint8_t** source, const uint8_t* sourceEnd, uint16_t** target,
                                        uint16_t* targetEnd, bool lenient)
{
    const uint8_t* in = *source;
    uint16_t* out = *target;
    UTF8ConversionResult result = kConversionOK;
    while (in < sourceEnd)
    {
        const int trailing = TrailingBytes(*in);
        if (trailing >= sourceEnd - in)
        {
            result = kSourceExhausted;
            break;
        }
        if (!IsLegalSequence(in, trailing + 1))
        {
            result = kSourceIllegal;
            break;
        }
        const uint8_t* start = in;
        uint32_t codePoint = 0;
        for (int i = 0; i <= trailing; ++i)
        {
            codePoint = (codePoint << 6) + *in++;
        }
        codePoint -= kOffsetsFromUTF8[trailing];

        if (out >= targetEnd)
        {
            in = start;
            result = kTargetExhausted;
            break;
        }
        if (codePoint <= kMaximumBMP)
        {
            if (codePoint >= kSurrogateHighStart && codePoint <= kSurrogateLowEnd)
            {
                if (!lenient)
                {
                    in = start;
                    result = kSourceIllegal;
                    break;
                }
                *out++ = uint16_t(kReplacementCharacter);
            }
            else
                *out++ = uint16_t(codePoint);
        }
        else if (codePoint > kMaximumUTF16)
        {
            if (!lenient)
            {
                in = start;
                result = kSourceIllegal;
                break;
            }
            *out++ = uint16_t(kReplacementCharacter);
        }
        else
        {
            if (out + 1 >= targetEnd)
            {
                in = start;
                result = kTargetExhausted;
                break;
            }
            codePoint -= 0x10000;
            *out++ = uint16_t((codePoint >> 10) + kSurrogateHighStart);
            *out++ = uint16_t((codePoint & 0x3FF) | kSurrogateLowStart);
        }
    }
    *source = in;
    *target = out;
    return result;
}

bool ConvertUTF8toUTF16Count(const char* text, int32_t length, uint16_t* output, int32_t& count)
{
    count = 0;
    if (length <= 0)
        return true;
    const uint8_t* source = reinterpret_cast<const uint8_t*>(text);
    uint16_t* target = output;
    // Every unit comes from at least one byte, so the byte count is always room enough.
    const UTF8ConversionResult result =
        ConvertUTF8toUTF16(&source, source + length, &target, output + length, true);
    if (result == kSourceIllegal)
        return false;
    count = int32_t(target - output);
    return true;
}

bool ConvertUTF8toUTF16Array(const std::string& text, dynamic_array<uint16_t>& output)
{
    if (text.size() > size_t(INT32_MAX) || !output.resize(text.size()))
    {
        output.clear();
        return false;
    }
    int32_t count = 0;
    const bool converted = ConvertUTF8toUTF16Count(text.data(), int32_t(text.size()), output.data(), count);
    output.resize(size_t(count));
    return converted;
}
