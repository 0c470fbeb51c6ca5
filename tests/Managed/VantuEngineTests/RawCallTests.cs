using System;
using System.Diagnostics;
using System.Threading;
using VantuEngine;
using VantuTests.Fixtures;

namespace VantuTests
{
    // Calls that skip the runtime's wrapper (the pure math constructions, the transform's pose)
    // leave the collector no frame record and no safe state to stop a thread in: it has to wait
    // for the thread to come back into managed code, and it finds the thread's objects by
    // scanning its stack. Script threads run them back to back while another thread forces
    // nursery and full collections; every object they made must come out of those collections
    // (moved out of the nursery, or scanned in place) with what the calls wrote into it.
    public class RawCallTests
    {
        private const int Workers = 3;
        private const int Collections = 24;
        private const int RingSize = 512;

        // What one iteration of a worker made; its contents follow from the seed alone.
        private sealed class Made
        {
            public Made previous;
            public int seed;
            public Quaternion inverse;
            public Quaternion euler;
            // The matrix's translation and the sum of its elements: a whole matrix field would be
            // copied by the runtime's memcpy, whose reuse of collected memory the thread sanitizer
            // cannot see.
            public Vector3 translation;
            public float trsSum;
            public int power;
        }

        private sealed class Worker
        {
            public volatile int calls;
            public string failure;
            public int refusals;
            public Made[] ring = new Made[RingSize];
            public Made chain;
        }

        private static readonly Vector3 Axis = new Vector3(0.3f, 1f, -0.2f);

        // Every worker has gone round its ring once (or stopped on a failure).
        private static bool RingsFull(Worker[] workers)
        {
            foreach (Worker worker in workers)
                if (worker.calls <= RingSize && worker.failure == null)
                    return false;
            return true;
        }

        // The runtime counts nursery and full collections apart.
        private static int CollectionsCounted()
        {
            return GC.CollectionCount(0) + GC.CollectionCount(GC.MaxGeneration);
        }

        private static Made Make(int seed, Made previous)
        {
            Quaternion q = Quaternion.AngleAxis(seed % 360, Axis);
            Made made = new Made();
            made.previous = previous;
            made.seed = seed;
            made.inverse = Quaternion.Inverse(Quaternion.Slerp(q, q, 0.5f));
            made.euler = Quaternion.Euler(q.eulerAngles);
            Matrix4x4 trs = Matrix4x4.TRS(new Vector3(seed, 1f, 2f), q, Vector3.one);
            made.translation = new Vector3(trs.m03, trs.m13, trs.m23);
            for (int i = 0; i < 16; i++)
                made.trsSum += trs[i];
            made.power = Mathf.NextPowerOfTwo(seed % 1000 + 1);
            return made;
        }

        // Null when the object holds what its seed gives; else what differs.
        private static string Check(Made made)
        {
            Made again = Make(made.seed, null);
            if (!made.inverse.Equals(again.inverse) || !made.euler.Equals(again.euler))
                return "rotation of " + made.seed;
            if (made.translation != new Vector3(made.seed, 1f, 2f) || made.trsSum != again.trsSum)
                return "matrix of " + made.seed;
            int expected = 1;
            while (expected < made.seed % 1000 + 1)
                expected *= 2;
            if (made.power != expected)
                return "power of " + made.seed;
            return null;
        }

        private static void Run(Worker worker, Transform mainThreadOnly, ref bool stop)
        {
            try
            {
                for (int seed = 0; !Volatile.Read(ref stop); ++seed)
                {
                    Made made = Make(seed, worker.chain);
                    // A short chain that lives across collections beside the ring.
                    worker.chain = seed % 64 == 0 ? new Made { seed = seed, previous = null } : made;
                    worker.ring[seed % RingSize] = made;
                    string wrong = Check(made);
                    if (wrong != null)
                    {
                        worker.failure = wrong;
                        return;
                    }
                    // The transform's raw path turns other threads over to the wrapped call, which
                    // refuses them.
                    if (seed % 256 == 0 && mainThreadOnly != null)
                    {
                        try
                        {
                            Vector3 p = mainThreadOnly.position;
                        }
                        catch (InvalidOperationException)
                        {
                            ++worker.refusals;
                        }
                    }
                    worker.calls = seed;
                }
            }
            catch (Exception e)
            {
                worker.failure = e.ToString();
            }
        }

        // What the raw paths turn over to the wrapped calls still happens there: an unbound
        // wrapper is resolved by its ID, a component that takes the transform's change
        // notification gets it, a component without a wrapper yet gets one, once, and a renderer
        // without its own material gets one.
        [Test]
        public void RefusedRawCallsAreMadeWrapped()
        {
            GameObject live = new GameObject("Raw");
            Transform twin = Scene.Unbound<Transform>(live.transform.GetInstanceID());
            twin.position = Scene.V(4, 5, 6);
            Assert.AreEqual(Scene.V(4, 5, 6), live.transform.position, "set through an unbound wrapper");
            Assert.AreEqual(Scene.V(4, 5, 6), twin.position, "read through it");

            // The collider moves with the transform only if it was told.
            GameObject box = new GameObject("RawBox");
            box.AddComponent(typeof(BoxCollider));
            box.transform.position = Scene.V(30, 0, 0);
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(new Ray(Scene.V(30, 10, 0), Scene.V(0, -1, 0)), out hit, 20.0f, -1) &&
                              hit.transform == box.transform, "the collider was notified");

