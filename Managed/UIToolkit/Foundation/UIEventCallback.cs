using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;
using VantuEngine;

// One thing to call when a component fires a notification: a method of a target behaviour
// found by name when it is first needed (with argument sources for its parameters), or a ready
// callback whose target is not a behaviour (a raw entry). Components keep their notifications
// as lists of entries and fire them with ExecuteList.
[Serializable]
public class UIEventCallback
{
    public delegate void Callback();

    private const string MissingListWarning = "A callback cannot be added to a list that does not exist";
    private const string RawMarker = "[delegate]";
    private const string NoMethodMarker = "[no method]";
    private const char MethodSeparator = '/';
    private static readonly int SharedHash = "UIEventCallback".GetHashCode();

    // The settings, stored with the object that holds the entry (an instantiated copy keeps them).
    [SerializeField] private MonoBehaviour mTarget;
    [SerializeField] private string mMethodName;
    [SerializeField] private UIEventParameter[] mParameters;
    // The entry leaves its list after ExecuteList ran it once.
    public bool runOnce;

    [NonSerialized] private Callback cachedCallback;
    [NonSerialized] private MethodInfo method;
    [NonSerialized] private object[] arguments;
    [NonSerialized] private bool isRawCallback;
    [NonSerialized] private bool isCached;

    public UIEventCallback()
    {
    }

    public UIEventCallback(Callback callback)
    {
        Set(callback);
    }

    public UIEventCallback(MonoBehaviour target, string methodName)
    {
        Set(target, methodName);
    }

    public MonoBehaviour target
    {
        get { return mTarget; }
        set
        {
            mTarget = value;
            ForgetResolution();
        }
    }

    public string methodName
    {
        get { return mMethodName; }
        set
        {
            mMethodName = value;
            ForgetResolution();
        }
    }

    // The argument buffer stays.
    private void ForgetResolution()
    {
        cachedCallback = null;
        isRawCallback = false;
        isCached = false;
        method = null;
        mParameters = null;
    }

    public UIEventParameter[] parameters
    {
        get
        {
            if (!isCached)
                Resolve();
            return mParameters;
        }
    }

    // An entry whose method cannot be found is still valid.
    public bool isValid
    {
        get
        {
            if (!isCached)
                Resolve();
            return (isRawCallback && cachedCallback != null) || (mTarget != null && !string.IsNullOrEmpty(mMethodName));
        }
    }

    public bool isEnabled
    {
        get
        {
            if (!isCached)
                Resolve();
            if (isRawCallback && cachedCallback != null)
                return true;
            if (mTarget == null)
                return false;
            return mTarget.enabled;
        }
    }

    // A callback on a behaviour is kept as its target and method name only, and bound again by
    // name; any other callback is kept as it is.
    public void Set(Callback callback)
    {
        Clear();
        if (callback == null || callback.Method == null)
            return;
        MonoBehaviour behaviour = callback.Target as MonoBehaviour;
        if (behaviour != null)
        {
            mTarget = behaviour;
            mMethodName = callback.Method.Name;
            isRawCallback = false;
        }
        else
        {
            isRawCallback = true;
            cachedCallback = callback;
            mMethodName = null;
        }
    }

    public void Set(MonoBehaviour target, string methodName)
    {
        Clear();
        mTarget = target;
        mMethodName = methodName;
    }

    // The one-shot flag stays.
    public void Clear()
    {
        mTarget = null;
        mMethodName = null;
        isRawCallback = false;
        cachedCallback = null;
        mParameters = null;
        isCached = false;
        method = null;
        arguments = null;
    }

