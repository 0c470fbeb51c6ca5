using System;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // Hears a waypoint mover's end message.
    public class WaypointArrivals : MonoBehaviour
    {
        public int arrivals;
        public WaypointMover from;

        public void Arrived(WaypointMover mover)
        {
            arrivals++;
            from = mover;
        }
    }
}

namespace VantuTests.Motion
{
    public class SplineMathTests
    {
        private static void Same(Quaternion expected, Quaternion actual, string what)
        {
            MathCheck.Near(expected.x, actual.x, 1e-5f, what + " x");
            MathCheck.Near(expected.y, actual.y, 1e-5f, what + " y");
            MathCheck.Near(expected.z, actual.z, 1e-5f, what + " z");
            MathCheck.Near(expected.w, actual.w, 1e-5f, what + " w");
        }

        [Test]
        public void QuaternionFunctions()
        {
            Quaternion p = new Quaternion(0.1f, 0.2f, 0.3f, 0.927362f);
            Quaternion minusP = new Quaternion(-p.x, -p.y, -p.z, -p.w);
            Same(new Quaternion(0, 0, 0, 0), SplineMath.QuaternionLog(Quaternion.identity), "log of the identity");
            Same(Quaternion.identity, SplineMath.QuaternionExp(new Quaternion(0, 0, 0, 7)), "exp of (0, 0, 0, w)");
            Same(p, SplineMath.QuaternionExp(SplineMath.QuaternionLog(p)), "exp of the log");
            // x·s first, then / a: dividing s by a first rounds to another last bit here.
            Quaternion e = SplineMath.QuaternionExp(new Quaternion(0.7099243f, -0.101960041f, 0.864631653f, 0f));
            Assert.AreEqual(0.569749951f, e.x, "the exponential's x to the last bit");
            Same(new Quaternion(-0.1f, -0.2f, -0.3f, 0.927362f), SplineMath.QuaternionConjugate(p), "the conjugate");
            MathCheck.Near(1f, SplineMath.QuaternionLength(p), 1e-5f, "a unit length");
            foreach (float t in new float[] { 0f, 0.3f, 1f })
                Same(p, SplineMath.SlerpNoInvert(p, p, t), "p with p at " + t);
            Same(new Quaternion(p.x, p.y, p.z, p.z), SplineMath.SlerpNoInvert(p, minusP, 0f), "p with -p at 0");
            Quaternion q = Quaternion.AngleAxis(90f, Vector3.up);
            Quaternion half = SplineMath.SlerpNoInvert(Quaternion.identity, q, 0.5f);
            Same(Quaternion.AngleAxis(45f, Vector3.up), half, "half way to a quarter turn");
            Same(q, SplineMath.Squad(1f, Quaternion.identity, q, Quaternion.identity, q), "squad at its end");
            Same(Quaternion.identity,
                 SplineMath.SquadIntermediate(Quaternion.identity, Quaternion.identity, Quaternion.identity),
                 "the intermediate of equal keys");
        }

        [Test]
        public void Easing()
        {
            float[,] rows = { { 0.5f, 0.25f, 0.75f, 0.5f }, { 0f, 0.3f, 0.6f, 0f }, { 0f, 0.01f, 1f, 0f },
                              { 0.4f, 0f, 1f, 0.4f }, { 0.25f, 0.25f, 0.75f, 0.19449f } };
            for (int r = 0; r < rows.GetLength(0); r++)
                MathCheck.Near(rows[r, 3], SplineMath.Ease(rows[r, 0], rows[r, 1], rows[r, 2]), 1e-4f,
                               "Ease(" + rows[r, 0] + ", " + rows[r, 1] + ", " + rows[r, 2] + ")");
        }

