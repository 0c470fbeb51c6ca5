using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameStartup
{
    public class ObjectPoolTests
    {
        private static ObjectPool Pool(StartupFixture f, string key, int initialCount, Object prefab)
        {
            return f.Woken<ObjectPool>("Pool " + key, p =>
            {
                p.Prefab = prefab;
                p.Key = key;
                p.InitialCount = initialCount;
            });
        }

        [Test]
        public void SpawnsGrowInStepsOfTheInitialCount()
        {
            // Initial count, spawns without a return, then the idle count and the copies made.
            int[][] rows = { new[] { 0, 1, 0, 1 }, new[] { 0, 3, 0, 3 }, new[] { 5, 6, 4, 10 }, new[] { 5, 5, 0, 5 },
                             new[] { -3, 2, 0, 2 }, new[] { 2, 3, 1, 4 } };
            foreach (int[] row in rows)
                using (StartupFixture f = new StartupFixture())
                {
                    GameObject prefab = f.Prefab("Spark");
                    ObjectPool pool = Pool(f, "sparks", row[0], prefab);
                    string what = "initial " + row[0] + ", " + row[1] + " spawns";
                    Assert.AreEqual(Math.Max(row[0], 0), pool.IdleCount, what + ": made at start");
                    List<GameObject> spawned = new List<GameObject>();
                    for (int i = 0; i < row[1]; i++)
                        spawned.Add(pool.Spawn());
                    Assert.AreEqual(row[2], pool.IdleCount, what + ": idle");
                    Assert.AreEqual(row[3], spawned.Count + pool.IdleCount, what + ": copies made");
                    foreach (GameObject s in spawned)
                        Assert.IsTrue(s != prefab && s.activeSelf && s.transform.parent == null, what + ": active at the root");
                    pool.Return(spawned[0]);
                    Assert.IsTrue(!spawned[0].activeSelf && spawned[0].transform.parent == pool.transform, what + ": returned under the pool");
                    Assert.IsTrue(pool.Spawn() == spawned[0], what + ": the last returned comes out first");
                    foreach (GameObject s in spawned)
                        f.made.Add(s);
                }
        }

        [Test]
        public void KeysFindTheirPoolUntilItIsDestroyed()
        {
            using (StartupFixture f = new StartupFixture())
            {
                GameObject prefab = f.Prefab("Spark");
                ObjectPool unkeyed = Pool(f, "", 1, prefab);
                Assert.IsTrue(ObjectPool.Get("") == null && ObjectPool.Get(null) == null, "an empty key finds nothing");
                Assert.IsTrue(unkeyed.Spawn() != null, "a pool without a key still spawns");

                ObjectPool first = Pool(f, "shared", 1, prefab);
                ObjectPool second = null;
                List<string> lines = StartupFixture.Logged(() => second = Pool(f, "shared", 1, prefab));
                Assert.AreEqual(1, StartupFixture.Count(lines, "Warning: A second object pool with the key \"shared\""), "one warning");
                Assert.IsTrue(ObjectPool.Get("shared") == first, "the first pool keeps its key");
                Object.DestroyImmediate(second.gameObject);
                Assert.IsTrue(ObjectPool.Get("shared") == first, "destroying the second leaves the first registered");
                Object.DestroyImmediate(first.gameObject);
                Assert.IsTrue(ObjectPool.Get("shared") == null, "a destroyed pool's key is gone");
                ObjectPool again = Pool(f, "shared", 0, prefab);
                Assert.IsTrue(ObjectPool.Get("shared") == again, "the key can be taken again");
            }
        }

        [Test]
        public void ATypedSpawnHandsOutTheComponent()
        {
            using (StartupFixture f = new StartupFixture())
            {
                GameObject prefab = f.Prefab("Marker");
                BoxCollider box = prefab.AddComponent<BoxCollider>();
                ObjectPool pool = Pool(f, "markers", 2, box);
                BoxCollider spawned = pool.Spawn<BoxCollider>();
                Assert.IsTrue(spawned != null && spawned != box && spawned.gameObject.activeSelf, "a copy of the component, active");
                f.made.Add(spawned.gameObject);
                bool threw = false;
                try
                {
                    pool.Spawn<GameObject>();
                }
                catch (InvalidCastException)
                {
                    threw = true;
                }
                Assert.IsTrue(threw && pool.IdleCount == 1, "a failed conversion is an error and leaves the stack");
            }
        }
    }
}
