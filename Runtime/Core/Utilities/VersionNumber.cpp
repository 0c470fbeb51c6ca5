#include "Runtime/Core/Utilities/VersionNumber.h"

namespace
{
// The last decimal digit, also for characters that are not digits.
uint32_t LastDigit(int value)
{
    return uint32_t(((value % 10) + 10) % 10);
}

int DigitValue(char c)
{
    return c - '0';
}

uint32_t ReleaseTypeCode(char letter)
{
    switch (letter)
    {
    case 'a':
    case 'A':
        return 1;
    case 'd':
    case 'D':
        return 2;
    case 'b':
    case 'B':
        return 6;
    case 'f':
    case 'F':
    case 'r':
    case 'R':
        return 8;
    case 'p':
    case 'P':
        return 10;
    default:
        return 0;
    }
}

// Reads ".<digit>" at the position. False when the text ends there or with the ".".
bool ReadDottedDigit(const std::string& text, size_t& at, int& digit)
{
    if (at < text.size() && text[at] == '.')
    {
        if (at + 1 >= text.size())
            return false;
        digit = DigitValue(text[at + 1]);
        at += 2;
    }
    return at < text.size();
}
} // namespace

uint32_t ParseVersionNumber(const std::string& text)
{
    if (text.empty())
        return 0;
    int major = DigitValue(text[0]);
    size_t at = 1;
    if (text.size() > 1 && text[1] >= '0' && text[1] <= '9')
    {
        major = major * 10 + DigitValue(text[1]);
        at = 2;
    }
    int minor = 0, patch = 0, release = 0;
    uint32_t type = 8; // a text that ends before the letter is a release
    if (ReadDottedDigit(text, at, minor) && ReadDottedDigit(text, at, patch))
    {
        type = ReleaseTypeCode(text[at++]);
        for (int i = 0; i < 3 && at < text.size(); ++i)
            release = release * 10 + DigitValue(text[at++]);
    }
    return LastDigit(major / 10) << 28 | LastDigit(major) << 24 | LastDigit(minor) << 20 |
           LastDigit(patch) << 16 | type << 12 | LastDigit(release / 100) << 8 |
           LastDigit(release / 10) << 4 | LastDigit(release);
}
