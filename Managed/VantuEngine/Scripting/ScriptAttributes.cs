using System;

namespace VantuEngine
{
    // Up to three component types that the marked script class requires.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequiredComponentAttribute : Attribute
    {
        public Type type0;
        public Type type1;
        public Type type2;

        public RequiredComponentAttribute(Type type)
        {
            type0 = type;
        }
    }

    // A game object may hold one component of the marked script class only.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SingleComponentAttribute : Attribute
    {
    }

    // The marked script class also runs in edit mode.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class RunInEditModeAttribute : Attribute
    {
    }

    public sealed class ContextCommandAttribute : Attribute
    {
        public string menuItem;

        public ContextCommandAttribute(string name)
        {
            menuItem = name;
        }
    }

    public abstract class FieldDisplayAttribute : Attribute
    {
        public int order;
    }

    public sealed class MultiLineTextAttribute : FieldDisplayAttribute
    {
        public int lines;

        public MultiLineTextAttribute(int lines)
        {
            this.lines = lines;
        }
    }

    public sealed class NoConversionAttribute : Attribute
    {
    }

    public sealed class KeepNameAttribute : Attribute
    {
    }

    public sealed class WrapperlessIcall : Attribute
    {
    }

    public sealed class WritableArgumentAttribute : Attribute
    {
    }
}
