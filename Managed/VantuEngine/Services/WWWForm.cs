using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Text;

namespace VantuEngine
{
    // The fields of a form, posted URL-encoded.
    public sealed class WWWForm
    {
        private List<byte[]> formData;
        private List<string> fieldNames;
        private byte[] boundary;

        public WWWForm()
        {
            formData = new List<byte[]>();
            fieldNames = new List<string>();
            boundary = new byte[40];
            // 40 draws of the scripts' shared generator, each mapped evenly onto 0-9, A-Z and a-z.
            for (int i = 0; i < 40; i++)
            {
                int v = VantuEngine.Random.Range(48, 110);
                if (v > 57)
                    v += 7;
                if (v > 90)
                    v += 6;
                boundary[i] = (byte)v;
            }
        }

        public void AddField(string fieldName, string value)
        {
            AddField(fieldName, value, Encoding.UTF8);
        }

        public void AddField(string fieldName, string value, Encoding e)
        {
            fieldNames.Add(fieldName);
            formData.Add(e.GetBytes(value));
        }

        public Hashtable headers
        {
            get
            {
                Hashtable result = new Hashtable();
                result["Content-Type"] = "application/x-www-form-urlencoded";
                return result;
            }
        }

        public byte[] data
        {
            get
            {
                byte[] ampersand = WWW.DefaultEncoding.GetBytes("&");
                byte[] equals = WWW.DefaultEncoding.GetBytes("=");
                MemoryStream body = new MemoryStream(1024);
                for (int i = 0; i < formData.Count; i++)
                {
                    byte[] name = WWWTranscoder.URLEncode(Encoding.UTF8.GetBytes(fieldNames[i]));
                    byte[] value = WWWTranscoder.URLEncode(formData[i]);
                    if (i > 0)
                        body.Write(ampersand, 0, ampersand.Length);
                    body.Write(name, 0, name.Length);
                    body.Write(equals, 0, equals.Length);
                    body.Write(value, 0, value.Length);
                }
                return body.ToArray();
            }
        }
    }

    // The byte-level escaping of form text.
    public static class WWWTranscoder
    {
        private static byte[] ucHexChars;
        private static byte urlEscapeChar;
        private static byte urlSpace;
        private static byte[] urlForbidden;

        static WWWTranscoder()
        {
            ucHexChars = WWW.DefaultEncoding.GetBytes("0123456789ABCDEF");
            urlEscapeChar = 37;
            urlSpace = 43;
            urlForbidden = WWW.DefaultEncoding.GetBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
        }

        public static byte[] URLEncode(byte[] toEncode)
        {
            return Encode(toEncode, urlEscapeChar, urlSpace, urlForbidden, ucHexChars);
        }

        private static byte[] Byte2Hex(byte b, byte[] hexChars)
        {
            return new byte[] { hexChars[b >> 4], hexChars[b & 15] };
        }

        private static byte[] Encode(byte[] input, byte escapeChar, byte space, byte[] forbidden, byte[] hexChars)
        {
            MemoryStream output = new MemoryStream(input.Length * 2);
            for (int i = 0; i < input.Length; i++)
            {
                byte b = input[i];
                if (b == 32)
                {
                    output.WriteByte(space);
                }
                else if (b < 32 || b > 126 || ByteArrayContains(forbidden, b))
                {
                    output.WriteByte(escapeChar);
                    output.Write(Byte2Hex(b, hexChars), 0, 2);
                }
                else
                {
                    output.WriteByte(b);
                }
            }
            return output.ToArray();
        }

        private static bool ByteArrayContains(byte[] array, byte b)
        {
            for (int i = 0; i < array.Length; i++)
                if (array[i] == b)
                    return true;
            return false;
        }
    }
}
