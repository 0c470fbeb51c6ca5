// Managed objects for the reachability scan's tests, each held only through the path its
// case names. The tests call Reset before each case so that only that case's statics hold
// anything.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Threading;
using System.Threading.Tasks;

namespace LivenessFixtures
{
    // Stands for the engine's managed Object: the filter class of the tests.
    public class EngineObject
    {
        public int Id;
        public EngineObject(int id) { Id = id; }
    }

    public class DerivedObject : EngineObject
    {
        public DerivedObject(int id) : base(id) {}
    }

    // Not derived from EngineObject; its class may be marked as always reported.
    public class Style
    {
        public int Id;
        public Style(int id) { Id = id; }
    }

    public class Holder
    {
        public EngineObject Ref;
        public object Obj;
        public string Str;
    }

    public class Node : EngineObject
    {
        public EngineObject Child;
        public EngineObject Other;
        public Node(int id) : base(id) {}
    }

    public struct Pair
    {
        public EngineObject A;
        public string S;
    }

    public class Box<T>
    {
        public T Value;
        public void Take(T value) { Value = value; }
    }

    public interface IThing {}
    public abstract class AbstractThing {}

    // Keeps an object alive only through a delegate stored in a core-library static event.
    public class CorlibHeld
    {
        public EngineObject Held;
        public CorlibHeld(EngineObject held) { Held = held; }
        public void Handler(object sender, UnobservedTaskExceptionEventArgs e) {}
    }

    public static class Fixtures
    {
        static EngineObject s_Direct;
        static Holder s_Chain;
        static object[] s_Array;
        static Pair s_Pair;
        static Pair[] s_Pairs;
        static List<EngineObject> s_List;
        static Box<Pair> s_Generic;
        static string[] s_StringArray;
        static Style s_Style;
        [ThreadStatic] static EngineObject t_ThreadOnly;
        // Weak, so that only the event holds it.
        static WeakReference s_CorlibHeld;

        static Thread s_Churn;
        static volatile bool s_StopChurn;
        public static volatile int ChurnRounds;

        public static void Reset()
        {
            s_Direct = null;
            s_Chain = null;
            s_Array = null;
            s_Pair = new Pair();
            s_Pairs = null;
            s_List = null;
            s_Generic = null;
            s_StringArray = null;
            s_Style = null;
            t_ThreadOnly = null;
            var held = s_CorlibHeld != null ? (CorlibHeld)s_CorlibHeld.Target : null;
            if (held != null)
                TaskScheduler.UnobservedTaskException -= held.Handler;
            s_CorlibHeld = null;
        }

        static string Text(string s) { return new string(s.ToCharArray()); }

        // Reachable: 1 to 7. Not reachable through a root: 100 (thread static), 101 (core
        // library static only).
        public static void HoldThroughStatics()
        {
            s_Direct = new EngineObject(1);
            s_Chain = new Holder { Ref = new DerivedObject(2) };
            s_Chain.Obj = s_Chain;
            s_Array = new object[] { new EngineObject(3), 5, null };
            s_Pair = new Pair { A = new EngineObject(4) };
            s_Pairs = new Pair[] { new Pair(), new Pair { A = new EngineObject(5) } };
            s_List = new List<EngineObject> { new EngineObject(6) };
            s_Generic = new Box<Pair>();
            s_Generic.Take(new Pair { A = new EngineObject(7) });
            t_ThreadOnly = new EngineObject(100);
            var held = new CorlibHeld(new EngineObject(101));
            TaskScheduler.UnobservedTaskException += held.Handler;
            s_CorlibHeld = new WeakReference(held);
        }

        // Each string's text names the path that holds it.
        public static void HoldStrings()
        {
            s_Chain = new Holder { Str = Text("string field"), Obj = Text("object field") };
            s_Pair = new Pair { S = Text("struct string field") };
            s_Pairs = new Pair[] { new Pair { S = Text("struct array string field") } };
            s_StringArray = new string[] { Text("string array element") };
        }

        public static void HoldStyle() { s_Style = new Style(50); }
        public static void HoldEngineObject(int id) { s_Direct = new EngineObject(id); }

        public static void HoldMany(int count)
        {
            var all = new object[count];
            for (int i = 0; i < count; ++i)
                all[i] = new EngineObject(1000 + i);
            s_Array = all;
        }

        // Two roots: a holds 11 and 12; b holds 11 and a.
        public static object[] MakeRoots()
        {
            var shared = new EngineObject(11);
            var a = new Node(20) { Child = shared, Other = new EngineObject(12) };
            var b = new Node(21) { Child = shared, Other = a };
            return new object[] { a, b };
        }

        public static Style MakeStyle(int id) { return new Style(id); }

        public static void StartChurn()
        {
            s_StopChurn = false;
            ChurnRounds = 0;
            s_Churn = new Thread(() => {
                while (!s_StopChurn)
                {
                    var garbage = new byte[64 * 1024];
                    garbage[0] = 1;
                    ChurnRounds++;
                }
            });
            s_Churn.Start();
        }

        public static void StopChurn()
        {
            s_StopChurn = true;
            s_Churn.Join();
            s_Churn = null;
        }

        public static bool SocketSecurity() { return System.Environment.SocketSecurityEnabled; }
        public static string HostName() { return System.Environment.EmbeddingHostName; }
        public static void WriteLog(string text) { System.IO.VantuLogWriter.WriteStringToVantuLog(text); }
    }
}

// The runtime additions, declared here as the core library and the engine assembly declare
// them.
namespace System
{
    public static class Environment
    {
        public static extern bool SocketSecurityEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
        public static extern string EmbeddingHostName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}

namespace System.IO
{
    public static class VantuLogWriter
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToVantuLog(string text);
    }
}
