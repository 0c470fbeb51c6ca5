using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class UIDropdownListTests
    {
        // A dropdown on the 64 x 64 control of a panel under a UI camera, with an atlas holding a
        // frame and a marker and a bitmap font of the given default size; every announced change
        // is logged with the value and whether Current was the list.
        private sealed class Dropdown : IDisposable
        {
            // The labels leave their settings in the shared text layout.
            private readonly LayoutSettings layout = new LayoutSettings();
            public readonly UIControlScene scene = new UIControlScene();
            public readonly UIDropdownList list;
            public readonly UISpriteData frameRecord = UIAtlases.Record("frame", 0, 0, 16, 16);
            public readonly UISpriteData markerRecord = UIAtlases.Record("marker", 16, 0, 8, 8);
            public readonly List<string> log = new List<string>();
            private readonly int oldTouchId = UICamera.currentTouchId;

            public Dropdown(int defaultSize = 16, int fontSize = 16, params string[] entries)
            {
                UISpriteAtlas atlas = UIAtlases.Make(scene.scratch, "atlas", frameRecord, markerRecord);
                UIBitmapFont font = UIFonts.Make(scene.scratch, "font",
                                                 UIFonts.Glyphs(defaultSize, 9, 10, "abcdefghij "));
                list = scene.Go.AddComponent<UIDropdownList>();
                list.SpriteAtlas = atlas;
                list.LabelBitmapFont = font;
                list.LabelFontSize = fontSize;
                list.FrameSprite = "frame";
                list.MarkerSprite = "marker";
                list.Animated = false;
                foreach (string e in entries.Length > 0 ? entries : new[] { "a", "b" })
                    list.AddEntry(e);
                UIEventCallback.Add(list.ChangeHandlers, () =>
                    log.Add(list.Value + (UIDropdownList.Current == list ? "" : "(not current)")));
            }

            public string Log()
            {
                string text = string.Join(" ", log.ToArray());
                log.Clear();
                return text;
            }

            public Transform ListObject
            {
                get { return scene.Go.transform.parent.Find(UIDropdownList.ListObjectName); }
            }

            public UITextLabel Label(int i)
            {
                return ListObject.Find(i.ToString()).GetComponent<UITextLabel>();
            }

            public UISprite Part(string sprite)
            {
                foreach (UISprite s in ListObject.GetComponentsInChildren<UISprite>())
                    if (s.SpriteName == sprite)
                        return s;
                return null;
            }

            public void Dispose()
            {
                UICamera.currentTouchId = oldTouchId;
                scene.Dispose();
                layout.Dispose();
            }
        }

        [Test]
        public void TheOpenListIsLaidOutFromTheFontAndTheSpacing()
        {
            object[][] cases = {
                // default size, font size, frame border (left, bottom), label ys, frame height, label x
                new object[] { 16, 16, 0, 0, "-4 -24", 44, 4f },
                new object[] { 16, 20, 0, 0, "-4 -28", 52, 4f },
                new object[] { 16, 12, 0, 0, "-4 -20", 36, 4f },
                new object[] { 0, 16, 0, 0, "-4 -8", 12, 4f },
                new object[] { 16, 16, 3, 5, "-4 -24", 54, 7f },
            };
            foreach (object[] c in cases)
            {
                string name = c[0] + "/" + c[1] + " border " + c[2] + "," + c[3];
                using (Dropdown d = new Dropdown((int)c[0], (int)c[1]))
                {
                    d.frameRecord.SetBorder((int)c[2], (int)c[3], 0, 0);
                    d.list.OpenList();
                    Assert.IsTrue(d.list.IsShown, name + ": open");
                    Assert.AreEqual((string)c[4], d.Label(0).transform.localPosition.y + " " +
                                    d.Label(1).transform.localPosition.y, name + ": label rows");
                    Assert.AreEqual((float)c[6], d.Label(0).transform.localPosition.x, name + ": label column");
                    UISprite frame = d.Part("frame");
                    Assert.AreEqual((int)c[5], frame.Height, name + ": frame height");
                    Assert.AreEqual((float)(int)c[3], frame.transform.localPosition.y, name + ": frame raised by its border");
                    Assert.AreEqual(new Vector3(-32f, -32f, 0f), d.ListObject.localPosition, name + ": hangs below the control");
                }
            }
        }

        [Test]
        public void AValueNotAmongTheEntriesBecomesNoneWithTheMarkerOnTheFirst()
        {
            using (Dropdown d = new Dropdown())
            {
                d.list.AddEntry("c", d.list);
                d.list.Value = "x";
                Assert.AreEqual("x", d.Log(), "a value is announced when set");
                Assert.IsTrue(d.list.ChosenData == null, "no data for a value outside the entries");
                d.list.OpenList();
                Assert.IsTrue(d.list.Value == null && d.Log() == "", "none, not announced");
                Assert.AreEqual(d.Label(0).transform.localPosition + new Vector3(0f, 0f, 1f),
                                d.Part("marker").transform.localPosition, "marker on the first entry");
                d.list.Value = "c";
                Assert.IsTrue(d.list.ChosenData == d.list, "the data of the chosen entry");
            }
        }

        // A caller moves the marker, chooses an entry and starts the opening tweens itself.
        [Test]
        public void ACallerMovesTheMarkerAndChoosesItself()
        {
            using (Dropdown d = new Dropdown())
            {
                d.list.OpenList();
                d.Log();
                d.list.MoveMarker(d.Label(1), true);
                Assert.IsTrue(d.list.GetMarkerPosition() == d.Part("marker").transform.localPosition &&
                                  d.list.GetMarkerPosition() == d.Label(1).transform.localPosition + new Vector3(0f, 0f, 1f),
                              "the marker on the second entry");
                d.list.ChooseEntry(d.Label(1), true);
                Assert.IsTrue(d.list.Value == "b" && d.Log() == "b", "chosen and announced");
                UISprite frame = d.Part("frame");
                Color c = frame.Color;
                d.list.FadeIn(frame);
                Assert.IsTrue(frame.Alpha == 0f && frame.GetComponent<UIColorTween>().to == c, "faded in from nothing");
                Vector3 at = d.Label(0).transform.localPosition;
                d.list.SlideIn(d.Label(0), false, -50f);
                d.list.FadeAndSlideIn(d.Label(1), true, -50f);
                Assert.IsTrue(d.Label(0).transform.localPosition == new Vector3(at.x, 0f, at.z) &&
                                  d.Label(1).transform.localPosition.y == -50f,
                              "slid in from the control or from the bottom");
                d.list.StretchIn(frame, false, 0f);
                Assert.IsTrue(frame.transform.localScale.y < 1f && frame.GetComponent<UIScaleTween>() != null,
                              "stretched in from one row");
            }
        }

        [Test]
        public void TheTriggerDecidesWhichClickOpens()
        {
            object[][] cases = {
                // trigger, touch id, message, opens
                new object[] { UIDropdownOpenTrigger.OnTap, -1, "OnClick", true },
                new object[] { UIDropdownOpenTrigger.OnRightClick, -1, "OnClick", false },
                new object[] { UIDropdownOpenTrigger.OnRightClick, -2, "OnClick", true },
                new object[] { UIDropdownOpenTrigger.OnDoubleClick, -1, "OnClick", false },
                new object[] { UIDropdownOpenTrigger.OnDoubleClick, -1, "OnDoubleClick", true },
                new object[] { UIDropdownOpenTrigger.OnTap, -1, "OnDoubleClick", false },
                new object[] { UIDropdownOpenTrigger.ByCodeOnly, -2, "OnClick", false },
            };
            foreach (object[] c in cases)
            {
                using (Dropdown d = new Dropdown())
                {
                    d.list.OpenTrigger = (UIDropdownOpenTrigger)c[0];
                    UICamera.currentTouchId = (int)c[1];
                    UIControlScene.Send(d.scene.Go, (string)c[2]);
                    Assert.AreEqual((bool)c[3], d.list.IsShown, c[0] + " " + c[1] + " " + c[2]);
                }
            }
        }

        [Test]
        public void PressChoosesReleaseClosesAndKeysMoveWithinTheEntries()
        {
            using (Dropdown d = new Dropdown(16, 16, "a", "b", "c"))
            {
                UIDirectionalFocus focus = d.scene.Go.AddComponent<UIDirectionalFocus>();
                d.list.Value = "a";
                d.Log();
                d.list.OpenList();
                Assert.IsTrue(!focus.enabled && d.list.HandlesKeys, "the list takes the keys while open");
                UIControlScene.Send(d.scene.Go, "OnKey", KeyCode.UpArrow);
                Assert.AreEqual("", d.Log(), "up on the first entry does nothing");
                UIControlScene.Send(d.scene.Go, "OnKey", KeyCode.DownArrow);
                UIControlScene.Send(d.scene.Go, "OnKey", KeyCode.DownArrow);
                UIControlScene.Send(d.scene.Go, "OnKey", KeyCode.DownArrow);
                Assert.AreEqual("b c", d.Log(), "down moves one entry, not past the last");
                Assert.AreEqual(d.Label(2).transform.localPosition + new Vector3(0f, 0f, 1f),
                                d.Part("marker").transform.localPosition, "the marker follows the keys");

                GameObject first = d.Label(0).gameObject;
                UIControlScene.Send(first, "OnPress", true);
                Assert.IsTrue(d.Log() == "a" && d.list.IsShown, "a press chooses at once and leaves it open");
                Assert.AreEqual(d.Label(0).transform.localPosition + new Vector3(0f, 0f, 1f),
                                d.Part("marker").transform.localPosition, "the marker jumps to the pressed entry");
                UIControlScene.Send(first, "OnPress", false);
                UIControlScene.Send(first, "OnClick");
                Assert.IsTrue(!d.list.IsShown && focus.enabled, "the release closes it and gives the keys back");

                d.list.OpenList();
                UIControlScene.Send(d.scene.Go, "OnKey", KeyCode.Escape);
                Assert.IsTrue(!d.list.IsShown, "escape closes");
                d.list.OpenList();
                UIControlScene.Send(d.scene.Go, "OnSelect", false);
                Assert.IsTrue(!d.list.IsShown, "losing the selection closes");
                d.list.OpenList();
                d.list.OpenList();
                Assert.IsTrue(!d.list.IsShown, "opening an open list closes it");
                d.list.OpenList();
                d.list.enabled = false;
                Assert.IsTrue(!d.list.IsShown, "disabling closes");
            }
        }

        [Test]
        public void AChangeMadeWhileAnnouncingIsNotAnnouncedAgain()
        {
            using (Dropdown d = new Dropdown())
            {
                UIEventCallback.Add(d.list.ChangeHandlers, () =>
                {
                    if (d.list.Value == "a")
                        d.list.Value = "b";
                });
                string legacy = "";
                d.list.LegacyCallback = v => legacy += v;
                d.list.Value = "a";
                Assert.AreEqual("a", d.Log(), "announced once");
                Assert.IsTrue(d.list.Value == "b" && legacy == "a", "the inner change stays, unannounced");
                Assert.IsTrue(UIDropdownList.Current == null, "Current is restored");
                d.list.Value = null;
                Assert.IsTrue(d.Log() == "" && legacy == "a", "none is not announced");
            }
        }

        [Test]
        public void MissingPiecesCloseInsteadOfOpening()
        {
            string[] missing = { "atlas", "font", "entries", "inactive", "marker record" };
            foreach (string m in missing)
            {
                using (Dropdown d = new Dropdown())
                {
                    if (m == "atlas")
                        d.list.SpriteAtlas = null;
                    else if (m == "font")
                        d.list.LabelBitmapFont = null;
                    else if (m == "entries")
                        d.list.ClearEntries();
                    else if (m == "inactive")
                        d.list.enabled = false;
                    else
                        d.list.MarkerSprite = "nothing";
                    d.list.OpenList();
                    if (m == "marker record")
                    {
                        Assert.IsTrue(d.list.IsShown && d.ListObject.Find("0") == null,
                                      "without a marker record the list stays built without labels");
                        continue;
                    }
                    Assert.IsTrue(!d.list.IsShown, "without " + m);
                }
            }
        }

        // A control at the top of the hierarchy that draws through its own panel still opens; the
        // list then hangs from the root.
        [Test]
        public void AControlWithoutAParentOpensAtTheRoot()
        {
            using (Dropdown d = new Dropdown())
            {
                d.scene.Go.transform.parent = null;
                d.scene.Go.AddComponent<UIPanel>();
                GameObject listObject = null;
                try
                {
                    d.list.OpenList();
                    foreach (UITextLabel l in VantuEngine.Object.FindObjectsOfType<UITextLabel>())
                        if (l.transform.parent != null && l.transform.parent.name == UIDropdownList.ListObjectName)
                            listObject = l.transform.parent.gameObject;
                    Assert.IsTrue(d.list.IsShown && listObject != null && listObject.transform.parent == null,
                                  "opened at the root");
                    Assert.IsTrue(d.list.HandlesKeys, "the list takes the keys");
                }
                finally
                {
                    if (listObject != null)
                        VantuEngine.Object.DestroyImmediate(listObject);
                }
            }
        }

        [Test]
        public void TheSideFollowsTheControlsHalfOfTheView()
        {
            object[][] cases = {
                // control y, side, above
                new object[] { 0f, UIDropdownSide.ByScreenHalf, false },
                new object[] { -40f, UIDropdownSide.ByScreenHalf, true },
                new object[] { -40f, UIDropdownSide.BelowControl, false },
                new object[] { 0f, UIDropdownSide.AboveControl, true },
            };
            foreach (object[] c in cases)
            {
                using (Dropdown d = new Dropdown())
                {
                    d.scene.Go.transform.localPosition = new Vector3(0f, (float)c[0], 0f);
                    d.list.OpenSide = (UIDropdownSide)c[1];
                    d.list.OpenList();
                    float top = (float)c[0] + 32f, bottom = (float)c[0] - 32f;
                    // The list is 44 high: above, its bottom edge meets the control's top.
                    float expected = (bool)c[2] ? top + 44f : bottom;
                    Assert.AreEqual(expected, d.ListObject.localPosition.y, c[0] + " " + c[1]);
                }
            }
        }

        [Test]
        public void TheFontSettersKeepOneFont()
        {
            using (Dropdown d = new Dropdown())
            {
                Font dynamic = UILabels.BoxFont();
                d.list.EntryFont = dynamic;
                Assert.IsTrue(d.list.LabelBitmapFont == null && d.list.EntryFont == dynamic, "the engine font replaces");
                Assert.AreEqual("16 1", d.list.EntryFontSize + " " + d.list.EntryFontScale, "a dynamic font is not scaled");
                UIBitmapFont bitmap = UIFonts.Make(d.scene.scratch, "other", UIFonts.Glyphs(32, 9, 10, "a"));
                d.list.EntryFont = bitmap;
                Assert.IsTrue(d.list.LabelDynamicFont == null && d.list.EntryFont == bitmap, "the bitmap font replaces");
                Assert.AreEqual("32 0.5", d.list.EntryFontSize + " " + d.list.EntryFontScale, "scaled to the label size");
                d.list.EntryFont = d.list;
                Assert.IsTrue(d.list.EntryFont == bitmap, "anything else changes nothing");
                VantuEngine.Object.DestroyImmediate(dynamic);
            }
        }

        // Editing keeps one of the two label fonts, the one assigned after the recorded choice.
        [Test]
        public void ValidationKeepsTheFontAssignedLast()
        {
            using (Dropdown d = new Dropdown())
            {
                Font engineFont = UILabels.BoxFont();
                UIBitmapFont bitmap = d.list.LabelBitmapFont;
                UIBitmapFont dynamicAsset = UIFonts.Make(d.scene.scratch, "dynamic asset", UIFonts.Glyphs(16, 9, 10, "a"));
                dynamicAsset.dynamicFont = engineFont;
                dynamicAsset.dynamicFontSize = 20;
                dynamicAsset.dynamicFontStyle = FontStyle.Bold;
                object[][] cases = {
                    // bitmap font, dynamic font, UseDynamicFont before → kept, UseDynamicFont after
                    new object[] { bitmap, engineFont, false, "dynamic", true },
                    new object[] { bitmap, engineFont, true, "bitmap", false },
                    new object[] { null, engineFont, true, "dynamic", true },
                    new object[] { bitmap, null, true, "bitmap", false },
                    new object[] { null, null, false, "none", true },
                    new object[] { dynamicAsset, engineFont, true, "dynamic", true },
                };
                foreach (object[] c in cases)
                {
                    d.list.LabelBitmapFont = (UIBitmapFont)c[0];
                    d.list.LabelDynamicFont = (Font)c[1];
                    d.list.UseDynamicFont = (bool)c[2];
                    d.list.gameObject.SendMessage("OnValidate");
                    string kept = d.list.LabelBitmapFont != null ? "bitmap" : d.list.LabelDynamicFont != null ? "dynamic" : "none";
                    string what = (c[0] == null ? "-" : ((UIBitmapFont)c[0]).name) + " " + (c[1] != null) + " " + c[2];
                    Assert.AreEqual(c[3] + " " + c[4], kept + " " + d.list.UseDynamicFont, what);
                    Assert.IsTrue(d.list.LabelBitmapFont == null || d.list.LabelDynamicFont == null, "one font: " + what);
                }
                Assert.AreEqual("20 Bold", d.list.LabelFontSize + " " + d.list.LabelFontStyle,
                                "a dynamic font asset gives its engine font, size and style");
                Assert.IsTrue(d.list.LabelDynamicFont == engineFont, "its engine font");
                VantuEngine.Object.DestroyImmediate(engineFont);
            }
        }
    }
}
