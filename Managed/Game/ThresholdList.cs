using System;
using System.Reflection;
using VantuEngine;

namespace Game
{
    // A record of a list kept in ascending threshold order: it applies from its threshold up.
    [Serializable]
    public class ThresholdEntry
    {
        public int threshold;
    }

    public static class ThresholdList
    {
        private const string Separator = ": ";
        private const string OutOfOrder = "threshold not above an earlier one at index ";

        // The last record whose threshold is not above value; none below every threshold. Empty
        // places in the list are passed over.
        public static T FindForValue<T>(T[] entries, int value) where T : ThresholdEntry
        {
            if (entries == null)
                return null;
            for (int i = entries.Length - 1; i >= 0; i--)
            {
                T entry = entries[i];
                if (entry != null && entry.threshold <= value)
                    return entry;
            }
            return null;
        }

        public static bool Validate<T>(T[] entries) where T : ThresholdEntry
        {
            return Validate(entries, null);
        }

        // Every pair, not only neighbours: an error line for each later record whose threshold is
        // not above an earlier one. Empty places are passed over.
        public static bool Validate<T>(T[] entries, string label) where T : ThresholdEntry
        {
            if (entries == null)
                return true;
            string prefix = string.IsNullOrEmpty(label) ? "" : label + Separator;
            bool valid = true;
            for (int i = 0; i < entries.Length; i++)
            {
                if (entries[i] == null)
                    continue;
                for (int j = i + 1; j < entries.Length; j++)
                {
                    if (entries[j] == null || entries[i].threshold < entries[j].threshold)
                        continue;
                    Debug.LogError(prefix + OutOfOrder + j);
                    valid = false;
                }
            }
            return valid;
        }
    }

    // Reads a float from a member named in a scene: 0 a field, 1 a property, 2 a method without
    // parameters. A member of another type is an invalid cast; a missing target or member reads
    // 0 with an error line.
    public static class MemberReader
    {
        public const int Field = 0, Property = 1, Method = 2;
        private const BindingFlags Public = BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static;

        public static float ReadFloatMember(object target, string memberName, int memberKind)
        {
            if (memberKind < Field || memberKind > Method)
                return 0f;
            if (IsMissing(target))
            {
                Debug.LogError("No object to read \"" + memberName + "\" from");
                return 0f;
            }
            Type type = target.GetType();
            object value = null;
            bool found = false;
            if (memberName != null)
            {
                if (memberKind == Field)
                {
                    FieldInfo field = type.GetField(memberName, Public);
                    if (found = field != null)
                        value = field.GetValue(target);
                }
                else if (memberKind == Property)
                {
                    PropertyInfo property = type.GetProperty(memberName, Public);
                    if (found = property != null && property.GetIndexParameters().Length == 0 && property.CanRead)
                        value = property.GetValue(target, null);
                }
                else
                {
                    MethodInfo method = type.GetMethod(memberName, Public, null, Type.EmptyTypes, null);
                    if (found = method != null)
                        value = method.Invoke(target, null);
                }
            }
            if (!found)
            {
                Debug.LogError(type.Name + " has no " + KindName(memberKind) + " \"" + memberName + "\" to read");
                return 0f;
            }
            return (float)value;
        }

        private static bool IsMissing(object target)
        {
            if (target == null)
                return true;
            VantuEngine.Object engineObject = target as VantuEngine.Object;
            return engineObject != null && engineObject == null;
        }

        private static string KindName(int kind)
        {
            return kind == Field ? "field" : kind == Property ? "property" : "method";
        }
    }
}
