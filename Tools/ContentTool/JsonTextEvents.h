#pragma once
// Reads JSON text and hands each value to a handler as it is read, with the events (and the
// handler interface) of the Json's own event parser: null, boolean, number_integer,
// number_unsigned, number_float, string, key, start_object, end_object, start_array and
// end_array, each returning false to stop. It accepts exactly the texts the Json parser
// accepts (a leading byte order mark, no comments, strings of well-formed UTF-8, nothing but
// white space after the value up to the end or a NUL byte) and gives every number and string the same value,
// but it holds no token text for error messages and copies plain runs of a string at once: a source's text is
// read several times faster. What is wrong with a text that does not parse is described by the Json parser;
// this one only says whether it parses.
//
// The input has `int Peek()` (the next byte, or -1 at the end), `void Skip()`, and
// `const char* Run(size_t& count)` with `void Skip(size_t count)` for the bytes that are there
// without reading further (count is 0 only at the end).
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/Core/Utilities/dynamic_array.h"

template <class Input, class Handler> class JsonTextEvents
{
  public:
    JsonTextEvents(Input& input, Handler& handler) : m_Input(input), m_Handler(handler)
    {
        const lconv* locale = localeconv();
        m_DecimalPoint =
            locale && locale->decimal_point && *locale->decimal_point ? *locale->decimal_point : '.';
    }

    // True when the whole input is one valid value and the handler took every event.
    bool Read()
    {
        if (m_Input.Peek() == 0xEF)
        {
            m_Input.Skip();
            if (m_Input.Peek() != 0xBB)
                return false;
            m_Input.Skip();
            if (m_Input.Peek() != 0xBF)
                return false;
            m_Input.Skip();
        }
        SkipSpace();
        for (;;)
        {
            // Containers are opened without recursion: any nesting the handler allows is read.
            bool opened = false;
            if (!Value(opened))
                return false;
            if (opened)
                continue;
            // After a value: closed containers, then a separator or the end.
            for (;;)
            {
                SkipSpace();
                // The Json parser takes a NUL byte for the end of the text: whatever follows
                // one after the value is not read.
                if (m_Open.empty())
                    return m_Input.Peek() == -1 || m_Input.Peek() == 0;
                const int c = m_Input.Peek();
                const bool inObject = m_Open.back() == kObject;
                if (c == ',')
                {
                    m_Input.Skip();
                    SkipSpace();
                    if (inObject && !Key())
                        return false;
                    break;
                }
                if (c != (inObject ? '}' : ']'))
                    return false;
                m_Input.Skip();
                m_Open.pop_back();
                if (!(inObject ? m_Handler.end_object() : m_Handler.end_array()))
                    return false;
            }
        }
    }

  private:
    enum : uint8_t
    {
        kArray,
        kObject
    };

    void SkipSpace()
    {
        for (int c = m_Input.Peek(); c == ' ' || c == '\n' || c == '\t' || c == '\r'; c = m_Input.Peek())
            m_Input.Skip();
    }

    // One value; a container that is not empty is opened (and its first member's name read)
    // and left open for its first value.
    bool Value(bool& opened)
    {
        switch (m_Input.Peek())
        {
        case '{':
            m_Input.Skip();
            if (!m_Handler.start_object(std::size_t(-1)))
                return false;
            SkipSpace();
            if (m_Input.Peek() == '}')
            {
                m_Input.Skip();
                return m_Handler.end_object();
            }
            opened = true;
            return m_Open.push_back(kObject) && Key();
        case '[':
            m_Input.Skip();
            if (!m_Handler.start_array(std::size_t(-1)))
                return false;
            SkipSpace();
            if (m_Input.Peek() == ']')
            {
                m_Input.Skip();
                return m_Handler.end_array();
            }
            opened = true;
            return m_Open.push_back(kArray);
        case '"':
            return String() && m_Handler.string(m_Text);
        case 't':
            return Literal("true") && m_Handler.boolean(true);
        case 'f':
            return Literal("false") && m_Handler.boolean(false);
        case 'n':
            return Literal("null") && m_Handler.null();
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return Number();
        default:
            return false;
        }
    }

    // A member's name and its colon, and the space up to its value.
    bool Key()
    {
        if (m_Input.Peek() != '"' || !String() || !m_Handler.key(m_Text))
            return false;
        SkipSpace();
        if (m_Input.Peek() != ':')
            return false;
        m_Input.Skip();
        SkipSpace();
        return true;
    }

    bool Literal(const char* text)
    {
        for (; *text; ++text)
        {
            if (m_Input.Peek() != uint8_t(*text))
                return false;
            m_Input.Skip();
        }
        return true;
    }

    // The next byte if it lies in [low, high], appended; false otherwise.
    bool Continuation(int low, int high)
    {
        const int c = m_Input.Peek();
        if (c < low || c > high)
            return false;
        m_Text.push_back(char(c));
        m_Input.Skip();
        return true;
    }

    // A character of two to four bytes that starts with `lead`, checked byte by byte as the
    // Json parser checks it (no overlong forms, no surrogates, nothing past U+10FFFF).
    bool Multibyte(int lead)
    {
        m_Text.push_back(char(lead));
        m_Input.Skip();
        if (lead >= 0xC2 && lead <= 0xDF)
            return Continuation(0x80, 0xBF);
        if (lead == 0xE0)
            return Continuation(0xA0, 0xBF) && Continuation(0x80, 0xBF);
        if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
            return Continuation(0x80, 0xBF) && Continuation(0x80, 0xBF);
        if (lead == 0xED)
            return Continuation(0x80, 0x9F) && Continuation(0x80, 0xBF);
        if (lead == 0xF0)
            return Continuation(0x90, 0xBF) && Continuation(0x80, 0xBF) && Continuation(0x80, 0xBF);
        if (lead >= 0xF1 && lead <= 0xF3)
            return Continuation(0x80, 0xBF) && Continuation(0x80, 0xBF) && Continuation(0x80, 0xBF);
        if (lead == 0xF4)
            return Continuation(0x80, 0x8F) && Continuation(0x80, 0xBF) && Continuation(0x80, 0xBF);
        return false;
    }

    // Four hex digits; -1 when they are not.
    int HexQuad()
    {
        int value = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int c = m_Input.Peek();
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return -1;
            value = value * 16 + digit;
            m_Input.Skip();
        }
        return value;
    }

    // The character of a \u escape (the "\u" read), a surrogate pair joined, as UTF-8.
    bool UnicodeEscape()
    {
        int codePoint = HexQuad();
        if (codePoint < 0)
            return false;
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF)
        {
            if (m_Input.Peek() != '\\')
                return false;
            m_Input.Skip();
            if (m_Input.Peek() != 'u')
                return false;
            m_Input.Skip();
            const int low = HexQuad();
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
        }
        else if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
            return false;
        if (codePoint < 0x80)
            m_Text.push_back(char(codePoint));
        else if (codePoint < 0x800)
        {
            m_Text.push_back(char(0xC0 | (codePoint >> 6)));
            m_Text.push_back(char(0x80 | (codePoint & 0x3F)));
        }
        else if (codePoint < 0x10000)
        {
            m_Text.push_back(char(0xE0 | (codePoint >> 12)));
            m_Text.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
            m_Text.push_back(char(0x80 | (codePoint & 0x3F)));
        }
        else
        {
            m_Text.push_back(char(0xF0 | (codePoint >> 18)));
            m_Text.push_back(char(0x80 | ((codePoint >> 12) & 0x3F)));
            m_Text.push_back(char(0x80 | ((codePoint >> 6) & 0x3F)));
            m_Text.push_back(char(0x80 | (codePoint & 0x3F)));
        }
        return true;
    }

    bool Escape()
    {
        m_Input.Skip(); // the backslash
        const int c = m_Input.Peek();
        char plain;
        switch (c)
        {
        case '"':
        case '\\':
        case '/':
            plain = char(c);
            break;
        case 'b':
            plain = '\b';
            break;
        case 'f':
            plain = '\f';
            break;
        case 'n':
            plain = '\n';
            break;
        case 'r':
            plain = '\r';
            break;
        case 't':
            plain = '\t';
            break;
        case 'u':
            m_Input.Skip();
            return UnicodeEscape();
        default:
            return false;
        }
        m_Input.Skip();
        m_Text.push_back(plain);
        return true;
    }

    // A string (at its opening quote) into m_Text.
    bool String()
    {
        m_Text.clear();
        m_Input.Skip();
        for (;;)
        {
            // The printable ASCII run goes over at once.
            size_t available = 0;
            const char* run = m_Input.Run(available);
            size_t plain = 0;
            while (plain < available)
            {
                const uint8_t c = uint8_t(run[plain]);
                if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
                    break;
                ++plain;
            }
            if (plain)
            {
                m_Text.append(run, plain);
                m_Input.Skip(plain);
                if (plain == available)
                    continue;
            }
            const int c = m_Input.Peek();
            if (c == '"')
            {
                m_Input.Skip();
                return true;
            }
            if (c == '\\')
            {
                if (!Escape())
                    return false;
            }
            else if (c < 0x80 || !Multibyte(c)) // the end, a control character, a bad byte
                return false;
        }
    }

    bool IsDigit(int c) const { return c >= '0' && c <= '9'; }

    // Appends a run of digits; false when there is none.
    bool Digits()
    {
        if (!IsDigit(m_Input.Peek()))
            return false;
        do
        {
            m_Number.push_back(char(m_Input.Peek()));
            m_Input.Skip();
        } while (IsDigit(m_Input.Peek()));
        return true;
    }

    // A number, typed and converted as the Json parser does: an integer without a sign is
    // unsigned, with one signed, and one out of its type's range or with a fraction or an
    // exponent is a double, from the C library's conversions of the same text; one too large for
    // a double is refused.
    bool Number()
    {
        m_Number.clear();
        bool negative = false, real = false;
        if (m_Input.Peek() == '-')
        {
            negative = true;
            m_Number.push_back('-');
            m_Input.Skip();
        }
        if (m_Input.Peek() == '0')
        {
            m_Number.push_back('0');
            m_Input.Skip();
        }
        else if (!Digits())
            return false;
        if (m_Input.Peek() == '.')
        {
            real = true;
            m_Number.push_back(m_DecimalPoint);
            m_Input.Skip();
            if (!Digits())
                return false;
        }
        if (m_Input.Peek() == 'e' || m_Input.Peek() == 'E')
        {
            real = true;
            m_Number.push_back(char(m_Input.Peek()));
            m_Input.Skip();
            if (m_Input.Peek() == '+' || m_Input.Peek() == '-')
            {
                m_Number.push_back(char(m_Input.Peek()));
                m_Input.Skip();
            }
            if (!Digits())
                return false;
        }
        if (!real)
        {
            const size_t digits = m_Number.size() - (negative ? 1 : 0);
            // Up to 18 digits fit either type: no conversion can overflow.
            if (digits <= 18)
            {
                uint64_t value = 0;
                for (size_t i = negative ? 1 : 0; i < m_Number.size(); ++i)
                    value = value * 10 + uint64_t(m_Number[i] - '0');
                return negative ? m_Handler.number_integer(-int64_t(value))
                                : m_Handler.number_unsigned(value);
            }
            errno = 0;
            if (negative)
            {
                const long long value = strtoll(m_Number.c_str(), nullptr, 10);
                if (errno == 0)
                    return m_Handler.number_integer(int64_t(value));
            }
            else
            {
                const unsigned long long value = strtoull(m_Number.c_str(), nullptr, 10);
                if (errno == 0)
                    return m_Handler.number_unsigned(uint64_t(value));
            }
        }
        // A number too large for a double does not parse.
        const double value = strtod(m_Number.c_str(), nullptr);
        return std::isfinite(value) && m_Handler.number_float(value, m_Number);
    }

    Input& m_Input;
    Handler& m_Handler;
    char m_DecimalPoint = '.';
    std::string m_Text, m_Number;
    dynamic_array<uint8_t> m_Open{kMemSerialization};
};
