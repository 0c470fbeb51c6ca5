using System;
using System.Diagnostics;
using VantuEngine;

namespace VantuTests
{
    // The frame lines of exceptions thrown from nested script calls, as the engine logs them.
    public class StackTraceTests
    {
        private static int s_ThrowLine;
        private static int s_CallLine;

        private static void Thrower(int count, string name)
        {
            s_ThrowLine = new StackFrame(0, true).GetFileLineNumber(); throw new InvalidOperationException("nested " + name);
        }

        private static void Caller()
        {
            s_CallLine = new StackFrame(0, true).GetFileLineNumber(); Thrower(2, "call");
        }

        private static string FileOfThisTest()
        {
            return new StackFrame(0, true).GetFileName();
        }

        [Test]
        public void NestedThrowGivesFramesWithParameterTypesFileAndLine()
        {
            Exception caught = null;
            try
            {
                Caller();
            }
            catch (Exception e)
            {
                caught = e;
            }
            string text = StackTraceUtility.ExtractStringFromException(caught);
            string[] lines = text.Split('\n');
            Assert.AreEqual("InvalidOperationException: nested call", lines[0], "message line");
            string processed = StackTraceUtility.PostprocessStacktrace(caught.StackTrace, true);
            string[] frames = processed.Split('\n');
            string file = FileOfThisTest();
            Assert.AreEqual("VantuTests.StackTraceTests.Thrower (System.Int32 count, System.String name) (at " + file + ":" +
                                s_ThrowLine + ")",
                            frames[0], "innermost frame of the runtime's trace");
            Assert.AreEqual("VantuTests.StackTraceTests.Caller () (at " + file + ":" + s_CallLine + ")", frames[1],
                            "caller frame");
        }

        [Test]
        public void CurrentStackFramesHaveTheEngineForm()
        {
            int line = new StackFrame(0, true).GetFileLineNumber(); string trace = Nested(7, "x");
            string first = trace.Split('\n')[0];
            Assert.AreEqual("VantuTests.StackTraceTests:Nested(Int32, String) (at " + FileOfThisTest() + ":" +
                                s_NestedLine + ")",
                            first, "frame with parameter types");
            Assert.IsTrue(trace.Split('\n')[1].StartsWith("VantuTests.StackTraceTests:CurrentStackFramesHaveTheEngineForm() (at "),
                          "no parameters: empty parentheses");
            Assert.IsTrue(trace.Split('\n')[1].EndsWith(":" + line + ")"), "caller line");
        }

        private static int s_NestedLine;

        private static string Nested(int a, string b)
        {
            s_NestedLine = new StackFrame(0, true).GetFileLineNumber(); return StackTraceUtility.ExtractStackTrace();
        }
    }
}
