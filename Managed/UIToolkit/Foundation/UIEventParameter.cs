using System;
using System.Reflection;
using VantuEngine;
using Object = VantuEngine.Object;

// One argument source of a callback entry's method: a fixed value, a named public field or
// property of an object, or the object itself.
[Serializable]
public class UIEventParameter
{
    public Object obj;
    public string field;
    [NonSerialized] private object mValue;
    // The declared type of the parameter fed; the empty type until the entry resolves its method.
    [NonSerialized] public Type expectedType = typeof(void);
    [NonSerialized] private FieldInfo fieldAccessor;
    [NonSerialized] private PropertyInfo propertyAccessor;
    [NonSerialized] private bool isResolved;

    public UIEventParameter()
    {
    }

    public UIEventParameter(Object obj, string field)
    {
        this.obj = obj;
        this.field = field;
    }

    public UIEventParameter(object value)
    {
        mValue = value;
    }

    // The fixed value wins; otherwise the named member, looked up once, or the object itself.
    public object value
    {
        get
        {
            if (mValue != null)
                return mValue;
            if (!isResolved)
            {
                isResolved = true;
                if (obj != null && !string.IsNullOrEmpty(field))
                {
                    Type type = obj.GetType();
                    const BindingFlags flags = BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static;
                    fieldAccessor = type.GetField(field, flags);
                    if (fieldAccessor == null)
                    {
                        try
                        {
                            propertyAccessor = type.GetProperty(field, flags);
                        }
                        catch (AmbiguousMatchException)
                        {
                            propertyAccessor = null;
                        }
                    }
                }
            }
            if (fieldAccessor != null)
                return fieldAccessor.GetValue(obj);
            if (propertyAccessor != null)
                return propertyAccessor.GetValue(obj, null);
            if (obj != null)
                return obj;
            return null;
        }
        set { mValue = value; }
    }

    // Of the fixed value, else of the object (not of its named member).
    public Type type
    {
        get
        {
            if (mValue != null)
                return mValue.GetType();
            if (obj == null)
                return typeof(void);
            return obj.GetType();
        }
    }
}
