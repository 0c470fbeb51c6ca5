/*
 * Walks the bytes once, decoding one code point per step, and stops with false at the first byte
 * or code point it refuses. An empty text passes.
 */
#include "Platform/Web/AnswerText.h"

namespace Platform
{
bool IsPlainAnswerText(const std::string& text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end)
    {
        const unsigned char c = *p;
        if (c < 0x20 || c == 0x7F)
            return false;
        if (c < 0x80)
        {
            ++p;
            continue;
        }
        size_t extra;
        uint32_t code;
        if ((c & 0xE0) == 0xC0)
            extra = 1, code = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, code = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, code = c & 0x07;
        else
            return false;
        // The lead byte and its followers must all lie before the end: with E2 82 left, 2 <= 2
        // refuses before p[2] is read.
        if (size_t(end - p) <= extra)
            return false;
        for (size_t i = 1; i <= extra; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Indexed by the number of following bytes: C0 80 decodes to 0, below 0x80, and is
        // refused.
        static const uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}
} // namespace Platform
