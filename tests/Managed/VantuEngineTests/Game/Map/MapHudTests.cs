using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class MapHudTests
    {
        // The overlay with its panels (each with its fade), buttons and badges, a hint catalogue
        // and the player at a completed-level count; started on the next frame.
        private sealed class Hud : IDisposable
        {
            public readonly MapFixture m = new MapFixture();
            public readonly HintCatalog catalog;
            public MapHud hud;
            private readonly GameObject m_Root;

            public Hud(int completed)
            {
                HintPopup.pendingHints.Clear();
                m.boot.hintScene = "HintScene";
                m.persons.saveManager.SetStage(completed);
                catalog = m.startup.Woken<HintCatalog>("Hints", c =>
                {
                    c.hint1 = Hint("intro");
                    c.hint7 = Hint("characters");
                    c.hint11 = Hint("eleven");
                });
                m.boot.charactersFromLevel = 3;
                m.boot.cardsFromLevel = 4;
                m.boot.mapHintLevelA = 5;
                m_Root = m.startup.Object("Root");
                m_Root.AddComponent<UIPanel>();
            }

            private static HintEntry Hint(string id)
            {
                return new HintEntry { id = id, pages = new[] { new HintPage() } };
            }

            private GameObject Child(string name)
            {
                GameObject go = new GameObject(name);
                go.transform.parent = m_Root.transform;
                return go;
            }

            private UIPanel Panel(string name)
            {
                GameObject go = Child(name);
                UIPanel panel = go.AddComponent<UIPanel>();
                go.AddComponent<UIAlphaTween>().enabled = false;
                return panel;
            }

            public MapHud Start(float delay, float hold)
            {
                hud = m.startup.Woken<MapHud>("MapHud", h =>
                {
                    h.buttonsPanel = Panel("Buttons");
                    h.introOverlay = Panel("Intro");
                    h.charactersButton = Child("Characters").transform;
                    h.cardsButton = Child("Cards").transform;
                    h.menuButton = Child("Menu").transform;
                    h.upgradeBadge = Child("Upgrades").transform;
                    h.keysBadge = Child("Keys").transform;
                    h.introDelaySeconds = delay;
                    h.introHoldSeconds = hold;
                });
                StartupFixture.Step(1);
                return hud;
            }

            public static bool Fading(UIPanel panel)
            {
                return panel.GetComponent<UIAlphaTween>().enabled;
            }

            public void Dispose()
            {
                m.Dispose();
                HintPopup.pendingHints.Clear();
            }
        }

        [Test]
        public void TheFirstVisitPlaysTheIntroductionOnce()
        {
            using (Hud h = new Hud(0))
            {
                MapHud hud = h.Start(0.1f, 0.2f);
                Assert.IsTrue(MapHud.Instance == hud && InputBlocker.IsLocked(), "input locked");
                Assert.IsTrue(hud.introOverlay.Alpha == 1f && Hud.Fading(hud.introOverlay), "the overlay fades");
                Assert.IsTrue(Mathf.Abs(hud.buttonsPanel.Alpha - 0.0039f) < 1e-6f && !Hud.Fading(hud.buttonsPanel), "the buttons barely visible");
                StartupFixture.Step(20);
                Assert.IsTrue(!InputBlocker.IsLocked() && Hud.Fading(hud.buttonsPanel), "input free, the buttons fade in");
                Assert.IsTrue(h.m.persons.saveManager.HasPlayerEntry("intro"), "seen");
            }
            using (Hud h = new Hud(0))
            {
                h.m.persons.saveManager.ApplyAndSaveDefault("intro");
                MapHud hud = h.Start(0.1f, 0.2f);
                Assert.IsTrue(!InputBlocker.IsLocked() && !hud.introOverlay.gameObject.activeSelf && hud.buttonsPanel.Alpha == 1f,
                              "seen: no introduction");
            }
        }

        [Test]
        public void TheIntroductionTurnsTheMapFromItsEndBackToThePlayersLevel()
        {
            // Three pages, the last one shown beyond the end: the turn must not stop a page short.
            using (MapRig r = new MapRig(3, 2, 0))
            {
                SceneViewController map = r.Start(0, c => c.segmentsShownBeyondEnd = 1);
                float focused = map.Angle;
                r.m.startup.Woken<HintCatalog>("Hints", c => c.hint1 = new HintEntry { id = "intro", pages = new HintPage[0] });
                GameObject go = r.m.startup.Object("Scroll");
                UIPositionTween tween = go.AddComponent<UIPositionTween>();
                tween.duration = 0.2f;
                tween.useRealTime = false;
                tween.easing = UITweenEasing.EaseInOut;
                MapHud hud = r.m.startup.Woken<MapHud>("MapHud", h =>
                {
                    h.introScrollTween = tween;
                    h.introDelaySeconds = 0.05f;
                    h.introHoldSeconds = 0.4f;
                });
                StartupFixture.Step(1);
                Assert.IsTrue(map.Angle > 359f, "the map starts at its end: " + map.Angle);
                StartupFixture.Step(30);
                Assert.IsTrue(!InputBlocker.IsLocked() && !map.IsAutoScrolling(), "the introduction is over");
                Assert.IsTrue(focused < 180f && Mathf.Abs(map.Angle - focused) < 0.01f, "back at the player's level on the first page: " + focused + ", " + map.Angle);
                Object.DestroyImmediate(hud.gameObject);
            }
        }

        [Test]
        public void TheIntroductionGivesBackItsLockOnce()
        {
            using (Hud h = new Hud(0))
            {
                MapHud hud = h.Start(0.1f, 0.2f);
                InputBlocker.LockFromCaller();
                hud.OnHintClosed(h.catalog.hint1);
                Assert.AreEqual(1, h.m.blocker.lockCount, "the hint's close gave the introduction's lock back");
                StartupFixture.Step(20);
                Assert.AreEqual(1, h.m.blocker.lockCount, "the end of the hold takes no other screen's lock");
                InputBlocker.UnlockFromCaller();
            }
            using (Hud h = new Hud(0))
            {
                MapHud hud = h.Start(0.1f, 0.2f);
                Object.DestroyImmediate(hud.gameObject);
                Assert.IsTrue(!InputBlocker.IsLocked() && MapHud.Instance == null, "leaving the map during the introduction frees input");
            }
        }

        [Test]
        public void TheButtonsAppearFromTheirLevels()
        {
            // completed count; characters shown, cards shown, hint offered.
            var cases = new[] {
                new { completed = 2, characters = false, cards = false, hint = "" },
                new { completed = 3, characters = true, cards = false, hint = "characters" },
                new { completed = 5, characters = true, cards = true, hint = "eleven" },
            };
            foreach (var c in cases)
                using (Hud h = new Hud(c.completed))
                {
                    h.m.persons.saveManager.ApplyAndSaveDefault("intro");
                    MapHud hud = h.Start(0.1f, 0.2f);
                    string what = c.completed + " completed";
                    Assert.IsTrue(hud.charactersButton.gameObject.activeSelf == c.characters && hud.cardsButton.gameObject.activeSelf == c.cards,
                                  what + ": the buttons");
                    Assert.IsTrue((!c.characters || !hud.upgradeBadge.gameObject.activeSelf) && (!c.cards || !hud.keysBadge.gameObject.activeSelf), what + ": no badges");
                    Assert.AreEqual(c.hint, HintPopup.pendingHints.Count > 0 ? HintPopup.pendingHints[0].id : "", what + ": the hint");
                }
        }

        [Test]
        public void TheMenuButtonTogglesTheSettings()
        {
            using (Hud h = new Hud(1))
            {
                h.m.persons.saveManager.ApplyAndSaveDefault("intro");
                MapHud hud = h.Start(0.1f, 0.2f);
                GameObject go = h.m.startup.Object("Settings");
                go.AddComponent<UIPanel>();
                SettingsScreen settings = go.AddComponent<SettingsScreen>();
                settings.Show();
                hud.OnMenuClicked(null);
                Assert.IsTrue(SettingsScreen.Instance == null && settings.closed && !InputBlocker.IsLocked(),
                              "a second press closes the open settings through their exit steps");
            }
            // A button whose scene is not named opens nothing and logs it.
            using (Hud h = new Hud(5))
            {
                h.m.persons.saveManager.ApplyAndSaveDefault("intro");
                MapHud hud = h.Start(0.1f, 0.2f);
                h.m.boot.settingsScene = h.m.boot.charactersScene = h.m.boot.cardsScene = "";
                List<string> lines = StartupFixture.Logged(() =>
                {
                    hud.OnMenuClicked(null);
                    hud.OnCharactersClicked(null);
                    hud.OnCardsClicked(null);
                    StartupFixture.Step(1);
                });
                foreach (string what in new[] { "settings", "characters", "cards" })
                    Assert.AreEqual(1, StartupFixture.Count(lines, "No " + what + " scene is set: the map's " + what + " button opens nothing"),
                                    what + ": " + string.Join(" | ", lines.ToArray()));
                Assert.IsTrue(MapHud.Instance == hud && !InputBlocker.IsLocked(), "the map stays");
            }
        }
    }
}
