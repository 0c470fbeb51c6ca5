using System;
using System.Collections;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Net;
using System.Net.Sockets;
using System.Text;
using System.Threading;
using VantuEngine;

namespace Game
{
    // A small HTTP server on 127.0.0.1 for the web scenario, on threads of its own: a fixed
    // answer per path, and what each request sent, byte for byte. It serves at most 64
    // connections and stops by itself after a minute.
    public sealed class LoopbackServer
    {
        public sealed class Received
        {
            public string head;
            public byte[] body;
        }

        private readonly TcpListener m_Listener = new TcpListener(IPAddress.Loopback, 0);
        private readonly Dictionary<string, Received> m_Received = new Dictionary<string, Received>();
        private readonly ManualResetEvent m_Stop = new ManualResetEvent(false);
        private readonly byte[] m_Bundle;
        public readonly byte[] LargeBody = new byte[2 * 1024 * 1024];

        public LoopbackServer(byte[] bundle)
        {
            m_Bundle = bundle;
            for (int i = 0; i < LargeBody.Length; i++)
                LargeBody[i] = (byte)(i * 7);
            m_Listener.Start();
            Thread accepting = new Thread(Accept);
            accepting.IsBackground = true;
            accepting.Start();
        }

        public string Url(string path)
        {
            return "http://127.0.0.1:" + ((IPEndPoint)m_Listener.LocalEndpoint).Port + path;
        }

        public Received Get(string path)
        {
            lock (m_Received)
            {
                Received found;
                return m_Received.TryGetValue(path, out found) ? found : null;
            }
        }

        public void Stop()
        {
            m_Stop.Set();
            m_Listener.Stop();
        }

        private void Accept()
        {
            Stopwatch lifetime = Stopwatch.StartNew();
            for (int served = 0; served < 64 && lifetime.Elapsed.TotalSeconds < 60; served++)
            {
                TcpClient client;
                try
                {
                    client = m_Listener.AcceptTcpClient();
                }
                catch (Exception)
                {
                    return;
                }
                Thread answering = new Thread(() => Answer(client));
                answering.IsBackground = true;
                answering.Start();
            }
        }

        private static int IndexOfHeadEnd(List<byte> bytes)
        {
            for (int i = 3; i < bytes.Count; i++)
                if (bytes[i - 3] == 13 && bytes[i - 2] == 10 && bytes[i - 1] == 13 && bytes[i] == 10)
                    return i + 1;
            return -1;
        }

        private void Answer(TcpClient client)
        {
            using (client)
            {
                NetworkStream stream = client.GetStream();
                stream.ReadTimeout = 10000;
                List<byte> input = new List<byte>();
                byte[] buffer = new byte[4096];
                int headEnd;
                while ((headEnd = IndexOfHeadEnd(input)) < 0)
                {
                    int read = stream.Read(buffer, 0, buffer.Length);
                    if (read <= 0)
                        return;
                    for (int i = 0; i < read; i++)
                        input.Add(buffer[i]);
                }
                string head = Encoding.ASCII.GetString(input.GetRange(0, headEnd).ToArray());
                int length = 0;
                foreach (string line in head.Split(new string[] { "\r\n" }, StringSplitOptions.None))
                    if (line.StartsWith("Content-Length:", StringComparison.OrdinalIgnoreCase))
                        length = int.Parse(line.Substring(15).Trim());
                while (input.Count < headEnd + length)
                {
                    int read = stream.Read(buffer, 0, buffer.Length);
                    if (read <= 0)
                        break;
                    for (int i = 0; i < read; i++)
                        input.Add(buffer[i]);
                }
                string path = head.Split(' ')[1];
                lock (m_Received)
                    m_Received[path] = new Received { head = head, body = input.GetRange(headEnd, input.Count - headEnd).ToArray() };
                Respond(stream, path);
            }
        }

        private static void Send(NetworkStream stream, string head, byte[] body)
        {
            byte[] headBytes = Encoding.ASCII.GetBytes(head);
            stream.Write(headBytes, 0, headBytes.Length);
            if (body != null)
                stream.Write(body, 0, body.Length);
        }

        private static string Head(string status, int length, string extra)
        {
            return "HTTP/1.1 " + status + "\r\nContent-Length: " + length + "\r\nConnection: close\r\n" + extra + "\r\n";
        }

