using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Threading;
using VantuEngine;

namespace VantuTests
{
    // Messages as the scripts' log handler receives them from Debug, Application and the
    // unhandled-exception report.
    public class LoggingTests
    {
        private struct Entry
        {
            public string condition;
            public string stackTrace;
            public LogType type;
            public int thread;
        }

        private static List<Entry> Capture(Action action, bool threaded)
        {
            List<Entry> entries = new List<Entry>();
            Application.LogCallback handler = (condition, stackTrace, type) =>
            {
                lock (entries)
                    entries.Add(new Entry { condition = condition, stackTrace = stackTrace, type = type,
                                            thread = Thread.CurrentThread.ManagedThreadId });
            };
            if (threaded)
                Application.RegisterLogCallbackThreaded(handler);
            else
                Application.RegisterLogCallback(handler);
            try
            {
                action();
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            return entries;
        }

        private static void RunOnThread(ThreadStart body)
        {
            Thread thread = new Thread(body);
            thread.Start();
            thread.Join();
        }

        [Test]
        public void DebugLevelsReachTheHandlerInOrder()
        {
            List<Entry> entries = Capture(() =>
            {
                Debug.Log("plain");
                Debug.LogWarning("careful");
                Debug.LogError("broken");
                Debug.LogError("with context", null);
                Debug.Internal_Log(7, "level seven", null);
                Debug.Log(null);
                Debug.LogError(null);
                Debug.Log(12);
                MonoBehaviour.print("printed");
            }, false);
            string[] texts = { "plain", "careful", "broken", "with context", "level seven",
                               "Null",  "Null",    "12",     "printed" };
            LogType[] types = { LogType.Log, LogType.Warning, LogType.Error, LogType.Error, LogType.Error,
                                LogType.Log, LogType.Error,   LogType.Log,   LogType.Log };
            Assert.AreEqual(texts.Length, entries.Count, "one entry per message");
            for (int i = 0; i < texts.Length; i++)
            {
                Assert.AreEqual(texts[i], entries[i].condition, "text " + i);
                Assert.AreEqual(types[i], entries[i].type, "type " + i);
            }
        }

        [Test]
        public void NullMessagesWithoutNullCheckThrow()
        {
            Action[] throwing = { () => Debug.LogWarning(null), () => Debug.LogWarning(null, null),
                                  () => Debug.LogError(null, null) };
            foreach (Action action in throwing)
            {
                bool thrown = false;
                try
                {
                    action();
                }
                catch (NullReferenceException)
                {
                    thrown = true;
                }
                Assert.IsTrue(thrown, "a null message throws");
            }
        }

        [Test]
        public void LogExceptionFilesTheExceptionWithItsTrace()
        {
            List<Entry> entries = Capture(() =>
            {
                try
                {
                    throw new InvalidOperationException("boom");
                }
                catch (Exception e)
                {
                    Debug.LogException(e);
                }
            }, false);
            Assert.AreEqual(1, entries.Count, "one entry");
            Assert.AreEqual(LogType.Exception, entries[0].type, "exception type");
            Assert.AreEqual("InvalidOperationException: boom", entries[0].condition, "message");
        }

        [Test]
        public void RegistrationsReplaceEachOtherAndNullRemoves()
        {
            int first = 0;
            int second = 0;
            Application.RegisterLogCallback((c, s, t) => first++);
            Application.RegisterLogCallback((c, s, t) => second++);
            Debug.Log("to the second");
            Application.RegisterLogCallback(null);
            Debug.Log("to nobody");
            Assert.AreEqual(0, first, "replaced handler");
            Assert.AreEqual(1, second, "last handler, once");
        }

        [Test]
        public void HandlerDoesNotReceiveWhatItLogsItself()
        {
            int calls = 0;
            Application.RegisterLogCallback((c, s, t) =>
            {
                calls++;
                Debug.Log("from inside " + c);
            });
            try
            {
                Debug.Log("outer");
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            Assert.AreEqual(1, calls, "no re-entry");
        }

        [Test]
        public void OnlyThreadedHandlersHearOtherThreads()
        {
            List<Entry> plain = Capture(() => RunOnThread(() => Debug.Log("worker")), false);
            Assert.AreEqual(0, plain.Count, "not threaded: nothing from a worker");

            List<Entry> threaded = Capture(() => RunOnThread(() => Debug.Log("worker")), true);
            Assert.AreEqual(1, threaded.Count, "threaded: the worker's message");
            Assert.IsTrue(threaded[0].thread != Thread.CurrentThread.ManagedThreadId, "on the logging thread");

            // The last registration decides: threaded, then plain, hears no worker.
            Application.RegisterLogCallbackThreaded((c, s, t) => { });
            List<Entry> last = Capture(() => RunOnThread(() => Debug.Log("worker")), false);
            Assert.AreEqual(0, last.Count, "the later plain registration wins");
        }

        [Test]
        public void UnhandledExceptionsAreReportedOutermostFirst()
        {
            MethodInfo handle = typeof(UnhandledExceptionHandler).GetMethod(
                "HandleUnhandledException", BindingFlags.NonPublic | BindingFlags.Static);
            Exception chain = new Exception("outer", new ArgumentException("middle", new VantuException("inner")));
            // Off the main thread the native handler returns, so the report can be watched.
            List<Entry> entries = Capture(
                () => RunOnThread(() => handle.Invoke(null, new object[] { null,
                                                                           new UnhandledExceptionEventArgs(chain, true) })),
                true);
            Assert.AreEqual(3, entries.Count, "one error per exception of the chain");
            Assert.IsTrue(entries[0].condition.StartsWith("Unhandled Exception: System.Exception: outer"), "outer");
            Assert.IsTrue(entries[1].condition.StartsWith("Inner Exception: System.ArgumentException: middle"), "middle");
            Assert.IsTrue(entries[2].condition.StartsWith("Inner Exception: VantuEngine.VantuException: inner"), "inner");
            foreach (Entry entry in entries)
                Assert.AreEqual(LogType.Error, entry.type, "errors");

            List<Entry> none = Capture(
                () => RunOnThread(() => handle.Invoke(null, new object[] { null,
                                                                           new UnhandledExceptionEventArgs("text", true) })),
                true);
            Assert.AreEqual(0, none.Count, "an object that is no exception is not printed");
        }

        [Test]
        public void ConsoleOutputGoesToTheEngineLogWriter()
        {
            TextWriter original = Console.Out;
            try
            {
                LibraryStartup.Init();
                Assert.IsTrue(Console.Out != original, "installed as the console output");
                Console.Write('c');
                Console.Write("console text\n");
                Console.WriteLine("line {0}", 3);
                VantuLogWriter.WriteStringToVantuLog(null);
            }
            finally
            {
                Console.SetOut(original);
            }
        }

        [Test]
        public void VantuExceptionKeepsMessageAndResultCode()
        {
            VantuException withMessage = new VantuException("what");
            Assert.AreEqual("what", withMessage.Message, "message");
            Assert.AreEqual(unchecked((int)0x80004003), withMessage.HResult, "result code");
            Assert.AreEqual(unchecked((int)0x80004003), new VantuException().HResult, "default");
            Assert.IsTrue(new VantuException().Message.Length > 0, "default message");
            Exception inner = new Exception("x");
            Assert.IsTrue(new VantuException("m", inner).InnerException == inner, "inner");
            Assert.IsTrue(typeof(VantuException).BaseType == typeof(Exception),
                          "derived from System.Exception itself");
            Assert.IsTrue(Math.Abs((LocalClock.now - DateTime.Now).TotalSeconds) < 60, "local clock");
        }
    }
}
