using System;
using System.Reflection;

namespace VantuEngine
{
    // Calls a script method by its name; the engine looks both methods up by name.
    public class SetupCoroutine
    {
        // Invoke method, public, non-public, instance.
        private const BindingFlags MemberFlags = (BindingFlags)0x134;
        // Invoke method, public, non-public, static.
        private const BindingFlags StaticFlags = (BindingFlags)0x138;

        public static object InvokeMember(object target, string name, object argument)
        {
            object[] args = argument == null ? null : new object[] { argument };
            return target.GetType().InvokeMember(name, MemberFlags, null, target, args, null, null, null);
        }

        public static object InvokeStatic(Type type, string name, object argument)
        {
            object[] args = argument == null ? null : new object[] { argument };
            return type.InvokeMember(name, StaticFlags, null, null, args, null, null, null);
        }
    }
}
