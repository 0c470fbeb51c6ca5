using VantuEngine;

namespace Kerno
{
    // Rich-text tags. A tag is recognised by a position-weighted sum of its name's characters
    // (and of its value's, for colour names); an unknown or unterminated tag changes nothing and
    // its characters are laid out as text.
    public partial class KernoText
    {
        private static Color32 ToColor32(Color c)
        {
            return new Color32((byte)(Mathf.Clamp01(c.r) * 255f), (byte)(Mathf.Clamp01(c.g) * 255f),
                               (byte)(Mathf.Clamp01(c.b) * 255f), (byte)(Mathf.Clamp01(c.a) * 255f));
        }

        // On false the end index is the start index again and the layout state is unchanged.
        public bool ParseMarkupTag(int[] codes, int start, out int end)
        {
            bool accepted = ApplyMarkupTag(codes, start, out end);
            if (!accepted)
                end = start;
            return accepted;
        }

        private bool ApplyMarkupTag(int[] codes, int start, out int end)
        {
            for (int k = 0; k < tagBuffer.Length; ++k)
                tagBuffer[k] = '\0';
            int length = 0, nameSum = 0, valueSum = 0, valueStart = 0, pointIndex = 0, inName = 1;
            end = start;
            bool closed = false;
            for (int i = start; i < codes.Length; ++i)
            {
                int code = codes[i];
                if (code == 0 || length >= 16 || code == 60)
                    break;
                if (code == 62)
                {
                    closed = true;
                    end = i;
                    tagBuffer[length] = '\0';
                    break;
                }
                tagBuffer[length] = (char)code;
                length += 1;
                if (code == 61)
                    inName = 0;
                nameSum += inName * length * code;
                valueSum += (1 - inName) * length * code;
                if (code == 46)
                    pointIndex = length - 1;
                else if (code == 61)
                    valueStart = length;
            }
            if (!closed)
            {
                end = start;
                return false;
            }
            if (tagBuffer[0] == '#' && (length == 7 || length == 9))
            {
                currentColor = HexToColor32(tagBuffer);
                return true;
            }
            switch (nameSum)
            {
            case 98: currentStyle |= 1; return true;
            case 105: currentStyle |= 2; return true;
            case 117: currentStyle |= 4; return true;
            case 243: currentStyle &= ~1; return true;
            case 257: currentStyle &= ~2; return true;
            case 281: currentStyle &= ~4; return true;
            case 643:
                currentFontSize *= 0.5f;
                xAdvance += 10f * currentFontScale;
                baselineOffset = -10f;
                fontSizeChangedByTag = true;
                return true;
            case 685:
                currentFontSize *= 0.5f;
                xAdvance += 10f * currentFontScale;
                baselineOffset = font != null && font.faceInfo != null ? font.faceInfo.Ascender : 0f;
                fontSizeChangedByTag = true;
                return true;
            case 679:
                tagXPosition = ParseTagNumber(tagBuffer, valueStart, length - 1, pointIndex);
                return true;
            case 1020:
            case 1076:
                currentFontSize *= 2f;
                baselineOffset = 0f;
                fontSizeChangedByTag = true;
                return true;
            case 1095:
            {
                float v = ParseTagNumber(tagBuffer, valueStart, length - 1, pointIndex);
                currentFontSize = tagBuffer[5] == '+' || tagBuffer[5] == '-' ? fontSize + v : v;
                fontSizeChangedByTag = true;
                return true;
            }
            case 1118:
                Debug.Log("Font tags are not supported by the text component; the tag is ignored.");
                return true;
            case 1531:
                tagXOffset = ParseTagNumber(tagBuffer, valueStart, length - 1, pointIndex);
                return true;
            case 1585:
                currentFontSize = fontSize;
                fontSizeChangedByTag = true;
                return true;
            case 1659:
                switch (valueSum)
                {
                case 2872: currentColor = new Color32(255, 0, 0, 255); return true;
                case 3979: currentColor = new Color32(0, 0, 255, 255); return true;
                case 4956: currentColor = new Color32(0, 0, 0, 255); return true;
                case 5128: currentColor = new Color32(0, 255, 0, 255); return true;
                case 5247: currentColor = new Color32(255, 255, 255, 255); return true;
                case 6373: currentColor = new Color32(255, 128, 0, 255); return true;
                case 6632: currentColor = new Color32(160, 32, 240, 255); return true;
                case 6722: currentColor = ToColor32(Color.yellow); return true;
                default: return false;
                }
            case 2249:
                currentColor = fontColor;
                return true;
            case 2287:
                Debug.Log("Sprite tags are not supported by the text component; the tag is ignored.");
                return true;
            default:
                return false;
            }
        }

        public Color32 HexToColor32(char[] buffer)
        {
            byte r = (byte)(HexDigitValue(buffer[1]) * 16 + HexDigitValue(buffer[2]));
            byte g = (byte)(HexDigitValue(buffer[3]) * 16 + HexDigitValue(buffer[4]));
            byte b = (byte)(HexDigitValue(buffer[5]) * 16 + HexDigitValue(buffer[6]));
            byte a = (byte)(HexDigitValue(buffer[7]) * 16 + HexDigitValue(buffer[8]));
            return new Color32(r, g, b, a);
        }

        public int HexDigitValue(char c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            return 15;
        }

        public float ParseTagNumber(char[] buffer, int first, int last, int decimalPoint)
        {
            float value = 0f, sign = 1f;
            int point = decimalPoint > 0 ? decimalPoint : last + 1;
            int k = first;
            if (k < buffer.Length && buffer[k] == '-')
            {
                k += 1;
                sign = -1f;
            }
            if (k < buffer.Length && buffer[k] == '+')
                k += 1;
            for (; k <= last && k < buffer.Length; ++k)
            {
                int d = buffer[k] - 48;
                switch (point - k)
                {
                case 4: value += d * 1000; break;
                case 3: value += d * 100; break;
                case 2: value += d * 10; break;
                case 1: value += d; break;
                case -1: value += d * 0.1f; break;
                case -2: value += d * 0.01f; break;
                case -3: value += d * 0.001f; break;
                }
            }
            return value * sign;
        }
    }
}
