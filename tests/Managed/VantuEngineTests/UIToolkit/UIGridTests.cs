using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class UIGridTests
    {
        private static string Positions(IEnumerable<Transform> list)
        {
            List<string> parts = new List<string>();
            foreach (Transform t in list)
                parts.Add(t.localPosition.x + "," + t.localPosition.y);
            return string.Join(" ", parts.ToArray());
        }

        private static List<Transform> Children(Transform t)
        {
            List<Transform> list = new List<Transform>();
            for (int i = 0; i < t.childCount; ++i)
                list.Add(t.GetChild(i));
            return list;
        }

        private static UICellGrid CellGrid(Scratch scratch, UIPanel panel, params string[] names)
        {
            GameObject go = scratch.Make("grid", panel.gameObject);
            UICellGrid grid = go.AddComponent<UICellGrid>();
            foreach (string name in names)
                scratch.Make(name, go);
            return grid;
        }

        // Rows, columns, a centred block, snapping with a zero cell width, sorting by name and
        // the old sorted flag.
        [Test]
        public void CellGridsPlaceTheirChildren()
        {
            object[,] cases = {
                // layout, line length, anchor, order, legacy sorted, start positions, expected
                { UICellGrid.Arrangement.Horizontal, 2, UIPivot.TopLeft, UICellGrid.SortMode.None, false, null,
                  "0,0 200,0 0,-200 200,-200 0,-400" },
                { UICellGrid.Arrangement.Vertical, 2, UIPivot.TopLeft, UICellGrid.SortMode.None, false, null,
                  "0,0 0,-200 200,0 200,-200 400,0" },
                { UICellGrid.Arrangement.Horizontal, 2, UIPivot.Center, UICellGrid.SortMode.None, false, null,
                  "-100,200 100,200 -100,0 100,0 -100,-200" },
                { UICellGrid.Arrangement.Horizontal, 0, UIPivot.TopLeft, UICellGrid.SortMode.None, true, null,
                  "800,0 600,0 400,0 200,0 0,0" },
                { UICellGrid.Arrangement.Horizontal, 0, UIPivot.TopLeft, UICellGrid.SortMode.ByY, true,
                  new[] { 9f, 0f, 4f, 3f, 2f }, "0,0 600,0 400,0 200,0 800,0" },
                { UICellGrid.Arrangement.SnapToCells, 2, UIPivot.TopLeft, UICellGrid.SortMode.ByX, false,
                  new[] { 130f, -270f, 90f, 99f, 1f }, "130,800 -270,-200 90,-200 99,0 1,-400" },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                using (Scratch scratch = new Scratch())
                {
                    UIPanel panel = UIScene.Panel(scratch, "panel");
                    UICellGrid grid = CellGrid(scratch, panel, "e", "d", "c", "b", "a");
                    grid.Layout = (UICellGrid.Arrangement)cases[i, 0];
                    grid.LineLength = (int)cases[i, 1];
                    grid.ContentAnchor = (UIPivot)cases[i, 2];
                    grid.OrderBy = (UICellGrid.SortMode)cases[i, 3];
                    grid.LegacySorted = (bool)cases[i, 4];
                    if (grid.Layout == UICellGrid.Arrangement.SnapToCells)
                        grid.CellSizeX = 0f;
                    float[] starts = (float[])cases[i, 5];
                    List<Transform> children = Children(grid.transform);
                    for (int c = 0; starts != null && c < children.Count; ++c)
                        children[c].localPosition = new Vector3(starts[c], -starts[(c + 1) % starts.Length] * 3f, 0f);
                    int repositioned = 0;
                    grid.RepositionedHandler = () => ++repositioned;
                    grid.LayOut();
                    Assert.AreEqual(cases[i, 6], Positions(children), "case " + i);
                    Assert.IsTrue(!grid.LegacySorted && repositioned == 1, "case " + i + ": converted and reported");
                    if ((bool)cases[i, 4])
                        Assert.AreEqual(i == 3 ? UICellGrid.SortMode.ByName : UICellGrid.SortMode.ByY, grid.OrderBy,
                                        "case " + i + ": the order kept or set");
                }
            }
        }

        // Children adopted and dropped, found by place, and laid out when the grid is enabled.
        [Test]
        public void CellGridsAdoptDropAndLayOutWhenEnabled()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UICellGrid grid = CellGrid(scratch, panel, "a", "b", "c");
                grid.CellSizeX = 10f;
                GameObject stray = scratch.Make("stray");
                stray.transform.localPosition = new Vector3(3f, 3f, 0f);
                grid.transform.GetChild(1).localPosition = new Vector3(55f, 0f, 0f);
                Assert.IsTrue(!grid.DropChild(stray.transform) && grid.transform.GetChild(1).localPosition.x == 55f,
                              "not a child: nothing laid out");
                grid.AdoptChild(stray.transform);
                Assert.IsTrue(stray.transform.parent == grid.transform && Positions(Children(grid.transform)) == "0,0 10,0 20,0 30,0",
                              "adopted and laid out: " + Positions(Children(grid.transform)));
                Assert.IsTrue(grid.ChildAt(3) == stray.transform && grid.ChildAt(4) == null && grid.PositionOf(stray.transform) == 3,
                              "found by place");
                Assert.IsTrue(grid.DropChild(grid.transform.GetChild(0)) && grid.transform.GetChild(1).localPosition.x == 0f,
                              "dropped: the rest close up");
                UIScene.Frame();
                Assert.IsTrue(!grid.enabled, "the start lays out once and stops");
                grid.transform.GetChild(2).localPosition = new Vector3(99f, 0f, 0f);
                grid.LayoutRequested = true;
                Assert.IsTrue(grid.enabled, "enabled by the request");
                UIScene.Frame();
                Assert.IsTrue(!grid.enabled && grid.transform.GetChild(2).localPosition.x == 20f, "laid out at the update");
            }
        }

        // Gliding children spring to their cells on real time, the anchor shifting their targets;
        // a child already in its cell is placed and shifted at once.
        [Test]
        public void GlidingChildrenSpringToTheirCells()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UICellGrid grid = CellGrid(scratch, panel, "a", "b", "c");
                UIScene.Frame();
                grid.Glide = true;
                grid.CellSizeX = 10f;
                grid.ContentAnchor = UIPivot.Center;
                List<Transform> children = Children(grid.transform);
                children[1].localPosition = children[2].localPosition = new Vector3(50f, 0f, 0f);
                grid.LayOut();
                UISpringMover b = children[1].GetComponent<UISpringMover>();
                Assert.IsTrue(children[0].GetComponent<UISpringMover>() == null && b != null && b.ignoreTimeScale &&
                                  b.updateScrollView && b.target == Vector3.zero,
                              "b springs to its shifted cell");
                Assert.AreEqual("-10,0 50,0 50,0", Positions(children), "not moved yet");
                UIScene.Frames(60);
                Assert.AreEqual("-10,0 0,0 10,0", Positions(children), "arrived");
            }
        }

        private static MaterialWidget Cell(Scratch scratch, GameObject parent, string name, int w, int h)
        {
            MaterialWidget widget = UIScene.Widget<MaterialWidget>(scratch, name, parent, 1);
            widget.width = w;
            widget.height = h;
            return widget;
        }

        private static string LeftTop(List<Transform> list)
        {
            List<string> parts = new List<string>();
            foreach (Transform t in list)
            {
                MaterialWidget w = t.GetComponent<MaterialWidget>();
                parts.Add((t.localPosition.x - w.width * 0.5f) + "," + (t.localPosition.y + w.height * 0.5f));
            }
            return string.Join(" ", parts.ToArray());
        }

        // Columns as wide as their widest cell, rows as tall as their tallest, with padding,
        // alignment inside the cell, growth upwards and a pivot for the whole block.
        [Test]
        public void VariableGridsFollowTheirCells()
        {
            object[,] cases = {
                // columns, widths, padding, cell alignment, growth, expected left,top of each cell
                { 0, new[] { 10, 20, 30 }, Vector2.zero, UIPivot.TopLeft, UIGrowDirection.Down, "0,0 10,0 30,0" },
                { 2, new[] { 10, 20, 30, 10, 20 }, Vector2.zero, UIPivot.TopLeft, UIGrowDirection.Down,
                  "0,0 30,0 0,-10 30,-10 0,-20" },
                { 2, new[] { 10, 20, 30, 10 }, Vector2.zero, UIPivot.TopLeft, UIGrowDirection.Down, "0,0 30,0 0,-10 30,-10" },
                { 0, new[] { 10, 10 }, new Vector2(5f, 5f), UIPivot.TopLeft, UIGrowDirection.Down, "5,-5 25,-5" },
                { 2, new[] { 10, 30, 20, 10 }, Vector2.zero, UIPivot.Center, UIGrowDirection.Down,
                  "5,0 20,0 0,-10 30,-10" },
                { 1, new[] { 10, 10 }, Vector2.zero, UIPivot.TopLeft, UIGrowDirection.Up, "0,10 0,20" },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                using (Scratch scratch = new Scratch())
                {
                    UIPanel panel = UIScene.Panel(scratch, "panel");
                    GameObject go = scratch.Make("grid", panel.gameObject);
                    UIVariableGrid grid = go.AddComponent<UIVariableGrid>();
                    grid.Columns = (int)cases[i, 0];
                    grid.Padding = (Vector2)cases[i, 2];
                    grid.CellAlignment = (UIPivot)cases[i, 3];
                    grid.Growth = (UIGrowDirection)cases[i, 4];
                    int[] widths = (int[])cases[i, 1];
                    for (int c = 0; c < widths.Length; ++c)
                        Cell(scratch, go, "cell" + c, widths[c], 10);
                    grid.Rearrange();
                    Assert.AreEqual(cases[i, 5], LeftTop(Children(go.transform)), "case " + i);
                }
            }
        }

        // The pivot step shifts every child, an inactive one left out of the arrangement too;
        // a request is not withdrawn by false and runs at the late update.
        [Test]
        public void VariableGridsShiftAllChildrenAndKeepRequests()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                GameObject go = scratch.Make("grid", panel.gameObject);
                UIVariableGrid grid = go.AddComponent<UIVariableGrid>();
                Cell(scratch, go, "a", 10, 10);
                Cell(scratch, go, "b", 20, 10);
                MaterialWidget off = Cell(scratch, go, "off", 40, 40);
                off.transform.localPosition = new Vector3(7f, 7f, 0f);
                off.gameObject.SetActive(false);
                grid.ContentAnchor = UIPivot.Center;
                int repositioned = 0;
                grid.RepositionedHandler = () => ++repositioned;
                UIScene.Frame();
                Assert.AreEqual("-10,0 5,0", Positions(new[] { go.transform.GetChild(0), go.transform.GetChild(1) }),
                                "centred on the grid");
                Assert.IsTrue(off.transform.localPosition == new Vector3(-8f, 12f, 0f) && !grid.enabled && repositioned == 1,
                              "the inactive child only shifted: " + off.transform.localPosition);
                grid.ContentAnchor = UIPivot.TopLeft;
                grid.LayoutRequested = true;
                grid.LayoutRequested = false;
                UIScene.Frame();
                Assert.IsTrue(repositioned == 2 && go.transform.GetChild(0).localPosition == new Vector3(5f, -5f, 0f),
                              "the request ran");
            }
        }

        // A caller runs the grid's start and sort itself: its own order is by name.
        [Test]
        public void ACallerStartsAndSortsAVariableGrid()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                GameObject go = scratch.Make("grid", panel.gameObject);
                UIVariableGrid grid = go.AddComponent<UIVariableGrid>();
                Cell(scratch, go, "b", 10, 10);
                Cell(scratch, go, "a", 20, 10);
                List<Transform> list = new List<Transform> { go.transform.GetChild(0), go.transform.GetChild(1) };
                grid.SortChildren(list);
                Assert.AreEqual("a b", list[0].name + " " + list[1].name, "sorted by name");
                grid.Sorting = UIVariableGrid.SortMode.Custom;
                grid.Start();
                Assert.IsTrue(!grid.enabled && LeftTop(Children(go.transform)) == "20,0 0,0",
                              "started: arranged in its own order, then off: " + LeftTop(Children(go.transform)));
            }
        }
    }

    public class UIRecyclingListTests
    {
        // A list of items under a scroll area whose region is 100 x 100 around the origin.
        private sealed class ListScene : IDisposable
        {
            public readonly Scratch scratch = new Scratch();
            public readonly UIPanel panel;
            public readonly UIScrollArea area;
            public readonly UIRecyclingList list;
            public readonly List<string> inits = new List<string>();

            public ListScene(UIScrollAxis axis, int items, bool withArea = true)
            {
                panel = UIScene.Panel(scratch, "area");
                panel.Clipping = UIPanel.ClippingMode.ConstrainOnly;
                panel.ClipRegion = new Vector4(0f, 0f, 100f, 100f);
                if (withArea)
                {
                    area = panel.gameObject.AddComponent<UIScrollArea>();
                    area.Axis = axis;
                }
                GameObject go = scratch.Make("list", panel.gameObject);
                for (int i = 0; i < items; ++i)
                    scratch.Make("item" + i, go).transform.localPosition = new Vector3(i * 7f, -i * 7f, 0f);
                list = go.AddComponent<UIRecyclingList>();
                list.HideFarItems = false;
                list.ItemInitHandler = (item, slot, real) => inits.Add(item.name + ":" + slot + ":" + real);
            }

            public Transform Item(int i)
            {
                return list.transform.GetChild(i);
            }

            public void Dispose()
            {
                scratch.Dispose();
            }
        }

        // An item more than half the band above the centre moves to the bottom and is filled
        // for an index ten lower; without an index range the list never stops.
        [Test]
        public void ItemsWrapToTheOtherEnd()
        {
            using (ListScene s = new ListScene(UIScrollAxis.Vertical, 10))
            {
                UIScene.Frame();
                Assert.AreEqual(new Vector3(0f, 400f, 0f), s.Item(6).localPosition, "item 6 wrapped above at start");
                Assert.IsTrue(s.inits.Contains("item0:0:0") && s.inits.Contains("item6:6:4") && s.inits.Count == 10,
                              "every item filled at start: " + string.Join(" ", s.inits.ToArray()));
                Assert.IsTrue(!s.area.KeepInside, "endless");
                s.inits.Clear();
                s.area.ShiftContentBy(new Vector3(0f, 150f, 0f));
                Assert.AreEqual(new Vector3(0f, -600f, 0f), s.Item(6).localPosition, "moved 1000 down");
                Assert.AreEqual("4:6:-6", string.Join(" ", s.inits.ToArray()), "filled for an index 10 lower");
            }
        }

        // A caller starts the list, refills an item and reports a clip move itself.
        [Test]
        public void ACallerStartsAndRefreshesTheList()
        {
            using (ListScene s = new ListScene(UIScrollAxis.Vertical, 10))
            {
                s.list.Start();
                Assert.IsTrue(s.inits.Count == 10 && s.Item(6).localPosition == new Vector3(0f, 400f, 0f), "started");
                s.inits.Clear();
                s.list.RefreshItem(s.Item(2), 7);
                Assert.AreEqual("item2:7:-2", string.Join(" ", s.inits.ToArray()), "an item refilled for its place");
                s.inits.Clear();
                s.list.transform.localPosition = new Vector3(0f, 150f, 0f);
                s.list.OnClipMoved(s.panel);
                Assert.AreEqual("4:6:-6", string.Join(" ", s.inits.ToArray()), "a clip move recycles");
            }
        }

        // With an index range the wrap past the last index is refused and the area starts
        // keeping its content inside.
        [Test]
        public void AnIndexRangeStopsTheWrapping()
        {
            using (ListScene s = new ListScene(UIScrollAxis.Horizontal, 10))
            {
                s.list.MaxIndex = 49;
                UIScene.Frame();
                Assert.IsTrue(s.area.KeepInside, "no index below 0 at the start");
                int highest = 0;
                bool endless = false;
                for (int step = 0; step < 60; ++step)
                {
                    s.area.ShiftContentBy(new Vector3(-100f, 0f, 0f));
                    endless |= !s.area.KeepInside;
                    foreach (Transform t in s.list.transform)
                        highest = Math.Max(highest, Mathf.RoundToInt(t.localPosition.x / 100f));
                }
                Assert.IsTrue(endless && highest == 49 && s.area.KeepInside, "stopped at 49: " + highest);
            }
        }

        // Far items are hidden around the clip region wherever it lies, not only when it is centred
        // on the panel's origin: (axis, the region's centre, a shift of the content, the places
        // of the items left active). The band is the region and one item each way beyond it.
        [Test]
        public void FarItemsAreHiddenAroundAnOffsetRegion()
        {
            object[,] cases = {
                { UIScrollAxis.Vertical, new Vector2(0f, 0f), 0f, "0 -100 100" },
                { UIScrollAxis.Vertical, new Vector2(0f, -300f), 0f, "-200 -300 -400" },
                { UIScrollAxis.Vertical, new Vector2(0f, -300f), 150f, "-400 -500" },
                { UIScrollAxis.Vertical, new Vector2(0f, 420f), 0f, "300 400 500" },
                { UIScrollAxis.Horizontal, new Vector2(250f, 0f), 0f, "200 300" },
                { UIScrollAxis.Horizontal, new Vector2(-560f, 0f), -40f, "-400 -500 -600" },
            };
            for (int row = 0; row < cases.GetLength(0); ++row)
            {
                using (ListScene s = new ListScene((UIScrollAxis)cases[row, 0], 10))
                {
                    bool horizontal = (UIScrollAxis)cases[row, 0] == UIScrollAxis.Horizontal;
                    Vector2 centre = (Vector2)cases[row, 1];
                    s.list.HideFarItems = true;
                    s.panel.ClipRegion = new Vector4(centre.x, centre.y, 100f, 100f);
                    UIScene.Frame();
                    float shift = (float)cases[row, 2];
                    if (shift != 0f)
                        s.area.ShiftContentBy(horizontal ? new Vector3(shift, 0f, 0f) : new Vector3(0f, shift, 0f));
                    List<float> active = new List<float>();
                    for (int i = 0; i < 10; ++i)
                        if (s.Item(i).gameObject.activeSelf)
                        {
                            Vector3 p = s.Item(i).localPosition;
                            active.Add(horizontal ? p.x : p.y);
                        }
                    List<string> shown = active.ConvertAll(v => Mathf.RoundToInt(v).ToString());
                    List<string> expected = new List<string>(((string)cases[row, 3]).Split(' '));
                    shown.Sort();
                    expected.Sort();
                    Assert.AreEqual(string.Join(" ", expected.ToArray()), string.Join(" ", shown.ToArray()),
                                    "row " + row + ": the items left active");
                }
            }
        }

        // An area on both axes gives no items; spacing of 0 or no area is reported once and does
        // nothing; a held item is never hidden.
        [Test]
        public void ListsWithoutALineOrAnAreaDoNothing()
        {
            using (ListScene s = new ListScene(UIScrollAxis.Both, 3))
            {
                UIScene.Frame();
                Assert.IsTrue(s.inits.Count == 0 && !s.area.KeepInside &&
                                  s.Item(2).localPosition == new Vector3(14f, -14f, 0f),
                              "nothing laid out");
            }
            foreach (bool withArea in new[] { false, true })
            {
                using (ListScene s = new ListScene(UIScrollAxis.Vertical, 3, withArea))
                {
                    s.list.ItemSpacing = 0;
                    List<string> lines = LogCapture.During(() =>
                    {
                        UIScene.Frame();
                        s.list.RecycleItems();
                    });
                    Assert.IsTrue(LogCapture.Count(lines, "E:") == 1 && s.inits.Count == 0 &&
                                      s.Item(2).localPosition == new Vector3(14f, -14f, 0f),
                                  "reported once: " + string.Join("|", lines.ToArray()));
                }
            }
            using (UIInputScene input = new UIInputScene())
            {
                using (ListScene s = new ListScene(UIScrollAxis.Vertical, 10))
                {
                    s.list.HideFarItems = true;
                    UICamera.GetTouch(0).pressed = s.Item(5).gameObject;
                    UIScene.Frame();
                    Assert.IsTrue(s.Item(5).gameObject.activeSelf && !s.Item(4).gameObject.activeSelf &&
                                      s.Item(0).gameObject.activeSelf && s.Item(1).gameObject.activeSelf,
                                  "far items hidden, the held one kept");
                }
            }
        }
    }
}
