using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class CollectionScreenTests
    {
        // A collection of two colour groups with two characters each (the first of each owned),
        // one tab per group, cell, card and upgrade prefabs and a tagged scene camera.
        private sealed class Collection : IDisposable
        {
            public readonly CharacterRig r = new CharacterRig();
            public readonly CollectionScreen screen;
            public readonly ElementType red;
            public readonly ElementType blue;
            public readonly Camera sceneCamera;
            public readonly List<ItemReward> characters = new List<ItemReward>();

            public Collection(ElementType initial, bool withTutorial, bool seen)
            {
                red = r.Colors("Red", Color.red);
                blue = r.Colors("Blue", Color.blue);
                foreach (ElementType colors in new[] { red, blue })
                    for (int i = 0; i < 2; i++)
                    {
                        ItemReward item = r.Character(colors.name + i, colors, new[] { 1, 2 }, 100);
                        foreach (TeamLevelEntry e in item.target.levelTable)
                            e.requirements = new[] { new LevelRequirement { resource = 0, amount = 1 } };
                        characters.Add(item);
                        if (i == 0)
                            r.m.Data.AddItemRecord(item, 1);
                    }
                r.m.boot.characterGroups = new[] { Group(red, 0), Group(blue, 2) };
                GameObject camera = r.m.startup.Object("SceneCamera");
                camera.tag = "MainCamera";
                sceneCamera = camera.AddComponent<Camera>();

                GameObject cellPrefab = r.m.startup.Prefab("CellPrefab");
                CollectionCell cell = r.Cell(cellPrefab);
                GameObject groupPrefab = r.m.startup.Prefab("GroupPrefab");
                groupPrefab.AddComponent<UICellGrid>();
                GameObject cardPrefab = r.m.startup.Prefab("CardPrefab");
                cardPrefab.AddComponent<CharacterCardPopup>().Modal = false;
                GameObject upgradePrefab = r.m.startup.Prefab("UpgradePrefab");
                upgradePrefab.AddComponent<CharacterUpgradeScreen>().Modal = false;

                GameObject go = CharacterRig.Child(r.root, "Collection");
                go.SetActive(false);
                screen = go.AddComponent<CollectionScreen>();
                screen.Modal = false;
                screen.cellPrefab = cell;
                screen.groupPrefab = groupPrefab;
                screen.cardPopupPrefab = cardPrefab.transform;
                screen.upgradeScreenPrefab = upgradePrefab.transform;
                screen.initialGroup = initial;
                screen.cameraTags = new List<string> { "MainCamera" };
                GameObject view = CharacterRig.Child(go, "View");
                view.AddComponent<UIPanel>();
                screen.scrollArea = view.AddComponent<UIScrollArea>();
                screen.groupGrid = CharacterRig.Child(view, "Groups").AddComponent<UICellGrid>();
                screen.CloseButton = CharacterRig.Child(go, "Close").transform;
                screen.tabHighlightTween = CharacterRig.Widget<UISprite>(go, "TabBar").gameObject.AddComponent<UIColorTween>();
                screen.tabs = new[] { Tab(go, red), Tab(go, blue) };
                if (withTutorial)
                {
                    TipTrigger trigger = CharacterRig.Child(go, "Tutorial").AddComponent<TipTrigger>();
                    trigger.enabled = false;
                    trigger.tip = new TipRecord { id = "collection" };
                    if (seen)
                        r.m.persons.saveManager.ApplyAndSaveDefault("collection");
                }
                go.SetActive(true);
            }

            private CharacterGroup Group(ElementType key, int first)
            {
                return new CharacterGroup { key = key, cells = new[] {
                    new CollectionCellRecord { character = characters[first].target, portraitSpriteName = "p" + first },
                    new CollectionCellRecord { character = characters[first + 1].target, portraitSpriteName = "p" + (first + 1) } } };
            }

            private static CollectionTab Tab(GameObject parent, ElementType group)
            {
                GameObject button = CharacterRig.Child(parent, "Tab" + group.name);
                button.AddComponent<UISprite>();
                button.AddComponent<TabColorSlot>().slot = 1;
                GameObject badge = CharacterRig.Child(parent, "Badge" + group.name);
                CharacterRig.Widget<UITextLabel>(badge, "Count");
                return new CollectionTab { button = button, group = group, badge = badge.transform,
                                           marker = CharacterRig.Widget<UISprite>(parent, "Marker" + group.name) };
            }

            public CollectionCellRecord Record(int group, int index)
            {
                return r.m.boot.characterGroups[group].cells[index];
            }

            public void Dispose()
            {
                if (screen != null)
                    Object.DestroyImmediate(screen.gameObject);
                r.Dispose();
            }
        }

        [Test]
        public void ShowingBuildsTheCellsWhateverTheInitialGroup()
        {
            foreach (bool withInitial in new[] { false, true })
                using (Collection c = new Collection(null, false, false))
                {
                    if (withInitial)
                        c.screen.initialGroup = c.red;
                    c.r.m.Data.AddToCounter(0, 1);
                    c.screen.Show();
                    string what = withInitial ? "initial group" : "no initial group";
                    Assert.IsTrue(!c.sceneCamera.enabled, what + ": the scene's camera is off");
                    for (int g = 0; g < 2; g++)
                        for (int i = 0; i < 2; i++)
                        {
                            CollectionCellRecord record = c.Record(g, i);
                            Assert.IsTrue(record.view != null, what + ": cell " + g + "," + i);
                            Assert.AreEqual(i == 0, record.entry != null, what + ": owned " + g + "," + i);
                            Assert.AreEqual(i == 0, record.view.upgradeBadge.enabled, what + ": upgrade badge " + g + "," + i);
                        }
                    Assert.IsTrue(c.screen.tabs[0].badge.gameObject.activeSelf && c.screen.tabs[1].badge.gameObject.activeSelf,
                                  what + ": one upgradeable character in each group");
                    Assert.AreEqual("1", c.screen.tabs[0].badge.GetComponentInChildren<UITextLabel>().Text, what + ": badge count");
                }
        }

        [Test]
        public void TabsSelectTheirGroupOnce()
        {
            using (Collection c = new Collection(null, false, false))
            {
                c.screen.initialGroup = c.red;
                c.screen.Show();
                List<string> logged = StartupFixture.Logged(() => c.screen.SelectGroup(c.red));
                Assert.AreEqual(0, StartupFixture.Count(logged, CollectionScreen.SelectPrefix), "the selected group's tab does nothing");
                logged = StartupFixture.Logged(() => c.screen.SelectGroup(c.blue));
                Assert.AreEqual(1, StartupFixture.Count(logged, CollectionScreen.SelectPrefix + "Blue"), "another tab selects its group");
                Assert.IsTrue(c.screen.currentGroup == c.blue, "current");
                Assert.IsTrue(c.screen.FindTab(c.blue) == c.screen.tabs[1], "the tab of a group");
                Assert.IsTrue(c.screen.FindTab(c.r.Colors("Green", Color.green)) == null, "no tab for a group without one");
            }
        }

        [Test]
        public void TabBrightnessFollowsTheTutorial()
        {
            // tutorial, seen; brightness of the unselected tab.
            var cases = new[] {
                new { tutorial = false, seen = false, other = 0.5f },
                new { tutorial = true, seen = false, other = 1f },
                new { tutorial = true, seen = true, other = 0.5f },
            };
            foreach (var k in cases)
                using (Collection c = new Collection(null, k.tutorial, k.seen))
                {
                    c.screen.initialGroup = c.red;
                    c.screen.Show();
                    string what = "tutorial " + k.tutorial + ", seen " + k.seen;
                    Assert.AreEqual(new Color(1f, 0f, 0f, 1f), c.screen.tabs[0].button.GetComponent<UIWidget>().Color, what + ": selected tab");
                    Assert.AreEqual(new Color(0f, 0f, k.other, 1f), c.screen.tabs[1].button.GetComponent<UIWidget>().Color, what + ": other tab");
                    Assert.AreEqual(new Color(k.other, k.other, k.other, 1f), c.screen.tabs[1].marker.Color, what + ": other marker");
                }
        }

        [Test]
        public void CellsOpenOnePopupAndLockedCellsNone()
        {
            using (Collection c = new Collection(null, false, false))
            {
                c.screen.initialGroup = c.red;
                c.screen.Show();
                CollectionCell owned = c.Record(0, 0).view;
                CollectionCell locked = c.Record(0, 1).view;
                UIEventCallback.ExecuteList(locked.openCardButton.ClickHandlers);
                UIEventCallback.ExecuteList(locked.openUpgradeButton.ClickHandlers);
                Assert.IsTrue(c.screen.openCard == null && c.screen.openUpgradeScreen == null, "a locked cell opens nothing");
                UIEventCallback.ExecuteList(owned.openCardButton.ClickHandlers);
                Assert.IsTrue(c.screen.openCard != null && c.screen.openCard.Entry == c.Record(0, 0).entry, "the card of the owned cell");
                CharacterCardPopup card = c.screen.openCard;
                UIEventCallback.ExecuteList(owned.openUpgradeButton.ClickHandlers);
                UIEventCallback.ExecuteList(owned.openCardButton.ClickHandlers);
                Assert.IsTrue(c.screen.openUpgradeScreen == null && c.screen.openCard == card, "a second tap opens nothing");
                Object.DestroyImmediate(card.gameObject);
                UIEventCallback.ExecuteList(owned.openUpgradeButton.ClickHandlers);
                Assert.IsTrue(c.screen.openUpgradeScreen != null, "once the card is gone the upgrade screen opens");
                Object.DestroyImmediate(c.screen.openUpgradeScreen.gameObject);
            }
        }

        [Test]
        public void ScrollingSelectsTheNearestGroupAndChangesRefreshTheCells()
        {
            using (Collection c = new Collection(null, false, false))
            {
                c.screen.initialGroup = c.red;
                c.screen.Show();
                c.r.m.boot.characterGroups[0].container.localPosition = new Vector3(0f, 0f, 0f);
                c.r.m.boot.characterGroups[1].container.localPosition = new Vector3(300f, 0f, 0f);
                c.screen.scrollArea.transform.localPosition = new Vector3(-280f, 0f, 0f);
                StartupFixture.Step(1);
                Assert.IsTrue(c.screen.currentGroup == c.blue, "the group nearest the centre is selected");
                Assert.AreEqual(new Color(0f, 0f, 1f, 1f), c.screen.tabs[1].button.GetComponent<UIWidget>().Color, "and its tab lit");

                CollectionCell cell = c.Record(0, 0).view;
                Assert.IsTrue(!cell.upgradeBadge.enabled, "nothing to upgrade with");
                c.r.m.Data.AddToCounter(0, 1);
                c.screen.OnPlayerDataChanged(null);
                Assert.IsTrue(cell.upgradeBadge.enabled && c.screen.tabs[0].badge.gameObject.activeSelf, "items bought: badges on");
                c.r.m.Data.Upgrade(c.Record(0, 0).entry);
                Assert.AreEqual("2", cell.levelLabel.Text, "the upgrade message refreshes the cell");
                Assert.IsTrue(!cell.upgradeBadge.enabled && !c.screen.tabs[0].badge.gameObject.activeSelf, "and the badges");
            }
        }

        [Test]
        public void TheSceneBehindComesBackHoweverTheCollectionEnds()
        {
            // Closed through its close button's path, closed plainly, destroyed while shown.
            foreach (string how in new[] { "click", "close", "destroy" })
                using (Collection c = new Collection(null, false, false))
                {
                    c.screen.Show();
                    Assert.IsTrue(!c.sceneCamera.enabled, how + ": off while shown");
                    if (how == "click")
                        c.screen.PlayClickAndClose();
                    else if (how == "close")
                        c.screen.Close();
                    else
                        Object.DestroyImmediate(c.screen.gameObject);
                    Assert.IsTrue(c.sceneCamera.enabled, how + ": the scene's camera is on again");
                }
        }
    }
}
