using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // Leaves a trail of what the player did for the crash reporter.
    public static class Breadcrumbs
    {
        public static void Leave(string text)
        {
            Debug.Log(text);
            if (Application.platform == RuntimePlatform.IPhonePlayer && EventLog.CrashReporter != null)
                EventLog.CrashReporter.LeaveBreadcrumb(text);
        }
    }

    // The root of a screen: its panel and the two input behaviours a modal screen switches off.
    public class ScreenRoot : MonoBehaviour
    {
        public UIPanel panel;
        public Behaviour firstInput;
        public Behaviour secondInput;
    }

    public delegate void ExchangeRateCallback(bool success, float rate, StoreProduct product, string targetCurrency);

    public static class GameUtils
    {
        public const string DefaultTargetCurrency = "USD";
        public const string ExchangeRateWarning = "Exchange rate request failed: ";
        // The service's address around the two codes: {endpoint}/convert?from=X&to=Y&amount=1.
        public const string RatePathBeforeSource = "/convert?from=";
        public const string RatePathBeforeTarget = "&to=";
        public const string RatePathAfterTarget = "&amount=1";
        public const string RateSuccessMember = "success";
        public const string RateErrorMember = "error";
        public const string RateMember = "rate";

        public static void BroadcastToChildren(string message, object argument)
        {
            Object[] objects = Object.FindObjectsOfType(typeof(GameObject));
            Debug.Log("Broadcasting \"" + message + "\" to the roots of " + objects.Length + " objects");
            List<GameObject> roots = new List<GameObject>();
            foreach (Object found in objects)
            {
                GameObject gameObject = found as GameObject;
                if (gameObject != null && gameObject.transform.parent == null)
                    roots.Add(gameObject);
            }
            // A receiver may destroy another root; that root is skipped when its turn comes.
            foreach (GameObject root in roots)
                if (root != null)
                    root.BroadcastMessage(message, argument, SendMessageOptions.DontRequireReceiver);
        }

        public static void SetLayerRecursively(GameObject gameObject, int layer)
        {
            if (gameObject == null)
                return;
            gameObject.layer = layer;
            foreach (Transform child in gameObject.transform)
                SetLayerRecursively(child.gameObject, layer);
        }

        public static GameObject AsGameObject(object target)
        {
            GameObject gameObject = target as GameObject;
            if (gameObject != null)
                return gameObject;
            Component component = target as Component;
            return component != null ? component.gameObject : null;
        }

        // The first component of the type on the object or under it, inactive ones included.
        public static T FirstInChildren<T>(GameObject gameObject) where T : Component
        {
            Component[] found = gameObject != null ? gameObject.GetComponentsInChildren(typeof(T), true) : new Component[0];
            return found.Length > 0 ? (T)found[0] : null;
        }

        public static ScreenRoot FindInParents(Transform transform)
        {
            for (Transform at = transform; at != null; at = at.parent)
            {
                ScreenRoot root = at.GetComponent<ScreenRoot>();
                if (root != null)
                    return root;
            }
            return null;
        }

        public static T[] ToArray<T>(List<T> list)
        {
            T[] array = new T[list.Count];
            for (int i = 0; i < array.Length; i++)
                array[i] = list[i];
            return array;
        }

        public static void Shuffle<T>(List<T> list)
        {
            int n = list.Count;
            while (n > 1)
            {
                int k = BoardRandom.Range(0, n);
                n--;
                T swap = list[k];
                list[k] = list[n];
                list[n] = swap;
            }
        }

        // Kind 0 a public field, 1 a property, 2 a parameterless method; another kind gives T's
        // default. The value is cast to T. A missing target or member is reported and gives T's
        // default.
        public static T ReadMember<T>(object target, string member, int kind)
        {
            const BindingFlags Public = BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static;
            if (kind < MemberReader.Field || kind > MemberReader.Method)
                return default(T);
            if (target == null || member == null)
            {
                Debug.LogError("No object or member name to read");
                return default(T);
            }
            Type type = target.GetType();
            if (kind == MemberReader.Field)
            {
                FieldInfo field = type.GetField(member, Public);
                if (field != null)
                    return (T)field.GetValue(target);
            }
            else if (kind == MemberReader.Property)
            {
                PropertyInfo property = type.GetProperty(member, Public);
                if (property != null && property.CanRead && property.GetIndexParameters().Length == 0)
                    return (T)property.GetValue(target, null);
            }
            else
            {
                MethodInfo method = type.GetMethod(member, Public, null, Type.EmptyTypes, null);
                if (method != null)
                    return (T)method.Invoke(target, null);
            }
            Debug.LogError(type.Name + " has no member \"" + member + "\" of kind " + kind + " to read");
            return default(T);
        }

        public static void RequestExchangeRate(ExchangeRateCallback callback, StoreProduct product)
        {
            RequestExchangeRate(callback, product, DefaultTargetCurrency);
        }

        public static void RequestExchangeRate(ExchangeRateCallback callback, StoreProduct product, string targetCurrency)
        {
            if (CoroutineHost.instance == null && product != null &&
                string.Equals(product.currencyCode, targetCurrency, StringComparison.Ordinal))
            {
                Answer(callback, true, 1.0f, product, targetCurrency);
                return;
            }
            if (CoroutineHost.instance == null)
            {
                Debug.LogWarning(ExchangeRateWarning + "no coroutine host runs the request");
                Answer(callback, false, -1.0f, product, targetCurrency);
                return;
            }
            CoroutineHost.StartRoutine(ExchangeRateRoutine(callback, product, targetCurrency));
        }

        // Three ASCII capitals: anything else could change the request's address.
        public static bool IsCurrencyCode(string code)
        {
            if (code == null || code.Length != 3)
                return false;
            foreach (char c in code)
                if (c < 'A' || c > 'Z')
                    return false;
            return true;
        }

        public static IEnumerator ExchangeRateRoutine(ExchangeRateCallback callback, StoreProduct product, string targetCurrency)
        {
            string source = product != null ? product.currencyCode : null;
            Debug.Log("Exchange rate from " + source + " to " + targetCurrency);
            if (string.Equals(source, targetCurrency, StringComparison.Ordinal))
            {
                Answer(callback, true, 1.0f, product, targetCurrency);
                yield break;
            }
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.ExchangeRateUrl);
            if (!IsCurrencyCode(source) || !IsCurrencyCode(targetCurrency) || endpoint == null)
            {
                Debug.LogWarning(ExchangeRateWarning + (endpoint == null ? "no exchange-rate service is set"
                                                                          : "a currency code is not three capitals"));
                Answer(callback, false, -1.0f, product, targetCurrency);
                yield break;
            }
            ServiceReply reply = null;
            ServiceRequest.Send(endpoint + RatePathBeforeSource + source + RatePathBeforeTarget + targetCurrency +
                                RatePathAfterTarget, null, null, r => reply = r);
            while (reply == null)
                yield return null;
            if (!reply.ok)
            {
                Debug.LogWarning(ExchangeRateWarning + reply.error);
                Answer(callback, false, -1.0f, product, targetCurrency);
                yield break;
            }
            float rate;
            string failure = ReadRate(reply.text, out rate);
            if (failure != null)
            {
                Debug.LogWarning(ExchangeRateWarning + failure);
                Answer(callback, false, -1.0f, product, targetCurrency);
                yield break;
            }
            Debug.Log("Exchange rate received");
            Answer(callback, true, rate, product, targetCurrency);
        }

        // Null with the rate, or the failure's text.
        public static string ReadRate(string text, out float rate)
        {
            rate = -1.0f;
            string error;
            Dictionary<string, object> answer = JsonReader.ParseObject(text, out error);
            if (answer == null)
                return error + " | " + Cut(text);
            object success;
            if (!answer.TryGetValue(RateSuccessMember, out success) || !(success is bool))
                return "the reply has no success flag | " + Cut(text);
            if (!(bool)success)
                return "the service says: " + (JsonReader.Member<string>(answer, RateErrorMember) ?? "no reason given");
            object value;
            if (!answer.TryGetValue(RateMember, out value) || !(value is double))
                return "the reply has no rate | " + Cut(text);
            double d = (double)value;
            // A rate goes on into purchase amounts: only a finite positive float is a rate.
            if (double.IsNaN(d) || d <= 0 || d > float.MaxValue || (float)d == 0f)
                return "the rate " + d.ToString(CultureInfo.InvariantCulture) + " is not a usable rate";
            rate = (float)d;
            return null;
        }

        private static string Cut(string text)
        {
            text = text ?? "";
            return text.Length > 200 ? text.Substring(0, 200) : text;
        }

        private static void Answer(ExchangeRateCallback callback, bool success, float rate, StoreProduct product, string target)
        {
            if (callback != null)
                callback(success, rate, product, target);
        }
    }

    // Full-screen images shown one after another; a tap shows the next, and the last one's tap
    // loads the next scene when there is one.
    public class ImageSequenceScreen : MonoBehaviour
    {
        private static Rect s_Screen;

        public Texture[] Images = new Texture[0];
        public string NextScene = "";
        public int index;

        void Awake()
        {
            useGUILayout = false;
        }

        public void OnGUI()
        {
            int count = Images != null ? Images.Length : 0;
            if (index < count && Images[index] != null)
            {
                s_Screen = new Rect(0, 0, Screen.width, Screen.height);
                GUI.DrawTexture(s_Screen, Images[index]);
            }
            Event current = Event.current;
            if (current == null || current.type != EventType.MouseDown)
                return;
            if (index + 1 < count)
                index++;
            else if (!string.IsNullOrEmpty(NextScene))
                Application.LoadLevel(NextScene);
        }
    }

    // Plugs the game's service clients into the event log and the config at start-up; the first
    // scene's service starters call it.
    public static class GameServices
    {
        public static AnalyticsClient Analytics;
        public static CrashReporterClient CrashReporter;
        public static SocialClient Social;
        public static StoreClient Store;

        public static bool Installed { get { return Analytics != null; } }

        public static void Install()
        {
            if (Installed)
                return;
            Analytics = new AnalyticsClient();
            CrashReporter = new CrashReporterClient();
            Social = new SocialClient();
            Store = new StoreClient();
            EventLog.Analytics = Analytics;
            EventLog.CrashReporter = CrashReporter;
            EventLog.Social = Social;
            EventLog.RequestExchangeRate = (from, done) =>
                GameUtils.RequestExchangeRate((ok, rate, product, target) => done(ok, rate),
                                              new StoreProduct { currencyCode = from });
            GameConfig.Store = Store;
            CrashReporter.Listen();
        }

        // Puts the event log and config hooks back as they were before Install.
        public static void Uninstall()
        {
            if (!Installed)
                return;
            CrashReporter.StopListening();
            if (EventLog.Analytics == Analytics)
                EventLog.Analytics = null;
            if (EventLog.CrashReporter == CrashReporter)
                EventLog.CrashReporter = null;
            if (EventLog.Social == Social)
                EventLog.Social = null;
            EventLog.RequestExchangeRate = null;
            if (GameConfig.Store == Store)
                GameConfig.Store = null;
            Analytics = null;
            CrashReporter = null;
            Social = null;
            Store = null;
        }
    }
}
