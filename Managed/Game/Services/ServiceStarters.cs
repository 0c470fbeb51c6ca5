using System;
using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // The ad network's client: a start marks it started; with an endpoint set the first start
    // posts {"appId", "signature"} to {endpoint}/start once. No advertisement is shown.
    public static class AdNetworkClient
    {
        public static bool Started { get; private set; }

        public static void Start(string appId, string appSignature)
        {
            if (Started)
                return;
            Started = true;
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.AdNetworkUrl);
            if (endpoint == null)
                return;
            string body = new JsonWriter().Add("appId", appId ?? "").Add("signature", appSignature ?? "").ToString();
            ServiceRequest.Send(endpoint + "/start", body, null, reply =>
            {
                if (!reply.ok)
                    Debug.LogWarning("The ad network did not start: " + reply.error);
            });
        }

        public static void ResetForTests()
        {
            Started = false;
        }
    }

    // Turns on the ad network with the game's ids; off when either is empty.
    public class AdNetworkStarter : MonoBehaviour
    {
        public static AdNetworkStarter instance;

        public string bannerPlacement = "";
        public string interstitialPlacement = "";
        public bool testMode;
        public int refreshSeconds = 30;
        public string appId = "";
        public string appSignature = "";
        public bool autoCache = true;
        public int cacheSize = 2;
        public bool started;

        void Awake()
        {
            GameServices.Install();
            SingleService.Keep(ref instance, this);
        }

        void OnDestroy()
        {
            if (instance == this)
                instance = null;
        }

        public void Start()
        {
            if (string.IsNullOrEmpty(appId) || string.IsNullOrEmpty(appSignature))
            {
                enabled = false;
                return;
            }
            Debug.Log("Starting the ad network");
            started = true;
            AdNetworkClient.Start(appId, appSignature);
        }
    }

    // The install-attribution client. With no endpoint (or no app token) nothing is sent; the
    // events tracked are kept (at most MaxKept) for tests to read. With an endpoint, a start
    // posts {"appToken", "mode", "logLevel"} to {endpoint}/start once a run, and every tracked
    // event posts {"appToken", "token", "parameters"} to {endpoint}/events, or is held while event
    // buffering is on until the next pause or quit.
    public static class AttributionClient
    {
        public const int MaxKept = 100;

        private static readonly List<string> s_Tracked = new List<string>();
        private static readonly List<string> s_Held = new List<string>();
        private static string s_AppToken;
        private static bool s_Buffering;

        public static bool Started { get; private set; }
        public static int Mode { get; private set; }
        public static int LogLevel { get; private set; }
        public static List<string> Tracked { get { return new List<string>(s_Tracked); } }
        public static int HeldCount { get { return s_Held.Count; } }

        public static void Start(string appToken, int mode, int logLevel, bool eventBuffering)
        {
            if (Started || string.IsNullOrEmpty(appToken))
                return;
            Started = true;
            s_AppToken = appToken;
            Mode = mode;
            LogLevel = logLevel;
            s_Buffering = eventBuffering;
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.AttributionUrl);
            if (endpoint == null)
                return;
            string body = new JsonWriter().Add("appToken", appToken).Add("mode", mode).Add("logLevel", logLevel).ToString();
            ServiceRequest.Send(endpoint + "/start", body, null, Warn);
        }

        public static void TrackEvent(string token, Dictionary<string, string> parameters)
        {
            if (string.IsNullOrEmpty(token))
                return;
            JsonWriter body = new JsonWriter().Add("appToken", s_AppToken ?? "").Add("token", token)
                .Add("parameters", parameters ?? new Dictionary<string, string>());
            Keep(s_Tracked, body.ToString());
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.AttributionUrl);
            if (!Started || endpoint == null)
                return;
            if (s_Buffering)
                Keep(s_Held, body.ToString());
            else
                ServiceRequest.Send(endpoint + "/events", body.ToString(), null, Warn);
        }

        // Sends what event buffering held; the game calls it when it is paused or quits.
        public static void Flush()
        {
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.AttributionUrl);
            if (endpoint == null)
            {
                s_Held.Clear();
                return;
            }
            foreach (string body in s_Held)
                ServiceRequest.Send(endpoint + "/events", body, null, Warn);
            s_Held.Clear();
        }

        public static void ResetForTests()
        {
            Started = false;
            s_Tracked.Clear();
            s_Held.Clear();
            s_AppToken = null;
            Mode = 0;
            LogLevel = 0;
            s_Buffering = false;
        }

        private static void Keep(List<string> list, string body)
        {
            if (list.Count >= MaxKept)
                list.RemoveAt(0);
            list.Add(body);
        }

        private static void Warn(ServiceReply reply)
        {
            if (!reply.ok)
                Debug.LogWarning("Attribution request failed: " + reply.error);
        }
    }

    // The attribution client's start-up component: on wake it starts the client unless its
    // manual-start flag is set; it hands held events on when the game pauses or quits.
    public class AttributionStartup : MonoBehaviour
    {
        public string appToken = "";
        public int logLevel = 3;
        public int mode;
        public bool eventBuffering;
        public bool startManually;

        protected void StartClient()
        {
            if (!startManually)
                AttributionClient.Start(appToken, mode, logLevel, eventBuffering);
        }

        void OnApplicationPause(bool paused)
        {
            if (paused)
                AttributionClient.Flush();
        }

        void OnApplicationQuit()
        {
            AttributionClient.Flush();
        }
    }

    [Serializable]
    public class EventTokenPair
    {
        public string eventName = "";
        public string token = "";
    }

    // Starts install attribution and turns the game's event names into its event tokens. One
    // instance is kept across scene loads; a later one removes its own object.
    public class AttributionStarter : AttributionStartup
    {
        public static AttributionStarter instance;

        public EventTokenPair[] eventTokens = new EventTokenPair[0];
        [NonSerialized]
        public Dictionary<string, string> tokenMap;

        void Awake()
        {
            GameServices.Install();
            if (!SingleService.Keep(ref instance, this))
                return;
            EventTokenPair[] pairs = eventTokens ?? new EventTokenPair[0];
            tokenMap = new Dictionary<string, string>(pairs.Length);
            foreach (EventTokenPair pair in pairs)
            {
                if (pair == null || pair.eventName == null)
                    continue;
                // An authored duplicate would otherwise stop the client from starting at all.
                if (tokenMap.ContainsKey(pair.eventName))
                {
                    Debug.LogWarning("The event \"" + pair.eventName + "\" is listed twice; its first token is kept");
                    continue;
                }
                tokenMap.Add(pair.eventName, pair.token);
            }
            mode = 1;
            StartClient();
        }

        void OnDestroy()
        {
            if (instance == this)
                instance = null;
        }

        public static string GetEventToken(string eventName)
        {
            string token;
            if (instance == null || instance.tokenMap == null || eventName == null ||
                !instance.tokenMap.TryGetValue(eventName, out token))
                return null;
            return token;
        }
    }
}