        [Test]
        public void TheAccelerationFilter()
        {
            float factor = MotionMath.filterFactor;
            Vector3 filtered = MotionMath.filteredAcceleration;
            try
            {
                TestPlatform.SetAcceleration(0, 0, -1);
                TestPlatform.FrameStep(0.02f);
                // Kernel width, samples per second, the factor, and the filtered value after the
                // acceleration turns to (1, 0, 0).
                object[,] rows = { { 1f, 1, 1f, 1f }, { 0.5f, 1, 2f, 1f }, { 2f, 1, 0.5f, 0.5f } };
                for (int r = 0; r < rows.GetLength(0); r++)
                {
                    TestPlatform.SetAcceleration(0, 0, -1);
                    TestPlatform.FrameStep(0.02f);
                    MotionMath.Configure((float)rows[r, 0], (int)rows[r, 1]);
                    Assert.AreEqual(new Vector3(0, 0, -1), MotionMath.filteredAcceleration, "seeded, row " + r);
                    MathCheck.Near((float)rows[r, 2], MotionMath.filterFactor, 1e-6f, "the factor, row " + r);
                    TestPlatform.SetAcceleration(1, 0, 0);
                    TestPlatform.FrameStep(0.02f);
                    Vector3 value = MotionMath.LowPassAcceleration();
                    MathCheck.Near((float)rows[r, 3], value.x, 1e-6f, "x, row " + r);
                    Assert.IsTrue(value == MotionMath.filteredAcceleration, "kept, row " + r);
                }
            }
            finally
            {
                TestPlatform.SetAcceleration(0, 0, 0);
                TestPlatform.FrameStep(0.02f);
                MotionMath.filterFactor = factor;
                MotionMath.filteredAcceleration = filtered;
            }
        }
    }

    public class SplineDriverTests
    {
        private static readonly Vector2 Linear = new Vector2(0f, 1f);

        private static SplineDriver Driver(out GameObject holder, params float[] pointsAndTimes)
        {
            holder = new GameObject("spline");
            SplineDriver driver = holder.AddComponent<SplineDriver>();
            for (int i = 0; i < pointsAndTimes.Length; i += 2)
                driver.AddPoint(new Vector3(pointsAndTimes[i], 0, 0), Quaternion.identity, Vector3.one,
                                pointsAndTimes[i + 1], Linear);
            return driver;
        }

