using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class CharacterScreenTests
    {
        private static ItemReward WithPreview(CharacterRig r, ItemReward item)
        {
            GameObject prefab = r.m.startup.Prefab("HeroPrefab");
            item.target.prefab = prefab.AddComponent<TeamCharacter>();
            return item;
        }

        private static CharacterCardPopup Card(CharacterRig r)
        {
            GameObject go = CharacterRig.Child(r.root, "Card");
            CharacterCardPopup card = go.AddComponent<CharacterCardPopup>();
            card.Modal = false;
            card.previewParent = CharacterRig.Child(go, "Preview").transform;
            card.frameWidget = CharacterRig.Widget<UISprite>(go, "Frame");
            card.nameLabel = CharacterRig.Widget<UITextLabel>(go, "Name");
            card.levelLabel = CharacterRig.Widget<UITextLabel>(go, "Level");
            card.infoButton = CharacterRig.Widget<UIClickButton>(go, "Info");
            card.descriptionLabel = CharacterRig.Widget<UITextLabel>(go, "Description");
            card.powerRow.valueLabel = CharacterRig.Widget<UITextLabel>(go, "Power");
            card.abilityRow.valueLabel = CharacterRig.Widget<UITextLabel>(go, "Ability");
            return card;
        }

        [Test]
        public void TheCardShowsOneCharacter()
        {
            using (CharacterRig r = new CharacterRig())
            {
                ElementType red = r.Colors("Red", new Color(1f, 0f, 0f, 0.25f));
                ItemReward hero = WithPreview(r, r.Character("Hero", red, new[] { 1, 2 }, 100));
                hero.target.powerMultiplier = 2f;
                r.texts.table[CharacterCardPopup.NewTitleKey] = "New %1";
                r.texts.table["Hero.name"] = "Hero";
                r.texts.table["Hero.ability2"] = "Strong";
                CharacterCardPopup card = Card(r);
                card.frameSlot = 1;
                card.nameSlot = 0;
                card.levelSlot = 10;
                card.infoCharacterText = new LocalizedText("Hero.name");
                ItemRecord entry = r.m.Data.AddItemRecord(hero, 1);
                card.ShowCard(entry, true);
                BoardCharacter first = card.preview;
                entry.level = 2;
                card.ShowCard(entry, true);
                // The character's own removal destroys its object at the end of the frame.
                StartupFixture.Step(1);
                Assert.IsTrue(first == null && card.preview != null, "the first preview is gone");
                Assert.AreEqual(1, card.previewParent.transform.childCount, "one preview");
                Assert.AreEqual("New Hero", card.nameLabel.Text, "the new character's title");
                Assert.AreEqual(new Color(1f, 0f, 0f, 1f), card.frameWidget.Color, "slot 1 at full opacity");
                Assert.AreEqual(Color.white, card.nameLabel.Color, "slot 0: white");
                Assert.AreEqual(Color.white, card.levelLabel.Color, "slot 10: white");
                Assert.AreEqual("Strong", card.abilityRow.valueLabel.Text, "the ability of the level");
                Assert.AreEqual("28", card.powerRow.valueLabel.Text, "(10 + 2 x 2) x 2");
                entry.level = 1;
                card.ShowCard(entry, false);
                Assert.AreEqual("24", card.powerRow.valueLabel.Text, "level 1: base plus one step");
                UIClickButton close = CharacterRig.Widget<BoxCollider>(card.gameObject, "Close").gameObject.AddComponent<UIClickButton>();
                card.CloseButton = close;
                int closed = 0;
                card.ShowCard(entry, false, () => closed++);
                UIEventCallback.ExecuteList(close.ClickHandlers);
                Assert.AreEqual(1, closed, "the closing callback runs from the close button");
                BoardCharacter shown = card.preview;
                card.Hide();
                StartupFixture.Step(1);
                Assert.IsTrue(card.preview == null && shown == null, "hiding destroys the preview");
            }
        }

        [Test]
        public void TheInformationButtonNeedsTheLanguageAndTheCharacter()
        {
            VantuTests.UIToolkit.LocalizationTests.WithLanguages(loads =>
            {
                // language, marked character; shown.
                var cases = new[] {
                    new { language = "English", marked = true, shown = true },
                    new { language = "French", marked = true, shown = false },
                    new { language = "English", marked = false, shown = false },
                };
                foreach (var c in cases)
                    using (CharacterRig r = new CharacterRig())
                    {
                        Localization.Language = c.language;
                        ItemReward hero = r.Character("Hero", r.Colors("Red", Color.red), new[] { 1 }, 100);
                        CharacterCardPopup card = Card(r);
                        card.infoCharacterText = new LocalizedText(c.marked ? "Hero.name" : "Other.name");
                        card.ShowCard(r.m.Data.AddItemRecord(hero, 1), false);
                        Assert.AreEqual(c.shown, card.infoButton.gameObject.activeSelf, c.language + " " + c.marked);
                    }
            });
        }

        // An upgrade screen with milestone rows at the given levels and progress, one requirement
        // view per item kind 0 and 1, tween groups of the given length and a floating text prefab.
        private sealed class Upgrade : IDisposable
        {
            public readonly CharacterRig r = new CharacterRig();
            public readonly CharacterUpgradeScreen screen;
            public readonly ItemReward hero;
            public readonly ResourceReward[] kinds = new ResourceReward[2];
            private readonly GameObject m_Go;

            public Upgrade(int[] milestoneLevels, float[] progress, float groupSeconds)
            {
                hero = WithPreview(r, r.Character("Hero", r.Colors("Red", Color.red), new[] { 1, 2, 3, 4, 5 }, 100));
                foreach (TeamLevelEntry e in hero.target.levelTable)
                    e.requirements = new[] { new LevelRequirement { resource = 0, amount = 2 } };
                r.settings.maxItemLevel = 5;
                m_Go = CharacterRig.Child(r.root, "Upgrade");
                screen = m_Go.AddComponent<CharacterUpgradeScreen>();
                screen.Modal = false;
                screen.previewParent = CharacterRig.Child(m_Go, "Preview").transform;
                screen.levelLabel = CharacterRig.Widget<UITextLabel>(m_Go, "Level");
                screen.powerLabel = CharacterRig.Widget<UITextLabel>(m_Go, "Power");
                screen.nextLabel = CharacterRig.Widget<UITextLabel>(m_Go, "Next");
                screen.upgradeButton = CharacterRig.Widget<BoxCollider>(m_Go, "UpgradeButton").gameObject.AddComponent<UIClickButton>();
                screen.maxLevelBadge = CharacterRig.Widget<UISprite>(m_Go, "Max");
                screen.missingItemsHint = CharacterRig.Widget<UISprite>(m_Go, "Missing");
                screen.progressEndIcon = CharacterRig.Widget<UISprite>(m_Go, "End");
                screen.maxLevelSpriteName = "crown";
                screen.nextLevelTextKey = "next.level";
                screen.nextMilestoneTextKey = "next.milestone";
                screen.floatingTextParent = CharacterRig.Child(m_Go, "Floating").transform;
                GameObject text = r.m.startup.Prefab("FloatingText");
                screen.floatingTextPrefab = text.AddComponent<UITextLabel>();
                screen.requirementViews = new UpgradeRequirementView[2];
                for (int i = 0; i < 2; i++)
                {
                    kinds[i] = r.m.profile.Asset<ResourceReward>("Kind" + i);
                    kinds[i].resourceIndex = i;
                    screen.requirementViews[i] = new UpgradeRequirementView {
                        item = kinds[i], icon = CharacterRig.Widget<UISprite>(m_Go, "Icon" + i),
                        countLabel = CharacterRig.Widget<UITextLabel>(m_Go, "Count" + i) };
                }
                screen.milestoneRows = new UpgradeMilestoneRow[milestoneLevels.Length];
                for (int i = 0; i < milestoneLevels.Length; i++)
                    screen.milestoneRows[i] = new UpgradeMilestoneRow {
                        level = milestoneLevels[i], progress = progress[i],
                        picture = CharacterRig.Widget<UITextureWidget>(m_Go, "Row" + i),
                        levelText = CharacterRig.Widget<UITextLabel>(m_Go, "RowText" + i),
                        reachedMark = CharacterRig.Widget<UISprite>(m_Go, "Reached" + i) };
                screen.levelTweens = new UITweenBase[] { Tween(m_Go, "LevelTween", groupSeconds) };
                screen.powerTweens = new UITweenBase[] { Tween(m_Go, "PowerTween", groupSeconds), Tween(m_Go, "PowerTween2", groupSeconds / 2f) };
                screen.abilityTweens = new UITweenBase[] { Tween(m_Go, "AbilityTween", groupSeconds) };
            }

            private static UITweenBase Tween(GameObject parent, string name, float seconds)
            {
                UIScaleTween t = CharacterRig.Child(parent, name).AddComponent<UIScaleTween>();
                t.duration = seconds;
                t.enabled = false;
                return t;
            }

            public void Dispose()
            {
                r.Dispose();
            }
        }

        [Test]
        public void MilestoneProgressBetweenRows()
        {
            Func<int[], float[], UpgradeMilestoneRow[]> rows = (levels, progress) =>
            {
                UpgradeMilestoneRow[] a = new UpgradeMilestoneRow[levels.Length];
                for (int i = 0; i < a.Length; i++)
                    a[i] = new UpgradeMilestoneRow { level = levels[i], progress = progress[i] };
                return a;
            };
            // rows, level; progress.
            var cases = new[] {
                new { levels = new[] { 1, 5, 9 }, progress = new[] { 0f, 0.5f, 1f }, level = 3, result = 0.25f },
                new { levels = new[] { 1, 5, 9 }, progress = new[] { 0f, 0.5f, 1f }, level = 9, result = 1f },
                new { levels = new[] { 1, 5, 9 }, progress = new[] { 0f, 0.5f, 1f }, level = 12, result = 1f },
                new { levels = new[] { 1, 5, 9 }, progress = new[] { 0f, 0.5f, 1f }, level = 5, result = 0.5f },
                new { levels = new int[0], progress = new float[0], level = 3, result = 0f },
                new { levels = new[] { 3, 5 }, progress = new[] { 0.2f, 1f }, level = 1, result = 0.2f },
                new { levels = new[] { 1, 1, 5 }, progress = new[] { 0.1f, 0.1f, 1f }, level = 1, result = 0.1f },
                new { levels = new[] { 2, 2, 5 }, progress = new[] { 0.3f, 0.3f, 1f }, level = 2, result = 0.3f },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.result, CharacterUpgradeScreen.MilestoneProgress(c.level, rows(c.levels, c.progress)),
                                c.levels.Length + " rows, level " + c.level);
        }

        [Test]
        public void SlotColouredWidgetsKeepTheirOwnAlpha()
        {
            using (CharacterRig r = new CharacterRig())
            {
                ElementType colors = r.Colors("Red", Color.red);
                colors.color2 = new Color(0f, 1f, 0f, 1f);
                ItemReward hero = r.Character("Hero", colors, new[] { 1, 2, 3 }, 100);
                GameObject go = CharacterRig.Child(r.root, "Upgrade");
                CharacterUpgradeScreen screen = go.AddComponent<CharacterUpgradeScreen>();
                screen.Modal = false;
                screen.previewParent = CharacterRig.Child(go, "Preview").transform;
                screen.levelWidgetA = CharacterRig.Widget<UISprite>(go, "LevelA");
                screen.levelWidgetA.Color = new Color(1f, 1f, 1f, 0.5f);
                screen.levelSlotA = 2;
                screen.powerLabel = CharacterRig.Widget<UITextLabel>(go, "Power");
                screen.powerLabel.Color = new Color(1f, 1f, 1f, 0.25f);
                screen.powerTextSlot = 2;
                screen.powerFrame = CharacterRig.Widget<UISprite>(go, "PowerFrame");
                screen.powerFrameSlot = 1;
                screen.ShowCharacter(r.m.Data.AddItemRecord(hero, 1));
                Assert.AreEqual(new Color(0f, 1f, 0f, 0.5f), screen.levelWidgetA.Color, "slot 2's colour, the widget's alpha");
                Assert.AreEqual(new Color(0f, 1f, 0f, 0.25f), screen.powerLabel.Color, "the label keeps its alpha");
                Assert.AreEqual(0.25f, screen.powerFrame.Color.a, "the frame takes the power label's alpha");

                CollectionCell cell = r.Cell(r.root);
                cell.levelBadge.Color = new Color(1f, 1f, 1f, 0.5f);
                cell.levelBadgeSlot = 2;
                cell.Setup(hero.target, r.m.Data.AddItemRecord(hero, 1), null, "hero", false, new CellColors(), 0.5f);
                Assert.AreEqual(new Color(0f, 1f, 0f, 0.5f), cell.levelBadge.Color, "the cell's badge keeps its alpha");
            }
        }

        [Test]
        public void TheUpgradeScreenShowsWhatTheNextLevelNeeds()
        {
            using (Upgrade u = new Upgrade(new[] { 1, 3, 5 }, new[] { 0f, 0.5f, 1f }, 1f))
            {
                ItemRecord entry = u.r.m.Data.AddItemRecord(u.hero, 2);
                u.r.texts.table["next.milestone"] = "Milestone next";
                u.screen.ShowCharacter(entry);
                Assert.AreEqual("Milestone next", u.screen.nextLabel.Text, "level 3 is a milestone");
                Assert.AreEqual("2", u.screen.requirementViews[0].countLabel.Text, "kind 0 needs 2");
                Assert.AreEqual("0", u.screen.requirementViews[1].countLabel.Text, "kind 1 is not required");
                Assert.IsTrue(u.screen.missingItemsHint.enabled, "two of kind 0 missing");
                u.r.m.Data.AddToCounter(0, 2);
                u.screen.UpdateRequirements(entry);
                Assert.IsTrue(!u.screen.missingItemsHint.enabled, "held: no hint, and kind 1 never asks one");
                Assert.IsTrue(u.screen.milestoneRows[0].reachedMark.enabled && !u.screen.milestoneRows[1].reachedMark.enabled,
                              "row 1 reached, row 3 locked");
                Assert.AreEqual(Color.black, u.screen.milestoneRows[1].picture.Color, "a locked row is black");

                entry.level = 5;
                u.screen.ShowCharacter(entry);
                Assert.IsTrue(!u.screen.upgradeButton.IsEnabled && !u.screen.nextLabel.gameObject.activeSelf &&
                              u.screen.maxLevelBadge.enabled && u.screen.progressEndIcon.SpriteName == "crown",
                              "the maximum level: no upgrade, no next text, the end icon swapped");
                Assert.IsTrue(!u.screen.requirementViews[0].icon.enabled && !u.screen.requirementViews[0].countLabel.enabled,
                              "the maximum level: requirement views off");
            }
        }

        [Test]
        public void OneTapUpgradesOnlyTheShownCharacterAndAPendingUpgradeIsRetriedOnce()
        {
            using (Upgrade u = new Upgrade(new[] { 1, 5 }, new[] { 0f, 1f }, 0.1f))
            {
                ItemReward other = u.r.Character("Other", u.r.Colors("Blue", Color.blue), new[] { 1, 2 }, 100);
                ItemRecord first = u.r.m.Data.AddItemRecord(other, 1);
                ItemRecord shown = u.r.m.Data.AddItemRecord(u.hero, 1);
                u.r.m.Data.AddToCounter(0, 10);
                int wired = 0;
                UIEventCallback.Add(u.screen.upgradeButton.ClickHandlers, () => wired++);
                u.screen.ShowCharacter(first);
                u.screen.ShowCharacter(shown);
                UIEventCallback.ExecuteList(u.screen.upgradeButton.ClickHandlers);
                Assert.IsTrue(shown.level == 2 && first.level == 1, "only the shown character rises");
                Assert.AreEqual(1, wired, "a callback the button had before the shows still runs");
                Assert.AreEqual(8, u.r.m.Data.GetResource(0), "one upgrade paid");
                StartupFixture.Step(200);

                u.screen.OnPlayerDataChanged(null);
                Assert.AreEqual(2, shown.level, "a change message with nothing pending does nothing");
                u.r.m.Data.ClearResources();
                u.r.m.boot.missingItemsScene = "NoMissingItemsScene";
                u.screen.TryUpgrade(shown);
                Assert.IsTrue(u.screen.pendingEntry == shown && shown.level == 2, "missing items: pending");
                u.r.m.Data.AddToCounter(0, 2);
                GameUtils.BroadcastToChildren(PlayerData.ChangedMessage, u.r.m.Data);
                Assert.IsTrue(shown.level == 3 && u.screen.pendingEntry == null, "retried on the change message");
                u.screen.OnPlayerDataChanged(null);
                Assert.AreEqual(3, shown.level, "once");
            }
        }

        private static float Delay(WaitForSeconds wait)
        {
            FieldInfo f = typeof(WaitForSeconds).GetField("m_Delay", BindingFlags.NonPublic | BindingFlags.Instance);
            return (float)f.GetValue(wait);
        }

        // Runs a coroutine by hand; the waits it yields, in order.
        // The delays of a routine run to its end; atWait sees the index of each delay as it is asked.
        private static List<float> Waits(IEnumerator routine, Action<int> atWait = null)
        {
            List<float> waits = new List<float>();
            while (routine.MoveNext())
                if (routine.Current is WaitForSeconds)
                {
                    waits.Add(Delay((WaitForSeconds)routine.Current));
                    if (atWait != null)
                        atWait(waits.Count - 1);
                }
            return waits;
        }

        private static float Sum(List<float> values)
        {
            float s = 0f;
            foreach (float v in values)
                s += v;
            return s;
        }

        [Test]
        public void TheUpgradeShowPlaysItsSteps()
        {
            // milestone levels, the level reached; floating texts, sum of the fixed waits.
            var cases = new[] {
                new { levels = new[] { 1, 3, 5 }, level = 2, texts = 2, fixedWaits = 0f, abilityPlayed = false },
                new { levels = new[] { 1, 3, 5 }, level = 3, texts = 3, fixedWaits = 4.45f, abilityPlayed = true },
                new { levels = new[] { 1, 3, 3, 5 }, level = 3, texts = 3, fixedWaits = 4.45f, abilityPlayed = true },
            };
            foreach (var c in cases)
            {
                float[] progress = new float[c.levels.Length];
                using (Upgrade u = new Upgrade(c.levels, progress, 1f))
                {
                    ItemRecord entry = u.r.m.Data.AddItemRecord(u.hero, c.level - 1);
                    u.screen.ShowCharacter(entry);
                    entry.level = c.level;
                    BoardCharacter before = u.screen.preview;
                    GameObject body = CharacterRig.Child(before.gameObject, "Body");
                    body.AddComponent<MeshRenderer>();
                    string hiddenAtGrow = "";
                    List<float> waits = Waits(u.screen.PlayUpgradeSequence(entry), (index) => {
                        // At a milestone the third wait follows the grow; otherwise it is the power step's.
                        if (index == 2)
                            hiddenAtGrow = ((TeamCharacter)before).hidden + " " + body.GetComponent<Renderer>().enabled;
                    });
                    StartupFixture.Step(1);
                    string what = "milestones " + c.levels.Length + ", level " + c.level;
                    // The progress tween's wait first; then the milestone's fixed waits; then one
                    // wait per reveal step, each the longest tween of its group (1 s).
                    Assert.AreEqual(1 + (c.abilityPlayed ? 6 : 0) + (c.abilityPlayed ? 3 : 2), waits.Count, what + ": waits");
                    float fixedWaits = Sum(waits) - waits[0] - (c.abilityPlayed ? 3f : 2f);
                    Assert.IsTrue(Mathf.Abs(fixedWaits - c.fixedWaits) < 1e-4f, what + ": fixed waits " + fixedWaits);
                    Assert.AreEqual(c.texts, u.screen.floatingTextParent.transform.childCount, what + ": floating texts");
                    Assert.AreEqual(c.abilityPlayed, u.screen.abilityTweens[0].enabled, what + ": ability step");
                    Assert.AreEqual(c.abilityPlayed, before == null, what + ": the preview rebuilt at a milestone");
                    Assert.AreEqual(c.abilityPlayed ? "True False" : "False True", hiddenAtGrow, what + ": the preview hidden by the grow");
                    Assert.IsTrue(u.screen.milestoneRows[1].reachedMark.enabled == c.abilityPlayed &&
                                  (c.levels.Length < 4 || u.screen.milestoneRows[2].reachedMark.enabled == false),
                                  what + ": only the first row of the level celebrated");
                    Assert.IsTrue(u.screen.upgradeButton.IsEnabled, what + ": the buttons come back");
                }
            }
        }

        [Test]
        public void TheUpgradeEffectDrawsFromItsRenderQueue()
        {
            using (Upgrade u = new Upgrade(new[] { 1, 5 }, new[] { 0f, 1f }, 1f))
            {
                GameObject effect = u.r.m.startup.Object("Effect");
                Material material = new Material(VantuTests.Fixtures.RenderingAssets.QuadShader("Test/UpgradeEffect"));
                u.r.m.profile.made.Add(material);
                for (int i = 0; i < 2; i++)
                    CharacterRig.Child(effect, "Part" + i).AddComponent<MeshRenderer>().sharedMaterial = material;
                u.screen.upgradeEffectPrefab = effect;
                u.screen.ShowCharacter(u.r.m.Data.AddItemRecord(u.hero, 1));
                u.screen.SpawnUpgradeEffect();
                List<int> queues = new List<int>();
                foreach (MeshRenderer renderer in Object.FindObjectsOfType<MeshRenderer>())
                    if (renderer.transform.parent != null && renderer.transform.parent.name.StartsWith("Effect(") )
                    {
                        queues.Add(renderer.material.renderQueue);
                        u.r.m.profile.made.Add(renderer.transform.parent.gameObject);
                    }
                queues.Sort();
                Assert.AreEqual("4000,4001", string.Join(",", queues.ConvertAll(q => q.ToString()).ToArray()), "one queue after another from 4000");
            }
        }

        [Test]
        public void CountUpStepsToTheNewPower()
        {
            using (Upgrade u = new Upgrade(new[] { 1, 5 }, new[] { 0f, 1f }, 1f))
            {
                UITextLabel label = u.screen.powerLabel;
                // from, to, duration; waits, shown.
                var cases = new[] {
                    new { from = 10, to = 11, duration = 1f, waits = new[] { 0.25f }, shown = "11" },
                    new { from = 10, to = 12, duration = 1f, waits = new[] { 0.2f, 0.2f }, shown = "12" },
                    new { from = 10, to = 10, duration = 1f, waits = new float[0], shown = "x" },
                    new { from = 10, to = 7, duration = 1f, waits = new float[0], shown = "7" },
                    new { from = 10, to = 5, duration = 1f, waits = new float[0], shown = "5" },
                };
                foreach (var c in cases)
                {
                    label.Text = "x";
                    List<float> waits = Waits(u.screen.CountUp(c.from, c.to, label, c.duration));
                    string what = c.from + " to " + c.to;
                    Assert.AreEqual(c.waits.Length, waits.Count, what + ": steps");
                    for (int i = 0; i < waits.Count; i++)
                        Assert.IsTrue(Mathf.Abs(waits[i] - c.waits[i]) < 1e-5f, what + ": step " + i);
                    Assert.AreEqual(c.shown, label.Text, what + ": shown");
                }
                // The count is the power label's, whatever label is handed in.
                UITextLabel other = CharacterRig.Widget<UITextLabel>(u.screen.gameObject, "Other");
                other.Text = "other";
                Waits(u.screen.CountUp(10, 11, other, 1f));
                Assert.AreEqual("11 other", label.Text + " " + other.Text, "the power label counts");
            }
        }
    }
}
