using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    // Counts what the foundations ask of widgets and rect elements.
    public class CountingWidget : UIWidget
    {
        public static List<string> calls = new List<string>();

        public override void ParentHasChanged()
        {
            calls.Add("relink " + name);
        }
    }

    public class MarkerBehaviour : MonoBehaviour
    {
    }

    public class UIToolsTests
    {
        [Test]
        public void TheRealClockIgnoresTheTimeScale()
        {
            try
            {
                // A frame after a level load or a reset is not measured; these settle the clock.
                TestPlatform.NextFrame(0.1f);
                TestPlatform.NextFrame(0.1f);
                float[] scales = { 0f, 2f };
                foreach (float scale in scales)
                {
                    Time.timeScale = scale;
                    float before = UITime.RealTime;
                    TestPlatform.NextFrame(0.1f);
                    MathCheck.Near(0.1f, UITime.RealDeltaTime, 1e-4f, "the real frame interval at scale " + scale);
                    MathCheck.Near(before + 0.1f, UITime.RealTime, 1e-4f, "real time goes on at scale " + scale);
                }
            }
            finally
            {
                Time.timeScale = 1f;
            }
        }

        private static string Flags(params GameObject[] objects)
        {
            string text = "";
            foreach (GameObject go in objects)
                text += go.activeSelf ? "1" : "0";
            return text;
        }

        [Test]
        public void ActivationWithAndWithoutLegacyNesting()
        {
            // (children's own flags before, legacy nesting, state, flags of root, a, a's child, b after)
            object[,] cases = {
                { "0000", true, true, "1111" },
                { "0001", true, true, "1001" },
                { "0100", true, true, "1100" },
                { "0000", false, true, "1000" },
                { "1101", true, false, "0101" },
            };
            for (int row = 0; row < cases.GetLength(0); ++row)
            {
                using (Scratch scratch = new Scratch())
                {
                    GameObject root = scratch.Make("root");
                    GameObject a = scratch.Make("a", root);
                    GameObject aChild = scratch.Make("a child", a);
                    GameObject b = scratch.Make("b", root);
                    GameObject[] all = { root, a, aChild, b };
                    string before = (string)cases[row, 0];
                    for (int i = 0; i < all.Length; ++i)
                        all[i].SetActive(before[i] == '1');
                    UITools.SetActive(root, (bool)cases[row, 2], (bool)cases[row, 1]);
                    Assert.AreEqual(cases[row, 3], Flags(all), "case " + row);
                }
            }
            using (Scratch scratch = new Scratch())
            {
                GameObject gone = scratch.Make("gone");
                VantuEngine.Object.DestroyImmediate(gone);
                UITools.SetActive(gone, true);
                Assert.IsTrue(!UITools.GetActive(gone) && !UITools.GetActive(null), "a destroyed object is not active");

                GameObject parent = scratch.Make("parent");
                GameObject x = scratch.Make("x", parent);
                GameObject y = scratch.Make("y", parent);
                UITools.SetChildrenActive(parent, false);
                Assert.AreEqual("100", Flags(parent, x, y), "children switched off");
                UITools.SetChildrenActive(parent, true);
                Assert.AreEqual("111", Flags(parent, x, y), "and on");
                MarkerBehaviour marker = x.AddComponent<MarkerBehaviour>();
                Assert.IsTrue(UITools.IsBehaviourActive(marker), "an enabled behaviour of an active object");
                marker.enabled = false;
                Assert.IsTrue(!UITools.IsBehaviourActive(marker) && !UITools.IsBehaviourActive(null), "disabled or none");
            }
        }

        [Test]
        public void WidgetsFindPanelsAndRectsRelinkDepthFirst()
        {
            CountingWidget.calls.Clear();
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    GameObject top = scratch.Make("panel");
                    UIPanel panel = top.AddComponent<UIPanel>();
                    GameObject root = scratch.Make("root", top);
                    GameObject a = scratch.Make("a", root);
                    GameObject a1 = scratch.Make("a1", a);
                    GameObject b = scratch.Make("b", root);
                    CountingWidget[] widgets = { root.AddComponent<CountingWidget>(), a1.AddComponent<CountingWidget>(),
                                                 b.AddComponent<CountingWidget>() };
                    UIScene.Frame();
                    root.SetActive(false);
                    UITools.SetActive(root, true);
                    foreach (CountingWidget w in widgets)
                        Assert.IsTrue(w.panel == panel, "the panel of " + w.name);
                    CountingWidget.calls.Clear();
                    a.SetActive(false);
                    UITools.RelinkRects(root);
                    Assert.AreEqual("relink root,relink b", string.Join(",", CountingWidget.calls.ToArray()),
                                    "inactive objects are skipped");
                }
            }
            finally
            {
                CountingWidget.calls.Clear();
            }
        }

        [Test]
        public void ChildrenComponentsAndDestruction()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject parent = scratch.Make("parent");
                parent.layer = 5;
                parent.transform.position = new Vector3(4, 5, 6);
                GameObject child = UITools.AddEmptyChild(parent);
                Assert.IsTrue(child.transform.parent == parent.transform, "under the parent");
                Assert.AreEqual(5, child.layer, "on the parent's layer");
                Assert.AreEqual(Vector3.zero, child.transform.localPosition, "at the parent's origin");
                Assert.AreEqual(Vector3.one, child.transform.localScale, "unit scale");

                GameObject prefab = scratch.Make("prefab");
                prefab.layer = 3;
                prefab.transform.position = new Vector3(1, 2, 3);
                GameObject grand = scratch.Make("grand", prefab);
                grand.layer = 7;
                GameObject loose = UITools.AddChild(null, prefab);
                Assert.IsTrue(loose.transform.parent == null && loose.layer == 3, "a copy at the top level keeps its layer");
                Assert.AreEqual(new Vector3(1, 2, 3), loose.transform.position, "and its position");
                GameObject placed = UITools.AddChild(parent, prefab);
                Assert.IsTrue(placed.transform.parent == parent.transform && placed.layer == 5, "a placed copy takes the layer");
                Assert.AreEqual(7, placed.transform.GetChild(0).gameObject.layer, "its descendants keep theirs");

                MarkerBehaviour made = UITools.AddChildWithComponent<MarkerBehaviour>(parent);
                Assert.IsTrue(made.transform.parent == parent.transform, "a child with a component");
                Assert.AreEqual("VantuTests.UIToolkit.MarkerBehaviour", made.name, "named after its type");
                Assert.IsTrue(UITools.GetOrAddComponent<MarkerBehaviour>(made.gameObject) == made, "the present component");
                Assert.IsTrue(UITools.GetOrAddComponent<MarkerBehaviour>(parent) != null, "a new one");

                int before = parent.transform.childCount;
                UITools.DetachAndDestroy(child);
                Assert.AreEqual(before - 1, parent.transform.childCount, "the destroyed child leaves at once");
                UITools.DetachAndDestroy(null);
                UITools.Destroy(null);
                VantuEngine.Object.DestroyImmediate(loose);
                VantuEngine.Object.DestroyImmediate(placed);
            }
        }

        [Test]
        public void NamesPathsSearchesAndLayers()
        {
            object[,] names = {
                { UITools.ShortTypeName<UIWidget>(), "Widget" },
                { UITools.ShortTypeName<Camera>(), "Camera" },
                { UITools.ShortTypeName<MarkerBehaviour>(), "VantuTests.UIToolkit.MarkerBehaviour" },
                { UITools.ShortTypeName(new BetterList<int>()), "BetterList`1[System.Int32]" },
                { UITools.ShortTypeName(null), "Null" },
            };
            for (int row = 0; row < names.GetLength(0); ++row)
                Assert.AreEqual(names[row, 1], names[row, 0], "short name " + row);

            using (Scratch scratch = new Scratch())
            {
                GameObject top = scratch.Make("top");
                GameObject middle = scratch.Make("middle", top);
                GameObject leaf = scratch.Make("leaf", middle);
                GameObject other = scratch.Make("other");
                Assert.AreEqual("top/middle/leaf", UITools.GetHierarchyPath(leaf), "the path");
                Assert.AreEqual("top", UITools.GetHierarchyPath(top), "a top-level object");
                Assert.AreEqual("", UITools.GetHierarchyPath(null), "none");
                Assert.IsTrue(UITools.GetTopmostObject(leaf) == top && UITools.GetTopmostObject(top) == top, "topmost");
                Assert.IsTrue(UITools.IsUnder(top.transform, leaf.transform) && UITools.IsUnder(leaf.transform, leaf.transform),
                              "below and itself");
                Assert.IsTrue(!UITools.IsUnder(leaf.transform, top.transform) && !UITools.IsUnder(other.transform, leaf.transform),
                              "above and beside");
                Assert.IsTrue(!UITools.IsUnder(null, leaf.transform) && !UITools.IsUnder(leaf.transform, null), "none");

                MarkerBehaviour marker = top.AddComponent<MarkerBehaviour>();
                top.SetActive(false);
                Assert.IsTrue(UITools.FindComponentUpwards<MarkerBehaviour>(leaf) == marker, "through an inactive grandparent");
                Assert.IsTrue(UITools.FindActiveComponentUpwards<MarkerBehaviour>(leaf.transform) == null,
                              "only active objects for the active search");
                top.SetActive(true);
                Assert.IsTrue(UITools.FindActiveComponentUpwards<MarkerBehaviour>(leaf.transform) == marker, "once active");
                Assert.IsTrue(UITools.FindComponentUpwards<MarkerBehaviour>(other) == null &&
                              UITools.FindComponentUpwards<MarkerBehaviour>(null) == null, "none found");
                MarkerBehaviour[] all = UITools.FindAllOfType<MarkerBehaviour>();
                Assert.AreEqual(1, all.Length, "every loaded one");

                top.layer = 2;
                UITools.SetLayerOfDescendants(top.transform, 8);
                Assert.IsTrue(top.layer == 2 && middle.layer == 8 && leaf.layer == 8, "descendants only");
                UITools.SetLayerRecursive(top, 9);
                Assert.IsTrue(top.layer == 9 && middle.layer == 9 && leaf.layer == 9, "the object and its descendants");
            }
        }

        [Test]
        public void TheCameraForALayer()
        {
            Assert.IsTrue(TestPlatform.StartRendering(32), "a rendering context");
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    GameObject uiObject = scratch.Make("ui");
                    Camera uiCamera = uiObject.AddComponent<Camera>();
                    uiCamera.cullingMask = 1 << 5;
                    uiCamera.enabled = false;
                    UICamera.cameras.Add(uiObject.AddComponent<UICamera>());
                    GameObject mainObject = scratch.Make("main");
                    Camera main = mainObject.AddComponent<Camera>();
                    main.cullingMask = (1 << 5) | (1 << 1);
                    TestPlatform.SetTag(mainObject, 5);
                    Camera other = scratch.Make("other").AddComponent<Camera>();
                    other.cullingMask = 1 << 6;
                    other.enabled = false;
                    try
                    {
                        Assert.IsTrue(UITools.FindCameraForLayer(5) == uiCamera, "a disabled UI camera that draws the layer wins");
                        Assert.IsTrue(UITools.FindCameraForLayer(37) == uiCamera, "layer 37 is layer 5");
                        Assert.IsTrue(UITools.FindCameraForLayer(1) == main, "the main camera next");
                        Assert.IsTrue(UITools.FindCameraForLayer(6) == null, "a disabled other camera is skipped");
                        other.enabled = true;
                        Assert.IsTrue(UITools.FindCameraForLayer(6) == other, "an enabled one is found");
                        Assert.IsTrue(UITools.FindCameraForLayer(7) == null, "no camera draws layer 7");
                    }
                    finally
                    {
                        UICamera.cameras.Clear();
                    }
                    Assert.IsTrue(UITools.FindCameraForLayer(5) == main, "without the UI camera");
                }
            }
            finally
            {
                UICamera.cameras.FreeStorage();
                TestPlatform.StopRendering();
            }
        }

        [Test]
        public void TheScreenSizeFollowsTheScreen()
        {
            int width = Screen.width, height = Screen.height;
            try
            {
                TestPlatform.SetScreenSize(300, 200);
                Assert.AreEqual(new Vector2(300, 200), UITools.ScreenSize, "the new size");
                Assert.AreEqual(new Vector2(300, 200), UITools.ScreenSizeCache, "kept");
                TestPlatform.SetScreenSize(200, 300);
                Assert.AreEqual(new Vector2(200, 300), UITools.ScreenSize, "turned");
            }
            finally
            {
                TestPlatform.SetScreenSize(width, height);
            }
            Assert.AreEqual(new Vector2(width, height), UITools.ScreenSize, "back");
        }
    }
}
