using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Roots, widgets and colliders built in code, and widget and panel depths.
    public class UIBuildingToolsTests
    {
        private static readonly int InterfaceLayer = LayerMask.NameToLayer("UI");

        // Destroys the roots the tools made (and every object left below them).
        private static void DestroyRoots()
        {
            foreach (UIRoot root in Object.FindObjectsOfType<UIRoot>())
                Object.DestroyImmediate(root.gameObject);
        }

        private static int Count<T>() where T : Object
        {
            return Object.FindObjectsOfType<T>().Length;
        }

        [Test]
        public void ARootPanelIsBuiltOnceWithItsCamera()
        {
            UIScene.AssertClean();
            Assert.AreEqual(0, Count<Camera>(), "an empty scene");
            try
            {
                UIPanel panel = UITools.CreateRootPanel(false);
                GameObject rootObject = panel.gameObject;
                Assert.IsTrue(rootObject.GetComponent<UIRoot>() != null, "the panel is on the root");
                Assert.AreEqual(InterfaceLayer, rootObject.layer, "the root's layer");
                Assert.AreEqual(UIRoot.Scaling.Flexible, rootObject.GetComponent<UIRoot>().scaling, "a flat root");
                Camera cam = rootObject.GetComponentInChildren<Camera>();
                Assert.IsTrue(cam != null && cam.transform.parent == rootObject.transform, "a child camera");
                Assert.AreEqual("Camera", cam.name, "named after its type");
                string settings = cam.orthographic + " " + cam.orthographicSize + " " + cam.nearClipPlane + ".." +
                                  cam.farClipPlane + " " + (int)cam.clearFlags + " " + cam.depth + " " + cam.cullingMask;
                Assert.AreEqual("True 1 -10..10 2 0 " + (1 << InterfaceLayer), settings, "the camera");
                Assert.IsTrue(cam.GetComponent<UICamera>() != null, "a UI camera");
                Assert.IsTrue(cam.GetComponent<AudioListener>() != null, "the scene's listener");

                int objects = Count<GameObject>();
                Assert.IsTrue(UITools.CreateRootPanel(false, InterfaceLayer) == panel, "found again on its layer");
                Assert.AreEqual(objects, Count<GameObject>(), "nothing new");

                UIPanel deep = UITools.CreateRootPanel(true, InterfaceLayer);
                Assert.IsTrue(deep.gameObject != rootObject, "a perspective root of its own");
                Camera deepCam = deep.GetComponentInChildren<Camera>();
                Assert.AreEqual("False 0.1..4 (0.0, 0.0, -700.0) " + UIRoot.Scaling.Constrained,
                                deepCam.orthographic + " " + deepCam.nearClipPlane + ".." + deepCam.farClipPlane + " " +
                                    deepCam.transform.localPosition + " " + deep.GetComponent<UIRoot>().scaling,
                                "the perspective camera");
                Assert.AreEqual(3, (int)deepCam.clearFlags, "drawn over the colour the first interface camera cleared");
                Assert.AreEqual(1f, deepCam.depth, "drawn after the first");
                Assert.AreEqual(1, Count<AudioListener>(), "one listener is enough");
            }
            finally
            {
                DestroyRoots();
            }
        }

        [Test]
        public void SceneCamerasLoseTheInterfaceLayer()
        {
            UIScene.AssertClean();
            using (Scratch scratch = new Scratch())
            {
                try
                {
                    Camera scene = scratch.Make("scene camera").AddComponent<Camera>();
                    scene.clearFlags = CameraClearFlags.Skybox;
                    scene.depth = 3;
                    scene.cullingMask = -1;
                    UIPanel panel = UITools.CreateRootPanel(false);
                    Camera cam = panel.GetComponentInChildren<Camera>();
                    Assert.AreEqual(3, (int)cam.clearFlags, "drawn over what the scene cleared");
                    Assert.AreEqual(4f, cam.depth, "one above the scene camera");
                    Assert.AreEqual(~(1 << InterfaceLayer), scene.cullingMask, "the scene camera lost the layer alone");

                    // A root asked for on the default layer takes it from the other cameras too.
                    UIPanel onDefault = UITools.CreateRootPanel(false, 0);
                    Assert.AreEqual(0, onDefault.gameObject.layer, "a root on the default layer");
                    Assert.AreEqual(~(1 << InterfaceLayer) & ~1, scene.cullingMask, "the scene camera lost the default layer");
                    Assert.AreEqual(1, onDefault.GetComponentInChildren<Camera>().cullingMask, "its camera draws that layer");
                }
                finally
                {
                    DestroyRoots();
                }
            }
        }

        [Test]
        public void AttachedHierarchiesGoUnderThePanel()
        {
            UIScene.AssertClean();
            using (Scratch scratch = new Scratch())
            {
                try
                {
                    scratch.Make("ears").AddComponent<AudioListener>();
                    GameObject loose = scratch.Make("loose");
                    GameObject looseChild = scratch.Make("loose child", loose);
                    loose.transform.localPosition = new Vector3(5, 6, 7);
                    loose.transform.localScale = new Vector3(3, 3, 3);
                    UIPanel panel = UITools.CreateRootPanel(looseChild.transform, false, -1);
                    Assert.AreEqual(1, Count<AudioListener>(), "no second listener");
                    Assert.IsTrue(loose.transform.parent == panel.transform, "the topmost object moved under the panel");
                    Assert.AreEqual(Vector3.zero, loose.transform.localPosition, "at its origin");
                    Assert.AreEqual(Vector3.one, loose.transform.localScale, "at unit scale");
                    Assert.AreEqual(InterfaceLayer + " " + InterfaceLayer, loose.layer + " " + looseChild.layer,
                                    "on the interface layer");

                    UIPanel second = UITools.CreateRootPanel(looseChild.transform, false, -1);
                    Assert.IsTrue(second != panel && second.gameObject == panel.gameObject,
                                  "under the root: a second panel on its topmost object");
                }
                finally
                {
                    DestroyRoots();
                }
            }
        }

        [Test]
        public void WidgetsComeAtTheNextFreeDepthWithFittedColliders()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject parent = scratch.Make("parent");
                parent.layer = 3;
                Assert.AreEqual(0, UITools.AddChildWidget<UIWidget>(scratch.Make("empty")).depth, "under an empty parent");
                scratch.Make("a", parent).AddComponent<UIWidget>().depth = 3;
                scratch.Make("b", parent).AddComponent<UIWidget>().depth = 7;
                UIWidget w = UITools.AddChildWidget<UIWidget>(parent);
                Assert.AreEqual("8 100x100 3 Widget", w.depth + " " + w.width + "x" + w.height + " " + w.gameObject.layer + " " + w.name,
                                "the new widget");

                GameObject ball = scratch.Make("ball");
                ball.AddComponent<UIWidget>();
                ball.AddComponent<SphereCollider>();
                UITools.AttachWidgetCollider(ball);
                Assert.IsTrue(ball.GetComponent<BoxCollider>() == null && ball.GetComponent<BoxCollider2D>() == null,
                              "another shape stays alone");

                UIWidget wide = scratch.Make("wide").AddComponent<UIWidget>();
                wide.width = 200;
                wide.height = 100;
                UITools.AttachWidgetCollider(wide.gameObject);
                BoxCollider box = wide.GetComponent<BoxCollider>();
                Assert.IsTrue(box != null, "a 3D box");
                Assert.AreEqual(Vector3.zero, box.center, "over the centred widget");
                Assert.AreEqual(new Vector3(200, 100, 0).ToString(), box.bounds.size.ToString(), "its size");
                Assert.IsTrue(wide.autoResizeBoxCollider, "refitted with the widget from now on");
                wide.Width = 300;
                Assert.AreEqual(new Vector3(300, 100, 0).ToString(), box.bounds.size.ToString(), "refitted");

                UIWidget half = scratch.Make("half").AddComponent<UIWidget>();
                half.drawRegion = new Vector4(0, 0, 0.5f, 1);
                UITools.AttachWidgetCollider(half.gameObject);
                BoxCollider halfBox = half.GetComponent<BoxCollider>();
                Assert.AreEqual(new Vector3(-25, 0, 0), halfBox.center, "over the drawn half");
                Assert.AreEqual(new Vector3(50, 100, 0).ToString(), halfBox.bounds.size.ToString(), "the half's size");

                GameObject group = scratch.Make("group");
                UIWidget inside = scratch.Make("inside", group).AddComponent<UIWidget>();
                inside.width = 40;
                inside.height = 20;
                inside.transform.localPosition = new Vector3(10, 0, 0);
                UITools.AttachWidgetCollider(group);
                BoxCollider groupBox = group.GetComponent<BoxCollider>();
                Assert.AreEqual(new Vector3(10, 0, 0), groupBox.center, "without a widget: over the widgets below");
                Assert.AreEqual(new Vector3(40, 20, 0).ToString(), groupBox.bounds.size.ToString(), "their size");
                UITools.AttachWidgetCollider(null);
                UITools.FitWidgetCollider(null);
            }
        }

        [Test]
        public void FreeAndEventDepthsOfSubtrees()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject go = scratch.Make("go");
                Assert.AreEqual(0, UITools.NextFreeDepth(go), "no widgets");
                Assert.AreEqual(0, UITools.MinEventDepth(go), "no widgets to rank");
                int[] depths = { 2, 5, 5 };
                List<UIWidget> made = new List<UIWidget>();
                foreach (int d in depths)
                {
                    UIWidget w = scratch.Make("w" + d, go).AddComponent<UIWidget>();
                    w.depth = d;
                    made.Add(w);
                }
                Assert.AreEqual(6, UITools.NextFreeDepth(go), "one past the largest");
                Assert.AreEqual(2, UITools.MinEventDepth(go), "the front-most below");
                foreach (UIWidget w in made)
                    w.enabled = false;
                Assert.AreEqual(int.MaxValue, UITools.MinEventDepth(go), "only disabled widgets below");

                UIWidget hit = scratch.Make("hit", go).AddComponent<UIWidget>();
                hit.depth = 9;
                hit.gameObject.AddComponent<BoxCollider>();
                Assert.AreEqual(6, UITools.NextFreeDepth(go, true), "a child with a collider is left out");
                Assert.AreEqual(10, UITools.NextFreeDepth(go, false), "unless asked");
                Assert.AreEqual(10, UITools.NextFreeDepth(hit.gameObject, true), "the object's own widget counts");
                Assert.AreEqual(9, UITools.MinEventDepth(hit.gameObject), "the object's own widget ranks it");
            }
        }

        private static string DepthsOf(params UIWidget[] widgets)
        {
            string s = "";
            foreach (UIWidget w in widgets)
                s += (s.Length > 0 ? " " : "") + w.depth;
            return s;
        }

        private static string DepthsOf(params UIPanel[] panels)
        {
            string s = "";
            foreach (UIPanel p in panels)
                s += (s.Length > 0 ? " " : "") + p.SortingDepth;
            return s;
        }

        [Test]
        public void ShiftingAndCompactingDepths()
        {
            UIScene.AssertClean();
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UIWidget a = UIScene.Widget<UIWidget>(scratch, "a", panel.gameObject, 4);
                UIWidget b = UIScene.Widget<UIWidget>(scratch, "b", panel.gameObject, 4);
                GameObject group = scratch.Make("group", panel.gameObject);
                UIWidget c = UIScene.Widget<UIWidget>(scratch, "c", group, 10);
                UIPanel nested = UIScene.Panel(scratch, "nested", group);
                UIWidget d = UIScene.Widget<UIWidget>(scratch, "d", nested.gameObject, 1);
                nested.SortingDepth = 1;
                UIScene.Frame();
                Assert.IsTrue(a.panel == panel && d.panel == nested, "the widgets found their panels");

                Assert.AreEqual(0, UITools.ShiftDepth(null, 5), "no object");
                Assert.AreEqual(0, UITools.ShiftDepth(scratch.Make("loose"), 5), "outside every panel");
                Assert.AreEqual(2, UITools.ShiftDepth(group, 5), "a plain object: widget depths");
                Assert.AreEqual("4 4 15 1", DepthsOf(a, b, c, d), "only the widgets of the panel above moved");

                UITools.CompactWidgetDepths(new[] { a, b, c });
                Assert.AreEqual("0 0 1", DepthsOf(a, b, c), "gaps closed, ties kept");

                UITools.RaiseToFront(a.gameObject);
                Assert.AreEqual("2 0 1 3", DepthsOf(a, b, c, d), "in front within its panel; the next panel numbered on");

                UIPanel p1 = UIScene.Panel(scratch, "p1"), p2 = UIScene.Panel(scratch, "p2");
                nested.gameObject.SetActive(false);
                UIPanel inactive = UIScene.Panel(scratch, "inactive", nested.gameObject);
                panel.SortingDepth = -3;
                nested.SortingDepth = 7;
                p1.SortingDepth = 7;
                p2.SortingDepth = 20;
                Assert.AreEqual(1, UITools.ShiftDepth(nested.gameObject, 2), "a panel: panel depths");
                Assert.AreEqual("9 2", DepthsOf(nested, inactive), "the inactive nested panel moved too");
                nested.SortingDepth = 7;
                inactive.SortingDepth = 7;
                nested.gameObject.SetActive(true);
                UITools.CompactPanelDepths();
                Assert.AreEqual("0 1 1 1 2", DepthsOf(panel, nested, inactive, p1, p2), "panel depths compacted");
            }
        }
    }
}
