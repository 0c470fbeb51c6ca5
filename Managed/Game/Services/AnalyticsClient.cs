using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;
using VantuEngine;

namespace Game
{
    // The game's analytics: design, business and user events queue in memory (at most MaxQueued;
    // the oldest goes first, with one warning) and a send posts the queue in order. With no
    // endpoint nothing is sent. Protocol: POST {endpoint}/events, header "X-Analytics-Key" (the
    // key setting, when set), body {"user": id, "events": [{"kind", "area", "id", ...}]}; a reply
    // {"accepted": n} drops the first n events sent, anything else keeps the queue.
    public sealed class AnalyticsClient : IAnalytics
    {
        public const int MaxQueued = 500;

        private readonly List<Dictionary<string, object>> m_Queue = new List<Dictionary<string, object>>();
        private bool m_WarnedFull;
        private bool m_Sending;
        // The events at the queue's front that the send under way carries.
        private int m_InFlight;

        public string Area { get; set; }
        public int QueuedCount { get { return m_Queue.Count; } }
        public string LastFailure { get; private set; }

        public AnalyticsClient()
        {
            Area = "";
        }

        public void DesignEvent(string id, float? value)
        {
            Dictionary<string, object> e = NewEvent("design", id);
            if (value.HasValue)
                e["value"] = value.Value;
            Queue(e);
        }

        public void BusinessEvent(string id, string currency, int amount)
        {
            Dictionary<string, object> e = NewEvent("business", id);
            e["currency"] = currency ?? "";
            e["amount"] = amount;
            Queue(e);
        }

        public void UserEvent(string a, string b, string c, string d, string e)
        {
            Dictionary<string, object> user = NewEvent("user", "");
            user["values"] = new List<object> { a ?? "", b ?? "", c ?? "", d ?? "", e ?? "" };
            Queue(user);
        }

        // The events queued so far, as "kind id in area", for tests and logs.
        public List<string> Describe()
        {
            List<string> lines = new List<string>();
            foreach (Dictionary<string, object> e in m_Queue)
                lines.Add(e["kind"] + " " + e["id"] + " in " + e["area"]);
            return lines;
        }

        public void SendQueue()
        {
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.AnalyticsUrl);
            if (endpoint == null || m_Sending || m_Queue.Count == 0)
                return;
            int count = m_Queue.Count;
            StringBuilder body = new StringBuilder();
            body.Append("{\"user\":");
            JsonWriter.AppendString(body, UserIdentifier.Get() ?? "");
            body.Append(",\"events\":");
            JsonWriter.AppendValue(body, m_Queue.GetRange(0, count));
            body.Append('}');
            Dictionary<string, string> headers = new Dictionary<string, string>();
            string key = ServiceSettings.Value(ServiceSettings.AnalyticsKey);
            if (key.Length > 0)
                headers["X-Analytics-Key"] = key;
            m_Sending = true;
            m_InFlight = count;
            ServiceRequest.Send(endpoint + "/events", body.ToString(), headers, reply =>
            {
                m_Sending = false;
                int carried = m_InFlight;
                m_InFlight = 0;
                string error = reply.error;
                int accepted = -1;
                if (reply.ok)
                {
                    Dictionary<string, object> answer = JsonReader.ParseObject(reply.text, out error);
                    if (answer != null && answer.ContainsKey("accepted") && answer["accepted"] is double)
                        accepted = (int)System.Math.Min(System.Math.Max((double)answer["accepted"], 0), count);
                    else if (answer != null)
                        error = "The analytics reply has no count of accepted events";
                }
                if (accepted < 0)
                {
                    LastFailure = error;
                    Debug.LogWarning("Analytics send failed: " + error);
                    return;
                }
                LastFailure = null;
                m_Queue.RemoveRange(0, System.Math.Min(accepted, carried));
            });
        }

        private Dictionary<string, object> NewEvent(string kind, string id)
        {
            Dictionary<string, object> e = new Dictionary<string, object>();
            e["kind"] = kind;
            e["area"] = Area ?? "";
            e["id"] = id ?? "";
            return e;
        }

        private void Queue(Dictionary<string, object> e)
        {
            // Events queued while a send is under way stay behind the ones it carries.
            if (m_Queue.Count >= MaxQueued)
            {
                if (!m_WarnedFull)
                    Debug.LogWarning("The analytics queue is full; the oldest events are dropped");
                m_WarnedFull = true;
                m_Queue.RemoveAt(0);
                if (m_InFlight > 0)
                    m_InFlight--;
            }
            m_Queue.Add(e);
        }
    }

    // The user identifier of the native bridge, or "" where the bridge is not linked in.
    public static class UserIdentifier
    {
        [DllImport("__Internal", EntryPoint = "GetUserID")]
        private static extern string GetUserID();

        public static string Get()
        {
            try
            {
                return GetUserID() ?? "";
            }
            catch (System.EntryPointNotFoundException)
            {
                return "";
            }
            catch (System.DllNotFoundException)
            {
                return "";
            }
        }
    }
}