    private void Resolve()
    {
        isCached = true;
        if (isRawCallback)
            return;
        if (cachedCallback != null && ReferenceEquals(cachedCallback.Target as MonoBehaviour, mTarget) &&
            GetMethodName(cachedCallback) == mMethodName)
            return;
        if (mTarget == null || string.IsNullOrEmpty(mMethodName))
            return;

        method = null;
        Type targetType = mTarget.GetType();
        const BindingFlags flags =
            BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.DeclaredOnly;
        for (Type type = targetType; type != null && method == null; type = type.BaseType)
        {
            try
            {
                method = type.GetMethod(mMethodName, flags);
            }
            catch (AmbiguousMatchException)
            {
                method = null;
            }
        }
        if (method == null)
        {
            Debug.LogError("Could not find method '" + mMethodName + "' on " + targetType, mTarget);
            return;
        }
        if (method.ReturnType != typeof(void))
        {
            // It stays resolved and is still called; only its value is dropped.
            Debug.LogError(targetType + "." + mMethodName + " returns a value: a callback's method must return none",
                           mTarget);
            return;
        }
        ParameterInfo[] declared = method.GetParameters();
        if (declared.Length == 0)
        {
            cachedCallback = (Callback)Delegate.CreateDelegate(typeof(Callback), mTarget, method);
            arguments = null;
            mParameters = null;
            return;
        }
        cachedCallback = null;
        if (mParameters == null || mParameters.Length != declared.Length)
        {
            mParameters = new UIEventParameter[declared.Length];
            for (int i = 0; i < declared.Length; ++i)
                mParameters[i] = new UIEventParameter();
        }
        for (int i = 0; i < declared.Length; ++i)
            mParameters[i].expectedType = declared[i].ParameterType;
    }

    // True when something was called.
    public bool Execute()
    {
        if (!isCached)
            Resolve();
        if (cachedCallback != null)
        {
            cachedCallback();
            return true;
        }
        if (method == null)
            return false;
        if (mParameters == null || mParameters.Length == 0)
        {
            method.Invoke(mTarget, null);
            return true;
        }
        if (arguments == null || arguments.Length != mParameters.Length)
            arguments = new object[mParameters.Length];
        for (int i = 0; i < mParameters.Length; ++i)
            arguments[i] = mParameters[i].value;
        try
        {
            method.Invoke(mTarget, arguments);
        }
        catch (ArgumentException e)
        {
            LogArgumentMismatch(e);
        }
        finally
        {
            for (int i = 0; i < arguments.Length; ++i)
                arguments[i] = null;
        }
        return true;
    }

    private void LogArgumentMismatch(ArgumentException e)
    {
        StringBuilder text = new StringBuilder("Failed to call ");
        if (mTarget != null)
            text.Append(mTarget.GetType()).Append('.');
        text.Append(mMethodName).Append(": ").Append(e.Message).Append("\n  Expected: ");
        ParameterInfo[] declared = method.GetParameters();
        if (declared.Length == 0)
            text.Append("none");
        for (int i = 0; i < declared.Length; ++i)
            text.Append(i > 0 ? ", " : "").Append(declared[i].ParameterType);
        text.Append("\n  Received: ");
        if (mParameters.Length == 0)
            text.Append("none");
        for (int i = 0; i < mParameters.Length; ++i)
            text.Append(i > 0 ? ", " : "").Append(mParameters[i].type);
        Debug.LogError(text.ToString());
    }

    public override bool Equals(object other)
    {
        if (other == null)
            return !isValid;
        Callback callback = other as Callback;
        if (callback != null)
        {
            if (callback.Equals(cachedCallback))
                return true;
            MonoBehaviour behaviour = callback.Target as MonoBehaviour;
            return mTarget == behaviour && string.Equals(mMethodName, GetMethodName(callback), StringComparison.Ordinal);
        }
        UIEventCallback entry = other as UIEventCallback;
        if (entry != null)
            return mTarget == entry.mTarget && string.Equals(mMethodName, entry.mMethodName, StringComparison.Ordinal);
        return false;
    }

    // Equal entries must hash equally, and equality follows the target and name, which change.
    public override int GetHashCode()
    {
        return SharedHash;
    }

    public override string ToString()
    {
        if (mTarget != null)
        {
            string typeName = mTarget.GetType().ToString();
            int dot = typeName.LastIndexOf('.');
            if (dot > 0)
                typeName = typeName.Substring(dot + 1);
            return string.IsNullOrEmpty(mMethodName) ? typeName + NoMethodMarker : typeName + MethodSeparator + mMethodName;
        }
        return isRawCallback ? RawMarker : null;
    }

    public static string GetMethodName(Callback callback)
    {
        return callback.Method.Name;
    }

    public static bool IsValid(Callback callback)
    {
        return callback != null && callback.Method != null;
    }

