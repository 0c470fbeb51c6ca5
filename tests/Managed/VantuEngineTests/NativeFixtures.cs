using System;
using System.Runtime.CompilerServices;
using VantuEngine;

namespace VantuTests.Fixtures
{
    // Managed counterparts of the native host tests.
    public class Calls
    {
        public static int lastInt;

        public static void Throw() { throw new InvalidOperationException("boom"); }
        public static bool ThrowBoolean() { throw new InvalidOperationException("boom"); }
        public static bool ReturnTrue() { return true; }
        public static int Add(int a, int b) { return a + b; }
        public static string Echo(string text) { return text; }
        public static int TakeComponent(Component component) { return 1; }
        public static void TakeInt(int value) { lastInt = value; }
        public int Instance() { return 5; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RaiseVantu(string message);

        public static string CatchVantu(string message)
        {
            try
            {
                RaiseVantu(message);
            }
            catch (VantuException e)
            {
                return e.Message;
            }
            return null;
        }
    }

    public class Base
    {
        public static void OnlyInBase() { }
        public void Shared() { }
        public virtual string Kind() { return "base"; }
    }

    [AttributeUsage(AttributeTargets.All)]
    public class MarkAttribute : Attribute { }

    public enum Shade { Light, Dark }

    // Classes, fields and methods for the glue's queries.
    [Mark]
    public class Glue : Base
    {
        [Mark] public int marked;
        private int hidden;
        public System.Collections.Generic.List<int> items = new System.Collections.Generic.List<int>();
        public Shade shade;
        [Mark] public static int Twice(int value) { return 2 * value; }
        public string Name() { return "glue"; }
        public void Plain() { hidden++; }
        public override string Kind() { return "glue"; }
    }

    public class Derived : Base
    {
        public new void Shared() { }
    }

    public class TestScript : MonoBehaviour { }
}

public class NamespacelessFixture { }
