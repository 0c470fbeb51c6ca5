using System;
using System.Threading;
using VantuEngine;
using VantuTests.Fixtures;

namespace VantuTests
{
    // What the runtime's wrapper around every engine call gives a script: a thread abort
    // requested while the thread is inside a call is raised when the call returns, and the calls
    // that resolve, notify or make wrappers do so on every path.
    public class CallWrapperTests
    {
        private static readonly Vector3 Axis = new Vector3(0.3f, 1f, -0.2f);

        // Engine calls that any thread may make, each as one step of a loop that makes no other
        // call: such a thread spends most of its time inside the engine, where an abort can only
        // be raised by the wrapper's check after the call.
        private static readonly string[] LoopNames = {
            "Quaternion.AngleAxis", "Quaternion.FromToRotation", "Quaternion.Slerp", "Quaternion.Inverse",
            "Quaternion.Internal_ToEulerRad", "Quaternion.Internal_FromEulerRad", "Matrix4x4.TRS",
            "Mathf.NextPowerOfTwo", "Time.time", "Time.deltaTime", "Time.unscaledTime", "Time.unscaledDeltaTime",
            "Time.timeScale", "Time.frameCount", "Time.realtimeSinceStartup",
        };

        private static readonly Func<int, float>[] LoopSteps = {
            i => Quaternion.AngleAxis(i, Axis).w,
            i => Quaternion.FromToRotation(Axis, Vector3.up).x,
            i => Quaternion.Slerp(Quaternion.identity, new Quaternion(0f, 1f, 0f, 0f), 0.25f).y,
            i => Quaternion.Inverse(new Quaternion(0.5f, 0.5f, 0.5f, 0.5f)).x,
            i => Quaternion.Internal_ToEulerRad(new Quaternion(0f, 0.6f, 0f, 0.8f)).y,
            i => Quaternion.Internal_FromEulerRad(Axis).z,
            i => Matrix4x4.TRS(Axis, Quaternion.identity, Vector3.one).m03,
            i => Mathf.NextPowerOfTwo(i & 1023),
            i => Time.time,
            i => Time.deltaTime,
            i => Time.unscaledTime,
            i => Time.unscaledDeltaTime,
            i => Time.timeScale,
            i => Time.frameCount,
            i => Time.realtimeSinceStartup,
        };

        private sealed class Looper
        {
            public volatile int steps;
            public volatile bool aborted;
            public string failure;
        }

        private const int StepsBeforeAbort = 20000;

        [Test]
        public void AnAbortReachesAThreadLoopingOnEngineCalls()
        {
            bool stop = false;
            Looper[] loopers = new Looper[LoopSteps.Length];
            Thread[] threads = new Thread[LoopSteps.Length];
            for (int c = 0; c < LoopSteps.Length; c++)
            {
                Looper looper = loopers[c] = new Looper();
                Func<int, float> step = LoopSteps[c];
                threads[c] = new Thread(() =>
                {
                    try
                    {
                        float sum = 0f;
                        for (int i = 0; !Volatile.Read(ref stop); ++i)
                        {
                            sum += step(i);
                            looper.steps = i;
                        }
                        looper.failure = "ran on to the stop (" + sum + ")";
                    }
                    catch (ThreadAbortException)
                    {
                        // The runtime raises it again at the end of this handler and the thread ends.
                        looper.aborted = true;
                    }
                    catch (Exception e)
                    {
                        looper.failure = e.ToString();
                    }
                });
                threads[c].Start();
            }
            // Each thread is well inside its loop before it is asked to stop.
            for (int c = 0; c < LoopSteps.Length; c++)
                while (loopers[c].steps < StepsBeforeAbort && loopers[c].failure == null)
                    Thread.Yield();
            foreach (Thread thread in threads)
                thread.Abort();

            DateTime deadline = DateTime.UtcNow + TimeSpan.FromSeconds(20);
            string missed = "";
            for (int c = 0; c < LoopSteps.Length; c++)
            {
                TimeSpan left = deadline - DateTime.UtcNow;
                if (!threads[c].Join(left > TimeSpan.Zero ? left : TimeSpan.Zero))
                    missed += " " + LoopNames[c];
            }
            // Threads the abort never reached end here, so that a failure leaves none running.
            Volatile.Write(ref stop, true);
            foreach (Thread thread in threads)
                thread.Join();

            Assert.AreEqual("", missed, "threads still running after the abort");
            for (int c = 0; c < LoopSteps.Length; c++)
            {
                Assert.AreEqual(null, loopers[c].failure, LoopNames[c]);
                Assert.IsTrue(loopers[c].aborted, LoopNames[c] + " ended by the abort");
            }
        }

