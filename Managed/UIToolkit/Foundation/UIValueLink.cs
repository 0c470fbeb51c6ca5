using System;
using System.Globalization;
using System.Reflection;
using VantuEngine;

public enum UIValueLinkDirection
{
    SourceToTarget = 0,
    TargetToSource = 1,
    BothWays = 2,
}

public enum UIValueLinkTiming
{
    OnStart = 0,
    OnUpdate = 1,
    OnLateUpdate = 2,
    OnFixedUpdate = 3,
}

// A public field or property of a component, named in stored settings, read and written with
// text, integer and float conversion.
[Serializable]
public class UIMemberReference
{
    private const char DescribeSeparator = '.';
    private const string NoMemberText = " [no member]";
    private const string AbsentText = "null";
    private static readonly int SharedHash = "UIMemberReference".GetHashCode();

    // Stored with the link, so that a link can be set up in scene data and an instantiated copy
    // keeps its source and target.
    [SerializeField] private Component mOwner;
    [SerializeField] private string mMemberName;

    [NonSerialized] private FieldInfo field;
    [NonSerialized] private PropertyInfo property;

    public UIMemberReference()
    {
    }

    public UIMemberReference(Component owner, string memberName)
    {
        mOwner = owner;
        mMemberName = memberName;
    }

    public Component Owner
    {
        get { return mOwner; }
        set
        {
            mOwner = value;
            ForgetLookup();
        }
    }

    public string MemberName
    {
        get { return mMemberName; }
        set
        {
            mMemberName = value;
            ForgetLookup();
        }
    }

    public bool IsValid
    {
        get { return mOwner && !string.IsNullOrEmpty(mMemberName); }
    }

    public bool IsEnabled
    {
        get
        {
            if (mOwner == null)
                return false;
            Behaviour behaviour = mOwner as Behaviour;
            return behaviour == null || behaviour.enabled;
        }
    }

    // Neither drops the looked-up accessors.
    public void Set(Component owner, string memberName)
    {
        mOwner = owner;
        mMemberName = memberName;
    }

    public void Clear()
    {
        mOwner = null;
        mMemberName = null;
    }

    public void ForgetLookup()
    {
        field = null;
        property = null;
    }

    public bool LookUpMember()
    {
        if (mOwner == null || string.IsNullOrEmpty(mMemberName))
        {
            field = null;
            property = null;
            return false;
        }
        Type type = mOwner.GetType();
        const BindingFlags flags = BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static;
        field = type.GetField(mMemberName, flags);
        try
        {
            property = type.GetProperty(mMemberName, flags);
        }
        catch (AmbiguousMatchException)
        {
            property = null;
        }
        return field != null || property != null;
    }

    private void LookUpWhenNeeded()
    {
        if (field == null && property == null && IsValid)
            LookUpMember();
    }

    public Type GetMemberType()
    {
        LookUpWhenNeeded();
        if (property != null)
            return property.PropertyType;
        if (field != null)
            return field.FieldType;
        return typeof(void);
    }

    public object GetValue()
    {
        LookUpWhenNeeded();
        if (property != null)
            return property.CanRead ? property.GetValue(mOwner, null) : null;
        if (field != null)
            return field.GetValue(mOwner);
        return null;
    }

    public bool SetValue(object value)
    {
        LookUpWhenNeeded();
        if (field == null && property == null)
            return false;
        if (value == null)
        {
            try
            {
                if (property != null && property.CanWrite)
                {
                    property.SetValue(mOwner, null, null);
                    return true;
                }
                if (property == null)
                {
                    field.SetValue(mOwner, null);
                    return true;
                }
            }
            catch (ArgumentException)
            {
                return false;
            }
        }
        Type valueType = value != null ? value.GetType() : null;
        if (!ConvertForMember(ref value))
        {
            if (Application.isPlaying)
                Debug.LogError("A value of type " + (valueType != null ? valueType.ToString() : "none") +
                               " cannot be written into a member of type " + GetMemberType());
            return false;
        }
        if (field != null)
        {
            field.SetValue(mOwner, value);
            return true;
        }
        if (property.CanWrite)
        {
            property.SetValue(mOwner, value, null);
            return true;
        }
        return false;
    }

    public bool ConvertForMember(ref object value)
    {
        if (mOwner == null)
            return false;
        Type wanted = GetMemberType();
        Type from;
        if (value != null)
            from = value.GetType();
        else if (wanted.IsClass && !wanted.IsInterface)
            from = wanted;
        else
            return false;
        return Convert(ref value, from, wanted);
    }

