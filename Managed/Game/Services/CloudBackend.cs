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
            if (IsCompleted)
                return;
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

        // The object's last save; a save asked for while it runs waits for it and then goes out
        // with the id the first one got, so one object never becomes two at the backend.
        private CloudTask m_Saving;

        public bool IsSaving { get { return m_Saving != null && !m_Saving.IsCompleted; } }

        public CloudTask SaveAsync()
        {
            if (!IsSaving)
                return m_Saving = CloudBackend.Save(this);
            CloudTask queued = new CloudTask();
            m_Saving.ContinueWith(earlier => CloudBackend.Save(this).ContinueWith(saved =>
            {
                if (saved.IsFaulted)
                    queued.Fault(saved.Failure);
                else
                    queued.End();
            }));
            return m_Saving = queued;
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
            CloudBackend.Query(task, this, 1, (t, found) => t.Result = found.Count > 0 ? found[0] : null);
            return task;
        }

        public CloudTask<List<CloudObject>> FindAsync()
        {
            CloudTask<List<CloudObject>> task = new CloudTask<List<CloudObject>>();
            CloudBackend.Query(task, this, 0, (t, found) => t.Result = found);
            return task;
        }

        public CloudTask<CloudObject> GetAsync(string objectId)
        {
            CloudTask<CloudObject> task = new CloudTask<CloudObject>();
            if (!ServiceRequest.IsPathName(objectId))
            {
                CloudBackend.Fail(task, "Not an object id: " + objectId);
                return task;
            }
            CloudBackend.Request(task, "/classes/" + ClassName + "/" + objectId, null, answer =>
            {
                CloudObject found = CloudBackend.Read(answer, ClassName);
                if (found == null)
                    return "The backend's object is not readable";
                task.Result = found;
                return null;
            });
            return task;
        }

        // The query's body: {"key", "equals": value} or {"key", "in": [values]}, with "limit".
        internal string Body(int limit)
        {
            System.Text.StringBuilder text = new System.Text.StringBuilder("{\"key\":");
            JsonWriter.AppendString(text, m_Key ?? "");
            if (m_Values != null)
            {
                text.Append(",\"in\":[");
                for (int i = 0; i < m_Values.Count; i++)
                {
                    if (i > 0)
                        text.Append(',');
                    JsonWriter.AppendValue(text, CloudBackend.Wire(m_Values[i]));
                }
                text.Append(']');
            }
            else
            {
                text.Append(",\"equals\":");
                JsonWriter.AppendValue(text, CloudBackend.Wire(m_Value));
            }
            text.Append(",\"limit\":").Append(limit).Append('}');
            return text.ToString();
        }
    }

    // The cloud backend client. Its requests need the initializer to have run with both ids, and
    // an endpoint (VANTU_CLOUD_BACKEND_URL); without them every task ends faulted in the next frame
    // and nothing is contacted. Every request carries the headers "X-Application-Id" and
    // "X-Client-Key". A value goes on the wire as {"type": bool|int|float|string|date, "value"}
    // (a date as its round-trip text); an object as {"objectId", "createdAt", "updatedAt",
    // "values": {key: value}, "acl": {"owner", "publicRead", "publicWrite"}}. A save is POST
    // /classes/<class> (new) or /classes/<class>/<id> (update), answered with the object's id and
    // times; a query POST /classes/<class>/query with {"key", "equals"|"in", "limit"}, answered
    // {"results": [objects]}; a fetch GET /classes/<class>/<id>; a log-in POST /login {"socialId",
    // "token", "expiry"}, answered with the user object. A reply {"error": text} faults the task.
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
            if (!ServiceRequest.IsPathName(target.ClassName) || (target.ObjectId.Length > 0 && !ServiceRequest.IsPathName(target.ObjectId)))
            {
                Fail(task, "Not a class name or object id: " + target.ClassName + " " + target.ObjectId);
                return task;
            }
            string path = "/classes/" + target.ClassName + (target.ObjectId.Length > 0 ? "/" + target.ObjectId : "");
            Request(task, path, Write(target), answer =>
            {
                string id = JsonReader.Member<string>(answer, "objectId");
                if (!ServiceRequest.IsPathName(id))
                    return "The backend's answer has no object id";
                target.ObjectId = id;
                target.CreatedAt = Time(answer, "createdAt") ?? target.CreatedAt;
                target.UpdatedAt = Time(answer, "updatedAt");
                return null;
            });
            return task;
        }

        public static CloudTask<CloudUser> LogInAsync(string socialUserId, string accessToken, DateTime expiry)
        {
            CloudTask<CloudUser> task = new CloudTask<CloudUser>();
            string body = new JsonWriter().Add("socialId", socialUserId ?? "").Add("token", accessToken ?? "")
                .Add("expiry", expiry.ToUniversalTime().ToString("o", System.Globalization.CultureInfo.InvariantCulture)).ToString();
            Request(task, "/login", body, answer =>
            {
                CloudUser user = new CloudUser();
                if (!Fill(user, answer))
                    return "The backend's user is not readable";
                CurrentUser = user;
                task.Result = user;
                return null;
            });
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

        internal static void Fail(CloudTask task, string failure)
        {
            ServiceRequest.Defer(() => task.Fault(failure));
        }

        // Sends the request when the backend is started and configured; read fills the task from
        // the answer and gives null, or the failure's text.
        internal static void Request(CloudTask task, string path, string body, Func<Dictionary<string, object>, string> read)
        {
            string endpoint = ServiceSettings.Endpoint(ServiceSettings.CloudBackendUrl);
            if (!Initialized || endpoint == null)
            {
                Fail(task, !Initialized ? NotStartedText : NotConfiguredText);
                return;
            }
            Dictionary<string, string> headers = new Dictionary<string, string> {
                { "X-Application-Id", ApplicationId }, { "X-Client-Key", ClientKey } };
            ServiceRequest.SendJson(endpoint + path, body, headers, (answer, error) =>
            {
                if (answer == null)
                {
                    task.Fault(error);
                    return;
                }
                string failure;
                try
                {
                    failure = read(answer);
                }
                catch (Exception e)
                {
                    failure = "The backend's answer is not readable: " + e.Message;
                }
                if (failure != null)
                    task.Fault(failure);
                else
                    task.End();
            });
        }

        internal static void Query<T>(CloudTask<T> task, CloudQuery query, int limit, Action<CloudTask<T>, List<CloudObject>> take)
        {
            if (!ServiceRequest.IsPathName(query.ClassName))
            {
                Fail(task, "Not a class name: " + query.ClassName);
                return;
            }
            Request(task, "/classes/" + query.ClassName + "/query", query.Body(limit), answer =>
            {
                List<object> results = JsonReader.Member<List<object>>(answer, "results");
                if (results == null)
                    return "The backend's answer has no results";
                List<CloudObject> found = new List<CloudObject>();
                foreach (object entry in results)
                {
                    CloudObject read = Read(entry as Dictionary<string, object>, query.ClassName);
                    if (read == null)
                        return "A result of the backend is not readable";
                    found.Add(read);
                }
                take(task, found);
                return null;
            });
        }

        internal static object Wire(object value)
        {
            string type = value is bool ? "bool" : value is int || value is long ? "int" : value is float || value is double ? "float" :
                          value is DateTime ? "date" : value is string ? "string" : null;
            if (type == null)
                return null;
            if (value is DateTime)
                value = ((DateTime)value).ToUniversalTime().ToString("o", System.Globalization.CultureInfo.InvariantCulture);
            Dictionary<string, object> wire = new Dictionary<string, object>();
            wire["type"] = type;
            wire["value"] = value;
            return wire;
        }

        private static string Write(CloudObject target)
        {
            Dictionary<string, object> values = new Dictionary<string, object>();
            foreach (string key in target.Keys)
                values[key] = Wire(target[key]);
            JsonWriter body = new JsonWriter().Add("values", values);
            if (target.ACL != null)
                body.Add("acl", new JsonWriter().Add("owner", target.ACL.OwnerId).Add("publicRead", target.ACL.PublicRead)
                                    .Add("publicWrite", target.ACL.PublicWrite));
            return body.ToString();
        }

        internal static CloudObject Read(Dictionary<string, object> entry, string className)
        {
            CloudObject read = new CloudObject(className);
            return Fill(read, entry) ? read : null;
        }

        // Takes the object's id, times and values; a value of an unknown kind, or one that does not
        // match its kind, makes the object unreadable.
        private static bool Fill(CloudObject target, Dictionary<string, object> entry)
        {
            string id = JsonReader.Member<string>(entry, "objectId");
            if (!ServiceRequest.IsPathName(id))
                return false;
            target.ObjectId = id;
            target.CreatedAt = Time(entry, "createdAt");
            target.UpdatedAt = Time(entry, "updatedAt");
            Dictionary<string, object> values = JsonReader.Member<Dictionary<string, object>>(entry, "values");
            if (values == null)
                return true;
            foreach (KeyValuePair<string, object> pair in values)
            {
                Dictionary<string, object> wire = pair.Value as Dictionary<string, object>;
                string type = JsonReader.Member<string>(wire, "type");
                object value = wire != null && wire.ContainsKey("value") ? wire["value"] : null;
                object kept;
                if (type == "bool" && value is bool)
                    kept = value;
                else if (type == "int" && value is double && Math.Floor((double)value) == (double)value && Math.Abs((double)value) < 9e15)
                    kept = (long)(double)value;
                else if (type == "float" && value is double)
                    kept = value;
                else if (type == "string" && value is string)
                    kept = value;
                else if (type == "date" && value is string && ParseTime((string)value).HasValue)
                    kept = ParseTime((string)value).Value;
                else
                {
                    Debug.LogWarning("The backend's value \"" + pair.Key + "\" is not of a kind the game keeps");
                    return false;
                }
                target.Set(pair.Key, kept);
            }
            return true;
        }

        private static DateTime? Time(Dictionary<string, object> entry, string name)
        {
            return ParseTime(JsonReader.Member<string>(entry, name));
        }

        private static DateTime? ParseTime(string text)
        {
            DateTime time;
            if (text == null || !DateTime.TryParse(text, System.Globalization.CultureInfo.InvariantCulture,
                                                   System.Globalization.DateTimeStyles.AdjustToUniversal | System.Globalization.DateTimeStyles.AssumeUniversal, out time))
                return null;
            return time;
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
