using System;
using System.Collections.Generic;
using System.Net;
using System.Net.Sockets;
using System.Text;
using System.Threading;
using Game;

namespace VantuTests.GameServices
{
    // A service on loopback for the clients' tests: it takes connections on a port of its own,
    // records each request (method, path, headers, body) and answers with the raw reply the test
    // gave for it ("" closes without a word, null keeps the connection open without answering).
    public sealed class LoopbackService : IDisposable
    {
        public sealed class Request
        {
            public string method = "", path = "", body = "";
            public Dictionary<string, string> headers = new Dictionary<string, string>();
        }

        private readonly TcpListener m_Listener;
        private readonly Thread m_Thread;
        private readonly Queue<string> m_Replies = new Queue<string>();
        private readonly List<Request> m_Requests = new List<Request>();
        private readonly List<TcpClient> m_Held = new List<TcpClient>();
        private int m_Connections;
        private long m_StreamedBytes;
        private int m_StreamsEnded;
        private const string StreamMark = "\u0001stream ";
        private volatile bool m_Stopping;

        public LoopbackService(params string[] replies)
        {
            foreach (string reply in replies)
                m_Replies.Enqueue(reply);
            m_Listener = new TcpListener(IPAddress.Loopback, 0);
            m_Listener.Start();
            m_Thread = new Thread(Serve);
            m_Thread.Start();
        }

        public string Url { get { return "http://127.0.0.1:" + ((IPEndPoint)m_Listener.LocalEndpoint).Port; } }

        public int Connections { get { lock (m_Requests) return m_Connections; } }

        // The body bytes the streamed replies got written before they ended or the client left,
        // and how many of them ended.
        public long StreamedBytes { get { lock (m_Requests) return m_StreamedBytes; } }
        public int StreamsEnded { get { lock (m_Requests) return m_StreamsEnded; } }

        // A reply whose body of the given size is streamed in blocks with no announced length,
        // as a hostile server would.
        public static string Streamed(long bytes)
        {
            return StreamMark + bytes;
        }

        public List<Request> Requests { get { lock (m_Requests) return new List<Request>(m_Requests); } }

        // An HTTP reply with a JSON body.
        public static string Json(string body)
        {
            return Status(200, "OK", body);
        }

        public static string Status(int status, string reason, string body)
        {
            byte[] bytes = Encoding.UTF8.GetBytes(body);
            return "HTTP/1.1 " + status + " " + reason + "\r\nContent-Type: application/json\r\nContent-Length: " +
                   bytes.Length + "\r\nConnection: close\r\n\r\n" + body;
        }

        private void Serve()
        {
            while (!m_Stopping)
            {
                TcpClient client;
                try
                {
                    client = m_Listener.AcceptTcpClient();
                }
                catch (SocketException)
                {
                    return;
                }
                catch (ObjectDisposedException)
                {
                    return;
                }
                string reply;
                lock (m_Requests)
                {
                    m_Connections++;
                    reply = m_Replies.Count > 0 ? m_Replies.Dequeue() : Status(500, "Internal Server Error", "no reply left");
                }
                try
                {
                    Request request = ReadRequest(client.GetStream());
                    lock (m_Requests)
                        m_Requests.Add(request);
                    if (reply == null)
                    {
                        lock (m_Requests)
                            m_Held.Add(client);
                        continue;
                    }
                    if (reply.StartsWith(StreamMark, StringComparison.Ordinal))
                        Stream(client, long.Parse(reply.Substring(StreamMark.Length)));
                    else
                    {
                        byte[] bytes = Encoding.UTF8.GetBytes(reply);
                        client.GetStream().Write(bytes, 0, bytes.Length);
                    }
                }
                catch (Exception)
                {
                }
                client.Close();
            }
        }

        private void Stream(TcpClient client, long total)
        {
            // A client that stops reading without closing ends the stream too.
            client.SendTimeout = 5000;
            try
            {
                byte[] head = Encoding.ASCII.GetBytes("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
                client.GetStream().Write(head, 0, head.Length);
                byte[] block = new byte[64 * 1024];
                for (long sent = 0; sent < total && !m_Stopping; sent += block.Length)
                {
                    client.GetStream().Write(block, 0, block.Length);
                    lock (m_Requests)
                        m_StreamedBytes += block.Length;
                }
            }
            finally
            {
                lock (m_Requests)
                    m_StreamsEnded++;
            }
        }

        private static Request ReadRequest(NetworkStream stream)
        {
            List<byte> data = new List<byte>();
            byte[] buffer = new byte[4096];
            int headEnd = -1;
            while (headEnd < 0)
            {
                int read = stream.Read(buffer, 0, buffer.Length);
                if (read <= 0)
                    break;
                for (int i = 0; i < read; i++)
                    data.Add(buffer[i]);
                headEnd = Encoding.ASCII.GetString(data.ToArray()).IndexOf("\r\n\r\n", StringComparison.Ordinal);
            }
            Request request = new Request();
            string text = Encoding.ASCII.GetString(data.ToArray());
            if (headEnd < 0)
                return request;
            string[] lines = text.Substring(0, headEnd).Split(new[] { "\r\n" }, StringSplitOptions.None);
            string[] first = lines[0].Split(' ');
            request.method = first[0];
            request.path = first.Length > 1 ? first[1] : "";
            for (int i = 1; i < lines.Length; i++)
            {
                int colon = lines[i].IndexOf(':');
                if (colon > 0)
                    request.headers[lines[i].Substring(0, colon).Trim().ToLowerInvariant()] = lines[i].Substring(colon + 1).Trim();
            }
            int length = 0;
            string value;
            if (request.headers.TryGetValue("content-length", out value))
                int.TryParse(value, out length);
            int bodyStart = headEnd + 4;
            while (data.Count - bodyStart < length)
            {
                int read = stream.Read(buffer, 0, buffer.Length);
                if (read <= 0)
                    break;
                for (int i = 0; i < read; i++)
                    data.Add(buffer[i]);
            }
            int available = Math.Max(0, Math.Min(length, data.Count - bodyStart));
            request.body = Encoding.UTF8.GetString(data.ToArray(), bodyStart, available);
            return request;
        }

        public void Dispose()
        {
            m_Stopping = true;
            m_Listener.Stop();
            m_Thread.Join();
            lock (m_Requests)
                foreach (TcpClient held in m_Held)
                    held.Close();
        }

        // Steps frames (each waiting for the main thread's next event) until done() holds or
        // seconds of real time have passed; true when it holds.
        public static bool WaitFor(Func<bool> done, float seconds)
        {
            DateTime end = DateTime.UtcNow.AddSeconds(seconds);
            while (!done())
            {
                if (DateTime.UtcNow > end)
                    return false;
                TestPlatform.PumpMainThread(0.05f);
                SceneHelperFixture.Step();
            }
            return true;
        }
    }

    // Sets one service setting for a test and puts the old value back.
    public sealed class ServiceSetting : IDisposable
    {
        private readonly string m_Name;
        private readonly string m_Previous;

        public ServiceSetting(string name, string value)
        {
            m_Name = name;
            m_Previous = Environment.GetEnvironmentVariable(name);
            Environment.SetEnvironmentVariable(name, value);
        }

        public void Dispose()
        {
            Environment.SetEnvironmentVariable(m_Name, m_Previous);
            ServiceRequest.ResetForTests();
        }
    }
}
