using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // The game's crash reports: the last MaxBreadcrumbs breadcrumbs (each cut to
    // MaxBreadcrumbLength characters), the key/value pairs and the user name are kept in memory.
    // The first exception of a run that the log listener list reports sends one report, when an
    // endpoint is set: POST {endpoint}/reports with {"user", "message", "stack", "breadcrumbs":
    // [...], "values": {...}}. At most one report goes out a run.
    public sealed class CrashReporterClient : ICrashReporter
    {
        public const int MaxBreadcrumbs = 64;
        public const int MaxBreadcrumbLength = 256;
        public const int MaxValues = 64;

        private readonly List<string> m_Breadcrumbs = new List<string>();
        private readonly Dictionary<string, string> m_Values = new Dictionary<string, string>();
        private bool m_Reported;
        private bool m_Listening;

        public string UserName { get; private set; }
        public List<string> Breadcrumbs { get { return new List<string>(m_Breadcrumbs); } }
        public Dictionary<string, string> Values { get { return new Dictionary<string, string>(m_Values); } }
        public bool Reported { get { return m_Reported; } }

        public CrashReporterClient()
        {
            UserName = "";
        }

        public void LeaveBreadcrumb(string text)
        {
            text = text ?? "";
            if (text.Length > MaxBreadcrumbLength)
                text = text.Substring(0, MaxBreadcrumbLength);
            if (m_Breadcrumbs.Count >= MaxBreadcrumbs)
                m_Breadcrumbs.RemoveAt(0);
            m_Breadcrumbs.Add(text);
        }

        public void SetValue(string key, string value)
        {
            if (key == null || (m_Values.Count >= MaxValues && !m_Values.ContainsKey(key)))
                return;
            m_Values[key] = value ?? "";
        }

        public void SetUserName(string name)
        {
            UserName = name ?? "";
        }

        // Listens to the engine's log through the listener list, for the first exception.
        public void Listen()
        {
            if (m_Listening)
                return;
            m_Listening = true;
            LogCallbackRegistry.AddListener(OnLog);
        }

        public void StopListening()
        {
            m_Listening = false;
            LogCallbackRegistry.RemoveListener(OnLog);
        }

        public void OnLog(string condition, string stackTrace, LogType type)
        {
            if (type != LogType.Exception || m_Reported)
                return;
            m_Reported = true;
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.CrashReportUrl);
            if (endpoint == null)
                return;
            JsonWriter body = new JsonWriter()
                .Add("user", UserName)
                .Add("message", condition ?? "")
                .Add("stack", stackTrace ?? "")
                .Add("breadcrumbs", m_Breadcrumbs)
                .Add("values", m_Values);
            ServiceRequest.Send(endpoint + "/reports", body.ToString(), null, reply =>
            {
                // Not retried: at most one report a run.
                if (!reply.ok)
                    Debug.LogWarning("The crash report was not sent: " + reply.error);
            });
        }
    }
}
