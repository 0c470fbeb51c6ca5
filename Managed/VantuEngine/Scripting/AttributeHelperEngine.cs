using System;
using System.Collections.Generic;

namespace VantuEngine
{
    // Reads the script attributes that concern the engine. The script base classes are those from
    // the given class up to, not including, MonoBehaviour; each class's own attributes are read
    // (inheritance off) because the walk visits the bases itself.
    public class AttributeHelperEngine
    {
        public static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            Stack<Type> chain = new Stack<Type>();
            while (type != null && type != typeof(MonoBehaviour))
            {
                chain.Push(type);
                type = type.BaseType;
            }
            while (chain.Count > 0)
            {
                Type candidate = chain.Pop();
                if (candidate.GetCustomAttributes(typeof(SingleComponentAttribute), false).Length != 0)
                    return candidate;
            }
            return null;
        }

        public static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            for (; klass != null && klass != typeof(MonoBehaviour); klass = klass.BaseType)
            {
                object[] attributes = klass.GetCustomAttributes(typeof(RequiredComponentAttribute), false);
                foreach (object item in attributes)
                {
                    RequiredComponentAttribute attribute = (RequiredComponentAttribute)item;
                    if (required == null && attributes.Length == 1 && klass.BaseType == typeof(MonoBehaviour))
                        return new Type[] { attribute.type0, attribute.type1, attribute.type2 };
                    if (required == null)
                        required = new List<Type>();
                    if (attribute.type0 != null)
                        required.Add(attribute.type0);
                    if (attribute.type1 != null)
                        required.Add(attribute.type1);
                    if (attribute.type2 != null)
                        required.Add(attribute.type2);
                }
            }
            return required == null ? null : required.ToArray();
        }

        public static bool CheckIsEditorScript(Type klass)
        {
            for (; klass != null && klass != typeof(MonoBehaviour); klass = klass.BaseType)
            {
                if (klass.GetCustomAttributes(typeof(RunInEditModeAttribute), false).Length != 0)
                    return true;
            }
            return false;
        }
    }
}
