using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    public class UIScreenFitTests
    {
        private static bool Near(Vector3 a, Vector3 b)
        {
            return (a - b).magnitude < 1e-2f;
        }

        private static MaterialWidget Box(UIInputScene scene, string name, GameObject parent, int w, int h)
        {
            MaterialWidget widget = UIScene.Widget<MaterialWidget>(scene.scratch, name, parent, 0);
            widget.width = w;
            widget.height = h;
            return widget;
        }

        // Each style against a container widget; sizes with a ratio of nothing are skipped.
        [Test]
        public void FittersSizeWidgetsToContainerWidgets()
        {
            object[,] cases = {
                // style, relative size, initial size, padding, container w, h, start w, h, fitted w, h
                { UISizeFitter.Style.Horizontal, new Vector2(0.5f, 1), Vector2.one, new Vector2(4, 2), 400, 300, 50, 60, 196, 60 },
                { UISizeFitter.Style.Vertical, new Vector2(1, 0.5f), Vector2.one, Vector2.zero, 400, 300, 50, 60, 50, 150 },
                { UISizeFitter.Style.Both, Vector2.one, Vector2.one, new Vector2(2, 2), 400, 300, 50, 60, 398, 298 },
                { UISizeFitter.Style.ByHeight, new Vector2(2, 1), Vector2.one, Vector2.zero, 400, 300, 50, 60, 600, 300 },
                { UISizeFitter.Style.FitKeepRatio, Vector2.one, new Vector2(4, 3), Vector2.zero, 1000, 500, 50, 60, 667, 500 },
                { UISizeFitter.Style.FillKeepRatio, Vector2.one, new Vector2(4, 3), Vector2.zero, 1000, 500, 50, 60, 1000, 750 },
                { UISizeFitter.Style.FitKeepRatio, Vector2.one, new Vector2(4, 0), Vector2.zero, 1000, 500, 50, 60, 50, 60 },
                { UISizeFitter.Style.FillKeepRatio, Vector2.one, new Vector2(4, 3), Vector2.zero, 1000, 0, 50, 60, 50, 60 },
                { UISizeFitter.Style.FillKeepRatio, Vector2.one, new Vector2(4, 3), Vector2.zero, 0, 600, 50, 60, 800, 600 },
                { UISizeFitter.Style.None, Vector2.one, Vector2.one, Vector2.zero, 400, 300, 50, 60, 50, 60 },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                using (UIInputScene scene = new UIInputScene())
                {
                    UIPanel panel = UIScene.Panel(scene.scratch, "panel");
                    MaterialWidget container = Box(scene, "container", panel.gameObject, (int)cases[i, 4], (int)cases[i, 5]);
                    MaterialWidget fitted = Box(scene, "fitted", panel.gameObject, (int)cases[i, 6], (int)cases[i, 7]);
                    UISizeFitter fitter = fitted.gameObject.AddComponent<UISizeFitter>();
                    fitter.style = (UISizeFitter.Style)cases[i, 0];
                    fitter.relativeSize = (Vector2)cases[i, 1];
                    fitter.initialSize = (Vector2)cases[i, 2];
                    fitter.borderPadding = (Vector2)cases[i, 3];
                    fitter.container = container.gameObject;
                    UIScene.Frame();
                    string size = fitted.width + "x" + fitted.height;
                    Assert.AreEqual(cases[i, 8] + "x" + cases[i, 9], size, "case " + i);
                    Assert.IsTrue(fitted.transform.localScale == Vector3.one, "case " + i + ": scale one");
                    // A skipped fit keeps trying; the others stop after fitting once.
                    bool fits = fitter.style != UISizeFitter.Style.None &&
                                !(fitted.width == (int)cases[i, 6] && fitted.height == (int)cases[i, 7]);
                    Assert.AreEqual(!fits, fitter.enabled, "case " + i + ": run once");
                }
            }
        }

        // The other containers: a clipping panel's area, a plain panel's screen in root units,
        // another object's widgets, and the camera's pixels (with the root's adjustment); a panel
        // is fitted through its clip region and a plain object through its scale.
        [Test]
        public void FittersUsePanelsContentAndCameras()
        {
            using (UIInputScene scene = new UIInputScene())
            {
                UIPanel clip = UIScene.Panel(scene.scratch, "clip");
                clip.clipping = UIPanel.ClippingMode.SoftClip;
                clip.ClipRegion = new Vector4(0, 0, 80, 40);
                UIPanel fittedPanel = UIScene.Panel(scene.scratch, "fitted panel");
                fittedPanel.clipping = UIPanel.ClippingMode.SoftClip;
                fittedPanel.ClipRegion = new Vector4(5, 5, 10, 10);
                UISizeFitter toClip = fittedPanel.gameObject.AddComponent<UISizeFitter>();
                toClip.style = UISizeFitter.Style.Both;
                toClip.container = clip.gameObject;

                GameObject content = scene.scratch.Make("content");
                UIPanel contentPanel = UIScene.Panel(scene.scratch, "content panel", content);
                Box(scene, "piece", contentPanel.gameObject, 30, 20).transform.localPosition = new Vector3(15, 0, 0);
                GameObject plain = scene.scratch.Make("plain");
                plain.transform.localScale = new Vector3(1, 1, 7);
                UISizeFitter toContent = plain.AddComponent<UISizeFitter>();
                toContent.style = UISizeFitter.Style.Both;
                toContent.container = content;

                GameObject screenWide = scene.scratch.Make("screen wide");
                UISizeFitter toCamera = screenWide.AddComponent<UISizeFitter>();
                toCamera.style = UISizeFitter.Style.Both;
                toCamera.uiCamera = scene.camera;
                UIScene.Frame();
                Assert.IsTrue(fittedPanel.ClipRegion == new Vector4(5, 5, 80, 40), "the clip region: " + fittedPanel.ClipRegion);
                Assert.IsTrue(plain.transform.localScale == new Vector3(30, 20, 7), "the content's bounds: " +
                                                                                    plain.transform.localScale);
                Assert.IsTrue(screenWide.transform.localScale == new Vector3(128, 128, 1), "the camera's pixels");

                // Under a root that is 320 high on this 128-pixel screen, the pixels grow by 2.5,
                // and a plain panel spans the screen in root units.
                GameObject root = scene.scratch.Make("root");
                root.AddComponent<UIRoot>();
                GameObject underRoot = scene.scratch.Make("under root", root);
                UISizeFitter rooted = underRoot.AddComponent<UISizeFitter>();
                rooted.style = UISizeFitter.Style.Both;
                rooted.uiCamera = scene.camera;
                UIPanel open = UIScene.Panel(scene.scratch, "open", root);
                GameObject inRoot = scene.scratch.Make("in root", root);
                UISizeFitter toOpen = inRoot.AddComponent<UISizeFitter>();
                toOpen.style = UISizeFitter.Style.Both;
                toOpen.container = open.gameObject;
                UIScene.Frame();
                Assert.IsTrue(underRoot.transform.localScale == new Vector3(320, 320, 1), "adjusted: " +
                                                                                       underRoot.transform.localScale);
                Assert.IsTrue(inRoot.transform.localScale == new Vector3(320, 320, 1), "the root's screen: " +
                                                                                    inRoot.transform.localScale);
                Assert.IsTrue(toOpen.containerRect == new Rect(-160, -160, 320, 320), "centred on the panel");

                // The fitters stopped after fitting and fit again after the screen changes.
                Assert.IsTrue(!toCamera.enabled && !toContent.enabled, "stopped");
                TestPlatform.SetScreenSize(128, 64);
                UIScene.Frames(2);
                Assert.IsTrue(inRoot.transform.localScale == new Vector3(640, 320, 1), "again after the change: " +
                                                                                    inRoot.transform.localScale);
                Assert.IsTrue(!toOpen.enabled, "without being enabled again");
            }
        }

        // Each side of a camera's pixels, a widget and a panel, with the offsets.
        [Test]
        public void AnchorsPinObjectsToSidesOfTheirContainers()
        {
            object[,] cases = {
                // container kind, side, relative offset, pixel offset, expected world point
                { "camera", UIAnchorSide.TopRight, Vector2.zero, new Vector2(-10, -10), new Vector3(54, 54, 3) },
                { "camera", UIAnchorSide.BottomLeft, Vector2.zero, Vector2.zero, new Vector3(-64, -64, 3) },
                { "camera", UIAnchorSide.Left, Vector2.zero, Vector2.zero, new Vector3(-64, 0, 3) },
                { "camera", UIAnchorSide.Bottom, Vector2.zero, Vector2.zero, new Vector3(0, -64, 3) },
                { "widget", UIAnchorSide.Center, new Vector2(0.5f, 0), Vector2.zero, new Vector3(60, 10, 3) },
                { "widget", UIAnchorSide.Top, Vector2.zero, new Vector2(0, 2), new Vector3(10, 32, 3) },
                { "widget", UIAnchorSide.Right, Vector2.zero, Vector2.zero, new Vector3(60, 10, 3) },
                { "widget", UIAnchorSide.TopLeft, new Vector2(0, -0.5f), Vector2.zero, new Vector3(-40, 10, 3) },
                { "clip", UIAnchorSide.BottomRight, Vector2.zero, Vector2.zero, new Vector3(40, -20, 3) },
                { "content", UIAnchorSide.Right, Vector2.zero, Vector2.zero, new Vector3(30, 0, 3) },
                { "none", UIAnchorSide.Right, Vector2.zero, Vector2.zero, new Vector3(1, 2, 3) },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                using (UIInputScene scene = new UIInputScene())
                {
                    string kind = (string)cases[i, 0];
                    GameObject container = null;
                    if (kind == "widget")
                    {
                        UIPanel panel = UIScene.Panel(scene.scratch, "panel");
                        MaterialWidget w = Box(scene, "w", panel.gameObject, 100, 40);
                        w.transform.localPosition = new Vector3(10, 10, 0);
                        container = w.gameObject;
                    }
                    else if (kind == "clip")
                    {
                        UIPanel clip = UIScene.Panel(scene.scratch, "clip");
                        clip.clipping = UIPanel.ClippingMode.SoftClip;
                        clip.ClipRegion = new Vector4(0, 0, 80, 40);
                        container = clip.gameObject;
                    }
                    else if (kind == "content")
                    {
                        container = scene.scratch.Make("content");
                        UIPanel inner = UIScene.Panel(scene.scratch, "inner", container);
                        Box(scene, "piece", inner.gameObject, 60, 20);
                    }
                    GameObject pinned = scene.scratch.Make("pinned");
                    pinned.transform.position = new Vector3(1, 2, 3);
                    UIScreenAnchor anchor = pinned.AddComponent<UIScreenAnchor>();
                    anchor.side = (UIAnchorSide)cases[i, 1];
                    anchor.relativeOffset = (Vector2)cases[i, 2];
                    anchor.pixelOffset = (Vector2)cases[i, 3];
                    anchor.container = container;
                    anchor.uiCamera = kind == "camera" ? scene.camera : null;
                    if (kind == "none")
                    {
                        pinned.layer = 12;
                        scene.camera.cullingMask = ~(1 << 12);
                    }
                    UIScene.Frame();
                    Assert.IsTrue(Near((Vector3)cases[i, 4], pinned.transform.position),
                                  "case " + i + ": " + pinned.transform.position);
                }
            }
        }

        [Test]
        public void AnchorsPlaceAgainAfterScreenChanges()
        {
            using (UIInputScene scene = new UIInputScene())
            {
                GameObject root = scene.scratch.Make("root");
                root.AddComponent<UIRoot>();
                UIPanel open = UIScene.Panel(scene.scratch, "open", root);
                GameObject pinned = scene.scratch.Make("pinned", root);
                UIScreenAnchor anchor = pinned.AddComponent<UIScreenAnchor>();
                anchor.side = UIAnchorSide.TopRight;
                anchor.container = open.gameObject;
                UIScene.Frame();
                Assert.IsTrue(Near(open.transform.TransformPoint(new Vector3(160, 160, 0)), pinned.transform.position),
                              "the corner of the root's screen");
                Assert.IsTrue(!anchor.enabled, "stopped");
                TestPlatform.SetScreenSize(256, 128);
                UIScene.Frames(2);
                Assert.IsTrue(Near(open.transform.TransformPoint(new Vector3(320, 160, 0)), pinned.transform.position),
                              "placed again: " + open.transform.InverseTransformPoint(pinned.transform.position));
                Assert.IsTrue(!anchor.enabled, "without being enabled again");

                // A screen of no height gives no rectangle: the place and the fitted size stay.
                GameObject sized = scene.scratch.Make("sized", root);
                sized.transform.localScale = new Vector3(4, 4, 1);
                UISizeFitter fitter = sized.AddComponent<UISizeFitter>();
                fitter.style = UISizeFitter.Style.Both;
                fitter.container = open.gameObject;
                Vector3 placed = pinned.transform.position;
                TestPlatform.SetScreenSize(256, 0);
                UIScene.Frames(2);
                Assert.IsTrue(pinned.transform.position == placed, "the anchor stays: " + pinned.transform.position);
                Assert.IsTrue(sized.transform.localScale == new Vector3(4, 4, 1), "the fitted scale stays: " +
                                                                                  sized.transform.localScale);
            }
        }
    }
}
