using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace Game
{
    // Reads the JSON replies of the outside services: objects become maps from member names to
    // values, arrays lists, numbers doubles, strings strings, true and false bools, null null.
    // Replies come from the network, so the reader refuses rather than guesses: text longer than
    // MaxLength, nesting deeper than MaxDepth (the reader recurses, and a stack overflow cannot be
    // caught), control characters and lone surrogates in strings, malformed numbers and anything
    // after the value. A refusal is a message, never an exception.
    public sealed class JsonReader
    {
        public const int MaxDepth = 64;
        public const int MaxLength = 1 << 20;

        private readonly string m_Text;
        private int m_Position;
        private string m_Error;

        private JsonReader(string text)
        {
            m_Text = text;
        }

        // True with the value read, or false with a message saying what is wrong and where.
        public static bool TryParse(string text, out object value, out string error)
        {
            value = null;
            error = null;
            if (text == null)
            {
                error = "No JSON text";
                return false;
            }
            if (text.Length > MaxLength)
            {
                error = "JSON text longer than " + MaxLength + " characters";
                return false;
            }
            JsonReader reader = new JsonReader(text);
            reader.SkipSpace();
            object read;
            if (!reader.ReadValue(0, out read))
            {
                error = reader.m_Error;
                return false;
            }
            reader.SkipSpace();
            if (reader.m_Position != text.Length)
            {
                error = "Unexpected text after the JSON value at " + reader.m_Position;
                return false;
            }
            value = read;
            return true;
        }

        // The reply as an object, or null with a message when it is not one.
        public static Dictionary<string, object> ParseObject(string text, out string error)
        {
            object value;
            if (!TryParse(text, out value, out error))
                return null;
            Dictionary<string, object> map = value as Dictionary<string, object>;
            if (map == null)
                error = "The JSON value is not an object";
            return map;
        }

        // The picture address of a user record: the "url" of the "data" of its "picture" entry,
        // or null when any of them is missing or not of its kind.
        public static string ExtractPicture(Dictionary<string, object> user)
        {
            Dictionary<string, object> picture = Member<Dictionary<string, object>>(user, "picture");
            Dictionary<string, object> data = Member<Dictionary<string, object>>(picture, "data");
            return Member<string>(data, "url");
        }

        // The member of its kind, or the kind's default when it is missing or of another kind.
        public static T Member<T>(Dictionary<string, object> map, string name)
        {
            object value;
            if (map == null || name == null || !map.TryGetValue(name, out value) || !(value is T))
                return default(T);
            return (T)value;
        }

        private bool Fail(string message)
        {
            if (m_Error == null)
                m_Error = message + " at " + m_Position;
            return false;
        }

        private void SkipSpace()
        {
            while (m_Position < m_Text.Length)
            {
                char c = m_Text[m_Position];
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                    break;
                m_Position++;
            }
        }

        private bool ReadValue(int depth, out object value)
        {
            value = null;
            if (m_Position >= m_Text.Length)
                return Fail("Unexpected end of JSON text");
            char c = m_Text[m_Position];
            if (c == '{' || c == '[')
            {
                if (depth >= MaxDepth)
                    return Fail("JSON nested deeper than " + MaxDepth + " levels");
                return c == '{' ? ReadObject(depth + 1, out value) : ReadArray(depth + 1, out value);
            }
            if (c == '"')
            {
                string text;
                bool ok = ReadString(out text);
                value = text;
                return ok;
            }
            if (c == '-' || (c >= '0' && c <= '9'))
            {
                double number;
                bool ok = ReadNumber(out number);
                value = number;
                return ok;
            }
            if (ReadWord("true"))
            {
                value = true;
                return true;
            }
            if (ReadWord("false"))
            {
                value = false;
                return true;
            }
            if (ReadWord("null"))
                return true;
            return Fail("Unexpected character in JSON text");
        }

        private bool ReadWord(string word)
        {
            if (string.CompareOrdinal(m_Text, m_Position, word, 0, word.Length) != 0)
                return false;
            m_Position += word.Length;
            return true;
        }

        private bool ReadObject(int depth, out object value)
        {
            Dictionary<string, object> map = new Dictionary<string, object>();
            value = map;
            m_Position++;
            SkipSpace();
            if (m_Position < m_Text.Length && m_Text[m_Position] == '}')
            {
                m_Position++;
                return true;
            }
            while (true)
            {
                SkipSpace();
                if (m_Position >= m_Text.Length || m_Text[m_Position] != '"')
                    return Fail("Expected a member name");
                string name;
                if (!ReadString(out name))
                    return false;
                SkipSpace();
                if (m_Position >= m_Text.Length || m_Text[m_Position] != ':')
                    return Fail("Expected ':' after a member name");
                m_Position++;
                SkipSpace();
                object member;
                if (!ReadValue(depth, out member))
                    return false;
                // A repeated member keeps its last value.
                map[name] = member;
                SkipSpace();
                if (m_Position >= m_Text.Length)
                    return Fail("Unterminated object");
                char c = m_Text[m_Position++];
                if (c == '}')
                    return true;
                if (c != ',')
                {
                    m_Position--;
                    return Fail("Expected ',' or '}' in an object");
                }
            }
        }

        private bool ReadArray(int depth, out object value)
        {
            List<object> list = new List<object>();
            value = list;
            m_Position++;
            SkipSpace();
            if (m_Position < m_Text.Length && m_Text[m_Position] == ']')
            {
                m_Position++;
                return true;
            }
            while (true)
            {
                SkipSpace();
                object element;
                if (!ReadValue(depth, out element))
                    return false;
                list.Add(element);
                SkipSpace();
                if (m_Position >= m_Text.Length)
                    return Fail("Unterminated array");
                char c = m_Text[m_Position++];
                if (c == ']')
                    return true;
                if (c != ',')
                {
                    m_Position--;
                    return Fail("Expected ',' or ']' in an array");
                }
            }
        }

        private bool ReadString(out string value)
        {
            value = null;
            StringBuilder text = new StringBuilder();
            m_Position++;
            while (true)
            {
                if (m_Position >= m_Text.Length)
                    return Fail("Unterminated string");
                char c = m_Text[m_Position];
                if (c == '"')
                {
                    m_Position++;
                    value = text.ToString();
                    return true;
                }
                if (c < ' ')
                    return Fail("Control character in a string");
                if (char.IsSurrogate(c))
                {
                    if (!char.IsHighSurrogate(c) || m_Position + 1 >= m_Text.Length ||
                        !char.IsLowSurrogate(m_Text[m_Position + 1]))
                        return Fail("Unpaired surrogate in a string");
                    text.Append(c).Append(m_Text[m_Position + 1]);
                    m_Position += 2;
                    continue;
                }
                m_Position++;
                if (c != '\\')
                {
                    text.Append(c);
                    continue;
                }
                if (m_Position >= m_Text.Length)
                    return Fail("Unterminated string");
                char escape = m_Text[m_Position++];
                switch (escape)
                {
                case '"': text.Append('"'); break;
                case '\\': text.Append('\\'); break;
                case '/': text.Append('/'); break;
                case 'b': text.Append('\b'); break;
                case 'f': text.Append('\f'); break;
                case 'n': text.Append('\n'); break;
                case 'r': text.Append('\r'); break;
                case 't': text.Append('\t'); break;
                case 'u':
                {
                    int unit;
                    if (!ReadHex4(out unit))
                        return false;
                    if (unit >= 0xD800 && unit <= 0xDBFF)
                    {
                        int low;
                        if (m_Position + 1 >= m_Text.Length || m_Text[m_Position] != '\\' || m_Text[m_Position + 1] != 'u')
                            return Fail("Unpaired surrogate escape in a string");
                        m_Position += 2;
                        if (!ReadHex4(out low))
                            return false;
                        if (low < 0xDC00 || low > 0xDFFF)
                            return Fail("Unpaired surrogate escape in a string");
                        text.Append((char)unit).Append((char)low);
                    }
                    else if (unit >= 0xDC00 && unit <= 0xDFFF)
                        return Fail("Unpaired surrogate escape in a string");
                    else
                        text.Append((char)unit);
                    break;
                }
                default:
                    m_Position--;
                    return Fail("Unknown escape in a string");
                }
            }
        }

        private bool ReadHex4(out int unit)
        {
            unit = 0;
            if (m_Position + 4 > m_Text.Length)
                return Fail("Truncated \\u escape");
            for (int i = 0; i < 4; i++)
            {
                char c = m_Text[m_Position + i];
                int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 :
                            c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (digit < 0)
                    return Fail("Bad hex digit in a \\u escape");
                unit = unit * 16 + digit;
            }
            m_Position += 4;
            return true;
        }

        // The JSON number grammar: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
        private bool ReadNumber(out double number)
        {
            number = 0;
            int start = m_Position;
            if (m_Text[m_Position] == '-')
                m_Position++;
            if (m_Position >= m_Text.Length)
                return Fail("Malformed number");
            if (m_Text[m_Position] == '0')
                m_Position++;
            else if (!SkipDigits())
                return Fail("Malformed number");
            if (m_Position < m_Text.Length && m_Text[m_Position] == '.')
            {
                m_Position++;
                if (!SkipDigits())
                    return Fail("Malformed number");
            }
            if (m_Position < m_Text.Length && (m_Text[m_Position] == 'e' || m_Text[m_Position] == 'E'))
            {
                m_Position++;
                if (m_Position < m_Text.Length && (m_Text[m_Position] == '+' || m_Text[m_Position] == '-'))
                    m_Position++;
                if (!SkipDigits())
                    return Fail("Malformed number");
            }
            if (m_Position < m_Text.Length && (char.IsLetterOrDigit(m_Text[m_Position]) || m_Text[m_Position] == '.'))
                return Fail("Malformed number");
            if (!double.TryParse(m_Text.Substring(start, m_Position - start), NumberStyles.Float,
                                 CultureInfo.InvariantCulture, out number))
                return Fail("Malformed number");
            if (double.IsInfinity(number))
                return Fail("Number too large");
            return true;
        }

        private bool SkipDigits()
        {
            int start = m_Position;
            while (m_Position < m_Text.Length && m_Text[m_Position] >= '0' && m_Text[m_Position] <= '9')
                m_Position++;
            return m_Position > start;
        }
    }
}
