using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameScreens
{
    public class MessagePopupTests
    {
        private static MessageDefinition Definition(string key, int buttons, bool closable, bool closeOnLast)
        {
            MessageDefinition d = new MessageDefinition { key = key, title = "title." + key, text = "text." + key,
                                                          closable = closable, closeOnLastButton = closeOnLast };
            d.buttons = new LocalizedText[buttons];
            for (int i = 0; i < buttons; i++)
                d.buttons[i] = "button" + i;
            return d;
        }

        // A message popup on a root of the depth, with a close button and a button prefab.
        private static MessagePopup Popup(ScreensFixture s, ScreenRoot root, GameObject buttonPrefab)
        {
            return s.Screen<MessagePopup>(root, p =>
            {
                p.titleLabel = s.Label("Title", p);
                p.textLabel = s.Label("Text", p);
                p.buttonGrid = s.Child("Grid", p).AddComponent<UICellGrid>();
                p.CloseButton = s.Button("Close", p);
                p.buttonPrefab = buttonPrefab;
            });
        }

        private static GameObject ButtonPrefab(ScreensFixture s)
        {
            GameObject prefab = s.f.Prefab("Button");
            prefab.AddComponent<BoxCollider>();
            new GameObject("Label").transform.parent = prefab.transform;
            prefab.transform.GetChild(0).gameObject.AddComponent<UITextLabel>();
            return prefab;
        }

        [Test]
        public void TheCatalogueFindsTheFirstOfAKeyAndKeepsTheFirstCatalogue()
        {
            using (ScreensFixture s = new ScreensFixture())
            {
                MessageCatalog.instance = null;
                MessageCatalog first = s.f.Woken<MessageCatalog>("Messages", c => c.messages = new[] {
                    Definition("a", 1, true, true), Definition("b", 2, true, true), Definition("a", 3, true, true), null });
                MessageCatalog second = s.f.Woken<MessageCatalog>("Messages again", null);
                Assert.IsTrue(MessageCatalog.Instance == first && second == null, "the first stays, the second went at once");
                Assert.AreEqual(1, first.Find("a").buttons.Length, "the first of two with the key");
                Assert.IsTrue(first.Find("c") == null && first.Find(null) == null, "an unknown key and null give nothing");
            }
        }

        [Test]
        public void AMissingMessageShowsNothing()
        {
            using (ScreensFixture s = new ScreensFixture())
            {
                MessageCatalog.instance = null;
                List<string> lines = StartupFixture.Logged(() => MessagePopup.Show("limit", null));
                Assert.IsTrue(MessagePopup.pendingRequests.Count == 0 && StartupFixture.Count(lines, "limit") == 1,
                              "no catalogue: logged, nothing pending");
                s.f.Woken<MessageCatalog>("Messages", c => c.messages = new[] { Definition("a", 1, true, true) });
                lines = StartupFixture.Logged(() => MessagePopup.Show("limit", new object[] { 3 }));
                Assert.IsTrue(MessagePopup.pendingRequests.Count == 0 && StartupFixture.Count(lines, "limit") == 1,
                              "an unknown key: logged, nothing pending");
                StartupFixture.Logged(() => MessagePopup.Show("a", null));
                Assert.IsTrue(MessagePopup.pendingRequests.Count == 1 && MessagePopup.pendingRequests[0].definition.key == "a",
                              "a known key waits for its scene");
            }
        }

        [Test]
        public void TwoMessagesInOneFrameStackWithTheFirstOnTop()
        {
            using (ScreensFixture s = new ScreensFixture())
            {
                GameObject prefab = ButtonPrefab(s);
                MessagePopup.pendingRequests.Add(new MessageRequest { definition = Definition("first", 1, true, true) });
                MessagePopup.pendingRequests.Add(new MessageRequest { definition = Definition("second", 0, true, true) });
                ScreenRoot a = s.Root("First scene", 10), b = s.Root("Second scene", 10);
                MessagePopup pa = Popup(s, a, prefab), pb = Popup(s, b, prefab);
                StartupFixture.Step(1);
                Assert.IsTrue(pa.definition.key == "first" && pb.definition.key == "second", "in the order asked");
                Assert.IsTrue(a.panel.sortingDepth == 11 && b.panel.sortingDepth == 10, "the first above the second");
                Assert.IsTrue(pa.titleLabel.text == "title.first" && pa.textLabel.text == "text.first", "title and text");
                Assert.IsTrue(pb.Buttons == null && MessagePopup.pendingRequests.Count == 0, "no buttons, nothing left");
            }
        }

        [Test]
        public void ButtonsBroadcastTheirPositionAndOnlyTheLastCloses()
        {
            // Buttons, close on the last, the button pressed; then what was heard and whether it closed.
            object[][] rows =
            {
                new object[] { 3, true, 2, "button m 2 open", true },
                new object[] { 3, true, 0, "button m 0 open", false },
                new object[] { 3, false, 2, "button m 2 open", false },
                new object[] { 1, true, 0, "button m 0 open", true },
                new object[] { 2, true, -1, "button m -1 open", false },
            };
            foreach (object[] row in rows)
                using (ScreensFixture s = new ScreensFixture())
                {
                    string what = row[0] + " buttons, close " + row[1] + ", press " + row[2];
                    MessagePopup.pendingRequests.Add(new MessageRequest { definition = Definition("m", (int)row[0], true, (bool)row[1]) });
                    MessagePopup popup = Popup(s, s.Root("Scene", 0), ButtonPrefab(s));
                    StartupFixture.Step(1);
                    popup.Show();
                    GameObject[] buttons = popup.buttonObjects;
                    Assert.IsTrue(popup.Buttons == buttons, what + ": the property reads the field");
                    Assert.AreEqual((int)row[0], buttons.Length, what + ": one per label");
                    for (int i = 0; i < buttons.Length; i++)
                    {
                        UITextLabel label = GameUtils.FirstInChildren<UITextLabel>(buttons[i]);
                        Assert.IsTrue(label.text == "button" + i && buttons[i].transform.parent == popup.buttonGrid.transform,
                                      what + ": button " + i + " labelled by its position, in the grid");
                    }
                    int pressed = (int)row[2];
                    popup.OnButton(pressed >= 0 ? buttons[pressed] : popup.gameObject);
                    Assert.AreEqual(row[3], ScreensFixture.Heard(), what + ": broadcast before any close");
                    Assert.AreEqual(row[4], popup.closed, what + ": closed");
                    Assert.AreEqual((bool)row[4], popup.Buttons == null, what + ": buttons removed with the close");
                }
        }

        [Test]
        public void ClosabilityAndArgumentsComeFromTheDefinition()
        {
            using (ScreensFixture s = new ScreensFixture())
            {
                s.texts.table["text.m"] = "Wait %1 minutes";
                MessageDefinition closed = Definition("m", 1, false, true);
                MessagePopup.pendingRequests.Add(new MessageRequest { definition = closed, arguments = new object[] { 5 } });
                MessagePopup.pendingRequests.Add(new MessageRequest { definition = Definition("m", 1, true, true), arguments = new object[0] });
                MessagePopup locked = Popup(s, s.Root("Scene", 0), ButtonPrefab(s)), open = Popup(s, s.Root("Other", 0), ButtonPrefab(s));
                StartupFixture.Step(1);
                Assert.IsTrue(!locked.CloseButton.gameObject.activeSelf && !locked.closeButtonsEnabled, "not closable: no close control");
                Assert.IsTrue(open.CloseButton.gameObject.activeSelf && open.closeButtonsEnabled, "closable: its close control");
                Assert.AreEqual("Wait 5 minutes", locked.textLabel.text, "formatted with the arguments");
                Assert.AreEqual("Wait %1 minutes", open.textLabel.text, "no arguments: the plain text");
            }
        }

        [Test]
        public void APopupWithNothingPendingClosesItself()
        {
            using (ScreensFixture s = new ScreensFixture())
            {
                ScreenRoot root = s.Root("Scene", 0);
                MessagePopup popup = Popup(s, root, ButtonPrefab(s));
                HintPopup hint = s.Screen<HintPopup>(s.Root("Hint scene", 0), null);
                StartupFixture.Step(2);
                Assert.IsTrue(root == null && popup == null, "the message scene's root went");
                Assert.IsTrue(hint == null, "and the hint's");
            }
        }
    }
}
