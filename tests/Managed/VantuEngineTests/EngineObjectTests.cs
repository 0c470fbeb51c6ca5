using System;
using VantuEngine;

namespace VantuTests
{
    public class EngineObjectTests
    {
        [Test]
        public void UnboundObjectsCompareAsNull()
        {
            // Made by managed code and never bound: no instance ID, no native object.
            VantuEngine.Object unbound = new VantuEngine.Object();
            Assert.IsTrue(unbound == null, "unbound equals null");
            Assert.IsTrue(!unbound, "unbound is false");
            Assert.IsTrue(unbound.Equals("text"), "a non-engine argument counts as null");
            Assert.AreEqual(0, unbound.GetInstanceID(), "instance ID");
        }

        [Test]
        public void WaitForSecondsKeepsItsDelay()
        {
            WaitForSeconds wait = new WaitForSeconds(0.5f);
            object delay = typeof(WaitForSeconds).GetField("m_Delay", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).GetValue(wait);
            Assert.AreEqual(0.5f, delay, "delay");
        }

        [Test]
        public void VantuExceptionCarriesItsMessageAndResult()
        {
            VantuException exception = new VantuException("broken");
            Assert.AreEqual("broken", exception.Message, "message");
            Assert.AreEqual(unchecked((int)0x80004003), exception.HResult, "result");
        }
    }

    public class SetupCoroutineTests
    {
        int m_Calls;
        object m_Argument;

        void NoArguments() { m_Calls++; }
        void OneArgument(object value) { m_Argument = value; }
        static int Twice(object value) { return 2 * (int)value; }

        [Test]
        public void InvokesByNameWithAndWithoutAnArgument()
        {
            SetupCoroutine.InvokeMember(this, "NoArguments", null);
            SetupCoroutine.InvokeMember(this, "OneArgument", 7);
            Assert.AreEqual(1, m_Calls, "calls");
            Assert.AreEqual(7, m_Argument, "argument");
            Assert.AreEqual(6, SetupCoroutine.InvokeStatic(typeof(SetupCoroutineTests), "Twice", 3), "static");
        }
    }

    public class StackTraceUtilityTests
    {
        [Test]
        public void InnerExceptionGivesTheMessageAndRethrowOrder()
        {
            Exception inner = new InvalidOperationException("inner");
            Exception outer = new Exception("outer", inner);
            string trace = StackTraceUtility.ExtractStringFromException(outer);
            string message = trace.Split('\n')[0];
            Assert.AreEqual("InvalidOperationException: inner", message, "innermost line");
            Assert.IsTrue(trace.IndexOf("Rethrow as Exception: outer") != -1, "rethrow line: " + trace);
        }

        [Test]
        public void PostprocessTurnsRuntimeFramesIntoFileAndLine()
        {
            string text = "  at Game.Player.Jump () [0x00012] in /project/Assets/Player.cs:42 \n" +
                          "  at (wrapper managed-to-native) Game.Native:Call ()\n";
            string result = StackTraceUtility.PostprocessStacktrace(text, false);
            Assert.AreEqual("Game.Player.Jump () (at /project/Assets/Player.cs:42)\n", result, "frames");
            // A frame without a file loses its suffix with both blanks before it.
            foreach (string suffix in new[] { "<filename unknown>:0", "<4f2a3c9e1b0d4e6f8a7b6c5d4e3f2a1b>:0" })
                Assert.AreEqual("Game.Player.Jump ()\n",
                                StackTraceUtility.PostprocessStacktrace("  at Game.Player.Jump () [0x00012] in " + suffix +
                                                                        "\n", false),
                                suffix);
            Assert.AreEqual("", StackTraceUtility.PostprocessStacktrace(null, true), "null");
        }
    }
}
