using System;
using VantuEngine;
using VantuTests.Fixtures;

namespace VantuTests
{
    public class TransformTests
    {
        private static Vector3 V(float x, float y, float z)
        {
            return Scene.V(x, y, z);
        }

        private static void Near(Vector3 expected, Vector3 actual, string what)
        {
            Assert.IsTrue(Scene.Near(expected, actual),
                          what + ": expected " + expected.x + "," + expected.y + "," + expected.z + " but was " +
                          actual.x + "," + actual.y + "," + actual.z);
        }

        [Test]
        public void TranslateInLocalWorldAndOtherAxes()
        {
            Transform t = new GameObject("Mover").transform;
            t.Rotate(0, 90, 0);
            t.Translate(V(0, 0, 1));
            Near(V(1, 0, 0), t.position, "local forward is world +x");
            t.Translate(V(0, 0, 1), RelativeSpace.World);
            Near(V(1, 0, 1), t.position, "world +z");
            t.Translate(V(0, 1, 0), (Transform)null);
            Near(V(1, 1, 1), t.position, "null relative: world axes");
            t.localScale = V(3, 3, 3);
            t.Translate(0, 0, 1);
            Near(V(2, 1, 1), t.position, "the offset is not scaled");
            VantuEngine.Object.DestroyImmediate(t.gameObject);
        }

        [Test]
        public void RotateRotateAroundAndEulerAngles()
        {
            Transform once = new GameObject("Once").transform;
            Transform twice = new GameObject("Twice").transform;
            twice.Rotate(0, 90, 0);
            twice.Rotate(0, 90, 0);
            once.Rotate(0, 180, 0);
            Assert.IsTrue(Scene.Near(once.rotation, twice.rotation), "two quarter turns are a half turn");
            once.eulerAngles = V(10, 20, 30);
            Near(V(10, 20, 30), once.eulerAngles, "euler round trip");
            Near(V(10, 20, 30), once.localEulerAngles, "local euler of a root");

            Transform orbit = new GameObject("Orbit").transform;
            orbit.position = V(1, 0, 0);
            orbit.RotateAround(V(0, 0, 0), V(0, 1, 0), 90);
            Near(V(0, 0, -1), orbit.position, "moved around the point");
            Near(V(1, 0, 0), orbit.forward, "turned a quarter about y");
            // Radians in the axis-only forms.
            orbit.rotation = once.rotation;
            orbit.eulerAngles = V(0, 0, 0);
            orbit.RotateAround(V(0, 1, 0), (float)(Math.PI / 2));
            Near(V(1, 0, 0), orbit.forward, "radians");
            orbit.RotateAroundLocal(V(0, 1, 0), (float)(Math.PI / 2));
            Near(V(0, 0, -1), orbit.forward, "radians about the local axis");
            orbit.Rotate(V(0, 1, 0), 90, RelativeSpace.World);
            Near(V(-1, 0, 0), orbit.forward, "degrees about an axis");
            foreach (Transform t in new[] { once, twice, orbit })
                VantuEngine.Object.DestroyImmediate(t.gameObject);
        }

        [Test]
        public void DirectionsLookAtAndZeroForward()
        {
            Transform t = new GameObject("Looker").transform;
            t.position = V(0, 0, 0);
            t.LookAt(V(5, 0, 0));
            Near(V(1, 0, 0), t.forward, "looks along +x");
            Near(V(0, 1, 0), t.up, "up stays up");
            Quaternion before = t.rotation;
            t.LookAt(V(0, 0, 0.000001f));
            Assert.IsTrue(Scene.Near(before, t.rotation), "a target at its own position changes nothing");
            t.LookAt((Transform)null);
            Assert.IsTrue(Scene.Near(before, t.rotation), "a null target changes nothing");
            t.forward = V(0, 0, 0);
            Near(V(0, 0, 1), t.forward, "zero forward: the identity");
            t.right = V(0, 0, -1);
            Near(V(0, 0, -1), t.right, "right");
            t.up = V(1, 0, 0);
            Near(V(1, 0, 0), t.up, "up");
            VantuEngine.Object.DestroyImmediate(t.gameObject);
        }

        [Test]
        public void PointsDirectionsAndMatricesBetweenSpaces()
        {
            Transform parent = new GameObject("Space").transform;
            Transform child = new GameObject("Point").transform;
            child.parent = parent;
            parent.position = V(10, 0, 0);
            parent.localScale = V(2, 2, 2);
            parent.Rotate(0, 90, 0);
            child.localPosition = V(0, 0, 1);
            Near(V(12, 0, 0), child.position, "composed through the parent");
            Near(V(12, 0, 0), parent.TransformPoint(V(0, 0, 1)), "point");
            Near(V(0, 0, 1), parent.InverseTransformPoint(V(12, 0, 0)), "inverse point");
            Near(V(1, 0, 0), parent.TransformDirection(0, 0, 1), "direction ignores scale");
            Near(V(0, 0, 1), parent.InverseTransformDirection(1, 0, 0), "inverse direction");
            Near(V(2, 2, 2), child.lossyScale, "world scale");
            Matrix4x4 m = child.localToWorldMatrix;
            Near(V(12, 0, 0), V(m.m03, m.m13, m.m23), "translation column");
            Matrix4x4 inverse = parent.worldToLocalMatrix;
            Assert.IsTrue(Math.Abs(inverse.m33 - 1f) < 1e-5f, "affine");
            Vector3 copy = child.position;
            copy.x = 99;
            Near(V(12, 0, 0), child.position, "a returned value is a copy");
            VantuEngine.Object.DestroyImmediate(parent.gameObject);
        }

