/*
 * Turns marked-up UTF-16 text into a flat list of format runs, and colour strings into colours.
 * Parse tries GetTag at each index outside markup, reads what follows an equals sign with
 * ReadValue, stores a run and jumps past the tag. A quad adds a second run that closes it at once.
 * When the walk is over, NestingIsValid replays the list as a stack, and a single mismatch
 * discards every run. Nothing is kept between calls, and the runs come out in text order, which
 * the layout's one-way walk over them relies on.
 */
#include "Runtime/Text/RichText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Indexed by TagIndex, as is kTagFlags, so the three must keep one order. Names are lower case
// because only the text is lowered before the comparison.
const char* const kTagNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
enum TagIndex
{
    kTagBold,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
    kTagCount
};
// The kind bit of each tag; the quad attributes x, y, width and height are no tags of their own.
const int kTagFlags[] = {kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial,
                         kFormatQuad, 0,           0,            0,           0};

struct NamedColour
{
    const char* name;
    ColorRGBA value;
};
const NamedColour kColours[] = {
    {"red", {255, 0, 0, 255}},        {"cyan", {0, 255, 255, 255}},     {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},   {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},   {"lime", {0, 255, 0, 255}},       {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}},  {"silver", {192, 192, 192, 255}}, {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},        {"orange", {255, 165, 0, 255}},   {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},     {"green", {0, 128, 0, 255}},      {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},       {"teal", {0, 128, 128, 255}},     {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},
};

UTF16 Lower(UTF16 c)
{
    return c >= 'A' && c <= 'Z' ? UTF16(c + 32) : c;
}

// A matched tag is closing, has a value, has quad attributes or is plain; no two of the flags are
// set together.
struct Tag
{
    int index = -1;
    bool closing = false;
    bool hasValue = false;   // read position right after the name, at '='
    bool quadAttrs = false;  // read position right after "quad", at the space
};

// Recognises a tag at i; on success pos is at the '>' (plain tags) or right after the name.
bool GetTag(const UTF16* text, int length, int i, Tag& tag, int& pos)
{
    if (text[i] != '<' || i + 1 >= length)
        return false;
    int start = i + 1;
    tag.closing = text[start] == '/';
    if (tag.closing)
        ++start;
    for (int t = 0; t < kTagCount; ++t)
    {
        const char* name = kTagNames[t];
        const int nameLength = int(strlen(name));
        // At least one character must follow the name, so a tag cut off right after its name at
        // the end of the text stays plain text.
        if (start + nameLength >= length)
            continue;
        bool same = true;
        for (int k = 0; k < nameLength && same; ++k)
            same = Lower(text[start + k]) == UTF16(name[k]);
        if (!same)
            continue;
        // The character after the name decides the form. Closing tags accept only '>', and only
        // quad may be followed by a space.
        const UTF16 after = text[start + nameLength];
        if (after == '>')
        {
            tag = Tag{t, tag.closing, false, false};
            pos = start + nameLength;
            return true;
        }
        if (after == '=' && !tag.closing)
        {
            tag = Tag{t, false, true, false};
            pos = start + nameLength;
            return true;
        }
        if (after == ' ' && !tag.closing && t == kTagQuad)
        {
            tag = Tag{t, false, false, true};
            pos = start + nameLength;
            return true;
        }
    }
    return false;
}

