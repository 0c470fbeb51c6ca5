using VantuEngine;

namespace Kerno
{
    // The inputs of the layout: the character buffer, numbers written into the character-array
    // input, and the records and mesh arrays sized for a text. Buffers only grow, to the next
    // power of two up to 1024 elements and by 256 beyond, so steady updates allocate nothing.
    public partial class KernoText
    {
        private static int GrownLength(int needed)
        {
            return needed <= 1024 ? Mathf.NextPowerOfTwo(needed) : needed + 256;
        }

        public void StringToCharBuffer(string source, ref int[] buffer)
        {
            if (source == null)
                return;
            CopyWithEscapes(source.ToCharArray(), source.Length, ref buffer);
        }

        public void CharArrayToCharBuffer(char[] chars, ref int[] buffer)
        {
            if (chars == null || charArrayLength == 0)
                return;
            CopyWithEscapes(chars, System.Math.Min(charArrayLength, chars.Length), ref buffer);
        }

        // A backslash before n or t becomes a line feed or a tab; any other backslash stays.
        private static void CopyWithEscapes(char[] chars, int length, ref int[] buffer)
        {
            if (buffer == null || buffer.Length <= length)
                buffer = new int[length <= 1024 ? Mathf.NextPowerOfTwo(length + 1) : length + 256];
            int w = 0;
            for (int r = 0; r < length; ++r)
            {
                char c = chars[r];
                if (c == '\\' && r < length - 1)
                {
                    char next = chars[r + 1];
                    if (next == 'n')
                    {
                        buffer[w++] = 10;
                        ++r;
                        continue;
                    }
                    if (next == 't')
                    {
                        buffer[w++] = 9;
                        ++r;
                        continue;
                    }
                }
                buffer[w++] = c;
            }
            buffer[w] = 0;
        }

        // Digits past the end of charArrayInput are dropped here; the caller's terminator, written
        // after them, then raises the index error of an output that does not fit.
        private void PutChar(int position, int code)
        {
            if (position >= 0 && position < charArrayInput.Length - 1)
                charArrayInput[position] = (char)code;
        }

        public void AppendInteger(int value, ref int position)
        {
            long v = value;
            if (v < 0)
            {
                PutChar(position, 45);
                position += 1;
                v = -v;
            }
            int e = position;
            do
            {
                PutChar(e, (int)(v % 10) + 48);
                e += 1;
                v /= 10;
            } while (v > 0);
            int end = e;
            int limit = System.Math.Min(e, charArrayInput.Length - 1);
            int a = position, b = limit;
            while (a + 1 < b)
            {
                b -= 1;
                char t = charArrayInput[a];
                charArrayInput[a] = charArrayInput[b];
                charArrayInput[b] = t;
                a += 1;
            }
            position = end;
        }

        public void AppendFloat(float value, ref int position, int decimals)
        {
            if (value < 0f)
            {
                PutChar(position, 45);
                position += 1;
                value = -value;
            }
            value += roundingTable[System.Math.Min(9, decimals)];
            int whole = (int)value;
            AppendInteger(whole, ref position);
            if (decimals > 0)
            {
                PutChar(position, 46);
                position += 1;
                float fraction = value - whole;
                for (int k = 0; k < decimals; ++k)
                {
                    fraction *= 10f;
                    int d = (int)fraction;
                    PutChar(position, d + 48);
                    position += 1;
                    fraction -= d;
                }
            }
        }

        public int CountCharacters(int[] codes)
        {
            isUsingBold = false;
            int total = 0;
            for (int i = 0; i < codes.Length && codes[i] != 0; ++i)
            {
                int end;
                if (richText && codes[i] == 60 && ParseMarkupTag(codes, i + 1, out end))
                {
                    i = end;
                    if ((currentStyle & 1) != 0)
                        isUsingBold = true;
                }
                else
                {
                    total += 1;
                }
            }
            return total;
        }

        public void SetArraySizes(int[] codes)
        {
            isUsingBold = false;
            int total = 0, quads = 0;
            for (int i = 0; i < codes.Length && codes[i] != 0; ++i)
            {
                int c = codes[i];
                int end;
                if (richText && c == 60 && ParseMarkupTag(codes, i + 1, out end))
                {
                    i = end;
                    if ((currentStyle & 4) != 0)
                        quads += 3;
                    if ((currentStyle & 1) != 0)
                        isUsingBold = true;
                    continue;
                }
                total += 1;
                if (c != 32 && c != 9 && c != 10 && c != 13)
                    quads += 1;
            }
            if (textInfo.characterInfo == null || textInfo.characterInfo.Length < total)
                textInfo.characterInfo = new Kerno_CharacterInfo[GrownLength(total)];
            if (vertices == null || quads * 4 > vertices.Length)
            {
                if (isFirstAllocation)
                {
                    SetMeshArrays(quads);
                    isFirstAllocation = false;
                }
                else
                {
                    SetMeshArrays(GrownLength(quads));
                }
            }
        }

        public void SetMeshArrays(int quads)
        {
            int n = quads * 4;
            vertices = new Vector3[n];
            normals = new Vector3[n];
            tangents = new Vector4[n];
            uvs = new Vector2[n];
            uvs2 = new Vector2[n];
            vertexColors = new Color32[n];
            triangles = new int[quads * 6];
            for (int j = 0; j < quads; ++j)
            {
                int v = 4 * j;
                for (int k = 0; k < 4; ++k)
                {
                    normals[v + k] = new Vector3(0f, 0f, -1f);
                    tangents[v + k] = new Vector4(-1f, 0f, 0f, 1f);
                }
                int t = 6 * j;
                triangles[t] = v;
                triangles[t + 1] = v + 1;
                triangles[t + 2] = v + 2;
                triangles[t + 3] = v + 3;
                triangles[t + 4] = v + 2;
                triangles[t + 5] = v + 1;
            }
            if (mesh == null)
                return;
            mesh.vertices = vertices;
            mesh.uv = uvs;
            mesh.normals = normals;
            mesh.tangents = tangents;
            mesh.triangles = triangles;
            mesh.bounds = defaultMeshBounds;
        }
    }
}