        [Test]
        public void ReparentWithAndWithoutKeepingTheWorldPose()
        {
            Transform parent = new GameObject("NewParent").transform;
            parent.position = V(5, 0, 0);
            parent.Rotate(0, 90, 0);
            Transform child = new GameObject("Moved").transform;
            child.position = V(1, 2, 3);
            child.parent = parent;
            Near(V(1, 2, 3), child.position, "world position kept");
            Assert.IsTrue(Scene.Near(Quaternion_Identity(), child.rotation), "world rotation kept");
            Assert.IsTrue(child.parent == parent && child.root == parent && child.IsChildOf(parent), "linked");
            Vector3 local = child.localPosition;
            child.parent = null;
            child.localPosition = local;
            Near(local, child.position, "the local pose taken along as world pose");
            Assert.IsTrue(child.parent == null && child.root == child, "a root");
            child.parent = parent;
            VantuEngine.Object.DestroyImmediate(parent.gameObject);
            Assert.IsTrue(child == null, "destroyed with its parent");
        }

        private static Quaternion Quaternion_Identity()
        {
            Quaternion q;
            q.x = 0;
            q.y = 0;
            q.z = 0;
            q.w = 1;
            return q;
        }

        [Test]
        public void ChildrenEnumerationBoundsSiblingsAndSearch()
        {
            Transform parent = new GameObject("Parent").transform;
            Transform[] children = new Transform[3];
            for (int i = 0; i < 3; i++)
            {
                children[i] = new GameObject("C" + i).transform;
                children[i].parent = parent;
            }
            string seen = "";
            foreach (Transform child in parent)
                seen += child.name;
            Assert.AreEqual("C0C1C2", seen, "enumeration");
            System.Collections.IEnumerator e = parent.GetEnumerator();
            while (e.MoveNext()) { }
            Assert.IsTrue(!e.MoveNext(), "stays at the end");
            e.Reset();
            Assert.IsTrue(e.MoveNext() && ((Transform)e.Current).name == "C0", "after Reset");
            TransformChildEnumerator made = new TransformChildEnumerator(parent);
            Assert.AreEqual("VantuEngine.VantuException:Transform child out of bounds",
                            Scene.Throws(() => { object unused = made.Current; }), "a new one is before the first");
            Assert.IsTrue(made.MoveNext() && ((Transform)made.Current).name == "C0", "then the first");
            foreach (int index in new[] { -1, 3, int.MaxValue, int.MinValue })
                Assert.AreEqual("VantuEngine.VantuException:Transform child out of bounds",
                                Scene.Throws(() => parent.GetChild(index)), "index " + index);
            Assert.AreEqual(3, parent.GetChildCount(), "count");

            children[2].SetAsFirstSibling();
            children[0].SetSiblingIndex(100);
            Assert.AreEqual("C2C1C0", parent.GetChild(0).name + parent.GetChild(1).name + parent.GetChild(2).name,
                            "sibling order");
            Assert.AreEqual(2, children[0].GetSiblingIndex(), "sibling index");
            children[0].SetAsFirstSibling();
            children[0].SetAsLastSibling();
            Assert.AreEqual(2, children[0].GetSiblingIndex(), "last");

            Transform grandchild = new GameObject("G").transform;
            grandchild.parent = children[1];
            Assert.IsTrue(parent.Find("C1/G") == grandchild && parent.FindChild("C1") == children[1], "paths");
            Assert.IsTrue(grandchild.Find("..") == children[1] && parent.Find("") == parent, "parent and self");
            Assert.IsTrue(parent.Find("C1/Nope") == null, "nothing");
            Assert.IsTrue(grandchild.IsChildOf(grandchild) && grandchild.IsChildOf(parent) && !parent.IsChildOf(grandchild),
                          "ancestry");
            Assert.IsTrue(Scene.Throws(() => parent.IsChildOf(null)).StartsWith("System.NullReferenceException"),
                          "null candidate");

            parent.position = V(0, 0, 5);
            parent.DetachChildren();
            Assert.AreEqual(0, parent.childCount, "detached");
            Near(V(0, 0, 5), children[1].position, "world pose kept");
            Assert.IsTrue(grandchild.parent == children[1], "grandchildren stay");
            parent.hasChanged = false;
            Assert.IsTrue(!parent.hasChanged, "cleared");
            parent.position = V(1, 1, 1);
            Assert.IsTrue(parent.hasChanged, "set by a change");
            VantuEngine.Object.DestroyImmediate(parent.gameObject);
            foreach (Transform child in children)
                VantuEngine.Object.DestroyImmediate(child.gameObject);
        }
    }
}