        private void Respond(NetworkStream stream, string path)
        {
            byte[] cafe = Encoding.GetEncoding("ISO-8859-1").GetBytes("caf\u00e9");
            switch (path)
            {
            case "/text":
                Send(stream, Head("200 OK", cafe.Length, "Content-Type: text/plain; charset=\"ISO-8859-1\"; format=x\r\n"), cafe);
                break;
            case "/binary":
                byte[] all = new byte[256];
                for (int i = 0; i < 256; i++)
                    all[i] = (byte)i;
                Send(stream, Head("200 OK", all.Length, "Content-Type: application/octet-stream\r\n"), all);
                break;
            case "/post":
                Send(stream, Head("200 OK", 2, ""), Encoding.ASCII.GetBytes("ok"));
                break;
            case "/redirect":
                Send(stream, Head("302 Found", 0, "Location: /text\r\n"), null);
                break;
            case "/missing":
                Send(stream, Head("404 Not Found", 4, ""), Encoding.ASCII.GetBytes("nope"));
                break;
            case "/broken":
                Send(stream, Head("500 Internal Server Error", 0, ""), null);
                break;
            case "/cookies":
                Send(stream, Head("200 OK", 0, "Set-Cookie: a=1; Path=/\r\nSet-Cookie: b=2\r\n"), null);
                break;
            case "/truncated":
                Send(stream, Head("200 OK", 1000, ""), new byte[10]);
                break;
            case "/large":
                Send(stream, Head("200 OK", LargeBody.Length, ""), null);
                for (int offset = 0; offset < LargeBody.Length; offset += 65536)
                {
                    stream.Write(LargeBody, offset, Math.Min(65536, LargeBody.Length - offset));
                    if (m_Stop.WaitOne(10))
                        return;
                }
                break;
            case "/stall":
                Send(stream, Head("200 OK", 100, ""), null);
                m_Stop.WaitOne(30000);
                break;
            case "/image":
                byte[] png = Convert.FromBase64String(
                    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
                Send(stream, Head("200 OK", png.Length, "Content-Type: image/png\r\n"), png);
                break;
            case "/to-file":
                Send(stream, Head("302 Found", 0, "Location: file:///etc/passwd\r\n"), null);
                break;
            case "/overflow":
                Send(stream, "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\nConnection: close\r\n\r\n",
                     Encoding.ASCII.GetBytes("six by"));
                break;
            case "/endless":
                // No length and no end: text until the client goes or the server stops.
                Send(stream, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", null);
                byte[] text = Encoding.ASCII.GetBytes(new string('A', 65536));
                try
                {
                    while (!m_Stop.WaitOne(0))
                        stream.Write(text, 0, text.Length);
                }
                catch (Exception)
                {
                }
                break;
            case "/bundle":
                Send(stream, Head("200 OK", m_Bundle.Length, ""), m_Bundle);
                break;
            default:
                Send(stream, Head("404 Not Found", 0, ""), null);
                break;
            }
        }
    }

    // Downloads and posts with WWW against the loopback server, waiting in a coroutine.
    public class WebRequestScript : MonoBehaviour
    {
        private const string S = "WebRequestScript";
        private LoopbackServer m_Server;

        void Start()
        {
            byte[] bundle = File.ReadAllBytes(Path.Combine(Application.dataPath, "web-bundle.vantu"));
            m_Server = new LoopbackServer(bundle);
            StartCoroutine(Run());
        }

        void OnApplicationQuit()
        {
            if (m_Server != null)
                m_Server.Stop();
        }

        private static bool Raises<E>(Action action) where E : Exception
        {
            try
            {
                action();
            }
            catch (E)
            {
                return true;
            }
            return false;
        }

        private static string Hex(byte[] bytes)
        {
            return BitConverter.ToString(bytes);
        }

        IEnumerator Run()
        {
            // GET with headers of the script's own; the engine's version header wins.
            Dictionary<string, string> headers = new Dictionary<string, string>();
            headers["X-Test"] = "yes";
            headers["X-Vantu-Version"] = "9.9";
            WWW text = new WWW(m_Server.Url("/text"), null, headers);
            ScenarioLog.Check(S, !text.isDone && text.bytes.Length == 0, "bytes before the end are an empty array");
            ScenarioLog.Check(S, Raises<VantuException>(() => { string early = text.text; }) &&
                                 Raises<VantuException>(() => { object early = text.responseHeaders; }),
                              "text and headers before the end raise");
            yield return text;
            ScenarioLog.Check(S, text.isDone && text.error == null && text.progress == 1.0f, "GET done without error");
            ScenarioLog.Check(S, text.text == "caf\u00e9", "text decoded with the quoted charset (" + text.text + ")");
            // The platform's header text holds the header lines only, no status line.
            ScenarioLog.Check(S, !text.responseHeaders.ContainsKey("STATUS") &&
                                 text.responseHeaders["CONTENT-TYPE"].StartsWith("text/plain") &&
                                 text.responseHeaders["CONTENT-LENGTH"] == "4",
                              "upper-cased header keys");
            string head = m_Server.Get("/text").head;
            ScenarioLog.Check(S, head.StartsWith("GET /text ") && head.Contains("\r\nX-Vantu-Version: 4.5.4p2\r\n") &&
                                 !head.Contains("9.9") && head.Contains("\r\nX-Test: yes\r\n"),
                              "request headers: the script's and the engine version");
            ScenarioLog.Check(S, text.url == m_Server.Url("/text"), "url");

            WWW binary = new WWW(m_Server.Url("/binary"));
            yield return binary;
            bool allBytes = binary.bytes.Length == 256;
            for (int i = 0; allBytes && i < 256; i++)
                allBytes = binary.bytes[i] == i;
            ScenarioLog.Check(S, allBytes, "binary body byte for byte");

            // A form posts URL-encoded; the server receives exactly that body.
            WWWForm form = new WWWForm();
            form.AddField("a", "1");
            form.AddField("b c", "x&y");
            form.AddField("\u00e9", "\u00fc");
            WWW posted = new WWW(m_Server.Url("/post"), form);
            yield return posted;
            LoopbackServer.Received post = m_Server.Get("/post");
            ScenarioLog.Check(S, posted.text == "ok" && post.head.StartsWith("POST /post ") &&
                                 Encoding.ASCII.GetString(post.body) == "a=1&b+c=x%26y&%C3%A9=%C3%BC" &&
                                 post.head.Contains("\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
                              "form POST body and type (" + Encoding.ASCII.GetString(post.body) + ")");

            byte[] raw = new byte[] { 0, 1, 2, 255, 13, 10 };
            Dictionary<string, string> rawHeaders = new Dictionary<string, string>();
            rawHeaders["Content-Type"] = "application/octet-stream";
            WWW rawPost = new WWW(m_Server.Url("/post"), raw, rawHeaders);
            yield return rawPost;
            ScenarioLog.Check(S, Hex(m_Server.Get("/post").body) == Hex(raw), "raw POST body byte for byte");

            WWW redirect = new WWW(m_Server.Url("/redirect"));
            yield return redirect;
            ScenarioLog.Check(S, redirect.error == null && redirect.text == "caf\u00e9",
                              "a redirect is followed (" + redirect.error + ")");
            WWW missing = new WWW(m_Server.Url("/missing"));
            WWW broken = new WWW(m_Server.Url("/broken"));
            yield return missing;
            yield return broken;
            // The platform's text for the status; the transfer stops at a refused status.
            ScenarioLog.Check(S, missing.error == "404: not found" && missing.isDone && missing.progress == 1.0f,
                              "404: the error (" + missing.error + ")");
            ScenarioLog.Check(S, broken.error == "500: internal server error", "500 (" + broken.error + ")");

            WWW cookies = new WWW(m_Server.Url("/cookies"));
            yield return cookies;
            // Repeated headers arrive joined under the first name, as the platform's header table holds them.
            ScenarioLog.Check(S, cookies.responseHeaders["SET-COOKIE"] == "a=1; Path=/, b=2",
                              "every Set-Cookie kept (" + cookies.responseHeaders["SET-COOKIE"] + ")");

            WWW truncated = new WWW(m_Server.Url("/truncated"));
            yield return truncated;
            ScenarioLog.Check(S, truncated.isDone && !string.IsNullOrEmpty(truncated.error),
                              "a body cut short is an error (" + truncated.error + ")");

            // Progress advances while a large body arrives.
            WWW large = new WWW(m_Server.Url("/large"));
            bool sawPartial = false;
            while (!large.isDone)
            {
                float progress = large.progress;
                sawPartial = sawPartial || (progress > 0.0f && progress < 1.0f);
                yield return null;
            }
            ScenarioLog.Check(S, sawPartial && large.bytes.Length == m_Server.LargeBody.Length &&
                                 Hex(large.bytes) == Hex(m_Server.LargeBody),
                              "large body: progress advanced, every byte arrived");

            // A server that stalls: the request is aborted at once, without holding the frame.
            WWW stalled = new WWW(m_Server.Url("/stall"));
            for (int i = 0; i < 5; i++)
                yield return null;
            ScenarioLog.Check(S, !stalled.isDone && stalled.progress == 0.0f, "a stalled request is not done");
            Stopwatch abort = Stopwatch.StartNew();
            stalled.Dispose();
            stalled.Dispose();
            ScenarioLog.Check(S, abort.ElapsedMilliseconds < 250, "Dispose returns at once (" + abort.ElapsedMilliseconds + " ms)");
            bool disposedMessage = false;
            try
            {
                string gone = stalled.url;
            }
            catch (NullReferenceException e)
            {
                disposedMessage = e.Message == "WWW class has already been disposed.";
            }
            ScenarioLog.Check(S, disposedMessage, "a disposed request raises");

            // Hostile answers: a redirect into local files, a length that overflows, local URLs
            // of no file; each ends with an error.
            foreach (string url in new string[] { m_Server.Url("/to-file"), m_Server.Url("/overflow"),
                                                  "file:///proc/self/mem", "file:///dev/zero" })
            {
                WWW hostile = new WWW(url);
                yield return hostile;
                ScenarioLog.Check(S, hostile.isDone && !string.IsNullOrEmpty(hostile.error) && hostile.bytes.Length == 0,
                                  "refused: " + url + " (" + hostile.error + ")");
            }
            // A body without end: frames go on while it comes, and it is never done without an error.
            WWW endless = new WWW(m_Server.Url("/endless"));
            bool doneWithoutError = false;
            for (int frame = 0; frame < 30; frame++)
            {
                doneWithoutError = doneWithoutError || (endless.isDone && endless.error == null);
                yield return null;
            }
            ScenarioLog.Check(S, !doneWithoutError, "frames go on during a body without end");
            endless.Dispose();

            WWW bundleRequest = new WWW(m_Server.Url("/bundle"));
            yield return bundleRequest;
            AssetBundle bundle = bundleRequest.assetBundle;
            ScenarioLog.Check(S, bundle != null && bundle.mainAsset != null && bundle.mainAsset.name == "Bundled Thing",
                              "an asset bundle through WWW, with its main asset");
            ScenarioLog.Check(S, bundleRequest.assetBundle == bundle, "the same request gives the same bundle");
            if (bundle != null)
                bundle.Unload(false);

            // A download as a texture: a new one on each read; before the end, and of bytes that
            // are no image, the error image.
            WWW image = new WWW(m_Server.Url("/image"));
            Texture2D beforeTheEnd = image.texture;
            yield return image;
            Texture2D decoded = image.texture;
            Texture2D notAnImage = binary.texture;
            ScenarioLog.Check(S, beforeTheEnd != null && decoded != null && notAnImage != null && decoded != beforeTheEnd &&
                                 decoded != image.texture,
                              "textures of a download");
            image.Dispose();
            ScenarioLog.Check(S, Raises<NullReferenceException>(() => { Texture2D gone = image.texture; }),
                              "a disposed request gives no texture");

            // Requests dropped without Dispose are finalized on the collector's thread; their
            // release waits for the main thread.
            new WWW(m_Server.Url("/stall"));
            text = binary = posted = rawPost = redirect = missing = broken = cookies = truncated = large = null;
            GC.Collect();
            GC.WaitForPendingFinalizers();
            yield return null;
            yield return null;
            m_Server.Stop();
            ScenarioLog.Line(S, "done");
            Application.Quit();
        }
    }
}
