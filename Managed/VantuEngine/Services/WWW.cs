using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace VantuEngine
{
    // A script's web request: GET, or POST of a form or of raw bytes with headers of its own.
    // The engine yields a coroutine on it until the download is done.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW : IDisposable
    {
        // The native request; cleared by Dispose and the finalizer.
        internal IntPtr m_NativeRequest;

        // The key under which the response's status line is kept.
        private const string StatusLineKey = "STATUS";
        private const string StatusLinePrefix = "HTTP/";

        public WWW(string url)
        {
            InitWWW(url, null, null);
        }

        public WWW(string url, WWWForm form)
        {
            string[] headers = FlattenedHeadersFrom(form.headers);
            InitWWW(url, form.data, headers);
        }

        public WWW(string url, byte[] postData, Dictionary<string, string> headers)
        {
            InitWWW(url, postData, FlattenedHeadersFrom(headers));
        }

        public void Dispose()
        {
            DestroyWWW(true);
        }

        ~WWW()
        {
            DestroyWWW(false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void DestroyWWW(bool cancel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitWWW(string url, byte[] postData, string[] iHeaders);

        public Dictionary<string, string> responseHeaders
        {
            get
            {
                if (!isDone)
                    throw new VantuException("WWW is not finished downloading yet");
                return ParseHTTPHeaderString(responseHeadersString);
            }
        }

        private extern string responseHeadersString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public string text
        {
            get
            {
                if (!isDone)
                    throw new VantuException("WWW is not ready downloading yet");
                byte[] downloaded = bytes;
                return GetTextEncoder().GetString(downloaded, 0, downloaded.Length);
            }
        }

        public static Encoding DefaultEncoding
        {
            get { return Encoding.ASCII; }
        }

        private Encoding GetTextEncoder()
        {
            string contentType;
            if (!responseHeaders.TryGetValue("CONTENT-TYPE", out contentType))
                return Encoding.UTF8;
            int charset = contentType.IndexOf("charset", StringComparison.OrdinalIgnoreCase);
            if (charset == -1)
                return Encoding.UTF8;
            int equals = contentType.IndexOf('=', charset);
            if (equals == -1)
                return Encoding.UTF8;
            // Cut at the next parameter before the quotes are trimmed: a quoted name followed
            // by a parameter would keep its closing quote otherwise.
            string name = contentType.Substring(equals + 1);
            int semicolon = name.IndexOf(';');
            if (semicolon > -1)
                name = name.Substring(0, semicolon);
            name = name.Trim().Trim('\'', '"').Trim();
            try
            {
                return Encoding.GetEncoding(name);
            }
            catch (Exception)
            {
                Debug.Log("Unsupported encoding: '" + name + "'");
                return Encoding.UTF8;
            }
        }

        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Null while all is well.
        public extern string error
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern float progress
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The response body's bytes received so far, while the download runs too. Beyond the
        // class's listed calls, kept: the game cancels a download past its reply limit as soon as
        // these bytes show it, where the listed members give the body only when it is done, so a
        // server that streams far more cannot make the game hold all of it (unbounded memory
        // avoided).
        public extern int bytesDownloaded
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern string url
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // A new texture of the downloaded image; the error image while the download is not done
        // or is no PNG or JPEG.
        public Texture2D texture
        {
            get { return GetTexture(false); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Texture2D GetTexture(bool markNonReadable);

        // Null until the download is done, and for a response that is no bundle.
        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern ThreadPriority threadPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static Dictionary<string, string> ParseHTTPHeaderString(string input)
        {
            if (input == null)
                throw new ArgumentNullException("input");
            Dictionary<string, string> result = new Dictionary<string, string>();
            StringReader reader = new StringReader(input);
            int lineNumber = 0;
            string line;
            while ((line = reader.ReadLine()) != null)
            {
                if (lineNumber++ == 0 && line.StartsWith(StatusLinePrefix, StringComparison.Ordinal))
                {
                    result[StatusLineKey] = line;
                    continue;
                }
                int separator = line.IndexOf(": ", StringComparison.Ordinal);
                if (separator == -1)
                    continue;
                string key = line.Substring(0, separator).ToUpper();
                string value = line.Substring(separator + 2);
                result[key] = value;
            }
            return result;
        }

        private static string[] FlattenedHeadersFrom(Hashtable headers)
        {
            if (headers == null)
                return null;
            string[] flattened = new string[headers.Count * 2];
            int i = 0;
            foreach (DictionaryEntry entry in headers)
            {
                flattened[i++] = entry.Key.ToString();
                flattened[i++] = entry.Value.ToString();
            }
            return flattened;
        }

        private static string[] FlattenedHeadersFrom(Dictionary<string, string> headers)
        {
            if (headers == null)
                return null;
            string[] flattened = new string[headers.Count * 2];
            int i = 0;
            foreach (KeyValuePair<string, string> entry in headers)
            {
                flattened[i++] = entry.Key;
                flattened[i++] = entry.Value;
            }
            return flattened;
        }
    }
}
