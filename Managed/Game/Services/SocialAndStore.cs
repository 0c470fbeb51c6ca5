using System;
using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // The social network client. Off (no endpoint): the start-up callback comes in the next
    // frame, not logged in; log-in and graph requests answer NotConfiguredText; the purchase log is
    // dropped. With VANTU_SOCIAL_URL: start-up asks GET /session (header "X-Social-Token") whether
    // the session kept in the preferences is still good, answered {"valid": bool}; log-in is POST
    // /login {"scope"} answered {"userId", "token"}, kept in the preferences; log-out forgets it;
    // a graph request is GET /graph?q=<query> whose reply text (at most MaxResultLength
    // characters) is the result; the purchase log is POST /purchases {"amount"}.
    public sealed class SocialClient : ISocialNetwork
    {
        public const string NotConfiguredText = "The social network is not configured";
        public const int MaxResultLength = 64 * 1024;
        public const string UserIdPreference = "SocialUserId";
        public const string TokenPreference = "SocialToken";

        private Action<bool> m_HideGame;

        public bool LoggedIn { get; private set; }
        public string UserId { get; private set; }
        public string AccessToken { get; private set; }
        public int DroppedPurchases { get; private set; }

        public SocialClient()
        {
            UserId = "";
            AccessToken = "";
        }

        private static Dictionary<string, string> TokenHeader(string token)
        {
            return new Dictionary<string, string> { { "X-Social-Token", token } };
        }

        public void Init(Action started, Action<bool> hideGame)
        {
            m_HideGame = hideGame;
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.SocialUrl);
            string userId = PlayerPrefs.GetString(UserIdPreference, "");
            string token = PlayerPrefs.GetString(TokenPreference, "");
            if (endpoint == null || userId.Length == 0 || token.Length == 0)
            {
                ServiceRequest.Defer(() => Raise(started));
                return;
            }
            ServiceRequest.SendJson(endpoint + "/session", null, TokenHeader(token), (answer, error) =>
            {
                if (JsonReader.Member<bool>(answer, "valid"))
                    Keep(userId, token);
                else
                    Debug.Log("Social: the kept session is not valid" + (error != null ? ": " + error : ""));
                Raise(started);
            });
        }

        private static void Raise(Action action)
        {
            if (action != null)
                action();
        }

        private void Keep(string userId, string token)
        {
            LoggedIn = true;
            UserId = userId;
            AccessToken = token;
        }

        // The hide-game callback, raised only from tests: the stand-in shows nothing over the game.
        public void RaiseHideGame(bool shown)
        {
            if (m_HideGame != null)
                m_HideGame(shown);
        }

        // The callback gets the error text, null on success.
        public void LogIn(string scope, Action<string> done)
        {
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.SocialUrl);
            if (endpoint == null)
            {
                ServiceRequest.Defer(() => { if (done != null) done(NotConfiguredText); });
                return;
            }
            ServiceRequest.SendJson(endpoint + "/login", new JsonWriter().Add("scope", scope ?? "").ToString(), null, (answer, error) =>
            {
                string userId = JsonReader.Member<string>(answer, "userId");
                string token = JsonReader.Member<string>(answer, "token");
                if (string.IsNullOrEmpty(userId) || string.IsNullOrEmpty(token))
                    error = error ?? "The social network's answer has no session";
                else
                {
                    Keep(userId, token);
                    PlayerPrefs.SetString(UserIdPreference, userId);
                    PlayerPrefs.SetString(TokenPreference, token);
                    error = null;
                }
                if (done != null)
                    done(error);
            });
        }

        public void LogOut()
        {
            LoggedIn = false;
            UserId = "";
            AccessToken = "";
            PlayerPrefs.DeleteKey(UserIdPreference);
            PlayerPrefs.DeleteKey(TokenPreference);
        }

        // The callback gets (result text, error text).
        public void GraphRequest(string query, Action<string, string> done)
        {
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.SocialUrl);
            if (endpoint == null)
            {
                ServiceRequest.Defer(() => { if (done != null) done("", NotConfiguredText); });
                return;
            }
            ServiceRequest.Send(endpoint + "/graph?q=" + Uri.EscapeDataString(query ?? ""), null, TokenHeader(AccessToken), reply =>
            {
                string text = reply.ok ? reply.text : "";
                string error = reply.ok ? null : reply.error;
                if (text.Length > MaxResultLength)
                {
                    text = "";
                    error = "The social network's result is too long";
                }
                if (done != null)
                    done(text, error);
            });
        }

        public void DebugLog(string text)
        {
            Debug.Log("Social: " + text);
        }

        public void LogPurchase(double amount)
        {
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.SocialUrl);
            if (endpoint == null || double.IsNaN(amount) || double.IsInfinity(amount))
            {
                DroppedPurchases++;
                return;
            }
            ServiceRequest.Send(endpoint + "/purchases", new JsonWriter().Add("amount", amount).ToString(), TokenHeader(AccessToken), reply =>
            {
                if (!reply.ok)
                    Debug.LogWarning("Social: the purchase log failed: " + reply.error);
            });
        }
    }

    // The store's outcome of a purchase or restore.
    public enum StoreOutcome
    {
        Completed,
        Cancelled,
        Failed
    }

    // The in-app purchase client. Off (no endpoint): start reports state 2 (not ready),
    // purchasing is not available, there are no products, and a purchase or restore ends with
    // one failure in the next frame. With VANTU_STORE_URL: start is GET
    // /products?ids=a,b answered {"products": [{"id", "price" (a decimal text), "currency"
    // (three capitals), "priceText"}]}, ready with 0 when every product came back and 1 when some
    // are missing; a purchase is POST /purchase {"product", "payload"} answered {"outcome":
    // "completed"|"cancelled"|"failed"}; a restore is POST /restore answered {"restored": [ids]}.
    // Every purchase and restore ends with exactly one outcome, a time-out as a failure.
    public sealed class StoreClient : IStoreProducts, IPurchasePackage
    {
        public const int ReadyAll = 0;
        public const int ReadySome = 1;
        public const int NotReady = 2;
        public const string NotConfiguredText = "The store is not configured";

        private readonly Dictionary<string, StoreProduct> m_Products = new Dictionary<string, StoreProduct>();
        private readonly Dictionary<string, string> m_PriceTexts = new Dictionary<string, string>();

        public event Action<int> Ready;
        public event Action<string, StoreOutcome, string> PurchaseEnded;
        public event Action<bool> RestoreEnded;

        public bool PurchasingAvailable { get; private set; }

        public void Start(params string[] productIds)
        {
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.StoreUrl);
            List<string> ids = new List<string>();
            foreach (string id in productIds ?? new string[0])
                if (ServiceRequest.IsPathName(id))
                    ids.Add(id);
            if (endpoint == null || ids.Count == 0)
            {
                ServiceRequest.Defer(() => RaiseReady(NotReady));
                return;
            }
            ServiceRequest.SendJson(endpoint + "/products?ids=" + string.Join(",", ids.ToArray()), null, null, (answer, error) =>
            {
                List<object> products = JsonReader.Member<List<object>>(answer, "products");
                if (products == null)
                {
                    Debug.LogWarning("The store sent no products: " + (error ?? "no product list"));
                    RaiseReady(NotReady);
                    return;
                }
                foreach (object entry in products)
                    Keep(entry as Dictionary<string, object>, ids);
                PurchasingAvailable = m_Products.Count > 0;
                RaiseReady(m_Products.Count == ids.Count ? ReadyAll : m_Products.Count > 0 ? ReadySome : NotReady);
            });
        }

        private void Keep(Dictionary<string, object> entry, List<string> asked)
        {
            string id = JsonReader.Member<string>(entry, "id");
            string price = JsonReader.Member<string>(entry, "price");
            string currency = JsonReader.Member<string>(entry, "currency");
            decimal value;
            if (id == null || !asked.Contains(id) || price == null ||
                !decimal.TryParse(price, System.Globalization.NumberStyles.Number, System.Globalization.CultureInfo.InvariantCulture, out value) ||
                value < 0 || !GameUtils.IsCurrencyCode(currency))
            {
                Debug.LogWarning("The store's product " + (id ?? "(no id)") + " is dropped: its price or currency is not usable");
                return;
            }
            m_Products[id] = new StoreProduct { identifier = id, currencyCode = currency, price = value };
            m_PriceTexts[id] = JsonReader.Member<string>(entry, "priceText") ?? price;
        }

        private void RaiseReady(int state)
        {
            if (Ready != null)
                Ready(state);
        }

        public StoreProduct Product(string productId)
        {
            StoreProduct product;
            return productId != null && m_Products.TryGetValue(productId, out product) ? product : null;
        }

        public string PriceText(string productId)
        {
            string text;
            return productId != null && m_PriceTexts.TryGetValue(productId, out text) ? text : "";
        }

        public void Purchase(string productId, string payload)
        {
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.StoreUrl);
            if (endpoint == null || Product(productId) == null)
            {
                string why = endpoint == null ? NotConfiguredText : "The store has no product " + productId;
                ServiceRequest.Defer(() => RaisePurchase(productId, StoreOutcome.Failed, why));
                return;
            }
            string body = new JsonWriter().Add("product", productId).Add("payload", payload ?? "").ToString();
            ServiceRequest.SendJson(endpoint + "/purchase", body, null, (answer, error) =>
            {
                string outcome = JsonReader.Member<string>(answer, "outcome");
                if (outcome == "completed")
                    RaisePurchase(productId, StoreOutcome.Completed, null);
                else if (outcome == "cancelled")
                    RaisePurchase(productId, StoreOutcome.Cancelled, null);
                else
                    RaisePurchase(productId, StoreOutcome.Failed, error ?? "The store's answer has no usable outcome");
            });
        }

        private void RaisePurchase(string productId, StoreOutcome outcome, string error)
        {
            if (PurchaseEnded != null)
                PurchaseEnded(productId, outcome, error);
        }

        public void Restore()
        {
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.StoreUrl);
            if (endpoint == null)
            {
                ServiceRequest.Defer(() => RaiseRestore(false));
                return;
            }
            ServiceRequest.SendJson(endpoint + "/restore", "{}", null, (answer, error) =>
            {
                bool ok = JsonReader.Member<List<object>>(answer, "restored") != null;
                if (!ok)
                    Debug.LogWarning("The store's restore failed: " + (error ?? "no restored list"));
                RaiseRestore(ok);
            });
        }

        private void RaiseRestore(bool ok)
        {
            if (RestoreEnded != null)
                RestoreEnded(ok);
        }
    }
}