        // The pose, component and material calls resolve an unbound wrapper by its ID, tell the
        // components that follow the transform, make a component's wrapper once, and give a
        // renderer its own material once; other threads are refused.
        [Test]
        public void PoseComponentAndMaterialCallsResolveNotifyAndWrap()
        {
            GameObject live = new GameObject("Wrapped");
            Transform twin = Scene.Unbound<Transform>(live.transform.GetInstanceID());
            twin.position = Scene.V(4, 5, 6);
            Assert.AreEqual(Scene.V(4, 5, 6), live.transform.position, "set through an unbound wrapper");
            Assert.AreEqual(Scene.V(4, 5, 6), twin.position, "read through it");

            // The collider moves with the transform only if it was told.
            GameObject box = new GameObject("WrappedBox");
            box.AddComponent(typeof(BoxCollider));
            box.transform.position = Scene.V(30, 0, 0);
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(new Ray(Scene.V(30, 10, 0), Scene.V(0, -1, 0)), out hit, 20.0f, -1) &&
                              hit.transform == box.transform, "the collider was notified");

            // A primitive's components have no wrappers until asked for.
            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            MeshFilter filter = cube.GetComponent<MeshFilter>();
            Assert.IsTrue((object)filter != null, "a wrapper made on the first query");
            Assert.IsTrue(object.ReferenceEquals(filter, cube.GetComponent<MeshFilter>()), "the same one after");
            Assert.IsTrue(object.ReferenceEquals(filter, cube.transform.GetComponent<MeshFilter>()), "from a component");
            Assert.IsTrue((object)cube.GetComponent<Rigidbody>() == null, "none of the type");

            // A renderer's own material is made on the first access and handed out after; a shared
            // material set again takes a new copy on the next access.
            Renderer renderer = cube.GetComponent<Renderer>();
            Material shared = new Material(RenderingAssets.QuadShader("Test/WrappedShared"));
            renderer.sharedMaterial = shared;
            Material own = renderer.material;
            Assert.IsTrue((object)own != null && !object.ReferenceEquals(own, shared), "a copy");
            Assert.IsTrue(object.ReferenceEquals(own, renderer.material), "the same copy after");
            Assert.IsTrue(object.ReferenceEquals(own, Scene.Unbound<Renderer>(renderer.GetInstanceID()).material),
                          "through an unbound wrapper");
            renderer.sharedMaterial = shared;
            Material again = renderer.material;
            Assert.IsTrue(!object.ReferenceEquals(again, own) && !object.ReferenceEquals(again, shared),
                          "a new copy of the shared material");
            Assert.IsTrue(object.ReferenceEquals(again, renderer.material), "kept");

            string offThread = null;
            Thread reader = new Thread(() =>
            {
                foreach (Func<object> call in new Func<object>[] {
                             () => renderer.material, () => cube.transform.position, () => cube.GetComponent<MeshFilter>() })
                {
                    try
                    {
                        offThread += call() == null ? " null" : " answered";
                    }
                    catch (InvalidOperationException)
                    {
                        offThread += " refused";
                    }
                }
            });
            reader.Start();
            reader.Join();
            Assert.AreEqual(" refused refused refused", offThread, "another thread");
            VantuEngine.Object.DestroyImmediate(again);
            VantuEngine.Object.DestroyImmediate(own);
            VantuEngine.Object.DestroyImmediate(shared);
            VantuEngine.Object.DestroyImmediate(cube);
            VantuEngine.Object.DestroyImmediate(box);
            VantuEngine.Object.DestroyImmediate(live);
        }
    }
}