        [Test]
        public void TwoPointsRunOnceAndStopOnTheSecond()
        {
            GameObject holder;
            SplineDriver driver = Driver(out holder, 0, 0, 10, 1);
            try
            {
                int ends = 0;
                driver.StartInterpolation(() => ends++, false, false, 0);
                Assert.AreEqual(4, driver.nodes.Count, "two points with their end points");
                // Frames of at most a third of a second: the engine's longest frame step.
                TestPlatform.FrameStep(0.25f);
                TestPlatform.FrameStep(0.25f);
                MathCheck.Near(5f, holder.transform.position.x, 1e-3f, "half way");
                for (int i = 0; i < 4; i++)
                    TestPlatform.FrameStep(0.25f);
                Assert.AreEqual(new Vector3(10, 0, 0), holder.transform.position, "exactly on the second point");
                Assert.AreEqual(SplineDriver.StateStopped, driver.state, "stopped");
                Assert.AreEqual(1, ends, "one end callback");
                MathCheck.Near(10f, driver.GetHermiteAtTime(5f).x, 1e-6f, "after the end, the last point");
                MathCheck.Near(5f, driver.GetHermiteAtTime(0.5f).x, 1e-3f, "half way in time");
            }
            finally
            {
                Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void PositionsAtTimesOutsideTheCurve()
        {
            GameObject holder;
            SplineDriver driver = Driver(out holder, 0, 1, 10, 2);
            try
            {
                holder.transform.position = new Vector3(3, 0, 0);
                // Not started: two nodes, no segment.
                Assert.AreEqual(Vector3.zero, driver.GetHermiteAtTime(5f), "late: node count - 2, the first point");
                Assert.AreEqual(new Vector3(3, 0, 0), driver.GetHermiteAtTime(0.5f), "early: where it stands");
                driver.StartInterpolation(null, false, false, 0);
                Assert.AreEqual(Vector3.zero, driver.GetHermiteAtTime(0.5f), "before the first point's time: on it");
            }
            finally
            {
                Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void ALongFrameAdvancesOneSegment()
        {
            GameObject holder;
            SplineDriver driver = Driver(out holder, 0, 0, 10, 0.1f, 20, 0.2f, 30, 0.3f);
            try
            {
                driver.StartInterpolation(null, false, false, 0);
                TestPlatform.FrameStep(0.25f);
                Assert.AreEqual(2, driver.currentIndex, "one segment on");
                MathCheck.Near(0.2f - 0.0001f, driver.currentTime, 1e-5f, "pulled back before the next point");
                MathCheck.Near(20f, holder.transform.position.x, 0.05f, "at the end of the second segment");
            }
            finally
            {
                Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void ALoopStartsAgainFromTheFirstSegment()
        {
            GameObject holder;
            SplineDriver driver = Driver(out holder, 0, 0, 10, 1);
            try
            {
                driver.StartInterpolation(null, false, false, 1);
                for (int i = 0; i < 4; i++)
                    TestPlatform.FrameStep(0.25f);
                Assert.AreEqual(SplineDriver.StateLoop, driver.state, "looping");
                Assert.IsTrue(driver.currentIndex == 1 && driver.currentTime == 0f, "back at the start");
                Assert.AreEqual(Vector3.zero, holder.transform.position, "at the first point");
            }
            finally
            {
                Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void ErrorsLeaveTheDriverAsItWas()
        {
            GameObject holder;
            SplineDriver driver = Driver(out holder, 0, 0, 10, 1);
            try
            {
                driver.StartInterpolation(null, false, false, 0);
                Action[] calls =
                {
                    () => driver.AddPoint(Vector3.one, Quaternion.identity, Vector3.one, 2, Linear),
                    () => driver.SetExplicitEndPoints(),
                    () => driver.SetAutoClose(2),
                    () => driver.StartInterpolation(null, false, false, 0),
                };
                foreach (Action call in calls)
                {
                    MathCheck.Throws<InvalidOperationException>(call, "a change while moving");
                    Assert.IsTrue(driver.nodes.Count == 4 && driver.state == SplineDriver.StateOnce &&
                                  driver.endPointsMode == 0, "unchanged");
                }
                driver.Reset();
                MathCheck.Throws<InvalidOperationException>(() => driver.SetAutoClose(1), "closing no point");
                Assert.IsTrue(driver.nodes.Count == 0 && driver.endPointsMode == 0, "no point, unchanged");
                driver.AddPoint(Vector3.zero, Quaternion.identity, Vector3.one, 0, Linear);
                MathCheck.Throws<InvalidOperationException>(() => driver.StartInterpolation(null, false, false, 0), "one point");
                Assert.IsTrue(driver.nodes.Count == 1 && driver.state == SplineDriver.StateReset && driver.endPointsMode == 0,
                              "one point, unchanged");
                driver.AddPoint(Vector3.one, Quaternion.identity, Vector3.one, 1, Linear);
                driver.AddPoint(Vector3.one * 2, Quaternion.identity, Vector3.one, 2, Linear);
                driver.SetExplicitEndPoints();
                MathCheck.Throws<InvalidOperationException>(() => driver.StartInterpolation(null, false, false, 0),
                                                           "three explicit points");
                Assert.IsTrue(driver.nodes.Count == 3 && driver.state == SplineDriver.StateReset, "three points, unchanged");
            }
            finally
            {
                Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void ASegmentOfNoTimeIsPlacedAtItsEnd()
        {
            // Each frame's position is a number; after the frames the driver stands at x.
            var cases = new[] {
                new { points = new float[] { 0, 0, 10, 0, 20, 1 }, loop = 0, frames = 1, step = 0f, x = 10f, what = "an empty first segment" },
                new { points = new float[] { 0, 0, 10, 1, 20, 1 }, loop = 0, frames = 4, step = 0.25f, x = 20f, what = "an empty last segment, once" },
                new { points = new float[] { 0, 0, 10, 1, 20, 1 }, loop = 1, frames = 4, step = 0.25f, x = 20f, what = "an empty last segment, looping" },
                new { points = new float[] { 0, 0, 10, 0 }, loop = 1, frames = 3, step = 0f, x = 10f, what = "one empty segment, looping" },
            };
            foreach (var c in cases)
            {
                GameObject holder;
                SplineDriver driver = Driver(out holder, c.points);
                try
                {
                    driver.StartInterpolation(null, false, false, c.loop);
                    for (int i = 0; i < c.frames; i++)
                    {
                        TestPlatform.FrameStep(c.step);
                        Assert.IsTrue(!float.IsNaN(holder.transform.position.x), c.what + ": frame " + i + " is NaN");
                    }
                    MathCheck.Near(c.x, holder.transform.position.x, 1e-3f, c.what);
                }
                finally
                {
                    Object.DestroyImmediate(holder);
                }
            }
        }
    }

    public class WaypointMoverTests
    {
        private static GameObject Path(params string[] names)
        {
            GameObject path = new GameObject("path");
            for (int i = 0; i < names.Length; i++)
            {
                GameObject node = new GameObject(names[i]);
                node.transform.parent = path.transform;
                node.transform.position = new Vector3(10 * i, 0, 0);
            }
            return path;
        }

        private static string Names(Transform[] nodes)
        {
            string[] names = new string[nodes.Length];
            for (int i = 0; i < nodes.Length; i++)
                names[i] = nodes[i].name;
            return string.Join(" ", names);
        }

        private static WaypointMover Mover(out GameObject holder, bool withDriver)
        {
            holder = new GameObject("mover");
            if (withDriver)
                holder.AddComponent<SplineDriver>();
            WaypointMover mover = holder.AddComponent<WaypointMover>();
            mover.autoStart = false;
            mover.destroyPathObject = false;
            return mover;
        }

        [Test]
        public void NodesComeFromTheListOrTheChildrenByName()
        {
            GameObject holder;
            WaypointMover mover = Mover(out holder, true);
            GameObject path = Path("B", "A", "C");
            GameObject numbered = Path("node2", "node10");
            try
            {
                mover.SetPathObject(path);
                Assert.AreEqual("A B C", Names(mover.nodes), "children by name");
                mover.SetPathObject(numbered);
                Assert.AreEqual("node10 node2", Names(mover.nodes), "names compared as text");
                WaypointNodeList list = path.AddComponent<WaypointNodeList>();
                list.nodes = new Transform[] { path.transform.GetChild(2), path.transform.GetChild(0) };
                mover.SetPathObject(path);
                Assert.AreEqual("C B", Names(mover.nodes), "the node list overrides the children");
            }
            finally
            {
                Object.DestroyImmediate(holder);
                Object.DestroyImmediate(path);
                Object.DestroyImmediate(numbered);
            }
        }

        [Test]
        public void NodeTimesOfOpenAndClosedPaths()
        {
            // Closed, and the driver's node times after the start.
            object[,] rows = { { false, "0 0 5 10 10" }, { true, "0 0 3.33 6.67 10 10" } };
            for (int r = 0; r < rows.GetLength(0); r++)
            {
                GameObject holder;
                WaypointMover mover = Mover(out holder, true);
                GameObject path = Path("A", "B", "C");
                try
                {
                    mover.closed = (bool)rows[r, 0];
                    mover.SetPathObject(path);
                    mover.StartMoving(false, false);
                    string[] times = new string[mover.driver.nodes.Count];
                    for (int i = 0; i < times.Length; i++)
                        times[i] = mover.driver.nodes[i].time.ToString("0.##", System.Globalization.CultureInfo.InvariantCulture);
                    Assert.AreEqual(rows[r, 1], string.Join(" ", times), "closed " + rows[r, 0]);
                }
                finally
                {
                    Object.DestroyImmediate(holder);
                    Object.DestroyImmediate(path);
                }
            }
        }

        [Test]
        public void FacingTheNextNodeOnAnOpenPath()
        {
            GameObject holder;
            WaypointMover mover = Mover(out holder, true);
            GameObject path = Path("A", "B");
            try
            {
                Quaternion own = Quaternion.AngleAxis(30f, Vector3.forward);
                path.transform.GetChild(1).rotation = own;
                mover.closed = false;
                mover.orientationMode = 1;
                mover.SetPathObject(path);
                mover.StartMoving(true, false);
                Quaternion first = mover.driver.nodes[1].rotation;
                Vector3 facing = first * Vector3.forward;
                MathCheck.Near(1f, facing.x, 1e-4f, "the first point faces the next node");
                Quaternion last = mover.driver.nodes[2].rotation;
                MathCheck.Near(1f, Mathf.Abs(Quaternion.Dot(own, last)), 1e-5f, "the last keeps its node's rotation");
            }
            finally
            {
                Object.DestroyImmediate(holder);
                Object.DestroyImmediate(path);
            }
        }

        [Test]
        public void DestroyingThePathWinsOverHidingIt()
        {
            GameObject holder;
            WaypointMover mover = Mover(out holder, true);
            GameObject path = Path("A", "B");
            try
            {
                mover.destroyPathObject = true;
                mover.hidePathObject = true;
                mover.SetPathObject(path);
                Assert.IsTrue(path != null && path.activeSelf, "not hidden");
                Assert.IsTrue(mover.pathObject == null, "the reference is cleared");
                TestPlatform.FrameStep(0.02f);
                Assert.IsTrue(path == null, "destroyed at the end of the frame");
            }
            finally
            {
                Object.DestroyImmediate(holder);
                if (path != null)
                    Object.DestroyImmediate(path);
            }
        }

        [Test]
        public void AOnceMotionSendsItsEndMessage()
        {
            // An open path ends on its last node; a closed path of one node stands on it for the
            // duration, then ends there too.
            var cases = new[] {
                new { closed = false, nodes = new[] { "A", "B", "C" }, end = new Vector3(20, 0, 0) },
                new { closed = true, nodes = new[] { "A" }, end = Vector3.zero },
            };
            foreach (var c in cases)
            {
                string what = (c.closed ? "closed, " : "open, ") + c.nodes.Length + " nodes: ";
                GameObject holder;
                WaypointMover mover = Mover(out holder, true);
                holder.transform.position = new Vector3(5, 5, 5);
                GameObject target = new GameObject("target");
                WaypointArrivals arrivals = target.AddComponent<WaypointArrivals>();
                GameObject path = Path(c.nodes);
                try
                {
                    mover.closed = c.closed;
                    mover.autoStart = true;
                    mover.duration = 1f;
                    mover.endMessage = "Arrived";
                    mover.endMessageTarget = target;
                    mover.pathObject = path;
                    TestPlatform.FrameStep(0.25f);
                    Assert.AreEqual(0, arrivals.arrivals, what + "moving");
                    for (int i = 0; i < 7; i++)
                        TestPlatform.FrameStep(0.25f);
                    Assert.AreEqual(1, arrivals.arrivals, what + "one end message");
                    Assert.IsTrue(arrivals.from == mover, what + "with the mover");
                    Assert.AreEqual(c.end, holder.transform.position, what + "on the last node");
                }
                finally
                {
                    Object.DestroyImmediate(holder);
                    Object.DestroyImmediate(target);
                    Object.DestroyImmediate(path);
                }
            }
        }

        [Test]
        public void ALoopingMoverOfNoDurationStaysOnItsPath()
        {
            GameObject holder;
            WaypointMover mover = Mover(out holder, true);
            GameObject path = Path("A", "B");
            try
            {
                mover.closed = false;
                mover.duration = 0f;
                mover.wrapMode = 1;
                mover.SetPathObject(path);
                mover.StartMoving(false, false);
                for (int i = 0; i < 3; i++)
                {
                    TestPlatform.FrameStep(0.02f);
                    Vector3 p = holder.transform.position;
                    Assert.IsTrue(!float.IsNaN(p.x) && p.x >= 0f && p.x <= 10f, "frame " + i + ": x " + p.x);
                }
            }
            finally
            {
                Object.DestroyImmediate(holder);
                Object.DestroyImmediate(path);
            }
        }

        [Test]
        public void MoversThatCannotMove()
        {
            GameObject holder;
            WaypointMover mover = Mover(out holder, true);
            GameObject path = Path("A");
            GameObject bare;
            WaypointMover alone = Mover(out bare, false);
            try
            {
                mover.closed = false;
                mover.SetPathObject(path);
                MathCheck.Throws<InvalidOperationException>(() => mover.StartMoving(false, false), "an open path of one node");
                foreach (SplineNode node in mover.driver.nodes)
                    Assert.IsTrue(!float.IsNaN(node.time), "no node time is NaN");
                alone.SetPathObject(path);
                TestPlatform.CaptureConsole(true);
                alone.StartMoving(false, false);
                alone.StartMoving(false, false);
                string console = TestPlatform.CapturedConsole();
                TestPlatform.CaptureConsole(false);
                Assert.AreEqual(1, console.Split(new string[] { "has no spline driver" }, StringSplitOptions.None).Length - 1,
                                "one warning: " + console);
                Assert.AreEqual(Vector3.zero, bare.transform.position, "nothing moved");
            }
            finally
            {
                Object.DestroyImmediate(holder);
                Object.DestroyImmediate(bare);
                Object.DestroyImmediate(path);
            }
        }
    }
}
