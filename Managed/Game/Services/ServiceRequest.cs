using System;
using System.Collections.Generic;
using System.Text;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The settings of the outside services, read from the environment. A service whose endpoint
    // is unset (the default) contacts nothing. Keys are settings too, empty by default, and are
    // never written to the log.
    public static class ServiceSettings
    {
        public const string CloudBackendUrl = "VANTU_CLOUD_BACKEND_URL";
        public const string SocialUrl = "VANTU_SOCIAL_URL";
        public const string StoreUrl = "VANTU_STORE_URL";
        public const string AnalyticsUrl = "VANTU_ANALYTICS_URL";
        public const string AnalyticsKey = "VANTU_ANALYTICS_KEY";
        public const string AttributionUrl = "VANTU_ATTRIBUTION_URL";
        public const string AdNetworkUrl = "VANTU_AD_NETWORK_URL";
        public const string CrashReportUrl = "VANTU_CRASH_REPORT_URL";
        public const string ExchangeRateUrl = "VANTU_EXCHANGE_RATE_URL";
        // The platform game kit's own setting: without it the kit has no service to sign in with.
        public const string GameCenterUrl = "VANTU_GAME_CENTER_URL";

        // The endpoint without a trailing '/', or null when it is unset or not an http(s) address.
        public static string Endpoint(string name)
        {
            string value = Environment.GetEnvironmentVariable(name);
            if (string.IsNullOrEmpty(value))
                return null;
            if (!value.StartsWith("http://", StringComparison.Ordinal) &&
                !value.StartsWith("https://", StringComparison.Ordinal))
            {
                Debug.LogWarning(name + " is not an http or https address; the service stays off");
                return null;
            }
            return value.TrimEnd('/');
        }

        public static string Value(string name)
        {
            return Environment.GetEnvironmentVariable(name) ?? "";
        }
    }

    // The outcome of one request to an outside service.
    public sealed class ServiceReply
    {
        // False for a transport failure, an error status, a time-out or a body past the bound.
        public bool ok;
        public string error;
        public string text;
    }

    // One HTTP request of a service client through the engine's web requests. It ends exactly
    // once, on the main thread: with the reply, with the transport's error, or at the time-out
    // (shorter than the engine's own stall rule, so a server that never answers ends it too).
    public sealed class ServiceRequest
    {
        public const int MaxReplyBytes = 256 * 1024;
        public const string TimedOutText = "The service did not answer in time";
        public const string TooLargeText = "The service's reply is too large";
        // Seconds of real time before a request is given up; tests shorten it.
        public static float TimeoutSeconds = 20f;

        private static readonly List<ServiceRequest> s_Pending = new List<ServiceRequest>();

        private WWW m_Web;
        private float m_Deadline;
        private Action<ServiceReply> m_Done;

        public static int PendingCount { get { return s_Pending.Count; } }

        // A GET when body is null, a POST of the JSON body otherwise.
        public static void Send(string url, string body, Dictionary<string, string> headers, Action<ServiceReply> done)
        {
            ServiceRequest request = new ServiceRequest();
            request.m_Done = done;
            request.m_Deadline = Time.realtimeSinceStartup + TimeoutSeconds;
            Dictionary<string, string> all = headers != null ? new Dictionary<string, string>(headers)
                                                             : new Dictionary<string, string>();
            byte[] data = null;
            if (body != null)
            {
                data = Encoding.UTF8.GetBytes(body);
                all["Content-Type"] = "application/json";
            }
            request.m_Web = new WWW(url, data, all);
            s_Pending.Add(request);
            ServicePump.Ensure();
        }

        // A request whose reply is a JSON object: done gets the object, or null with the failure
        // (the transport's, the reader's, or the text of the reply's own "error" member).
        public static void SendJson(string url, string body, Dictionary<string, string> headers,
                                    Action<Dictionary<string, object>, string> done)
        {
            Send(url, body, headers, reply =>
            {
                if (!reply.ok)
                {
                    done(null, reply.error);
                    return;
                }
                string error;
                Dictionary<string, object> answer = JsonReader.ParseObject(reply.text, out error);
                if (answer != null && answer.ContainsKey("error"))
                {
                    string text = JsonReader.Member<string>(answer, "error");
                    done(null, string.IsNullOrEmpty(text) ? "The service refused the request" : text);
                    return;
                }
                done(answer, error);
            });
        }

        // Names that go into a request's path: letters, digits, '_', '-' and '.', not empty.
        public static bool IsPathName(string name)
        {
            if (string.IsNullOrEmpty(name) || name.Length > 128 || name == "." || name == "..")
                return false;
            foreach (char c in name)
                if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'))
                    return false;
            return true;
        }

        private static readonly List<Action> s_Deferred = new List<Action>();

        // Runs action in the pump's next frame: the answer of a service that is off.
        public static void Defer(Action action)
        {
            s_Deferred.Add(action);
            ServicePump.Ensure();
        }

        // Ends the requests that are done or past their time, and runs the deferred answers; the
        // pump calls it every frame.
        public static void Poll()
        {
            if (s_Deferred.Count > 0)
            {
                Action[] deferred = s_Deferred.ToArray();
                s_Deferred.Clear();
                foreach (Action action in deferred)
                {
                    try
                    {
                        action();
                    }
                    catch (Exception e)
                    {
                        Debug.LogWarning("A service callback failed: " + e.Message);
                    }
                }
            }
            float now = Time.realtimeSinceStartup;
            for (int i = 0; i < s_Pending.Count;)
            {
                ServiceRequest request = s_Pending[i];
                ServiceReply reply = request.Check(now);
                if (reply == null)
                {
                    i++;
                    continue;
                }
                s_Pending.RemoveAt(i);
                request.m_Web.Dispose();
                try
                {
                    request.m_Done(reply);
                }
                catch (Exception e)
                {
                    Debug.LogWarning("A service callback failed: " + e.Message);
                }
            }
        }

        // Gives up every pending request (each ends with the time-out's failure).
        public static void CancelAll()
        {
            float past = float.MaxValue;
            foreach (ServiceRequest request in s_Pending)
                request.m_Deadline = -past;
            Poll();
        }

        // Ends what is pending, forgets the deferred answers and removes the pump.
        public static void ResetForTests()
        {
            CancelAll();
            s_Deferred.Clear();
            ServicePump.Remove();
        }

        // A download past its limit is cancelled as soon as its received bytes show it, so that a
        // server that streams far more holds no more than the limit and one frame's blocks.
        public static bool PastLimit(WWW web, int limit)
        {
            return web.bytesDownloaded > limit;
        }

        private ServiceReply Check(float now)
        {
            if (PastLimit(m_Web, MaxReplyBytes))
                return new ServiceReply { ok = false, error = TooLargeText };
            if (!m_Web.isDone)
            {
                if (now < m_Deadline)
                    return null;
                return new ServiceReply { ok = false, error = TimedOutText };
            }
            string error = m_Web.error;
            if (!string.IsNullOrEmpty(error))
                return new ServiceReply { ok = false, error = error };
            byte[] bytes = m_Web.bytes;
            return new ServiceReply { ok = true, text = bytes == null ? "" : new UTF8Encoding(false, false).GetString(bytes) };
        }
    }

    // Ends the service requests on the main thread each frame; made with the first request and
    // kept across scene loads.
    public class ServicePump : MonoBehaviour
    {
        private static ServicePump s_Instance;

        public static void Ensure()
        {
            if (s_Instance != null)
                return;
            GameObject holder = new GameObject("Service requests");
            Object.DontDestroyOnLoad(holder);
            s_Instance = holder.AddComponent<ServicePump>();
        }

        public static void Remove()
        {
            if (s_Instance != null)
                Object.DestroyImmediate(s_Instance.gameObject);
            s_Instance = null;
        }

        void Update()
        {
            ServiceRequest.Poll();
        }
    }

    // Writes the small JSON bodies the clients send.
    public sealed class JsonWriter
    {
        private readonly StringBuilder m_Text = new StringBuilder();
        private bool m_First = true;

        public JsonWriter() { m_Text.Append('{'); }

        public JsonWriter Add(string name, object value)
        {
            if (!m_First)
                m_Text.Append(',');
            m_First = false;
            AppendString(m_Text, name);
            m_Text.Append(':');
            AppendValue(m_Text, value);
            return this;
        }

        public override string ToString()
        {
            return m_Text.ToString() + "}";
        }

        public static void AppendValue(StringBuilder text, object value)
        {
            if (value == null)
                text.Append("null");
            else if (value is bool)
                text.Append((bool)value ? "true" : "false");
            else if (value is string)
                AppendString(text, (string)value);
            else if (value is int || value is long)
                text.Append(Convert.ToInt64(value).ToString(System.Globalization.CultureInfo.InvariantCulture));
            else if (value is float || value is double)
            {
                double d = Convert.ToDouble(value);
                text.Append(double.IsNaN(d) || double.IsInfinity(d) ? "null" : d.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
            }
            else if (value is JsonWriter)
                text.Append(value.ToString());
            else if (value is System.Collections.IDictionary)
            {
                System.Collections.IDictionary map = (System.Collections.IDictionary)value;
                text.Append('{');
                bool first = true;
                foreach (System.Collections.DictionaryEntry entry in map)
                {
                    if (!first)
                        text.Append(',');
                    first = false;
                    AppendString(text, Convert.ToString(entry.Key, System.Globalization.CultureInfo.InvariantCulture));
                    text.Append(':');
                    AppendValue(text, entry.Value);
                }
                text.Append('}');
            }
            else if (value is System.Collections.IEnumerable)
            {
                text.Append('[');
                bool first = true;
                foreach (object element in (System.Collections.IEnumerable)value)
                {
                    if (!first)
                        text.Append(',');
                    first = false;
                    AppendValue(text, element);
                }
                text.Append(']');
            }
            else
                AppendString(text, Convert.ToString(value, System.Globalization.CultureInfo.InvariantCulture));
        }

        public static void AppendString(StringBuilder text, string value)
        {
            text.Append('"');
            foreach (char c in value)
            {
                if (c == '"' || c == '\\')
                    text.Append('\\').Append(c);
                else if (c < ' ')
                    text.Append("\\u").Append(((int)c).ToString("x4"));
                else
                    text.Append(c);
            }
            text.Append('"');
        }
    }
}
