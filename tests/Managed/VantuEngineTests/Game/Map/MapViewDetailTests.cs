using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class MapViewDetailTests
    {
        [Test]
        public void AProfileUpdateMovesTheMapOnlyForANewLevel()
        {
            using (MapRig r = new MapRig())
            {
                SceneViewController map = r.Start(1, MapDrumTests.NoZones);
                Transform marker = map.currentMarker;
                r.m.persons.NotifyListeners(r.m.persons.saveManager);
                Assert.IsTrue(marker.parent == map.NodeForLevel(1), "the same level: nothing moves");
                r.m.persons.saveManager.SetStage(2);
                r.m.persons.NotifyListeners(r.m.persons.saveManager);
                Assert.IsTrue(SceneViewController.LastShownLevel == 2 && marker.parent == map.NodeForLevel(2), "a new level: shown");
            }
        }

        [Test]
        public void TheStartLineNamesTheNewLevelOrTheLevelSelectedLast()
        {
            // shown before, the player's level, the level selected, the level the line names.
            var cases = new[] {
                new { last = -1, level = 2, selected = 1, named = 2 },
                new { last = 1, level = 2, selected = 0, named = 2 },
                new { last = 2, level = 2, selected = 1, named = 1 },
                new { last = 2, level = 2, selected = -1, named = -1 },
                new { last = 0, level = 2, selected = 1, named = 1 },
            };
            foreach (var c in cases)
                using (MapRig r = new MapRig())
                {
                    SceneViewController.LastShownLevel = c.last;
                    LevelContext.currentLevelIndex = c.selected;
                    List<string> lines = StartupFixture.Logged(() => r.Start(c.level, MapDrumTests.NoZones));
                    string what = "shown " + c.last + ", level " + c.level + ", selected " + c.selected;
                    Assert.AreEqual(1, StartupFixture.Count(lines, "Log: " + SceneViewController.StartPrefix + c.named), what);
                }
        }

        [Test]
        public void EachPageBuildsItsBackdropFromItsTheme()
        {
            using (MapRig r = new MapRig())
            {
                GameObject layoutPrefab = r.m.startup.Prefab("Layout");
                LevelTheme theme = r.m.profile.Asset<LevelTheme>("Theme");
                theme.layoutPrefab = layoutPrefab.AddComponent<ScreenLayout>();
                theme.referenceRect = new Rect(0f, 0f, 320f, 480f);
                SceneViewController map = r.Start(1, null);
                map.segments[0].backdropPrefab = theme;
                map.backdropSegment = -1;
                map.SetBackdrop(0);
                ScreenLayout backdrop = map.backdrop;
                Assert.IsTrue(backdrop != null && backdrop.Theme == theme && backdrop.boardSize == new Vector2(320f, 480f), "built from the theme");
                r.m.startup.made.Add(backdrop.gameObject);
                map.SetBackdrop(0);
                Assert.IsTrue(map.backdrop == backdrop, "the same page keeps it");
                map.SetBackdrop(1);
                Assert.IsTrue(map.backdrop == null, "a page without a theme has none");
            }
        }

        [Test]
        public void ThePowerTextNeedsTheCharacterSettings()
        {
            using (MapFixture m = new MapFixture())
            {
                m.Data.ownedRecords.Clear();
                TeamCharacterDefinition t = m.Own("a", 1, 3);
                t.powerMultiplier = 2f;
                LevelStartScreen screen = m.startup.Object("Screen").AddComponent<LevelStartScreen>();
                m.startup.Object("Root").AddComponent<UIPanel>();
                GameObject label = m.startup.Object("Info");
                label.transform.parent = GameObject.Find("Root").transform;
                screen.infoPanel.label = label.AddComponent<UITextLabel>();
                screen.infoKey = "%1|%2|%3";
                screen.ShowItemInfo(0, t);
                Assert.AreEqual("|3|", screen.infoPanel.label.Text, "no settings: no power");
                CharacterSettings settings = m.startup.Woken<CharacterSettings>("Characters", c => c.powerCurve = new PowerCurve { @base = 10f, perLevel = 2.5f });
                screen.ShowItemInfo(0, t);
                Assert.AreEqual("|3|35", screen.infoPanel.label.Text, "(10 + 3 × 2.5) × 2");
                Object.DestroyImmediate(settings.gameObject);
            }
        }
    }
}