            // A primitive's components have no wrappers until asked for.
            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            MeshFilter filter = cube.GetComponent<MeshFilter>();
            Assert.IsTrue((object)filter != null, "a wrapper made by the wrapped call");
            Assert.IsTrue(object.ReferenceEquals(filter, cube.GetComponent<MeshFilter>()), "then the raw call's");
            Assert.IsTrue(object.ReferenceEquals(filter, cube.transform.GetComponent<MeshFilter>()), "from a component");
            Assert.IsTrue((object)cube.GetComponent<Rigidbody>() == null, "none of the type");

            // A renderer's own material is made by the wrapped call, then handed out by the raw
            // one; a shared material set again takes a new copy on the next access; an unbound
            // wrapper and another thread go to the wrapped call.
            Renderer renderer = cube.GetComponent<Renderer>();
            Material shared = new Material(RenderingAssets.QuadShader("Test/RawShared"));
            renderer.sharedMaterial = shared;
            Material own = renderer.material;
            Assert.IsTrue((object)own != null && !object.ReferenceEquals(own, shared), "a copy made by the wrapped call");
            Assert.IsTrue(object.ReferenceEquals(own, renderer.material), "then the raw call's");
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
                try
                {
                    offThread = ((object)renderer.material).ToString();
                }
                catch (InvalidOperationException)
                {
                    offThread = "refused";
                }
            });
            reader.Start();
            reader.Join();
            Assert.AreEqual("refused", offThread, "another thread");
            VantuEngine.Object.DestroyImmediate(again);
            VantuEngine.Object.DestroyImmediate(own);
            VantuEngine.Object.DestroyImmediate(shared);
            VantuEngine.Object.DestroyImmediate(cube);
            VantuEngine.Object.DestroyImmediate(box);
            VantuEngine.Object.DestroyImmediate(live);
        }

        [Test]
        public void CollectionsStopAndScanThreadsInRawCalls()
        {
            GameObject root = new GameObject("RawRoot");
            GameObject child = Scene.Make("RawChild", root);
            root.transform.position = Scene.V(1, 2, 3);
            bool stop = false;
            Worker[] workers = new Worker[Workers];
            Thread[] threads = new Thread[Workers];
            for (int i = 0; i < Workers; i++)
            {
                Worker worker = workers[i] = new Worker();
                Transform target = i == 0 ? child.transform : null;
                threads[i] = new Thread(() => Run(worker, target, ref stop));
                threads[i].Start();
            }
            while (workers[Workers - 1].calls == 0 && workers[Workers - 1].failure == null)
                Thread.Sleep(1);

            int done = 0, countedBefore = CollectionsCounted();
            long slowest = 0;
            string collectorFailure = null;
            Thread collector = new Thread(() =>
            {
                try
                {
                    for (; done < Collections; ++done)
                    {
                        int[] before = new int[Workers];
                        for (int i = 0; i < Workers; i++)
                            before[i] = workers[i].calls;
                        Stopwatch watch = Stopwatch.StartNew();
                        GC.Collect(done % 3 == 2 ? GC.MaxGeneration : 0);
                        slowest = Math.Max(slowest, watch.ElapsedMilliseconds);
                        // Every worker goes on calling between collections: none is left stopped.
                        for (int i = 0; i < Workers; i++)
                            while (workers[i].calls == before[i] && workers[i].failure == null)
                                Thread.Yield();
                    }
                }
                catch (Exception e)
                {
                    collectorFailure = e.ToString();
                }
            });
            collector.Start();

            // The main thread meanwhile takes the transform's raw paths, world and local.
            string mainFailure = null;
            for (int i = 0; collector.IsAlive || !RingsFull(workers); i++)
            {
                Vector3 local = Scene.V(i % 100, 1, 0);
                child.transform.localPosition = local;
                Quaternion turn = Quaternion.AngleAxis(i % 360, Vector3.up);
                child.transform.rotation = turn;
                if (child.transform.localPosition != local || child.transform.position != local + Scene.V(1, 2, 3) ||
                    !Scene.Near(child.transform.rotation, turn))
                {
                    mainFailure = "pose " + i;
                    break;
                }
            }
            collector.Join();
            Volatile.Write(ref stop, true);
            foreach (Thread t in threads)
                t.Join();

            Assert.AreEqual(null, collectorFailure, "collector");
            Assert.AreEqual(null, mainFailure, "main thread");
            Assert.AreEqual(Collections, done, "collections");
            Assert.IsTrue(CollectionsCounted() - countedBefore >= Collections, "collections counted");
            Assert.IsTrue(slowest < 5000, "a collection waited " + slowest + " ms");
            for (int i = 0; i < Workers; i++)
            {
                Assert.AreEqual(null, workers[i].failure, "worker " + i);
                Assert.IsTrue(workers[i].calls > RingSize, "worker " + i + " calls");
                foreach (Made made in workers[i].ring)
                    Assert.AreEqual(null, Check(made), "ring of worker " + i);
                for (Made made = workers[i].chain; made != null; made = made.previous)
                    if (made.trsSum != 0f)
                        Assert.AreEqual(null, Check(made), "chain of worker " + i);
            }
            Assert.IsTrue(workers[0].refusals > 0, "the other thread was refused the transform");
            VantuEngine.Object.DestroyImmediate(root);
        }
    }
}