    public static bool Convert(ref object value, Type from, Type to)
    {
        if (to.IsAssignableFrom(from))
            return true;
        if (to == typeof(string))
        {
            value = value != null ? value.ToString() : AbsentText;
            return true;
        }
        if (value == null)
            return false;
        if (to == typeof(int))
        {
            if (from == typeof(string))
            {
                int parsed;
                if (!int.TryParse((string)value, NumberStyles.Integer, CultureInfo.CurrentCulture, out parsed))
                    return false;
                value = parsed;
                return true;
            }
            if (from == typeof(float))
            {
                value = Mathf.RoundToInt((float)value);
                return true;
            }
            return false;
        }
        if (to == typeof(float) && from == typeof(string))
        {
            float parsed;
            if (!float.TryParse((string)value, NumberStyles.Any, CultureInfo.CurrentCulture, out parsed))
                return false;
            value = parsed;
            return true;
        }
        return false;
    }

    public static bool CanConvert(Type from, Type to)
    {
        object none = null;
        return Convert(ref none, from, to);
    }

    public static bool CanConvertValue(object value, Type to)
    {
        object copy = value;
        return Convert(ref copy, value != null ? value.GetType() : to, to);
    }

    public override bool Equals(object other)
    {
        if (other == null)
            return !IsValid;
        UIMemberReference reference = other as UIMemberReference;
        if (reference == null)
            return false;
        return mOwner == reference.mOwner && string.Equals(mMemberName, reference.mMemberName, StringComparison.Ordinal);
    }

    public override int GetHashCode()
    {
        return SharedHash;
    }

    public override string ToString()
    {
        return Describe(mOwner, mMemberName);
    }

    // The owner's type name without its namespace, then the member.
    public static string Describe(Component component, string name)
    {
        if (component == null)
            return null;
        string typeName = component.GetType().ToString();
        int dot = typeName.LastIndexOf('.');
        if (dot > 0)
            typeName = typeName.Substring(dot + 1);
        return string.IsNullOrEmpty(name) ? typeName + NoMemberText : typeName + DescribeSeparator + name;
    }
}

// Keeps two component members in step without code: the source's value copied into the target
// (or back, or whichever side changed) once at start or in one of the frame passes.
public class UIValueLink : MonoBehaviour
{
    public UIMemberReference Source;
    public UIMemberReference Target;
    [NonSerialized] public object LastValue;
    public UIValueLinkDirection Direction = UIValueLinkDirection.SourceToTarget;
    public UIValueLinkTiming Timing = UIValueLinkTiming.OnUpdate;
    // Stored with the settings; nothing reads it while the game runs.
    public bool KeepInEditor = true;

    public void Start()
    {
        UpdateTarget();
        if (Timing == UIValueLinkTiming.OnStart)
            enabled = false;
    }

    public void Update()
    {
        if (Timing == UIValueLinkTiming.OnUpdate)
            UpdateTarget();
    }

    public void LateUpdate()
    {
        if (Timing == UIValueLinkTiming.OnLateUpdate)
            UpdateTarget();
    }

    public void FixedUpdate()
    {
        if (Timing == UIValueLinkTiming.OnFixedUpdate)
            UpdateTarget();
    }

    public void ForgetLookups()
    {
        if (Source != null)
            Source.ForgetLookup();
        if (Target != null)
            Target.ForgetLookup();
    }

    // Both ways: the source wins the first copy, afterwards the side that changed since the
    // last copy (the source when both did).
    public void UpdateTarget()
    {
        if (Source == null || Target == null || !Source.IsValid || !Target.IsValid)
            return;
        if (Direction == UIValueLinkDirection.SourceToTarget)
        {
            Target.SetValue(Source.GetValue());
        }
        else if (Direction == UIValueLinkDirection.TargetToSource)
        {
            Source.SetValue(Target.GetValue());
        }
        else if (Source.GetMemberType() == Target.GetMemberType())
        {
            object v = Source.GetValue();
            if (LastValue == null || !LastValue.Equals(v))
            {
                LastValue = v;
                Target.SetValue(v);
                return;
            }
            object w = Target.GetValue();
            if (!LastValue.Equals(w))
            {
                LastValue = w;
                Source.SetValue(w);
            }
        }
    }
}
