using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameProfile;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameScreens
{
    public class HintPopupTests
    {
        private static HintEntry Hint(string id, int pages, bool native)
        {
            HintEntry hint = new HintEntry { id = id, useNativeAlert = native, pages = new HintPage[pages] };
            for (int i = 0; i < pages; i++)
                hint.pages[i] = new HintPage { title = id + ".title" + i, text = id + ".text" + i };
            return hint;
        }

        private static HintPopup Popup(ScreensFixture s, ScreenRoot root)
        {
            return s.Screen<HintPopup>(root, p =>
            {
                p.persistentRoot = root;
                p.titleLabel = s.Label("Title", p);
                p.textLabel = s.Label("Text", p);
                p.pictureWidget = s.Child("Picture", p).AddComponent<UITextureWidget>();
                p.nextButton = s.Button("Next", p);
                p.previousButton = s.Button("Previous", p);
                p.CloseButton = s.Button("Close", p);
            });
        }

        private static SaveManager Saves(ProfileFixture profile)
        {
            return profile.Profile(null).saveManager;
        }

        [Test]
        public void TryShowOffersAHintOnlyWhereItShould()
        {
            using (ProfileFixture profile = new ProfileFixture())
            using (ScreensFixture s = new ScreensFixture())
            {
                SaveManager saves = Saves(profile);
                saves.ApplyAndSaveDefault("seen");
                // Hint, only once; then the answer and whether it waits for its scene.
                object[][] rows =
                {
                    new object[] { null, true, false, false },
                    new object[] { Hint("", 2, false), true, false, false },
                    new object[] { Hint("none", 0, false), true, false, false },
                    new object[] { Hint("seen", 2, false), true, false, false },
                    new object[] { Hint("seen", 2, false), false, true, true },
                    new object[] { Hint("new", 1, false), true, true, true },
                    new object[] { Hint("alert", 1, true), true, true, false },
                    new object[] { Hint("bare alert", 0, true), true, true, false },
                };
                foreach (object[] row in rows)
                {
                    HintEntry hint = (HintEntry)row[0];
                    string what = (hint != null ? "'" + hint.id + "'" : "null") + ", only once " + row[1];
                    HintPopup.pendingHints.Clear();
                    bool shown = false;
                    StartupFixture.Logged(() => shown = HintPopup.TryShow(hint, (bool)row[1]));
                    Assert.AreEqual(row[2], shown, what + ": shown");
                    Assert.AreEqual(row[3], HintPopup.pendingHints.Count == 1, what + ": waits for its popup");
                }
                Assert.IsTrue(saves.HasPlayerEntry("alert") && saves.HasPlayerEntry("bare alert") && !saves.HasPlayerEntry("new"),
                              "an alert is seen once shown, a popup hint not yet");
                Assert.IsTrue(!HintPopup.TryShow(Hint("alert", 1, true), true), "a seen alert is not offered again");
            }
        }

        [Test]
        public void PagesStepBetweenTheEnds()
        {
            using (ScreensFixture s = new ScreensFixture())
            {
                HintPopup.pendingHints.Add(Hint("three", 3, false));
                HintPopup.pendingHints.Add(Hint("one", 1, false));
                HintPopup three = Popup(s, s.Root("Three", 0)), one = Popup(s, s.Root("One", 0));
                StartupFixture.Step(1);
                Assert.IsTrue(!one.nextButton.gameObject.activeSelf && !one.previousButton.gameObject.activeSelf, "one page: no page buttons");
                Assert.AreEqual("one.title0", one.titleLabel.text, "its page");
                // Button pressed; then the page, next and previous interactive.
                object[][] steps =
                {
                    new object[] { null, 0, true, false },
                    new object[] { "previous", 0, true, false },
                    new object[] { "next", 1, true, true },
                    new object[] { "next", 2, false, true },
                    new object[] { "other", 2, false, true },
                    new object[] { "previous", 1, true, true },
                };
                foreach (object[] step in steps)
                {
                    string button = (string)step[0];
                    if (button == "next")
                        three.OnPageButton(three.nextButton.gameObject);
                    else if (button == "previous" && three.previousButton.IsEnabled)
                        three.OnPageButton(three.previousButton.gameObject);
                    else if (button == "other")
                        three.OnPageButton(three.gameObject);
                    string what = "after " + (button ?? "start");
                    Assert.AreEqual(step[1], three.pageIndex, what + ": page");
                    Assert.AreEqual("three.title" + step[1], three.titleLabel.text, what + ": title");
                    Assert.AreEqual("three.text" + step[1], three.textLabel.text, what + ": text");
                    Assert.IsTrue(three.nextButton.IsEnabled == (bool)step[2] && three.previousButton.IsEnabled == (bool)step[3],
                                  what + ": next and previous");
                }
            }
        }

        [Test]
        public void HintsOfOneFrameStackAndEachCloseMarksItsHintOnce()
        {
            string[] ways = { "Close", "Hide", "Destroy" };
            foreach (string way in ways)
                using (ProfileFixture profile = new ProfileFixture())
                using (ScreensFixture s = new ScreensFixture())
                {
                    SaveManager saves = Saves(profile);
                    HintEntry first = Hint("first", 2, false), second = Hint("second", 2, false);
                    StartupFixture.Logged(() => HintPopup.TryShow(first, true));
                    StartupFixture.Logged(() => HintPopup.TryShow(second, true));
                    ScreenRoot a = s.Root("First", 5), b = s.Root("Second", 5);
                    HintPopup pa = Popup(s, a), pb = Popup(s, b);
                    pa.Show();
                    pb.Show();
                    StartupFixture.Step(1);
                    Assert.IsTrue(pa.entry == first && pb.entry == second && a.panel.sortingDepth == 6 && b.panel.sortingDepth == 5,
                                  way + ": the first offered on top");
                    if (way == "Close")
                        pa.OnCloseClicked(pa.CloseButton.gameObject);
                    else if (way == "Hide")
                        pa.Hide();
                    else
                        Object.DestroyImmediate(a.gameObject);
                    pa.Close();
                    Assert.AreEqual("hint first", ScreensFixture.Heard(), way + ": one broadcast");
                    Assert.IsTrue(saves.HasPlayerEntry("first") && !saves.HasPlayerEntry("second"), way + ": only the closed one is seen");
                    HintPopup.pendingHints.Clear();
                    bool again = false;
                    StartupFixture.Logged(() => again = HintPopup.TryShow(second, true));
                    Assert.IsTrue(again && !HintPopup.TryShow(first, true), way + ": the one never closed is offered again");
                }
        }

        [Test]
        public void TheCatalogueListsItsEntriesInTheOlderOrder()
        {
            using (ScreensFixture s = new ScreensFixture())
            {
                HintCatalog.Instance = null;
                HintCatalog catalog = s.f.Woken<HintCatalog>("Hints", c =>
                {
                    string[] fields = { "hint0", "hint1", "firstLevelHint", "hintA", "hintB", "hintC", "hint6", "hint7",
                                        "hint8", "hint9", "hint10", "hint11", "hint12", "hint13" };
                    foreach (string field in fields)
                        typeof(HintCatalog).GetField(field).SetValue(c, new HintEntry { id = field });
                });
                HintCatalog second = s.f.Woken<HintCatalog>("Hints again", null);
                Assert.IsTrue(HintCatalog.Instance == catalog && second == null, "one catalogue");
                List<string> ids = new List<string>();
                foreach (HintEntry entry in catalog.AllHints)
                    ids.Add(entry.id);
                Assert.AreEqual("hint1,firstLevelHint,hintA,hintB,hintC,hint6,hint7,hint8,hint9,hint10,hint0,hint11,hint12,hint13",
                                string.Join(",", ids.ToArray()), "the fourteen in order");
            }
        }
    }
}
