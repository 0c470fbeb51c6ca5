using System;

namespace VantuEngine
{
    // The default of an optional parameter, for tools; no behaviour at run time.
    [AttributeUsage(AttributeTargets.Parameter | AttributeTargets.ReturnValue)]
    public class DefaultValueAttribute : Attribute
    {
        private object DefaultValue;

        public DefaultValueAttribute(string value)
        {
            DefaultValue = value;
        }

        public object Value
        {
            get { return DefaultValue; }
        }

        public override bool Equals(object obj)
        {
            DefaultValueAttribute other = obj as DefaultValueAttribute;
            if (other == null)
                return false;
            if (DefaultValue == null)
                return other.Value == null;
            return DefaultValue.Equals(other.Value);
        }

        public override int GetHashCode()
        {
            return DefaultValue == null ? base.GetHashCode() : DefaultValue.GetHashCode();
        }
    }
}
