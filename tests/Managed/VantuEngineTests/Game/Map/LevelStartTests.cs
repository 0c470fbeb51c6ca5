using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class LevelStartTests
    {
        // A level start screen under a panel with one picker over a slot of the given characters
        // (owned ones at their levels, -1 for not owned), its options 100 apart.
        private sealed class Start : IDisposable
        {
            public readonly MapFixture m = new MapFixture();
            public readonly LevelStartScreen screen;
            public readonly SlotPicker picker;
            public readonly List<TeamCharacterDefinition> characters = new List<TeamCharacterDefinition>();
            public readonly LevelDefinition level;
            private readonly GameObject m_Root;

            public Start(int[] levels, int selectionFrom, int goalIcons, int goals, bool enemyGoal)
            {
                m.Data.ownedRecords.Clear();
                m.Data.lineupRecords.Clear();
                m.Data.lineupAssets.Clear();
                ElementType slotKey = m.profile.Asset<ElementType>("Slot");
                List<ItemReward> items = new List<ItemReward>();
                for (int i = 0; i < levels.Length; i++)
                {
                    ItemReward item = m.profile.Item("c" + i, slotKey);
                    items.Add(item);
                    characters.Add(item.target);
                    if (levels[i] >= 0)
                        m.Data.AddItemRecord(item, levels[i]);
                }
                m.boot.characterSlots = new[] { new CharacterSlot { characters = items.ToArray() } };
                m.boot.partySelectionFromLevel = selectionFrom;
                level = m.profile.Asset<LevelDefinition>("Level");
                level.moveLimit = 17;
                level.opponents = new OpponentEntry[2];
                level.goals = new LevelGoals { defeatAllEnemies = enemyGoal, entries = new LevelGoalEntry[goals] };
                for (int i = 0; i < goals; i++)
                    level.goals.entries[i] = new LevelGoalEntry { element = slotKey, required = 10 + i };
                LevelContext.currentLevelDef = level;
                LevelContext.currentLevelIndex = 0;

                m_Root = m.startup.Object("Root");
                m_Root.AddComponent<UIPanel>();
                GameObject go = Child(m_Root, "LevelStart");
                screen = go.AddComponent<LevelStartScreen>();
                screen.moveLimitLabel = Child(go, "Moves").AddComponent<UITextLabel>();
                screen.goalIcons = new UISprite[goalIcons];
                for (int i = 0; i < goalIcons; i++)
                {
                    screen.goalIcons[i] = Child(go, "Goal" + i).AddComponent<UISprite>();
                    Child(screen.goalIcons[i].gameObject, "Count").AddComponent<UITextLabel>();
                }
                GameObject option = m.startup.Prefab("Option");
                option.AddComponent<UISprite>();
                Child(option, "Picture").AddComponent<UITextureWidget>();
                screen.optionPrefab = option;
                GameObject view = Child(m_Root, "View");
                view.AddComponent<UIPanel>();
                picker = new SlotPicker { slotKey = slotKey };
                picker.scrollView = view.AddComponent<UIScrollArea>();
                picker.grid = Child(view, "Grid").AddComponent<UICellGrid>();
                picker.grid.CellSizeY = 100f;
                picker.previousArrow = Child(go, "Previous").AddComponent<UIPanel>();
                picker.nextArrow = Child(go, "Next").AddComponent<UIPanel>();
                screen.pickers = new[] { picker };
            }

            public static GameObject Child(GameObject parent, string name)
            {
                GameObject go = new GameObject(name);
                go.transform.parent = parent.transform;
                return go;
            }

            public void Show()
            {
                screen.Show();
                StartupFixture.Step(1);
            }

            public UITextureWidget Picture(int option)
            {
                return picker.options[option].Key.GetComponentInChildren<UITextureWidget>();
            }

            public void Dispose()
            {
                foreach (KeyValuePair<GameObject, TeamCharacterDefinition> pair in picker.options)
                    if (pair.Key != null)
                        Object.DestroyImmediate(pair.Key);
                m.Dispose();
            }
        }

        [Test]
        public void OwnedCharactersComeFirstAndTheRestFollowTheUnlock()
        {
            using (Start s = new Start(new[] { -1, 3 }, 5, 0, 0, false))
            {
                s.Show();
                Assert.IsTrue(s.picker.options.Count == 2 && s.picker.options[0].Value == s.characters[1], "the owned one first");
                Assert.IsTrue(!s.picker.scrollView.enabled && !s.Picture(1).enabled, "one owned before unlocking: no scrolling, no picture");
                Assert.IsTrue(s.picker.selected == s.picker.options[0].Key, "the saved choice selected");
                Assert.IsTrue(Mathf.Abs(s.picker.options[1].Key.transform.localPosition.y + 100f) < 0.001f, "100 apart");
            }
            using (Start s = new Start(new[] { -1, 3 }, 0, 0, 0, false))
            {
                s.Show();
                Assert.IsTrue(s.picker.scrollView.enabled && s.Picture(1).enabled && s.Picture(1).Color == new Color(0f, 0f, 0f, 1f),
                              "after unlocking: a black silhouette");
                // Centring the silhouette snaps back and keeps the choice.
                s.screen.OnPickerCentered(s.picker, s.picker.options[1].Key, s.m.Data);
                Assert.IsTrue(s.picker.selected == s.picker.options[0].Key && s.m.Data.GetLineupRecordForGroup(s.picker.slotKey).asset.target == s.characters[1],
                              "the choice stays");
            }
        }

        [Test]
        public void APopupOverTheScreenPutsThePickersAway()
        {
            using (Start s = new Start(new[] { 3 }, 0, 0, 0, false))
            {
                s.screen.transform.parent.gameObject.AddComponent<ScreenRoot>();
                s.screen.pickerArea = s.picker.scrollView;
                s.Show();
                Assert.IsTrue(s.picker.scrollView.gameObject.activeSelf, "shown with its pickers");
                // The refill popup of a cost that cannot be paid, modal on a root of its own.
                GameObject popupRoot = s.m.startup.Object("Popup root");
                popupRoot.AddComponent<UIPanel>();
                popupRoot.AddComponent<ScreenRoot>();
                ScreenBase popup = Start.Child(popupRoot, "Refill").AddComponent<ScreenBase>();
                popup.DestroyOwnerOnClose = false;
                popup.Show();
                StartupFixture.Step(1);
                Assert.IsTrue(!s.picker.scrollView.gameObject.activeSelf, "put away under the popup: its portraits draw nothing over it");
                popup.Close();
                StartupFixture.Step(1);
                Assert.IsTrue(s.picker.scrollView.gameObject.activeSelf, "back once the popup closed");
            }
        }

        [Test]
        public void TiersScaleThePictureWhileThereIsAScale()
        {
            var cases = new[] { new { scales = new[] { 1f, 1.5f }, scale = 1f }, new { scales = new[] { 1f, 1.5f, 2f }, scale = 2f } };
            foreach (var c in cases)
                using (Start s = new Start(new[] { 12 }, 0, 0, 0, false))
                {
                    s.screen.tierScales = c.scales;
                    s.Show();
                    Assert.AreEqual(c.scale, s.Picture(0).transform.localScale.x, c.scales.Length + " scales: level 12 is tier 2");
                }
        }

        [Test]
        public void GoalIconsAreFilledWhileThereAreIcons()
        {
            // icons, goals, enemy goal; icons shown.
            var cases = new[] {
                new { icons = 2, goals = 3, enemy = false, shown = 2 }, new { icons = 3, goals = 1, enemy = false, shown = 1 },
                new { icons = 2, goals = 1, enemy = true, shown = 2 }, new { icons = 0, goals = 2, enemy = true, shown = 0 },
            };
            foreach (var c in cases)
                using (Start s = new Start(new[] { 1 }, 0, c.icons, c.goals, c.enemy))
                {
                    string what = c.icons + " icons, " + c.goals + " goals" + (c.enemy ? " and the enemies" : "");
                    s.Show();
                    int active = 0;
                    foreach (UISprite icon in s.screen.goalIcons)
                        if (icon.gameObject.activeSelf)
                            active++;
                    Assert.AreEqual(c.shown, active, what + ": shown");
                    Assert.AreEqual("17", s.screen.moveLimitLabel.Text, what + ": the moves");
                    if (c.icons > 0)
                        Assert.AreEqual(c.enemy ? "2" : "10", s.screen.goalIcons[0].GetComponentInChildren<UITextLabel>().Text, what + ": the first count");
                }
        }

        [Test]
        public void RecentringTheSelectionKeepsTheChoice()
        {
            using (Start s = new Start(new[] { 2, 4 }, 0, 0, 0, false))
            {
                s.Show();
                ItemRecord before = s.m.Data.GetLineupRecordForGroup(s.picker.slotKey);
                s.screen.OnPickerCentered(s.picker, s.picker.selected, s.m.Data);
                Assert.IsTrue(s.m.Data.GetLineupRecordForGroup(s.picker.slotKey) == before, "unchanged");
                s.screen.OnPickerCentered(s.picker, s.picker.options[1].Key, s.m.Data);
                Assert.IsTrue(s.m.Data.GetLineupRecordForGroup(s.picker.slotKey).asset.target == s.characters[1] &&
                              s.picker.selected == s.picker.options[1].Key && s.picker.previousArrow.enabled, "the other owned one chosen");
            }
        }

        [Test]
        public void PlaySpendsOnceAndASpacingOfZeroFadesNothing()
        {
            using (Start s = new Start(new[] { 2, 4 }, 0, 0, 0, false))
            {
                s.m.config.priceTable = new List<LevelEntry> { new LevelEntry { level = 0, value = 5 } };
                s.m.Data.cappedBalance = 20;
                s.m.boot.gameSceneName = "GameScene";
                s.Show();
                s.screen.OnPlayClicked(null);
                s.screen.OnPlayClicked(null);
                Assert.AreEqual(15, s.m.Data.cappedBalance, "spent once");
                s.picker.grid.CellSizeY = 0f;
                StartupFixture.Step(1);
                Assert.AreEqual(1f, s.picker.options[1].Key.GetComponent<UISprite>().Alpha, "alpha 1");
            }
        }

        [Test]
        public void WithoutALevelOrWithAnUnlistedChoiceNothingIsTaken()
        {
            using (Start s = new Start(new[] { 2 }, 0, 2, 1, false))
            {
                LevelContext.currentLevelDef = null;
                s.screen.goalIcons[1].gameObject.SetActive(true);
                s.m.Data.lineupRecords.Clear();
                s.m.Data.lineupAssets.Clear();
                s.Show();
                Assert.IsTrue(s.screen.goalIcons[1].gameObject.activeSelf && s.screen.moveLimitLabel.Text == "", "no level: left as it was");
                Assert.IsTrue(s.picker.selected == null, "no saved choice among the characters: nothing selected");
            }
        }
    }
}