// At '=': the characters up to the next '>' (or, in quad attributes, the next space or '>');
// pos ends on the terminating character (or the end of the text).
std::string ReadValue(const UTF16* text, int length, int& pos, bool inQuad)
{
    std::string value;
    ++pos;
    // Values are narrowed to the low byte of each character. In a quad a space ends the value even
    // inside quotes.
    while (pos < length && text[pos] != '>' && !(inQuad && text[pos] == ' '))
        value += char(text[pos++] & 0xFF);
    // Quotes go only when both ends match and something stands between them, so a bare pair of
    // quotes stays as it is.
    if (value.size() >= 3 && (value[0] == '\'' || value[0] == '"') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return value;
}

// A closing run must carry the same kind bits as the latest open one. Bold, italic, then close
// bold fails, because italic (2) is on top and not bold (1); a tag left open fails as well.
bool NestingIsValid(const std::vector<TextFormatChange>& runs)
{
    std::vector<int> stack;
    for (const TextFormatChange& run : runs)
    {
        if (!(run.flags & kFormatClose))
        {
            stack.push_back(run.flags);
            continue;
        }
        if (stack.empty() || stack.back() != (run.flags & ~kFormatClose))
            return false;
        stack.pop_back();
    }
    return stack.empty();
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

// Null, unknown names and malformed hex all give opaque white, so a caller cannot tell a bad value
// from white.
ColorRGBA RichText::ParseColour(const char* text)
{
    const ColorRGBA white(255, 255, 255, 255);
    std::string value = text ? text : "";
    if (!value.empty() && value[0] == '#')
    {
        std::string digits = value.substr(1);
        for (char c : digits)
            if (HexDigit(c) < 0)
                return white;
        // Short forms double each digit: #f80 becomes ff8800, which is 255, 136, 0.
        if (digits.size() == 3 || digits.size() == 4)
        {
            std::string doubled;
            for (char c : digits)
                doubled += std::string(2, c);
            digits = doubled;
        }
        if (digits.size() != 6 && digits.size() != 8)
            return white;
        // Alpha starts at 255, so six digits give an opaque colour.
        uint8_t bytes[4] = {255, 255, 255, 255};
        for (size_t k = 0; k < digits.size() / 2; ++k)
            bytes[k] = uint8_t(HexDigit(digits[2 * k]) * 16 + HexDigit(digits[2 * k + 1]));
        return ColorRGBA(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    for (const NamedColour& colour : kColours)
        if (strcasecmp(colour.name, value.c_str()) == 0)
            return colour.value;
    return white;
}

void RichText::Parse(const UTF16* text, int length, std::vector<TextFormatChange>& runs, float scale)
{
    runs.clear();
    for (int i = 0; i < length; ++i)
    {
        Tag tag;
        int pos = i;
        if (!GetTag(text, length, i, tag, pos))
            continue;
        TextFormatChange run;
        run.position = i;
        // An attribute name used as a tag of its own, such as x or width, has no kind bit and gets
        // a bare close flag. That matches no open tag, so the nesting check then empties the list.
        run.flags = kTagFlags[tag.index] ? kTagFlags[tag.index] : kFormatClose;
        if (tag.closing)
            run.flags |= kFormatClose;
        if (tag.hasValue)
        {
            const std::string value = ReadValue(text, length, pos, false);
            // Sizes are scaled and rounded here: 11 at scale 1.5 gives floor(16.5 + 0.5) = 17. A
            // value that is no number gives 0, which the layout reads as its own size. The clamp
            // keeps the int conversion defined.
            if (tag.index == kTagColor)
                run.color = ParseColour(value.c_str());
            else if (tag.index == kTagSize)
                run.size = int(std::clamp(std::floor(scale * float(atoi(value.c_str())) + 0.5f), -65536.0f, 65536.0f));
            else if (tag.index == kTagMaterial)
                run.material = atoi(value.c_str());
        }
        else if (tag.quadAttrs)
        {
            while (pos < length && text[pos] != '>')
            {
                Tag attribute;
                int attributePos = pos;
                // An attribute is a tag name followed by '=' and a value; anything else is skipped.
                bool matched = false;
                for (int t = 0; t < kTagCount && !matched; ++t)
                {
                    const int nameLength = int(strlen(kTagNames[t]));
                    if (pos + nameLength >= length)
                        continue;
                    bool same = true;
                    for (int k = 0; k < nameLength && same; ++k)
                        same = Lower(text[pos + k]) == UTF16(kTagNames[t][k]);
                    if (!same || text[pos + nameLength] != '=')
                        continue;
                    matched = true;
                    attribute.index = t;
                    attributePos = pos + nameLength;
                }
                if (!matched)
                {
                    ++pos;
                    continue;
                }
                pos = attributePos;
                const std::string value = ReadValue(text, length, pos, true);
                switch (attribute.index)
                {
                case kTagColor:
                    run.color = ParseColour(value.c_str());
                    run.flags |= kFormatColor;
                    break;
                case kTagSize:
                    run.size = atoi(value.c_str());
                    run.flags |= kFormatSize;
                    break;
                case kTagMaterial:
                    run.material = atoi(value.c_str());
                    run.flags |= kFormatMaterial;
                    break;
                case kTagX: run.quadRect.x = float(atof(value.c_str())); break;
                case kTagY: run.quadRect.y = float(atof(value.c_str())); break;
                case kTagWidth: run.quadRect.width = float(atof(value.c_str())); break;
                case kTagHeight: run.quadRect.height = float(atof(value.c_str())); break;
                default: break;
                }
            }
        }
        // An unterminated tag leaves pos at length and swallows the rest of the text, ending on
        // the last index.
        const int end = pos < length ? pos : length - 1;
        run.length = end - i + 1;
        runs.push_back(run);
        if (tag.index == kTagQuad && !tag.closing)
        {
            // The closing copy keeps all kind bits, including those added by attributes, or the
            // nesting check would reject it. It has no length because no characters belong to it.
            // A written closing quad tag finds nothing left to close and voids the list.
            TextFormatChange close = run;
            close.flags |= kFormatClose;
            close.length = 0;
            runs.push_back(close);
        }
        i = end;
    }
    if (!NestingIsValid(runs))
        runs.clear();
}
