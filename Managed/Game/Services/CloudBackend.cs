using System;
using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // A request to the cloud backend. It ends exactly once, on the main thread; its
    // continuations run then (one added after the end runs in the next frame).
    public class CloudTask
    {
        private readonly List<Action<CloudTask>> m_Continuations = new List<Action<CloudTask>>();

        public bool IsCompleted { get; private set; }
        public bool IsFaulted { get; private set; }
        public bool IsCancelled { get; private set; }
        public string Failure { get; private set; }

        public void ContinueWith(Action<CloudTask> continuation)
        {
            if (continuation == null)
                return;
            if (IsCompleted)
                ServiceRequest.Defer(() => continuation(this));
            else
                m_Continuations.Add(continuation);
        }

        internal void Fault(string failure)
        {
            IsFaulted = true;
            Failure = failure;
            End();
        }

        internal void End()
        {
            if (IsCompleted)
                return;
            IsCompleted = true;
            foreach (Action<CloudTask> continuation in m_Continuations)
            {
                try
                {
                    continuation(this);
                }
                catch (Exception e)
                {
                    Debug.LogWarning("A cloud task's continuation failed: " + e.Message);
                }
            }
            m_Continuations.Clear();
        }
    }

    public sealed class CloudTask<T> : CloudTask
    {
        public T Result { get; internal set; }
    }

    // Who may read and write a cloud object.
    public sealed class CloudAccessList
    {
        public string OwnerId { get; private set; }
        public bool PublicRead { get; set; }
        public bool PublicWrite { get; set; }

        public CloudAccessList(CloudUser owner)
        {
            OwnerId = owner != null ? owner.ObjectId : "";
        }
    }

    // An object of a named class at the cloud backend: values by key, kept with their kind
    // (bool, integer, float, string, date-time). Objects can be made and filled before the backend
    // is started; only requests need it.
    public class CloudObject
    {
        private readonly Dictionary<string, object> m_Values = new Dictionary<string, object>();

        public string ClassName { get; private set; }
        public string ObjectId { get; set; }
        public DateTime? UpdatedAt { get; internal set; }
        public DateTime? CreatedAt { get; internal set; }
        public CloudAccessList ACL { get; set; }

        public CloudObject(string className)
        {
            ClassName = className ?? "";
            ObjectId = "";
        }

        public object this[string key]
        {
            get { return Get<object>(key); }
            set { Set(key, value); }
        }

        public void Set(string key, object value)
        {
            if (key == null)
                return;
            if (value is int || value is long)
                value = Convert.ToInt64(value);
            else if (value is float)
                value = (double)(float)value;
            else if (!(value is bool || value is double || value is string || value is DateTime || value == null))
            {
                Debug.LogWarning("A cloud object cannot keep a value of kind " + value.GetType().Name + " under \"" + key + "\"");
                return;
            }
            m_Values[key] = value;
        }

        public bool ContainsKey(string key)
        {
            return key != null && m_Values.ContainsKey(key);
        }

        // The value under key when it is of kind T (integers widen to long, floats to double);
        // a missing value or one of another kind is reported and gives T's default, never a cast.
        public T Get<T>(string key)
        {
            object value;
            if (key == null || !m_Values.TryGetValue(key, out value))
                return default(T);
            if (value is T)
                return (T)value;
            if (value is long && typeof(T) == typeof(int) && (long)value >= int.MinValue && (long)value <= int.MaxValue)
                return (T)(object)(int)(long)value;
            if (value is double && typeof(T) == typeof(float))
                return (T)(object)(float)(double)value;
            if (value != null)
                Debug.LogWarning("The cloud value \"" + key + "\" is a " + value.GetType().Name + ", not a " + typeof(T).Name);
            return default(T);
        }

        public IEnumerable<string> Keys { get { return m_Values.Keys; } }

        public CloudTask SaveAsync()
        {
            return CloudBackend.Save(this);
        }
    }

    public sealed class CloudUser : CloudObject
    {
        public CloudUser() : base("_User") { }
    }

    // A query on a class of cloud objects.
    public sealed class CloudQuery
    {
        public string ClassName { get; private set; }
        private string m_Key;
        private object m_Value;
        private List<object> m_Values;

        public CloudQuery(string className)
        {
            ClassName = className ?? "";
        }

        public CloudQuery WhereEqualTo(string key, object value)
        {
            m_Key = key;
            m_Value = value;
            m_Values = null;
            return this;
        }

        public CloudQuery WhereContainedIn(string key, IEnumerable<object> values)
        {
            m_Key = key;
            m_Values = values != null ? new List<object>(values) : new List<object>();
            return this;
        }

        public CloudTask<CloudObject> FirstAsync()
        {
            CloudTask<CloudObject> task = new CloudTask<CloudObject>();
            CloudBackend.Refuse(task);
            return task;
        }

        public CloudTask<List<CloudObject>> FindAsync()
        {
            CloudTask<List<CloudObject>> task = new CloudTask<List<CloudObject>>();
            CloudBackend.Refuse(task);
            return task;
        }

        public CloudTask<CloudObject> GetAsync(string objectId)
        {
            CloudTask<CloudObject> task = new CloudTask<CloudObject>();
            CloudBackend.Refuse(task);
            return task;
        }
    }

    // The cloud backend client. Its requests need the initializer to have run with both ids, and
    // an endpoint; without them every task ends faulted in the next frame and nothing is
    // contacted.
    public static class CloudBackend
    {
        public const string NotStartedText = "The cloud backend was not started";
        public const string NotConfiguredText = "The cloud backend is not configured";

        public static string ApplicationId { get; private set; }
        public static string ClientKey { get; private set; }
        public static bool Initialized { get; private set; }
        public static CloudUser CurrentUser { get; private set; }

        public static void Initialize(string applicationId, string clientKey)
        {
            ApplicationId = applicationId ?? "";
            ClientKey = clientKey ?? "";
            Initialized = ApplicationId.Length > 0 && ClientKey.Length > 0;
        }

        public static CloudTask Save(CloudObject target)
        {
            CloudTask task = new CloudTask();
            Refuse(task);
            return task;
        }

        public static CloudTask<CloudUser> LogInAsync(string socialUserId, string accessToken, DateTime expiry)
        {
            CloudTask<CloudUser> task = new CloudTask<CloudUser>();
            Refuse(task);
            return task;
        }

        public static void LogOut()
        {
            CurrentUser = null;
        }

        public static void ResetForTests()
        {
            ApplicationId = null;
            ClientKey = null;
            Initialized = false;
            CurrentUser = null;
        }

        internal static void Refuse(CloudTask task)
        {
            string failure = !Initialized ? NotStartedText : NotConfiguredText;
            ServiceRequest.Defer(() => task.Fault(failure));
        }
    }

    // The backend's initializer component: fills the client's ids and starts it on wake.
    public class CloudBackendInitializer : MonoBehaviour
    {
        [NonSerialized]
        public string applicationId = "";
        [NonSerialized]
        public string clientKey = "";

        protected void InitializeBackend()
        {
            CloudBackend.Initialize(applicationId, clientKey);
        }
    }

    // Starts the cloud backend with the game's ids; with either empty it removes itself and the
    // backend stays unstarted.
    public class CloudBackendStarter : CloudBackendInitializer
    {
        public string ApplicationId = "";
        public string ClientKey = "";

        void Awake()
        {
            GameServices.Install();
            applicationId = ApplicationId;
            clientKey = ClientKey;
            if (string.IsNullOrEmpty(ApplicationId) || string.IsNullOrEmpty(ClientKey))
            {
                VantuEngine.Object.Destroy(this);
                return;
            }
            InitializeBackend();
        }
    }
}
