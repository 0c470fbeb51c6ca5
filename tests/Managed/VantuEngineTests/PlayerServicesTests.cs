using System;
using System.Collections;
using System.Collections.Generic;
using System.Net;
using System.Net.Sockets;
using System.Text;
using System.Threading;
using VantuEngine;
using VantuTests.Fixtures;

namespace VantuTests
{
    // What the player gives scripts beyond single calls, as the test host installs it: coroutines
    // and delayed calls that run on later frames, asynchronous operations, web requests whose
    // events reach the main thread, and log lines that name the script's own file and line.
    public class PlayerServicesTests
    {
        private static IEnumerator Steps(List<string> steps)
        {
            steps.Add("0");
            yield return null;
            steps.Add("1");
            yield return null;
            steps.Add("2");
        }

        private static IEnumerator WaitFor(AsyncOperation operation, List<string> steps)
        {
            steps.Add("waiting");
            yield return operation;
            steps.Add("resumed");
        }

        [Test]
        public void ACoroutineThatYieldsRunsOneStepAFrame()
        {
            GameObject gameObject = new GameObject("Coroutines");
            Receiver script = gameObject.AddComponent<Receiver>();
            List<string> steps = new List<string>();
            Coroutine running = script.StartCoroutine(Steps(steps));
            Assert.IsTrue(running != null, "a routine that yields is running");
            Assert.AreEqual("0", string.Join(",", steps.ToArray()), "first step at once");
            TestPlatform.NextFrame();
            Assert.AreEqual("0,1", string.Join(",", steps.ToArray()), "one step in the next frame");
            TestPlatform.NextFrame();
            TestPlatform.NextFrame();
            Assert.AreEqual("0,1,2", string.Join(",", steps.ToArray()), "finished");
            VantuEngine.Object.DestroyImmediate(gameObject);
        }

        [Test]
        public void ADelayedDestroyRunsWhenItsTimeHasCome()
        {
            GameObject gameObject = new GameObject("Delayed");
            VantuEngine.Object.Destroy(gameObject, 0.5f);
            TestPlatform.NextFrame(0.25f);
            Assert.IsTrue(gameObject != null, "not yet");
            TestPlatform.NextFrame(0.5f);
            Assert.IsTrue(gameObject == null, "destroyed");
        }

        [Test]
        public void AnAuthorizationAnswerIsAnOperationACoroutineWaitsFor()
        {
            // Granted from the start here: the answer is an operation that is done at once.
            AsyncOperation answer = Application.RequestUserAuthorization(UserAuthorization.WebCam);
            Assert.IsTrue(answer != null, "an operation");
            GameObject gameObject = new GameObject("Waiting");
            Receiver script = gameObject.AddComponent<Receiver>();
            List<string> steps = new List<string>();
            script.StartCoroutine(WaitFor(answer, steps));
            TestPlatform.NextFrame();
            TestPlatform.NextFrame();
            Assert.AreEqual("waiting,resumed", string.Join(",", steps.ToArray()), "resumed");
            VantuEngine.Object.DestroyImmediate(gameObject);
        }

        private static IEnumerator WaitForDownload(WWW download, List<string> steps)
        {
            steps.Add("waiting");
            yield return download;
            steps.Add("resumed");
        }

        // Stopping the coroutines of a behaviour, or deactivating it, ends a wait for a download
        // at once: nothing resumes or complains when the download ends later.
        [Test]
        public void StoppingACoroutineEndsItsWaitForADownload()
        {
            string file = System.IO.Path.GetTempFileName();
            System.IO.File.WriteAllText(file, "hello");
            try
            {
                foreach (string stop in new[] { "none", "StopAllCoroutines", "SetActive" })
                {
                    GameObject gameObject = new GameObject("Downloading");
                    Receiver script = gameObject.AddComponent<Receiver>();
                    List<string> steps = new List<string>();
                    List<string> errors = new List<string>();
                    Application.RegisterLogCallback((condition, stackTrace, type) =>
                    {
                        if (type != LogType.Log)
                            errors.Add(condition);
                    });
                    try
                    {
                        WWW download = new WWW("file://" + file);
                        script.StartCoroutine(WaitForDownload(download, steps));
                        if (stop == "StopAllCoroutines")
                            script.StopAllCoroutines();
                        else if (stop == "SetActive")
                            gameObject.SetActive(false);
                        for (int i = 0; i < 200 && !download.isDone; i++)
                        {
                            TestPlatform.PumpMainThread(0.05f);
                            TestPlatform.NextFrame();
                        }
                        Assert.IsTrue(download.isDone, stop + ": the download ended");
                        for (int i = 0; i < 3; i++)
                            TestPlatform.NextFrame();
                    }
                    finally
                    {
                        Application.RegisterLogCallback(null);
                    }
                    Assert.AreEqual(stop == "none" ? "waiting,resumed" : "waiting", string.Join(",", steps.ToArray()),
                                    stop);
                    Assert.AreEqual("", string.Join("|", errors.ToArray()), stop + ": nothing logged");
                    VantuEngine.Object.DestroyImmediate(gameObject);
                }
            }
            finally
            {
                System.IO.File.Delete(file);
            }
        }

        [Test]
        public void AWebRequestToALoopbackServerFinishes()
        {
            TcpListener listener = new TcpListener(IPAddress.Loopback, 0);
            listener.Start();
            int port = ((IPEndPoint)listener.LocalEndpoint).Port;
            string request = "";
            Thread server = new Thread(() =>
            {
                using (TcpClient client = listener.AcceptTcpClient())
                using (NetworkStream stream = client.GetStream())
                {
                    byte[] buffer = new byte[4096];
                    while (!request.Contains("\r\n\r\n"))
                    {
                        int read = stream.Read(buffer, 0, buffer.Length);
                        if (read <= 0)
                            break;
                        request += Encoding.ASCII.GetString(buffer, 0, read);
                    }
                    byte[] reply = Encoding.ASCII.GetBytes(
                        "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
                    stream.Write(reply, 0, reply.Length);
                }
            });
            server.Start();
            WWW download = new WWW("http://127.0.0.1:" + port + "/greeting");
            // Each wait ends when the request's next event arrives; ten quiet seconds end the test.
            while (!download.isDone && TestPlatform.PumpMainThread(10.0f))
            {
            }
            server.Join();
            listener.Stop();
            Assert.IsTrue(download.isDone, "done");
            Assert.IsTrue(string.IsNullOrEmpty(download.error), "no error: " + download.error);
            Assert.AreEqual("hello", download.text, "the body");
            Assert.IsTrue(request.StartsWith("GET /greeting "), "the request line: " + request);
        }

        [Test]
        public void ALogLineNamesTheScriptsFileAndLine()
        {
            string trace = null;
            Application.RegisterLogCallback((condition, stackTrace, type) => trace = stackTrace);
            TestPlatform.CaptureConsole(true);
            string console;
            int line;
            try
            {
                line = new System.Diagnostics.StackFrame(0, true).GetFileLineNumber() + 1;
                Debug.Log("located");
            }
            finally
            {
                console = TestPlatform.CapturedConsole();
                TestPlatform.CaptureConsole(false);
                Application.RegisterLogCallback(null);
            }
            Assert.IsTrue(console.Contains("PlayerServicesTests.cs Line: " + line + ")"), "file and line: " + console);
            Assert.IsTrue(!console.Contains("VantuEngineDebug"), "not the binding's");
            Assert.IsTrue(trace != null && trace.Contains("VantuTests.PlayerServicesTests:ALogLineNamesTheScriptsFileAndLine()"),
                          "the script's stack trace: " + trace);
        }
    }
}
