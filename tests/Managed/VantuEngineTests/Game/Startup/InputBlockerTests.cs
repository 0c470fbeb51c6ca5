using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameStartup
{
    public class InputBlockerTests
    {
        // Steps: +N lock N, -N unlock N, o marks the overlay form. Then the expected counts,
        // overlay shown and IsLocked.
        private static readonly object[][] Sequences =
        {
            new object[] { new[] { "+o", "+", "-o" }, 1, 0, false, true },
            new object[] { new[] { "-" }, 0, 0, false, false },
            new object[] { new[] { "+o", "+o", "-o" }, 2 - 1, 1, true, true },
            new object[] { new[] { "+o", "+o", "-o", "-o" }, 0, 0, false, false },
            new object[] { new[] { "-o", "-o", "+o" }, 1, 1, true, true },
            new object[] { new[] { "+", "+", "-o" }, 1, 0, false, true },
            new object[] { new[] { "+o", "-" , "-"}, 0, 1, true, false },
        };

        private static void Apply(string step)
        {
            bool overlay = step.EndsWith("o");
            if (step[0] == '+')
                InputBlocker.Lock(overlay);
            else
                InputBlocker.Unlock(overlay);
        }

        [Test]
        public void LocksCountWithAndWithoutTheOverlay()
        {
            foreach (bool withPrefab in new[] { true, false })
                foreach (object[] row in Sequences)
                    using (StartupFixture f = new StartupFixture())
                    {
                        GameObject prefab = withPrefab ? f.Prefab("Overlay") : null;
                        InputBlocker blocker = f.Blocker(prefab);
                        Assert.IsTrue(withPrefab == (blocker.overlayObject != null), "an overlay only from a prefab");
                        if (withPrefab)
                            Assert.IsTrue(!blocker.overlayObject.activeSelf && blocker.overlayObject != prefab, "a hidden copy");
                        string[] steps = (string[])row[0];
                        foreach (string step in steps)
                            Apply(step);
                        string what = string.Join(" ", steps) + (withPrefab ? " with" : " without") + " a prefab";
                        Assert.AreEqual(row[1], blocker.lockCount, what + ": locks");
                        Assert.AreEqual(row[2], blocker.overlayLockCount, what + ": overlay locks");
                        Assert.AreEqual(row[4], InputBlocker.IsLocked(), what + ": locked");
                        Assert.AreEqual(row[4], blocker.HasLocks, what + ": has locks");
                        if (withPrefab)
                            Assert.AreEqual(row[3], blocker.overlayObject.activeSelf, what + ": overlay shown");
                    }
        }

        [Test]
        public void CallsWithoutALiveBlockerAreIgnoredAndADuplicateGoes()
        {
            using (StartupFixture f = new StartupFixture())
            {
                InputBlocker.Lock(true);
                Assert.IsTrue(!InputBlocker.IsLocked(), "no blocker: not locked");
                InputBlocker blocker = f.Blocker(f.Prefab("Overlay"));
                Assert.IsTrue(blocker.lockCount == 0 && !InputBlocker.IsLocked(), "the early lock is lost");

                InputBlocker second = f.Blocker(null);
                Assert.IsTrue(second == null && InputBlocker.Instance == blocker, "a second blocker destroys itself");

                InputBlocker.Lock(false);
                Object.DestroyImmediate(blocker.gameObject);
                Assert.IsTrue(!InputBlocker.IsLocked(), "a destroyed blocker holds nothing");
                InputBlocker.Unlock(false);
                InputBlocker.Lock(true);
                Assert.IsTrue(!InputBlocker.IsLocked(), "still nothing");
            }
        }
    }
}
