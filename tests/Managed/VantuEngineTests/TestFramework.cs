using System;

namespace VantuTests
{
    // Marks a method the managed test host runs; a test fails by throwing.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class TestAttribute : Attribute
    {
    }

    public static class Assert
    {
        public static void IsTrue(bool condition, string what)
        {
            if (!condition)
                throw new Exception("expected true: " + what);
        }

        public static void AreEqual(object expected, object actual, string what)
        {
            if (!object.Equals(expected, actual))
                throw new Exception(what + ": expected <" + expected + "> but was <" + actual + ">");
        }
    }
}