    // Runs every entry while handlers add, remove or replace entries of the list: an entry that
    // moves into the index just run runs next and appended entries run in the same pass. A handler
    // that replaces its own entry with an equal one (the index then holds an entry that was not
    // the next one before the call, naming the same handler) would otherwise run without end, so
    // that replacement counts as run and is left in place; equal entries that were in the list
    // all run.
    public static void ExecuteList(List<UIEventCallback> list)
    {
        if (list == null)
            return;
        int i = 0;
        while (i < list.Count)
        {
            UIEventCallback entry = list[i];
            if (entry == null)
            {
                ++i;
                continue;
            }
            UIEventCallback following = i + 1 < list.Count ? list[i + 1] : null;
            try
            {
                entry.Execute();
            }
            catch (Exception e)
            {
                Debug.LogError(e.InnerException != null ? e.InnerException.Message : e.Message);
            }
            if (i >= list.Count)
                break;
            UIEventCallback now = list[i];
            if (now != entry)
            {
                if (now != null && !ReferenceEquals(now, following) && SameHandler(now, entry))
                    ++i;
                continue;
            }
            if (entry.runOnce)
                list.RemoveAt(i);
            else
                ++i;
        }
    }

    // Raw entries are the same handler when they hold equal callbacks; the others when they
    // name the same method of the same target.
    private static bool SameHandler(UIEventCallback a, UIEventCallback b)
    {
        if (a.isRawCallback || b.isRawCallback)
            return a.isRawCallback && b.isRawCallback && Equals(a.cachedCallback, b.cachedCallback);
        return a.mTarget != null && a.Equals(b);
    }

    public static bool IsValidList(List<UIEventCallback> list)
    {
        if (list == null)
            return false;
        for (int i = 0; i < list.Count; ++i)
        {
            UIEventCallback entry = list[i];
            if (entry != null && entry.isValid)
                return true;
        }
        return false;
    }

    public static UIEventCallback Set(List<UIEventCallback> list, Callback callback)
    {
        if (list == null)
            return null;
        UIEventCallback entry = new UIEventCallback(callback);
        list.Clear();
        list.Add(entry);
        return entry;
    }

    public static void Set(List<UIEventCallback> list, UIEventCallback entry)
    {
        if (list == null)
            return;
        list.Clear();
        list.Add(entry);
    }

    public static UIEventCallback Add(List<UIEventCallback> list, Callback callback)
    {
        return AddEx(list, callback, false);
    }

    // A callback already present is returned as it is, its one-shot flag untouched.
    public static UIEventCallback AddEx(List<UIEventCallback> list, Callback callback, bool oneShot)
    {
        if (list == null)
        {
            Debug.LogWarning(MissingListWarning);
            return null;
        }
        int count = list.Count;
        for (int i = 0; i < count; ++i)
        {
            UIEventCallback present = list[i];
            if (present != null && present.Equals(callback))
                return present;
        }
        UIEventCallback entry = new UIEventCallback(callback);
        entry.runOnce = oneShot;
        list.Add(entry);
        return entry;
    }

    public static void Add(List<UIEventCallback> list, UIEventCallback entry)
    {
        AddEx(list, entry, entry.runOnce);
    }

    // Appends a copy that shares the entry's argument sources.
    public static void AddEx(List<UIEventCallback> list, UIEventCallback entry, bool oneShot)
    {
        if (entry.isRawCallback || entry.mTarget == null || string.IsNullOrEmpty(entry.mMethodName))
        {
            AddEx(list, entry.cachedCallback, oneShot);
            return;
        }
        if (list == null)
        {
            Debug.LogWarning(MissingListWarning);
            return;
        }
        int count = list.Count;
        for (int i = 0; i < count; ++i)
        {
            UIEventCallback present = list[i];
            if (present != null && present.Equals(entry))
                return;
        }
        UIEventCallback copy = new UIEventCallback(entry.mTarget, entry.mMethodName);
        copy.runOnce = oneShot;
        if (entry.mParameters != null && entry.mParameters.Length > 0)
        {
            copy.mParameters = new UIEventParameter[entry.mParameters.Length];
            for (int i = 0; i < entry.mParameters.Length; ++i)
                copy.mParameters[i] = entry.mParameters[i];
        }
        list.Add(copy);
    }

    public static bool Remove(List<UIEventCallback> list, Callback callback)
    {
        return RemoveFirst(list, callback);
    }

    public static bool Remove(List<UIEventCallback> list, UIEventCallback entry)
    {
        return RemoveFirst(list, entry);
    }

    private static bool RemoveFirst(List<UIEventCallback> list, object match)
    {
        if (list == null)
            return false;
        for (int i = 0; i < list.Count; ++i)
        {
            UIEventCallback present = list[i];
            if (present != null && present.Equals(match))
            {
                list.RemoveAt(i);
                return true;
            }
        }
        return false;
    }
}
