using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // Marks a class whose public instance fields are all stored by a Persistence store.
    [AttributeUsage(AttributeTargets.Class, Inherited = true)]
    public sealed class PersistentClassAttribute : Attribute
    {
    }

    // Marks one public instance field as stored, in a class that is not marked as a whole.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class PersistentFieldAttribute : Attribute
    {
    }

    // One name of the named-object catalogue and the engine object it stands for in stored data.
    [Serializable]
    public class NamedObjectEntry
    {
        public string name = "";
        public Object target;
    }

    [Serializable]
    public class NamedObjectGroup
    {
        public string name = "";
        public NamedObjectEntry[] entries = new NamedObjectEntry[0];
    }

    // The one local clock of the profile, its refill timers and its reminders: tests set it, the
    // game reads the engine's local clock (the device's time, or the frames' own clock while the
    // player steps frames by a fixed time).
    public static class ProfileClock
    {
        public static Func<DateTime> Override;

        public static DateTime Now
        {
            get { return Override != null ? Override() : LocalClock.now; }
        }
    }

    // The game's typed key-value store over the device preferences, mirroring the primitive values
    // into an attached cloud object. Every store shares the one key space of the preferences.
    public class Persistence
    {
        public const string FlagPrefix = "~";
        public const string FieldSeparator = ".";
        public const string ListPrefix = "$";
        public const string CountSuffix = "#count";
        public const string IndexSeparator = "#";
        public static readonly string[] DateTimeComponents = { "year", "month", "day", "hour", "minute", "second" };
        public const string UnsupportedTypeText = "The store cannot keep a value of type ";
        // A stored count above this is not a list this game wrote: the stored data is damaged.
        public const int MaxListCount = 1 << 20;
        // Plain objects nest no deeper than this; a deeper one is refused rather than overflow the stack.
        public const int MaxFieldDepth = 32;
        public const string CycleText = "A stored object leads back to itself; it is not stored again under ";
        public const string DepthText = "Stored objects nest too deeply; nothing is stored under ";

        private CloudObject m_CloudObject;
        private Dictionary<string, Object> m_NameToObject = new Dictionary<string, Object>();
        private Dictionary<Object, string> m_ObjectToName = new Dictionary<Object, string>();
        // The plain objects being written, outermost first: a field that leads back to one of them is a cycle.
        private readonly List<object> m_Writing = new List<object>();
        private int m_ReadDepth;
        public bool cloudReadsEnabled;

        public Persistence(string cloudClassName)
        {
            m_CloudObject = new CloudObject(cloudClassName);
        }

        public Persistence(string cloudClassName, NamedObjectGroup[] catalogue)
        {
            m_CloudObject = new CloudObject(cloudClassName);
            TakeCatalogue(catalogue);
        }

        public Persistence(CloudObject cloudObject, NamedObjectGroup[] catalogue)
        {
            m_CloudObject = cloudObject;
            TakeCatalogue(catalogue);
        }

        public CloudObject cloudObject { get { return m_CloudObject; } }
        public Dictionary<string, Object> nameToObject { get { return m_NameToObject; } }
        public Dictionary<Object, string> objectToName { get { return m_ObjectToName; } }

        public void AttachCloudObject(CloudObject target)
        {
            m_CloudObject = target;
        }

        public void DetachCloudObject()
        {
            m_CloudObject = null;
        }

        public bool HasCloudObject()
        {
            return m_CloudObject != null;
        }

        // Builds the name registry; a name given twice keeps its last object (with a warning).
        public void TakeCatalogue(NamedObjectGroup[] catalogue)
        {
            m_NameToObject = new Dictionary<string, Object>();
            m_ObjectToName = new Dictionary<Object, string>();
            if (catalogue == null)
                return;
            foreach (NamedObjectGroup group in catalogue)
            {
                if (group == null || group.entries == null)
                    continue;
                foreach (NamedObjectEntry entry in group.entries)
                {
                    if (entry == null || string.IsNullOrEmpty(entry.name) || entry.target == null)
                        continue;
                    if (m_NameToObject.ContainsKey(entry.name))
                        Debug.LogWarning("The named-object catalogue names \"" + entry.name + "\" twice; the last one is kept");
                    m_NameToObject[entry.name] = entry.target;
                    m_ObjectToName[entry.target] = entry.name;
                }
            }
        }

        // Dispatch on the value type.
        private enum Kind { List, ObjectRef, Fields, DateTime, Primitive }

        private static Kind KindOf(Type type)
        {
            if (type == typeof(DateTime))
                return Kind.DateTime;
            if (type.IsGenericType && type.GetGenericTypeDefinition() == typeof(List<>))
                return Kind.List;
            if (typeof(Object).IsAssignableFrom(type))
                return Kind.ObjectRef;
            if (type.IsClass && type != typeof(string))
                return Kind.Fields;
            return Kind.Primitive;
        }

        private static readonly MethodInfo s_SetList = typeof(Persistence).GetMethod("SetList");
        private static readonly MethodInfo s_GetList = typeof(Persistence).GetMethod("GetList");
        private static readonly MethodInfo s_DeleteList = typeof(Persistence).GetMethod("DeleteList");
        private static readonly MethodInfo s_Set = typeof(Persistence).GetMethod("Set");
        private static readonly MethodInfo s_Delete = typeof(Persistence).GetMethod("Delete");
        private static MethodInfo s_GetWithDefault;

        private static object Invoke(MethodInfo generic, Type argument, object target, params object[] arguments)
        {
            try
            {
                return generic.MakeGenericMethod(argument).Invoke(target, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        public void Set<T>(string key, T value)
        {
            switch (KindOf(typeof(T)))
            {
            case Kind.List:
                Invoke(s_SetList, typeof(T).GetGenericArguments()[0], this, key, value);
                break;
            case Kind.ObjectRef:
                SetObjectRef(key, value as Object);
                break;
            case Kind.Fields:
                SetFields(key, value);
                break;
            case Kind.DateTime:
                SetDateTime(key, (DateTime)(object)value);
                break;
            default:
                SetPrimitive(key, value);
                break;
            }
        }

        public T Get<T>(string key)
        {
            if (typeof(T) == typeof(DateTime))
                return (T)(object)GetDateTime(key);
            return Get(key, default(T));
        }

        public T Get<T>(string key, T defaultValue)
        {
            switch (KindOf(typeof(T)))
            {
            case Kind.List:
                return (T)Invoke(s_GetList, typeof(T).GetGenericArguments()[0], this, key, defaultValue);
            case Kind.ObjectRef:
                return GetObjectRef(key, defaultValue);
            case Kind.Fields:
                return GetFields(key, defaultValue);
            case Kind.DateTime:
                return (T)(object)GetDateTime(key, (DateTime)(object)defaultValue);
            default:
                return GetPrimitive(key, defaultValue);
            }
        }

        public void Delete<T>(string key)
        {
            switch (KindOf(typeof(T)))
            {
            case Kind.List:
                Invoke(s_DeleteList, typeof(T).GetGenericArguments()[0], this, key);
                break;
            case Kind.Fields:
                DeleteFields(key, typeof(T));
                break;
            case Kind.DateTime:
                DeleteDateTime(key);
                break;
            default:
                DeleteKey(key);
                break;
            }
        }

        public int GetInt(string key)
        {
            return Get(key, 0);
        }

        // Booleans, integers, floats and strings.
        public void SetPrimitive<T>(string key, T value)
        {
            object boxed = value;
            if (boxed == null && typeof(T) == typeof(string))
                boxed = "";
            if (!(boxed is bool || boxed is int || boxed is float || boxed is string))
                throw new NotSupportedException(UnsupportedTypeText + typeof(T).FullName);
            if (m_CloudObject != null)
                m_CloudObject[key] = boxed;
            if (boxed is bool)
                PlayerPrefs.SetInt(key, (bool)boxed ? 1 : 0);
            else if (boxed is int)
                PlayerPrefs.SetInt(key, (int)boxed);
            else if (boxed is float)
                PlayerPrefs.SetFloat(key, (float)boxed);
            else
                PlayerPrefs.SetString(key, (string)boxed);
        }

        public T GetPrimitive<T>(string key, T defaultValue)
        {
            Type type = typeof(T);
            if (type != typeof(bool) && type != typeof(int) && type != typeof(float) && type != typeof(string))
                throw new NotSupportedException(UnsupportedTypeText + type.FullName);
            if (m_CloudObject != null && cloudReadsEnabled)
                return m_CloudObject.ContainsKey(key) ? FromCloud(key, m_CloudObject[key], defaultValue) : defaultValue;
            if (PlayerPrefs.HasKey(key) && !HoldsKind(key, type))
            {
                Debug.LogWarning("The stored value \"" + key + "\" is not a " + type.Name + "; it reads as the default");
                return defaultValue;
            }
            object read;
            if (type == typeof(bool))
                read = PlayerPrefs.GetInt(key, (bool)(object)defaultValue ? 1 : 0) != 0;
            else if (type == typeof(int))
                read = PlayerPrefs.GetInt(key, (int)(object)defaultValue);
            else if (type == typeof(float))
                read = PlayerPrefs.GetFloat(key, (float)(object)defaultValue);
            else
                read = PlayerPrefs.HasKey(key) ? PlayerPrefs.GetString(key, "") : (object)defaultValue;
            return read is T || read == null ? (T)read : defaultValue;
        }

        // Whether a present key holds the kind the type is stored as: a key of another kind answers
        // each read with its default, so two reads with different defaults tell it.
        private static bool HoldsKind(string key, Type type)
        {
            if (type == typeof(string))
                return PlayerPrefs.GetString(key, "a") == PlayerPrefs.GetString(key, "b");
            if (type == typeof(float))
                return PlayerPrefs.GetFloat(key, 0f) == PlayerPrefs.GetFloat(key, 1f);
            return PlayerPrefs.GetInt(key, 0) == PlayerPrefs.GetInt(key, 1);
        }

        // The cloud keeps integers as 64-bit and floats as doubles: they come back to the stored
        // type when they fit. A value of another kind (a damaged or foreign cloud copy) reads as the
        // default rather than failing the whole load.
        private static T FromCloud<T>(string key, object value, T defaultValue)
        {
            if (value is long && typeof(T) == typeof(int))
            {
                long wide = (long)value;
                if (wide >= int.MinValue && wide <= int.MaxValue)
                    return (T)(object)(int)wide;
            }
            else if (value is double && typeof(T) == typeof(float))
                return (T)(object)(float)(double)value;
            else if (value is T)
                return (T)value;
            Debug.LogWarning("The cloud value \"" + key + "\" is not a " + typeof(T).Name + "; it reads as the default");
            return defaultValue;
        }

        public static string CountKey(string key)
        {
            return ListPrefix + key + CountSuffix;
        }

        public static string ElementKey(string key, int index)
        {
            return ListPrefix + key + IndexSeparator + index.ToString(CultureInfo.InvariantCulture);
        }

        public static string FlagKey(string key)
        {
            return FlagPrefix + key;
        }

        public static string FieldKey(string key, string field)
        {
            return FlagPrefix + key + FieldSeparator + field;
        }

        // Writes the count and the elements; a null element of a plain-object, date-time or list
        // type writes its own mark, so that it counts as stored. Elements left from a longer
        // list are deleted, so a damaged count can never bring them back.
        public void SetList<T>(string key, List<T> list)
        {
            if (list == null)
            {
                DeleteList<T>(key);
                return;
            }
            int stored = CountedElements<T>(key, GetPrimitive(CountKey(key), -1));
            SetPrimitive(CountKey(key), list.Count);
            Kind kind = KindOf(typeof(T));
            for (int i = 0; i < list.Count; i++)
            {
                string element = ElementKey(key, i);
                if (list[i] != null || kind == Kind.Primitive || kind == Kind.ObjectRef)
                    Set(element, list[i]);
                else if (kind == Kind.List)
                {
                    Invoke(s_DeleteList, typeof(T).GetGenericArguments()[0], this, element);
                    SetPrimitive(CountKey(element), -1);
                }
                else
                {
                    Delete<T>(element);
                    SetPrimitive(FlagKey(element), false);
                }
            }
            for (int i = list.Count; i < stored; i++)
                Delete<T>(ElementKey(key, i));
        }

        // Whether the element under the key was stored (a null element too: it has its mark).
        private bool IsStored(string key, Type type)
        {
            switch (KindOf(type))
            {
            case Kind.List:
                return HasKey(CountKey(key));
            case Kind.Fields:
            case Kind.DateTime:
                return HasKey(FlagKey(key));
            default:
                return HasKey(key);
            }
        }

        public bool HasKey(string key)
        {
            if (m_CloudObject != null && cloudReadsEnabled)
                return m_CloudObject.ContainsKey(key);
            return PlayerPrefs.HasKey(key);
        }

        // How many of the count's first elements are stored, one after another: a damaged count
        // costs no more than the elements that are there.
        private int StoredCount<T>(string key, int count)
        {
            int limit = Math.Min(count, MaxListCount);
            int stored = 0;
            while (stored < limit && IsStored(ElementKey(key, stored), typeof(T)))
                stored++;
            return stored;
        }

        // A list without a count (or with the -1 of a null list) reads as the default; a missing
        // element reads as its type's default. A count no list of this game has (below -1, or
        // above MaxListCount) is damaged data: it reads as the default, with a warning naming the
        // key, rather than allocate or loop for it.
        public List<T> GetList<T>(string key, List<T> defaultValue)
        {
            int count = GetPrimitive(CountKey(key), -1);
            if (count == -1)
                return defaultValue;
            if (count < 0 || count > MaxListCount)
            {
                Debug.LogWarning("The stored list \"" + key + "\" has a count of " + count + "; it reads as the default");
                return defaultValue;
            }
            // Elements past the last one stored are not made up: a damaged count (a cloud copy's,
            // say) would add up to a million empty entries that every later save refuses to
            // write, and the player's progress would never be saved again. A missing element
            // before the last stored one reads as its type's default.
            while (count > 0 && !IsStored(ElementKey(key, count - 1), typeof(T)))
                count--;
            List<T> list = new List<T>(count);
            for (int i = 0; i < count; i++)
                list.Add(Get(ElementKey(key, i), default(T)));
            return list;
        }

        // The element keys a stored count covers; for no count or a damaged one, the elements
        // stored one after another from the first.
        private int CountedElements<T>(string key, int count)
        {
            return count >= 0 && count <= MaxListCount ? count : StoredCount<T>(key, MaxListCount);
        }

        public void DeleteList<T>(string key)
        {
            int stored = GetPrimitive(CountKey(key), -1);
            int count = stored == -1 ? 0 : CountedElements<T>(key, stored);
            DeleteKey(CountKey(key));
            // Only the element keys themselves: nested keys of object elements stay behind.
            for (int i = 0; i < count; i++)
                DeleteKey(ElementKey(key, i));
        }

        public void SetObjectRef(string key, Object value)
        {
            string name = "";
            if (value != null && !m_ObjectToName.TryGetValue(value, out name))
            {
                Debug.LogWarning("\"" + value.name + "\" is not in the named-object catalogue; \"" + key + "\" stores no object");
                name = "";
            }
            SetPrimitive(key, name);
        }

        public T GetObjectRef<T>(string key, T defaultValue)
        {
            string name = GetPrimitive(key, "");
            if (string.IsNullOrEmpty(name))
                return defaultValue;
            Object found;
            if (!m_NameToObject.TryGetValue(name, out found))
            {
                Debug.LogWarning("The stored name \"" + name + "\" of \"" + key + "\" is not in the named-object catalogue");
                return defaultValue;
            }
            if (!(found is T))
            {
                Debug.LogWarning("The stored name \"" + name + "\" of \"" + key + "\" is not a " + typeof(T).Name);
                return defaultValue;
            }
            return (T)(object)found;
        }

        public static List<FieldInfo> PersistentFields(Type type)
        {
            bool whole = type.GetCustomAttributes(typeof(PersistentClassAttribute), true).Length > 0;
            List<FieldInfo> fields = new List<FieldInfo>();
            foreach (FieldInfo field in type.GetFields(BindingFlags.Public | BindingFlags.Instance))
                if (whole || field.GetCustomAttributes(typeof(PersistentFieldAttribute), true).Length > 0)
                    fields.Add(field);
            return fields;
        }

        public void SetFields<T>(string key, T value)
        {
            if (value == null)
            {
                DeleteFields(key, typeof(T));
                return;
            }
            foreach (object outer in m_Writing)
                if (ReferenceEquals(outer, value))
                {
                    Debug.LogError(CycleText + "\"" + key + "\"");
                    return;
                }
            if (m_Writing.Count >= MaxFieldDepth)
            {
                Debug.LogError(DepthText + "\"" + key + "\"");
                return;
            }
            m_Writing.Add(value);
            try
            {
                Set(FlagKey(key), true);
                foreach (FieldInfo field in PersistentFields(typeof(T)))
                    Invoke(s_Set, field.FieldType, this, FieldKey(key, field.Name), field.GetValue(value));
            }
            finally
            {
                m_Writing.RemoveAt(m_Writing.Count - 1);
            }
        }

        public T GetFields<T>(string key, T defaultValue)
        {
            if (!Get(FlagKey(key), false))
                return defaultValue;
            if (m_ReadDepth >= MaxFieldDepth)
            {
                Debug.LogWarning(DepthText + "\"" + key + "\"; it reads as the default");
                return defaultValue;
            }
            T made = (T)Activator.CreateInstance(typeof(T));
            if (s_GetWithDefault == null)
                foreach (MethodInfo method in typeof(Persistence).GetMethods())
                    if (method.Name == "Get" && method.GetParameters().Length == 2)
                        s_GetWithDefault = method;
            m_ReadDepth++;
            try
            {
                foreach (FieldInfo field in PersistentFields(typeof(T)))
                {
                    object fieldDefault = field.FieldType.IsValueType ? Activator.CreateInstance(field.FieldType) : null;
                    field.SetValue(made, Invoke(s_GetWithDefault, field.FieldType, this, FieldKey(key, field.Name), fieldDefault));
                }
            }
            finally
            {
                m_ReadDepth--;
            }
            return made;
        }

        public void DeleteFields(string key, Type type)
        {
            bool present = Get(FlagKey(key), false);
            DeleteKey(FlagKey(key));
            if (!present)
                return;
            foreach (FieldInfo field in PersistentFields(type))
                Invoke(s_Delete, field.FieldType, this, FieldKey(key, field.Name));
        }

        public void SetDateTime(string key, DateTime value)
        {
            Set(FlagKey(key), true);
            int[] parts = { value.Year, value.Month, value.Day, value.Hour, value.Minute, value.Second };
            for (int i = 0; i < parts.Length; i++)
                SetPrimitive(FieldKey(key, DateTimeComponents[i]), parts[i]);
        }

        public DateTime GetDateTime(string key)
        {
            return GetDateTime(key, ProfileClock.Now);
        }

        // Components that make no date (a damaged store) read as the default.
        public DateTime GetDateTime(string key, DateTime defaultValue)
        {
            if (!Get(FlagKey(key), false))
                return defaultValue;
            int[] parts = new int[DateTimeComponents.Length];
            for (int i = 0; i < parts.Length; i++)
                parts[i] = GetInt(FieldKey(key, DateTimeComponents[i]));
            if (parts[0] < 1 || parts[0] > 9999 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 ||
                parts[2] > DateTime.DaysInMonth(parts[0], parts[1]) || parts[3] < 0 || parts[3] > 23 ||
                parts[4] < 0 || parts[4] > 59 || parts[5] < 0 || parts[5] > 59)
            {
                Debug.LogWarning("The stored date-time \"" + key + "\" is not a date; it reads as the default");
                return defaultValue;
            }
            return new DateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], DateTimeKind.Unspecified);
        }

        public void DeleteDateTime(string key)
        {
            bool present = Get(FlagKey(key), false);
            DeleteKey(FlagKey(key));
            if (!present)
                return;
            foreach (string component in DateTimeComponents)
                DeleteKey(FieldKey(key, component));
        }

        public void DeleteKey(string key)
        {
            PlayerPrefs.DeleteKey(key);
        }

        public void Save()
        {
            PlayerPrefs.Save();
        }

        public string GetCloudClassName()
        {
            return m_CloudObject != null ? m_CloudObject.ClassName : "";
        }

        // Owned by the backend's current user, readable by anyone, writable by no one else.
        public CloudTask SaveToCloud()
        {
            if (m_CloudObject == null)
                return null;
            m_CloudObject.ACL = new CloudAccessList(CloudBackend.CurrentUser) { PublicRead = true, PublicWrite = false };
            return m_CloudObject.SaveAsync();
        }

        public void SaveToCloud(Action<Persistence, bool> callback)
        {
            CloudTask task = SaveToCloud();
            if (task == null)
            {
                if (callback != null)
                    callback(this, false);
                return;
            }
            task.ContinueWith(t =>
            {
                if (callback != null)
                    callback(this, !t.IsFaulted && !t.IsCancelled);
            });
        }
    }
}
