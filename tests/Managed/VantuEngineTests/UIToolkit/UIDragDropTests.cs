using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    // An item whose drag state a test can read.
    public class ProbeDraggableItem : UIDraggableItem
    {
        public int drops;

        public bool Dragging
        {
            get { return dragging; }
        }

        public override void AfterDrop()
        {
            ++drops;
        }
    }

    // Two cell-grid lists under one panel, the second a drop target through its grid object, and
    // a drag layer; each item is a 20 x 20 widget with a box collider. One screen pixel is one unit.
    public sealed class DragListScene : System.IDisposable
    {
        public readonly UIInputScene input = new UIInputScene();
        public readonly UIPanel panel;
        public readonly UICellGrid first, second;
        public readonly UIDropTarget target;
        public readonly GameObject layer, outside;
        public readonly List<ProbeDraggableItem> items = new List<ProbeDraggableItem>();

        public DragListScene()
        {
            panel = UIScene.Panel(input.scratch, "panel");
            first = Grid("first", -40f);
            second = Grid("second", 40f);
            GameObject holder = input.scratch.Make("drop zone", panel.gameObject);
            holder.AddComponent<BoxCollider>();
            target = holder.AddComponent<UIDropTarget>();
            target.ReparentTarget = second.transform;
            layer = input.scratch.Make("drag layer", panel.gameObject);
            layer.AddComponent<UIDragLayer>();
            outside = input.scratch.Make("outside", panel.gameObject);
            for (int i = 0; i < 3; ++i)
            {
                MaterialWidget w = UIScene.Widget<MaterialWidget>(input.scratch, "item " + i, first.gameObject, 1);
                w.width = 20;
                w.height = 20;
                w.gameObject.AddComponent<BoxCollider>();
                items.Add(w.gameObject.AddComponent<ProbeDraggableItem>());
            }
            Frame();
        }

        private UICellGrid Grid(string name, float x)
        {
            GameObject go = input.scratch.Make(name, panel.gameObject);
            go.transform.localPosition = new Vector3(x, 0f, 0f);
            UICellGrid grid = go.AddComponent<UICellGrid>();
            grid.Layout = UICellGrid.Arrangement.Vertical;
            grid.CellSizeX = 30f;
            grid.CellSizeY = 30f;
            return grid;
        }

        public static void Frame()
        {
            TestPlatform.FrameStep(0.02f);
        }

        // The UI camera's touch 0 as it reports a drag that moved by (dx, dy) in all.
        public static void Touch(float dx, float dy)
        {
            UICamera.currentScheme = UICamera.ControlScheme.Touch;
            UICamera.currentTouchId = 0;
            UICamera.currentTouch = new UICamera.MouseOrTouch();
            UICamera.currentTouch.totalDelta = new Vector2(dx, dy);
        }

        // The release over an object, as the UI camera sends it: the touch's record names the
        // object under the finger while the hovered object is still the one of an earlier event.
        public static void Release(GameObject item, GameObject over)
        {
            UICamera.currentTouchId = 0;
            if (UICamera.currentTouch == null)
                UICamera.currentTouch = new UICamera.MouseOrTouch();
            UICamera.currentTouch.current = over;
            UICamera.hoveredObject = item;
            UIControlScene.Send(item, "OnDragEnd");
            UIControlScene.Send(item, "OnPress", false);
        }

        public static string Positions(Transform list)
        {
            List<string> parts = new List<string>();
            for (int i = 0; i < list.childCount; ++i)
            {
                Transform t = list.GetChild(i);
                parts.Add(t.name + "@" + t.localPosition.y);
            }
            return string.Join(" ", parts.ToArray());
        }

        public void Dispose()
        {
            UICamera.hoveredObject = null;
            input.Dispose();
            UIDragLayer.Root = null;
        }
    }

    public class UIDragDropTests
    {
        [Test]
        public void RestrictionsDecideByTheFirstMovement()
        {
            object[,] cases = {
                // restriction, total move x, y, starts
                { UIDragRestriction.Horizontal, 10f, 3f, true },
                { UIDragRestriction.Horizontal, 3f, 10f, false },
                { UIDragRestriction.Horizontal, 5f, 5f, true },
                { UIDragRestriction.Vertical, 3f, 10f, true },
                { UIDragRestriction.Vertical, 10f, 3f, false },
                { UIDragRestriction.Vertical, 5f, 5f, true },
                { UIDragRestriction.None, 0f, 9f, true },
                { UIDragRestriction.PressAndHold, 10f, 10f, false },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                using (DragListScene scene = new DragListScene())
                {
                    ProbeDraggableItem item = scene.items[0];
                    item.Restriction = (UIDragRestriction)cases[i, 0];
                    DragListScene.Touch((float)cases[i, 1], (float)cases[i, 2]);
                    UIControlScene.Send(item.gameObject, "OnDragStart");
                    Assert.AreEqual((bool)cases[i, 3], item.Dragging, "case " + i);
                    Assert.AreEqual((bool)cases[i, 3], item.transform.parent == scene.layer.transform,
                                    "lifted onto the drag layer, case " + i);
                }
            }
        }

        [Test]
        public void PressAndHoldStartsAfterTheDelayUnlessReleased()
        {
            using (DragListScene scene = new DragListScene())
            {
                ProbeDraggableItem held = scene.items[0], let = scene.items[1];
                held.Restriction = let.Restriction = UIDragRestriction.PressAndHold;
                DragListScene.Touch(0f, 0f);
                UIControlScene.Send(held.gameObject, "OnPress", true);
                UIControlScene.Send(let.gameObject, "OnPress", true);
                TestPlatform.FrameStep(0.6f);
                Assert.IsTrue(!(held.Dragging), "not yet after 0.6 s");
                UIControlScene.Send(let.gameObject, "OnPress", false);
                TestPlatform.FrameStep(0.5f);
                Assert.IsTrue(held.Dragging, "started without any movement after 1.1 s");
                TestPlatform.FrameStep(1f);
                Assert.IsTrue(!(let.Dragging), "released before the delay");
            }
        }

        [Test]
        public void DropsGoIntoATargetOrBackWithTheListsLaidOut()
        {
            using (DragListScene scene = new DragListScene())
            {
                Assert.AreEqual("item 0@0 item 1@-30 item 2@-60", DragListScene.Positions(scene.first.transform), "item 00 item 130 item 260");
                ProbeDraggableItem item = scene.items[0];
                DragListScene.Touch(5f, 0f);
                UIControlScene.Send(item.gameObject, "OnDragStart");
                Vector3 lifted = item.transform.localPosition;
                UIControlScene.Send(item.gameObject, "OnDrag", new Vector2(7f, -3f));
                Assert.AreEqual(new Vector3(7f, -3f, 0f), item.transform.localPosition - lifted,
                                "moved by the delta (no root: one unit a pixel)");
                Assert.IsTrue(!(item.collider.enabled), "not clickable while dragged");
                DragListScene.Frame();
                Assert.AreEqual("item 1@0 item 2@-30", DragListScene.Positions(scene.first.transform),
                                "the gap closed");

                // Another touch's release is not this drag's.
                UICamera.currentTouchId = 3;
                UIControlScene.Send(item.gameObject, "OnDragEnd");
                Assert.IsTrue(item.Dragging, "another touch");

                Vector3 p = item.transform.localPosition;
                item.transform.localPosition = new Vector3(p.x, p.y, 5f);
                DragListScene.Release(item.gameObject, scene.target.gameObject);
                Assert.AreEqual(scene.second.transform, item.transform.parent, "into the re-parent target");
                Assert.AreEqual(0f, item.transform.localPosition.z, "at local z 0");
                Assert.IsTrue(item.collider.enabled, "clickable again");
                Assert.AreEqual(1, item.drops, "after-drop hook");
                DragListScene.Frame();
                Assert.AreEqual("item 0@0", DragListScene.Positions(scene.second.transform), "item 00");

                // Dropped on an object that is no target, or on nothing: back where it came from.
                GameObject[] surfaces = { scene.outside, null };
                foreach (GameObject surface in surfaces)
                {
                    ProbeDraggableItem other = scene.items[1];
                    DragListScene.Touch(5f, 0f);
                    UIControlScene.Send(other.gameObject, "OnDragStart");
                    DragListScene.Frame();
                    Assert.AreEqual("item 2@0", DragListScene.Positions(scene.first.transform), "item 20");
                    DragListScene.Release(other.gameObject, surface);
                    Assert.AreEqual(scene.first.transform, other.transform.parent, "back, " + surface);
                    DragListScene.Frame();
                    Assert.AreEqual(2, scene.first.transform.childCount, "2");
                    Assert.AreEqual(new Vector3(0f, -30f, 0f), other.transform.localPosition - Vector3.zero,
                                    "laid out again below the other, " + surface);
                }
            }
        }

        [Test]
        public void ACopyIsDraggedAndDestroyedOnRelease()
        {
            using (DragListScene scene = new DragListScene())
            {
                ProbeDraggableItem item = scene.items[2];
                item.DragACopy = true;
                DragListScene.Touch(5f, 0f);
                UIControlScene.Send(item.gameObject, "OnDragStart");
                GameObject copy = UICamera.currentTouch.dragged;
                Assert.IsTrue(copy != null && copy != item.gameObject, "the touch drags the copy");
                Assert.AreEqual(scene.layer.transform, copy.transform.parent, "the copy is lifted");
                Assert.AreEqual(scene.first.transform, item.transform.parent, "the source stays");
                Assert.IsTrue(!(item.Dragging), "the source itself is not dragged");
                UIControlScene.Send(copy, "OnDrag", new Vector2(4f, 4f));
                DragListScene.Release(copy, scene.target.gameObject);
                DragListScene.Frame();
                Assert.IsTrue(copy == null, "destroyed on release");
                Assert.AreEqual(0, scene.second.transform.childCount, "nothing dropped");
                Assert.AreEqual(3, scene.first.transform.childCount, "3");
            }
        }

        [Test]
        public void ButtonsAreDisabledAndScrollingWaitsForTheEndOfTheReleaseFrame()
        {
            using (DragListScene scene = new DragListScene())
            {
                ProbeDraggableItem item = scene.items[0];
                UIClickButton button = item.gameObject.AddComponent<UIClickButton>();
                UIScrollForwarder forwarder = item.gameObject.AddComponent<UIScrollForwarder>();
                Object.DestroyImmediate(item);
                item = button.gameObject.AddComponent<ProbeDraggableItem>();
                DragListScene.Frame();
                DragListScene.Touch(5f, 0f);
                UIControlScene.Send(item.gameObject, "OnDragStart");
                Assert.IsTrue(!(button.IsEnabled), "the button is off while dragged");
                Assert.IsTrue(!(button.collider.enabled), "and so its collider");
                Assert.IsTrue(!(forwarder.enabled), "the list does not scroll while dragging");
                DragListScene.Release(item.gameObject, null);
                Assert.IsTrue(button.IsEnabled, "on after the drop");
                Assert.IsTrue(!(forwarder.enabled), "still off in the release frame");
                DragListScene.Frame();
                Assert.IsTrue(forwarder.enabled, "on after the end of the frame");
            }
        }

        [Test]
        public void TheDragLayerIsClearedOnlyByItself()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject a = scratch.Make("a"), b = scratch.Make("b");
                a.AddComponent<UIDragLayer>();
                b.AddComponent<UIDragLayer>();
                Assert.AreEqual(b.transform, UIDragLayer.Root, "b.transform");
                a.SetActive(false);
                Assert.AreEqual(b.transform, UIDragLayer.Root, "another layer's disable");
                b.SetActive(false);
                Assert.IsTrue(UIDragLayer.Root == null, "cleared by its own layer");
            }
        }
    }
}
