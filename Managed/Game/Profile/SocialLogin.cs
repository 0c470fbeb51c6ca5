using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // What the log-in gateway asks of the social network client. Callbacks may come at any point
    // of a frame; the gateway only records them.
    public interface ISocialLoginClient
    {
        bool LoggedIn { get; }
        string UserId { get; }
        string AccessToken { get; }
        // started: the client has started; hideGame(shown): the client's screens left or covered the game.
        void Init(Action started, Action<bool> hideGame);
        // done(error text, null on success).
        void LogIn(string scope, Action<string> done);
        void LogOut();
        // done(result text, error text).
        void GraphRequest(string query, Action<string, string> done);
        void DebugLog(string text);
    }

    // The game's social network client behind the gateway's interface.
    public sealed class SocialClientGateway : ISocialLoginClient
    {
        private SocialClient m_Own;

        private SocialClient Client
        {
            get
            {
                if (GameServices.Social != null)
                    return GameServices.Social;
                return m_Own ?? (m_Own = new SocialClient());
            }
        }

        public bool LoggedIn { get { return Client.LoggedIn; } }
        public string UserId { get { return Client.UserId; } }
        public string AccessToken { get { return Client.AccessToken; } }
        public void Init(Action started, Action<bool> hideGame) { Client.Init(started, hideGame); }
        public void LogIn(string scope, Action<string> done) { Client.LogIn(scope, done); }
        public void LogOut() { Client.LogOut(); }
        public void GraphRequest(string query, Action<string, string> done) { Client.GraphRequest(query, done); }
        public void DebugLog(string text) { Client.DebugLog(text); }
    }

    // The game's one gateway to the social network: it starts the client, logs the player in
    // and out, asks for user data and pictures, and broadcasts what happened to the scene. Every
    // wait on the network is a blocking operation of the bootstrap.
    public class SocialLogin : MonoBehaviour
    {
        public const string StartupOperation = "SocialStartup";
        public const string LoginOperation = "SocialLogin";
        public const string UserDataOperation = "SocialUserData";
        public const string InitializedMessage = "OnSocialInitialized";
        public const string LoginStartedMessage = "OnSocialLoginStarted";
        public const string LoggedInMessage = "OnSocialLoggedIn";
        public const string UserDataMessage = "OnSocialUserData";
        // A picture larger than this is not a profile picture: 2 MB holds a 512 x 512 picture
        // uncompressed and far larger ones compressed.
        public const int MaxPictureBytes = 2 << 20;
        public const string PictureTooLargeText = "The picture is larger than a profile picture may be";
        public const string LoggedOutMessage = "OnSocialLoggedOut";
        public const string QueryPrefix = "/";
        public const string QuerySeparator = "?fields=";
        public const string IdEntry = "id";
        public const string GenderEntry = "gender";
        public const string BirthdayEntry = "birthday";
        public const string PictureEntry = "picture";
        public const string PhotoEntry = "photo";
        public const string PhotoDataEntry = "data";
        public const string PhotoUrlEntry = "url";
        public const string PictureAddressEntry = "pictureAddress";
        // Put in the answer's map: the user its request asked for ("me" for the player's own),
        // so that an answer is the player's only when it answers the player's request.
        public const string RequestedUserEntry = "requestedUser";
        // User-data requests in flight at once; the others wait in order. A player with
        // thousands of friends asks for each of them, and the social service (and the threads and
        // sockets of the requests) would be swamped by all at once.
        public const int MaxUserDataInFlight = 8;
        public const string MaleText = "male";
        public const string FemaleText = "female";
        public const string BirthdayFormat = "MM/dd/yyyy";
        public const string LoginErrorText = "Social log-in failed: ";
        public const string UserDataErrorText = "Social user data failed: ";

        public static SocialLogin instance;
        private static ISocialLoginClient s_Client;

        // The client the gateway and the profile talk to; tests script their own.
        public static ISocialLoginClient Client
        {
            get { return s_Client ?? (s_Client = new SocialClientGateway()); }
            set { s_Client = value; }
        }

        public float initTimeout = 2.0f;
        public bool initWaitEnded;
        public bool initPending;
        public bool loginPending;
        public bool initialized;
        public bool loggedIn;

        void Awake()
        {
            if (instance != null && instance != this)
            {
                Object.DestroyImmediate(gameObject);
                return;
            }
            instance = this;
            Object.DontDestroyOnLoad(gameObject);
            ClearPending();
        }

        void Start()
        {
            if (instance == this)
                Init();
        }

        void OnDestroy()
        {
            if (instance == this)
                instance = null;
        }

        public void ClearPending()
        {
            initPending = false;
            loginPending = false;
        }

        // The client is started once per game.
        private bool m_InitStarted;

        public void Init()
        {
            if (m_InitStarted)
            {
                Debug.Log("The social network client is already started; it is not started again");
                return;
            }
            m_InitStarted = true;
            Debug.Log("Starting the social network client");
            Persons.BeginBlocking(StartupOperation);
            StartCoroutine("InitTimeout");
            Client.Init(OnClientStarted, OnHideGame);
        }

        private void OnHideGame(bool shown)
        {
            Time.timeScale = shown ? 1.0f : 0.0f;
        }

        private void OnClientStarted()
        {
            Debug.Log("The social network client started");
            StopCoroutine("InitTimeout");
            if (!initialized)
                initPending = true;
        }

        private IEnumerator InitTimeout()
        {
            yield return new WaitForSeconds(initTimeout);
            Debug.LogWarning("The social network client did not start in " + initTimeout + " s; the game goes on");
            EndInitWait();
        }

        private void EndInitWait()
        {
            if (initWaitEnded)
                return;
            initWaitEnded = true;
            Persons.EndBlocking(StartupOperation);
            GameUtils.BroadcastToChildren(InitializedMessage, initialized);
        }

        void Update()
        {
            if (initPending)
            {
                Debug.Log("Social network started, logged in: " + Client.LoggedIn);
                initPending = false;
                initialized = true;
                EndInitWait();
                if (Client.LoggedIn)
                    OnLoginResult(null);
            }
            if (loginPending)
            {
                loginPending = false;
                Persons.EndBlocking(UserDataOperation);
                loggedIn = true;
                GameUtils.BroadcastToChildren(LoggedInMessage, Client.UserId);
            }
        }

        public void Login(string scope)
        {
            Debug.Log("Social log-in with " + scope);
            Persons.BeginBlocking(LoginOperation);
            Client.LogIn(scope, error =>
            {
                Persons.EndBlocking(LoginOperation);
                OnLoginResult(error);
            });
        }

        // error: null for a result without an error (or no result at all).
        private void OnLoginResult(string error)
        {
            if (!string.IsNullOrEmpty(error))
            {
                Debug.LogError(LoginErrorText + error);
                return;
            }
            Debug.Log("Social logged in: " + Client.LoggedIn + ", user " + Client.UserId);
            if (Client.LoggedIn)
            {
                Persons.BeginBlocking(UserDataOperation);
                loginPending = true;
            }
        }

        public void Logout()
        {
            Debug.Log("Social log-out");
            if (loggedIn)
                Client.LogOut();
            loggedIn = false;
            initPending = false;
            loginPending = false;
            GameUtils.BroadcastToChildren(LoggedOutMessage, null);
        }

        private readonly Queue<KeyValuePair<string, string>> m_UserDataQueue = new Queue<KeyValuePair<string, string>>();
        private int m_UserDataInFlight;
        private bool m_SendingUserData;

        public int userDataInFlight { get { return m_UserDataInFlight; } }
        public int userDataWaiting { get { return m_UserDataQueue.Count; } }

        public void RequestUserData(string user, string fields)
        {
            m_UserDataQueue.Enqueue(new KeyValuePair<string, string>(user ?? "", fields ?? ""));
            SendWaitingUserData();
        }

        // A client that answers at once would otherwise nest one call in another for each request.
        private void SendWaitingUserData()
        {
            if (m_SendingUserData)
                return;
            m_SendingUserData = true;
            try
            {
                while (m_UserDataInFlight < MaxUserDataInFlight && m_UserDataQueue.Count > 0)
                {
                    KeyValuePair<string, string> request = m_UserDataQueue.Dequeue();
                    string user = request.Key;
                    bool answered = false;
                    m_UserDataInFlight++;
                    Client.GraphRequest(QueryPrefix + user + QuerySeparator + request.Value, (text, error) =>
                    {
                        if (answered)
                            return;
                        answered = true;
                        m_UserDataInFlight--;
                        OnUserData(user, text, error);
                        SendWaitingUserData();
                    });
                }
            }
            finally
            {
                m_SendingUserData = false;
            }
        }

        private void OnUserData(string user, string text, string error)
        {
            if (!string.IsNullOrEmpty(error) || string.IsNullOrEmpty(text))
            {
                Debug.LogError(UserDataErrorText + (string.IsNullOrEmpty(error) ? "no result" : error));
                return;
            }
            string parseError;
            Dictionary<string, object> data = JsonReader.ParseObject(text, out parseError);
            if (data == null)
            {
                Debug.LogError(UserDataErrorText + parseError);
                return;
            }
            if (data.ContainsKey(PictureEntry))
            {
                string address = JsonReader.ExtractPicture(data);
                if (address != null)
                    data[PictureAddressEntry] = address;
            }
            Dictionary<string, object> photo = JsonReader.Member<Dictionary<string, object>>(data, PhotoEntry);
            if (photo != null)
            {
                string address = JsonReader.Member<string>(JsonReader.Member<Dictionary<string, object>>(photo, PhotoDataEntry), PhotoUrlEntry);
                if (!string.IsNullOrEmpty(address))
                    data[PictureAddressEntry] = address;
            }
            data[RequestedUserEntry] = user;
            if (IsOwnAnswer(data))
                SendUserDetails(data);
            GameUtils.BroadcastToChildren(UserDataMessage, data);
        }

        // Whether the answer is the one to the player's own request (and about the player).
        public static bool IsOwnAnswer(Dictionary<string, object> data)
        {
            string id = JsonReader.Member<string>(data, IdEntry);
            return JsonReader.Member<string>(data, RequestedUserEntry) == Persons.OwnUserText && id != null && id == Client.UserId;
        }

        private static void SendUserDetails(Dictionary<string, object> data)
        {
            string genderText = JsonReader.Member<string>(data, GenderEntry);
            int gender = genderText == MaleText ? 1 : genderText == FemaleText ? 2 : 0;
            string birthYear = null;
            string birthday = JsonReader.Member<string>(data, BirthdayEntry);
            if (birthday != null)
            {
                DateTime date;
                if (DateTime.TryParseExact(birthday, BirthdayFormat, CultureInfo.InvariantCulture, DateTimeStyles.None, out date))
                    birthYear = date.Year.ToString(CultureInfo.InvariantCulture);
                else
                    Debug.LogError("The social birthday \"" + birthday + "\" is not a date");
            }
            EventLog.SendUserDetails(gender.ToString(CultureInfo.InvariantCulture), birthYear, null, null, null);
        }

        public void LoadPicture(Dictionary<string, object> data, Action<Dictionary<string, object>, Texture2D> callback)
        {
            MonoBehaviour host = AppBootstrap.Instance != null ? (MonoBehaviour)AppBootstrap.Instance : this;
            host.StartCoroutine(LoadPictureRoutine(data, callback));
        }

        private static int s_PicturesInFlight;
        public static int picturesInFlight { get { return s_PicturesInFlight; } }

        private static bool IsWebAddress(string address)
        {
            return address.StartsWith("http://", StringComparison.OrdinalIgnoreCase) ||
                   address.StartsWith("https://", StringComparison.OrdinalIgnoreCase);
        }

        private static IEnumerator LoadPictureRoutine(Dictionary<string, object> data, Action<Dictionary<string, object>, Texture2D> callback)
        {
            string address = JsonReader.Member<string>(data, PictureAddressEntry);
            // The address comes from the network's answer: only web addresses are fetched, never local files.
            if (!string.IsNullOrEmpty(address) && !IsWebAddress(address))
            {
                Debug.LogWarning("The picture address " + address + " is not an http or https address; no picture is fetched");
                address = null;
            }
            if (!string.IsNullOrEmpty(address))
            {
                // Bounded like the services' replies: the download is cancelled once it passes the
                // picture limit or the services' time-out.
                // The friends' pictures wait their turn like their data.
                while (s_PicturesInFlight >= MaxUserDataInFlight)
                    yield return null;
                s_PicturesInFlight++;
                WWW download = new WWW(address);
                float deadline = Time.realtimeSinceStartup + ServiceRequest.TimeoutSeconds;
                string failure = null;
                Texture2D picture = null;
                try
                {
                    while (failure == null && !download.isDone)
                    {
                        if (ServiceRequest.PastLimit(download, MaxPictureBytes))
                            failure = PictureTooLargeText;
                        else if (Time.realtimeSinceStartup >= deadline)
                            failure = ServiceRequest.TimedOutText;
                        else
                            yield return null;
                    }
                    if (failure == null && ServiceRequest.PastLimit(download, MaxPictureBytes))
                        failure = PictureTooLargeText;
                    if (failure == null && !string.IsNullOrEmpty(download.error))
                        failure = download.error;
                    picture = failure == null ? download.texture : null;
                }
                finally
                {
                    download.Dispose();
                    s_PicturesInFlight--;
                }
                if (picture == null)
                    Debug.LogWarning("The picture " + address + " did not download: " + (failure ?? "it is no picture"));
                if (callback != null)
                    callback(data, picture);
            }
            else
            {
                yield return new WaitForSeconds(0f);
                if (callback != null)
                    callback(data, null);
            }
        }
    }

    // An icon of the log-in button: the atlas and the sprite in it.
    [Serializable]
    public class ButtonLook
    {
        public UISpriteAtlas atlas;
        public string spriteName = "";
    }

    // The interface's log-in and log-out button.
    public class SocialLoginButton : MonoBehaviour
    {
        public Component button;
        public UISprite icon;
        public UITextLabel label;
        public string loggedOutTextKey = "";
        public string loggedInTextKey = "";
        public ButtonLook loggedInLook = new ButtonLook();
        public ButtonLook loggedOutLook = new ButtonLook();

        void OnEnable()
        {
            if (button != null)
                UIEventForwarder.Get(button.gameObject).onClick += OnButtonClicked;
            Refresh();
        }

        void OnDisable()
        {
            if (button != null)
                UIEventForwarder.Get(button.gameObject).onClick -= OnButtonClicked;
        }

        void OnSocialInitialized(bool started)
        {
            Refresh();
        }

        void OnSocialLoggedIn(string userId)
        {
            Refresh();
        }

        void OnSocialLoggedOut()
        {
            Refresh();
        }

        public void Refresh()
        {
            bool loggedIn = SocialLogin.Client.LoggedIn;
            ButtonLook look = (loggedIn ? loggedInLook : loggedOutLook) ?? new ButtonLook();
            if (icon != null)
            {
                icon.Atlas = look.atlas;
                icon.SpriteName = look.spriteName;
                UIClickButton clickable = icon.GetComponent<UIClickButton>();
                if (clickable != null)
                {
                    clickable.NormalSprite = look.spriteName;
                    clickable.IsEnabled = SocialLogin.instance != null && SocialLogin.instance.initialized;
                }
            }
            if (label != null)
                label.Text = Localization.Lookup(loggedIn ? loggedInTextKey : loggedOutTextKey);
        }

        public void OnButtonClicked(GameObject clicked)
        {
            SocialLogin gateway = SocialLogin.instance;
            if (button == null || clicked != button.gameObject || gateway == null || !gateway.initialized)
                return;
            ISocialLoginClient client = SocialLogin.Client;
            if (client.LoggedIn)
            {
                client.DebugLog("Log-out clicked");
                gateway.Logout();
            }
            else
            {
                client.DebugLog("Log-in clicked");
                GameUtils.BroadcastToChildren(SocialLogin.LoginStartedMessage, null);
                gateway.Login(AppBootstrap.Instance != null ? AppBootstrap.Instance.socialPermissions : "");
            }
        }
    }
}
