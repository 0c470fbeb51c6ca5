using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameBoard;
using VantuTests.GameServices;
using Object = VantuEngine.Object;

namespace VantuTests.GameLevel
{
    // A heads-up display under a panel with every widget it reads, over a level flow that does not
    // run (its counts are set by the tests), for a level of the test's own. Restores the level
    // context and the services it changes.
    public sealed class HudFixture : System.IDisposable
    {
        public readonly SceneHelperFixture scene = new SceneHelperFixture(false);
        public readonly GameFlow flow;
        public readonly LevelDefinition level;
        public LevelHud hud;
        private readonly LevelDefinition m_Level = LevelContext.currentLevelDef;
        private readonly int m_Index = LevelContext.currentLevelIndex;
        private readonly bool m_New = LevelContext.playingNewLevel;
        // The flow makes the audio manager when there is none; it goes with the fixture.
        private readonly AudioManager m_Audio = AudioManager.instance;

        public HudFixture(int moveLimit, int slots, bool enemies, int enemyCount, params ElementType[] goals)
        {
            GameObject flowObject = scene.Object("flow");
            flowObject.SetActive(false);
            flow = flowObject.AddComponent<GameFlow>();
            flowObject.SetActive(true);
            flow.enabled = false;
            flow.moveLimit = moveLimit;
            flow.state = GameFlowState.Playing;
            level = GoalsBannerTests.Level(scene, enemies, enemyCount, goals);
            level.moveLimit = moveLimit;
            LevelContext.currentLevelDef = level;
            LevelContext.currentLevelIndex = 5;
            hud = Build(slots);
            SceneHelperFixture.Step();
        }

        public HudFixture(int moveLimit) : this(moveLimit, 3, false, 0)
        {
        }

        private Component Child(Transform parent, string name)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent;
            return go.transform;
        }

        private static T Tweened<T>(T c) where T : Component
        {
            foreach (UITweenBase t in c.GetComponents<UITweenBase>())
            {
                t.useRealTime = false;
                t.enabled = false;
            }
            return c;
        }

        private static UIScaleTween Tweened(UIScaleTween t)
        {
            t.useRealTime = false;
            t.enabled = false;
            return t;
        }

        private static void ThreeTweens(GameObject go)
        {
            go.AddComponent<UIScaleTween>();
            go.AddComponent<UIPositionTween>();
            go.AddComponent<UIAlphaTween>();
        }

        private UITextLabel Label(Transform parent, string name)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent;
            return go.AddComponent<UITextLabel>();
        }

        private LevelHud Build(int slots)
        {
            GameObject root = scene.Object("hud panel");
            root.AddComponent<UIPanel>();
            GameObject go = new GameObject("hud");
            go.transform.parent = root.transform;
            go.SetActive(false);
            LevelHud h = go.AddComponent<LevelHud>();
            Transform t = go.transform;
            h.movesLabel = Label(t, "moves");
            h.lowMovesWarning = Child(t, "low");
            ThreeTweens(h.lowMovesWarning.gameObject);
            Tweened(h.lowMovesWarning);
            h.criticalMovesWarning = Child(t, "critical");
            ThreeTweens(h.criticalMovesWarning.gameObject);
            Tweened(h.criticalMovesWarning);
            h.levelCompleteBanner = Label(t, "banner");
            h.levelCompleteBanner.gameObject.AddComponent<UIScaleTween>();
            h.messageLabel = Label(t, "message");
            ThreeTweens(h.messageLabel.gameObject);
            Tweened(h.messageLabel);
            h.multiplierLabel = Label(t, "multiplier");
            Tweened(h.multiplierLabel.gameObject.AddComponent<UIScaleTween>());
            h.goalSlots = new UISprite[slots];
            for (int i = 0; i < slots; i++)
            {
                GameObject slot = new GameObject("goal " + i);
                slot.transform.parent = t;
                h.goalSlots[i] = slot.AddComponent<UISprite>();
                UITextLabel count = Label(slot.transform, "count");
                Tweened(count.gameObject.AddComponent<UIScaleTween>()).duration = 0.1f;
                GameObject mark = new GameObject("mark");
                mark.transform.parent = slot.transform;
                mark.AddComponent<GoalMark>();
                Tweened(mark.AddComponent<UIScaleTween>());
            }
            UITextLabel[] labels = new UITextLabel[4];
            Component[] objects = new Component[4], targets = new Component[4];
            for (int i = 0; i < 4; i++)
            {
                objects[i] = Child(t, "counter " + i);
                ThreeTweens(objects[i].gameObject);
                Tweened(objects[i]);
                labels[i] = Label(objects[i].transform, "value");
                targets[i] = Child(objects[i].transform, "target");
                targets[i].transform.localPosition = new Vector3(0, 10 * i, 0);
                objects[i].transform.localPosition = new Vector3(100, 0, 0);
            }
            h.counterObjectA = objects[0]; h.counterLabelA = labels[0]; h.counterTargetA = targets[0];
            h.counterObjectB = objects[1]; h.counterLabelB = labels[1]; h.counterTargetB = targets[1];
            h.counterObjectC = objects[2]; h.counterLabelC = labels[2]; h.counterTargetC = targets[2];
            h.counterObjectD = objects[3]; h.counterLabelD = labels[3]; h.counterTargetD = targets[3];
            h.flyingRewardPool = new UISprite[3];
            for (int i = 0; i < 3; i++)
            {
                GameObject s = new GameObject("flying " + i);
                s.transform.parent = t;
                h.flyingRewardPool[i] = s.AddComponent<UISprite>();
                ThreeTweens(s);
                Tweened(h.flyingRewardPool[i]);
                Label(s.transform, "amount");
            }
            h.hintPointer = Tweened(Child(t, "pointer").gameObject.AddComponent<UIPositionTween>());
            h.hintPointer.gameObject.AddComponent<UIWidget>();
            h.pauseButton = Child(t, "pause");
            h.detailsButton = Child(t, "details");
            h.detailsOverlay = Child(t, "overlay");
            h.enemyMarker = Child(t, "marker");
            h.enemyHealthBar = new GameObject("bar").AddComponent<UIWidget>();
            h.enemyHealthBar.transform.parent = t;
            h.enemyLabelParent = Child(t, "label parent");
            h.partySlots = new PartySlotView[2];
            for (int i = 0; i < 2; i++)
            {
                PartySlotView view = new PartySlotView();
                view.root = Child(t, "party " + i);
                Transform r = view.root.transform;
                view.portrait = new GameObject("portrait").AddComponent<UISprite>();
                view.portrait.transform.parent = r;
                view.gaugeA = new GameObject("gauge a").AddComponent<UISprite>();
                view.gaugeA.transform.parent = r;
                view.gaugeB = new GameObject("gauge b").AddComponent<UISprite>();
                view.gaugeB.transform.parent = r;
                view.detailsObject = Child(r, "details");
                view.levelLabel = Label(r, "level");
                view.nameLabel = Label(r, "name");
                view.powerLabel = Label(r, "power");
                view.debugLabel = Label(r, "debug");
                view.frame = new GameObject("frame").AddComponent<UISprite>();
                view.frame.transform.parent = r;
                h.partySlots[i] = view;
            }
            h.targetMarker = new GameObject("target marker").AddComponent<UISprite>();
            h.targetMarker.transform.parent = t;
            h.targetMarkerSecond = new GameObject("target ring").AddComponent<UISprite>();
            h.targetMarkerSecond.transform.parent = t;
            h.targetMarkerTween = Tweened(h.targetMarker.gameObject.AddComponent<UIScaleTween>());
            h.tweenOriginWidget = h.movesLabel;
            go.SetActive(true);
            return h;
        }

        public void Dispose()
        {
            scene.Dispose();
            if (AudioManager.instance != m_Audio)
            {
                if (AudioManager.instance != null && AudioManager.instance.root != null)
                    Object.DestroyImmediate(AudioManager.instance.root);
                AudioManager.instance = m_Audio;
            }
            LevelContext.currentLevelDef = m_Level;
            LevelContext.currentLevelIndex = m_Index;
            LevelContext.playingNewLevel = m_New;
            BoardServices.Reset();
            CharacterServices.Reset();
            LevelFlowServices.Reset();
            Assert.IsTrue(LevelHud.Instance == null && GameFlow.Instance == null, "the display and the flow are gone");
        }
    }

    public class LevelHudTests
    {
        private static bool Shown(Component c)
        {
            return c.gameObject.activeSelf;
        }

        [Test]
        public void TheMovesWarningPulsesFasterAsTheMovesRunOut()
        {
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                object[][] cases =
                {
                    new object[] { 6, "hidden", 0f }, new object[] { 5, "low", 1.3f }, new object[] { 4, "low", 1.1f },
                    new object[] { 3, "critical", 0.9f }, new object[] { 1, "critical", 0.5f }, new object[] { 0, "critical", 0.3f },
                };
                foreach (object[] c in cases)
                {
                    int left = (int)c[0];
                    f.flow.movesUsed = 20 - left;
                    SceneHelperFixture.Step();
                    string which = (string)c[1];
                    Assert.AreEqual(left.ToString(), hud.movesLabel.Text, "the label at " + left);
                    Assert.IsTrue(Shown(hud.lowMovesWarning) == (which == "low") && Shown(hud.criticalMovesWarning) == (which == "critical"),
                                  left + " left: " + which);
                    if (which == "hidden")
                        continue;
                    Component shown = which == "low" ? hud.lowMovesWarning : hud.criticalMovesWarning;
                    UITweenBase[] tweens = shown.GetComponents<UITweenBase>();
                    Assert.IsTrue(SceneHelperFixture.Near(tweens[0].duration, (float)c[2]) && SceneHelperFixture.Near(tweens[2].duration, (float)c[2]),
                                  left + " left: " + tweens[0].duration + " s");
                }

                // Only a change of the number touches the label and the warnings.
                hud.movesLabel.Text = "x";
                hud.criticalMovesWarning.gameObject.SetActive(false);
                SceneHelperFixture.Step();
                Assert.IsTrue(hud.movesLabel.Text == "x" && !Shown(hud.criticalMovesWarning), "unchanged: untouched");

                // A zero divisor takes the end of its range.
                hud.lowMovesThreshold = hud.criticalMovesThreshold = 3;
                Assert.AreEqual(1.3f, hud.LowPulse(3), "equal thresholds");
                hud.criticalMovesThreshold = 0;
                Assert.AreEqual(0.3f, hud.CriticalPulse(0), "a critical threshold of 0");
                Assert.IsTrue(LevelHud.ComputeHudScale(0) == 1f && LevelHud.ComputeHudScale(960) == 0.5f, "the scale");
            }
        }

        [Test]
        public void AShortLevelWarnsOnlyAtZeroOutsideBonusAndWon()
        {
            using (HudFixture f = new HudFixture(5))
            {
                LevelHud hud = f.hud;
                for (int used = 1; used <= 4; used++)
                {
                    f.flow.movesUsed = used;
                    SceneHelperFixture.Step();
                    Assert.IsTrue(!Shown(hud.lowMovesWarning) && !Shown(hud.criticalMovesWarning), (5 - used) + " left: no warning");
                }
                f.flow.movesUsed = 5;
                SceneHelperFixture.Step();
                Assert.IsTrue(Shown(hud.criticalMovesWarning), "0 left: critical");
                foreach (GameFlowState state in new[] { GameFlowState.Bonus, GameFlowState.Won })
                {
                    f.flow.state = state;
                    hud.lastMovesLeft = -1;
                    hud.levelCompleteBanner.gameObject.SetActive(true);
                    SceneHelperFixture.Step();
                    Assert.IsTrue(!Shown(hud.criticalMovesWarning), "0 left in " + state + ": none");
                }
            }
        }

        [Test]
        public void GoalSlotsCountDownPopAndMarkTheirCompletion()
        {
            using (SceneHelperFixture s = new SceneHelperFixture(false))
            {
                ElementType red = GoalsBannerTests.Element(s, "Red"), green = GoalsBannerTests.Element(s, "Green"),
                            blue = GoalsBannerTests.Element(s, "Blue");
                using (HudFixture f = new HudFixture(20, 4, true, 2, red, green, blue))
                {
                    LevelHud hud = f.hud;
                    UITextLabel enemyCount = hud.goalSlots[0].GetComponentInChildren<UITextLabel>();
                    Assert.AreEqual("2", enemyCount.Text, "the enemy goal in slot 0");
                    Assert.IsTrue(hud.goalSlots[1].SpriteName == "Red hud" && hud.goalSlots[2].SpriteName == "Green hud" &&
                                  hud.goalSlots[3].SpriteName == "Blue hud", "the entries' icons after it");
                    UITextLabel redCount = hud.goalSlots[1].GetComponentInChildren<UITextLabel>();
                    UIScaleTween pop = redCount.GetComponent<UIScaleTween>();
                    GoalMark mark = hud.goalSlots[1].GetComponentsInChildren<GoalMark>(true)[0];
                    Assert.IsTrue(redCount.Text == "10" && !mark.enabled, "the count, no mark");

                    f.flow.goalCounts[red] = 4;
                    hud.GoalsDirty = true;
                    SceneHelperFixture.Step();
                    Assert.IsTrue(redCount.Text == "6" && pop.enabled, "a changed count pops");
                    SceneHelperFixture.Step(10, 0.05f);
                    Assert.IsTrue(!pop.enabled && pop.Factor == 0f && redCount.transform.localScale == Vector3.one,
                                  "the pop is reset when it ends");
                    hud.GoalsDirty = true;
                    SceneHelperFixture.Step();
                    Assert.IsTrue(!pop.enabled, "no pop without a change");

                    f.flow.goalCounts[red] = 14;
                    hud.GoalsDirty = true;
                    SceneHelperFixture.Step();
                    Assert.IsTrue(redCount.Text == "0" && mark.enabled && !redCount.enabled, "0, never below; the mark instead");
                    UIScaleTween markTween = mark.GetComponent<UIScaleTween>();
                    markTween.enabled = false;
                    hud.GoalsDirty = true;
                    SceneHelperFixture.Step();
                    Assert.IsTrue(!markTween.enabled, "the mark shows once");

                    // The fourth slot has a pop of its own.
                    UITextLabel fourth = hud.goalSlots[3].GetComponentInChildren<UITextLabel>();
                    f.flow.goalCounts[blue] = 2;
                    hud.GoalsDirty = true;
                    SceneHelperFixture.Step();
                    Assert.IsTrue(fourth.Text == "10" && fourth.GetComponent<UIScaleTween>().enabled, "slot 3 pops");
                    SceneHelperFixture.Step(10, 0.05f);
                    Assert.IsTrue(!fourth.GetComponent<UIScaleTween>().enabled, "and is reset by its own callback");

                    f.flow.enemiesDefeated = 1;
                    hud.GoalsDirty = true;
                    SceneHelperFixture.Step();
                    Assert.AreEqual("1", enemyCount.Text, "one enemy left");
                }
            }
        }

        [Test]
        public void RewardsFlyInStartOrderAndLightTheirCounters()
        {
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                hud.hudScale = 1f;
                hud.ShowFlyingReward(5, 10, 20, 0, 0);
                hud.ShowFlyingReward(7, 10, 20, 0, 1);
                hud.ShowFlyingReward(9, 10, 20, 0, 2);
                float[] durations = { 1.2f, 1.32f, 1.44f };
                for (int i = 0; i < 3; i++)
                {
                    UIPositionTween move = hud.pendingRewards[i].sprite.GetComponent<UIPositionTween>();
                    Assert.IsTrue(SceneHelperFixture.Near(move.duration, durations[i]), "flight " + i + ": " + move.duration);
                }
                UIPositionTween first = hud.pendingRewards[0].sprite.GetComponent<UIPositionTween>();
                Assert.IsTrue(first.from == new Vector3(10, 20, 0) && first.to == new Vector3(100, 0, 0), "from the point to counter A");
                Assert.IsTrue(hud.pendingRewards[0].sprite.GetComponentInChildren<UITextLabel>().Text == LevelHud.AmountPrefix + "5", "its amount");

                // The third lands first in time, but the first flight is what lands.
                UISprite third = hud.pendingRewards[2].sprite;
                third.GetComponent<UIPositionTween>().duration = 0.05f;
                SceneHelperFixture.Step(3, 0.05f);
                Assert.IsTrue(hud.targetA == 5 && hud.targetD == 0 && hud.pendingRewards.Count == 2, "the oldest landed");

                // A fourth with every sprite busy lands the oldest at once and reuses its sprite.
                hud.ShowFlyingReward(1, 0, 0, 0, 0);
                UISprite oldest = hud.pendingRewards[0].sprite;
                hud.ShowFlyingReward(2, 0, 0, 0, 3);
                Assert.IsTrue(hud.targetC == 7 && hud.pendingRewards.Count == 3 && hud.pendingRewards[2].sprite == oldest,
                              "the oldest landed at once and gave its sprite");

                // No sprite to take: the reward reaches its counter at once.
                hud.flyingRewardPool = new UISprite[0];
                hud.ShowFlyingReward(4, 0, 0, 0, 3);
                Assert.AreEqual(4, hud.targetB, "straight to the counter");
                Assert.AreEqual(3, hud.pendingRewards.Count, "the flights in the air stay");
                hud.pendingRewards.Clear();
                hud.flyingRewardPool = new UISprite[] { third };
                hud.ShowFlyingReward(4, 0, 0, 0, 3);
                Assert.IsTrue(hud.targetB == 8 && hud.pendingRewards.Count == 0, "every sprite busy and nothing pending");
            }
        }

        [Test]
        public void CountersStayUpAfterTheirLastChangeAndFreezeOutsidePlay()
        {
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                Assert.IsTrue(!Shown(hud.counterObjectA) && hud.counterLabelA.Text == "0", "hidden at 0");
                // An amount of 0 flies but lights nothing.
                hud.ShowFlyingReward(0, 0, 0, 0, 0);
                hud.counterObjectA.gameObject.SetActive(false);
                hud.CompleteOldestReward();
                SceneHelperFixture.Step();
                Assert.IsTrue(!Shown(hud.counterObjectA), "amount 0: the counter stays dark");

                hud.targetA = 3;
                SceneHelperFixture.Step();
                Assert.IsTrue(Shown(hud.counterObjectA) && hud.shownA == 3, "up on a change");
                SceneHelperFixture.Step();
                Assert.AreEqual("3", hud.counterLabelA.Text, "the label a frame later");
                SceneHelperFixture.Step(50, 0.02f);
                hud.targetA = 5;
                SceneHelperFixture.Step(60, 0.02f);
                Assert.IsTrue(Shown(hud.counterObjectA) && hud.counterLabelA.Text == "5", "a change keeps it up");
                SceneHelperFixture.Step(20, 0.02f);
                Assert.IsTrue(!Shown(hud.counterObjectA), "gone counterShowTime after the last change");

                hud.targetA = 6;
                SceneHelperFixture.Step(2, 0.02f);
                f.flow.state = GameFlowState.Paused;
                SceneHelperFixture.Step(200, 0.02f);
                Assert.IsTrue(Shown(hud.counterObjectA), "paused: it stays");
            }
        }

        [Test]
        public void PauseOnlyInPlayAndDetailsFromTheirLevel()
        {
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                f.flow.state = GameFlowState.OutOfMoves;
                List<string> lines = SceneHelperFixture.Logged(() => hud.OnPauseClicked());
                Assert.IsTrue(f.flow.state == GameFlowState.OutOfMoves && lines.Contains("LevelHud: pause ignored outside play"),
                              "ignored outside play");
                f.flow.state = GameFlowState.Playing;
                hud.ToggleDetails();
                Assert.IsTrue(hud.DetailsShown && Shown(hud.detailsOverlay), "details shown");
                hud.OnPauseClicked();
                Assert.IsTrue(f.flow.state == GameFlowState.Paused && !hud.DetailsShown && !Shown(hud.detailsOverlay),
                              "paused, details hidden");
                f.flow.state = GameFlowState.Won;
                hud.ToggleDetails();
                Assert.IsTrue(!hud.DetailsShown, "no details once won");
            }
        }

        [Test]
        public void TheDisplaysControlsTakeNoTapUnderAModalPopup()
        {
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                f.flow.state = GameFlowState.Playing;
                UIEventForwarder pause = UIEventForwarder.Get(hud.pauseButton.gameObject);
                GameObject popupObject = new GameObject("Refill popup");
                try
                {
                    ScreenBase popup = popupObject.AddComponent<ScreenBase>();
                    popup.DestroyOwnerOnClose = false;
                    popup.Show();
                    pause.onClick(hud.pauseButton.gameObject);
                    Assert.AreEqual(GameFlowState.Playing, f.flow.state, "the pause button under the popup does nothing");
                    popup.Close();
                    pause.onClick(hud.pauseButton.gameObject);
                    Assert.AreEqual(GameFlowState.Paused, f.flow.state, "once it closed, the pause button pauses");
                }
                finally
                {
                    if (popupObject != null)
                        VantuEngine.Object.DestroyImmediate(popupObject);
                }
            }
        }

        [Test]
        public void ChainMessagesTakeTheirTierColoursAndTheMultiplierItsScale()
        {
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                ChainTier tier = new ChainTier();
                tier.topColor = Color.red;
                tier.bottomColor = Color.green;
                tier.effectColor = Color.blue;
                tier.labelKey = "Multiplier";
                tier.scoreMultiplier = 3f;
                hud.ShowStyledText("GREAT", tier);
                Assert.IsTrue(Shown(hud.messageLabel) && hud.messageLabel.Text == "GREAT" && hud.messageLabel.GradientTop == Color.red &&
                              hud.messageLabel.EffectColor == Color.blue, "the tier's colours");
                hud.ShowStyledText("PLAIN", null);
                Assert.IsTrue(hud.messageLabel.GradientBottom == Color.white && hud.messageLabel.EffectColor == Color.black, "plain");
                f.flow.goalsComplete = true;
                hud.levelCompleteBanner.GradientTop = Color.yellow;
                hud.ShowStyledText("DONE", null);
                Assert.IsTrue(hud.messageLabel.GradientTop == Color.yellow, "the banner's colours once the goals are done");

                hud.ShowLocalizedStyledText(tier);
                UIScaleTween scale = hud.multiplierLabel.GetComponent<UIScaleTween>();
                Assert.IsTrue(Shown(hud.multiplierLabel) && hud.multiplierLabel.Text == Localization.Get("Multiplier", 3f) &&
                              scale.to == new Vector3(2, 2, 1) && scale.duration == 1f, "scaled by the multiplier");
                tier.labelKey = "";
                hud.ShowLocalizedStyledText(tier);
                Assert.IsTrue(!Shown(hud.multiplierLabel), "an empty key hides it");
            }
        }

        [Test]
        public void TheHintPointerLoopsOverItsPathAndWaitsForTheBanner()
        {
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                hud.hudScale = 0.5f;
                f.level.guidedMoves = 2;
                hud.ShowHint(new List<Vector3> { new Vector3(10, 20, 5) });
                UIPositionTween pointer = hud.hintPointer;
                Assert.IsTrue(Shown(pointer) && pointer.from == new Vector3(5, 10, 0) && pointer.to == pointer.from &&
                              pointer.startDelay == 1f && pointer.duration == 0.5f, "one point: from it to itself after 1 s");

                hud.ShowHint(new List<Vector3> { Vector3.zero, new Vector3(2, 0, 0), new Vector3(4, 0, 0) });
                Assert.IsTrue(hud.hintStep == 1 && pointer.to == new Vector3(1, 0, 0), "leg 0");
                hud.NextHintLeg();
                Assert.IsTrue(pointer.startDelay == 0f && pointer.from == new Vector3(1, 0, 0), "leg 1 at once");
                hud.NextHintLeg();
                hud.NextHintLeg();
                Assert.IsTrue(pointer.startDelay == 1f && pointer.from == Vector3.zero, "a new pass waits 1 s again");

                UIWidget look = pointer.GetComponent<UIWidget>();
                hud.SuspendHintPointer();
                Assert.IsTrue(!look.enabled, "suspended");
                hud.ResumeHintPointer();
                Assert.IsTrue(look.enabled && hud.hintStep == 1 && pointer.startDelay == 1f, "resumed from the start");

                hud.ShowHint(new List<Vector3>());
                Assert.IsTrue(!Shown(pointer), "an empty path hides the pointer");
                f.flow.movesUsed = 2;
                hud.ShowHint(new List<Vector3> { Vector3.one });
                Assert.IsTrue(!Shown(pointer), "no hint past the guided moves");
            }
        }

        [Test]
        public void TheBannerSuspendsThePointerAndTheWonLevelShowsItsBanner()
        {
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                GoalsBanner banner = GoalsBannerTests.NewBanner(f.scene, 1);
                f.level.goals.defeatAllEnemies = true;
                banner.Show(f.level);
                UIWidget look = hud.hintPointer.GetComponent<UIWidget>();
                Assert.IsTrue(!look.enabled, "the banner suspends the pointer");
                banner.Finish();
                SceneHelperFixture.Step();
                Assert.IsTrue(look.enabled, "and resumes it when it goes");

                LevelContext.playingNewLevel = false;
                f.flow.state = GameFlowState.Won;
                SceneHelperFixture.Step();
                Assert.IsTrue(Shown(hud.levelCompleteBanner) && !Shown(hud.messageLabel), "the banner when won");
                Assert.AreEqual(0, hud.pendingRewards.Count, "a level won before: no key flies");

                // A new level won: its keys fly from the reward anchor to counter B.
                FlowFixture.Profile profile = new FlowFixture.Profile();
                profile.capacity = 2;
                LevelFlowServices.Profile = profile;
                LevelContext.playingNewLevel = true;
                hud.rewardAnchor = f.scene.Object("reward anchor").transform;
                hud.rewardAnchor.transform.localPosition = new Vector3(30, 40, 0);
                hud.hudScale = 0.5f;
                hud.levelCompleteBanner.gameObject.SetActive(false);
                SceneHelperFixture.Step();
                Assert.IsTrue(hud.pendingRewards.Count == 1 && hud.pendingRewards[0].kind == 3 && hud.pendingRewards[0].amount == 2 &&
                              hud.pendingRewards[0].sprite.GetComponent<UIPositionTween>().from == new Vector3(30, 40, 0),
                              "the keys fly from the anchor");
            }
        }

        [Test]
        public void TheEnemyPanelFollowsTheFrontOpponent()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                Assert.IsTrue(SceneHelperFixture.Near(hud.HealthBarWidth(100), 40f) && (int)hud.HealthBarWidth(3100) == 178 &&
                              SceneHelperFixture.Near(hud.HealthBarWidth(6100), 225f), "the bar widths");
                UISprite drop = new GameObject("drop").AddComponent<UISprite>();
                drop.transform.parent = hud.transform;
                hud.enemyDropIcon = drop;
                OpponentDefinition brute = c.Opponent("Brute", 3100);
                OpponentDrop next = new OpponentDrop();
                next.icon.spriteName = "gem";
                brute.drops = new[] { next };
                OpponentCharacter o = OpponentCharacter.Create(brute, 1, c.manager.GetSlotAnchor(0), c.manager);
                SceneHelperFixture.Step();
                Assert.IsTrue(hud.shownEnemy == o && Shown(hud.enemyHealthBar) && hud.enemyHealthBar.Width == 178, "shown: 178 px");
                Assert.IsTrue(drop.gameObject.activeSelf && drop.SpriteName == "gem", "the next drop's icon");
                hud.enemyHealthBar.Width = 50;
                SceneHelperFixture.Step();
                Assert.AreEqual(50, hud.enemyHealthBar.Width, "recomputed only for a new enemy");

                // The details show the numeric health text.
                hud.enemyDetailsLabel = new GameObject("details text").AddComponent<UITextLabel>();
                hud.enemyDetailsLabel.transform.parent = hud.transform;
                hud.SetDetailsShown(true);
                SceneHelperFixture.Step();
                Assert.IsTrue(Shown(hud.enemyDetailsLabel) &&
                              hud.enemyDetailsLabel.Text == string.Format(LevelHud.HealthFormat, (int)o.health, 3100f),
                              "details: " + hud.enemyDetailsLabel.Text);
                hud.SetDetailsShown(false);
                SceneHelperFixture.Step();
                Assert.IsTrue(!Shown(hud.enemyDetailsLabel), "no details: no text");

                // A bar of no x scale keeps its width.
                hud.shownEnemy = null;
                hud.enemyHealthBar.transform.localScale = new Vector3(0, 1, 1);
                SceneHelperFixture.Step();
                Assert.AreEqual(50, hud.enemyHealthBar.Width, "scale 0: kept");

                o.gameObject.SetActive(false);
                c.manager.shiftTimer = 1f;
                SceneHelperFixture.Step();
                Assert.IsTrue(hud.shownEnemy == null && !Shown(hud.enemyHealthBar), "hidden while the manager is busy");
                c.manager.shiftTimer = -1f;
            }
        }

        [Test]
        public void WithoutACharacterManagerTheEnemyAndPartyBlocksDoNothing()
        {
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                Assert.IsTrue(BoardCharacterManager.instance == null, "no manager in the scene");
                List<string> lines = SceneHelperFixture.Logged(() => SceneHelperFixture.Step(3, 0.02f));
                Assert.IsTrue(!lines.Exists(l => l.Contains("Exception")), "no fault: " + string.Join("|", lines.ToArray()));
                Assert.IsTrue(!hud.partyPanelReady && hud.shownEnemy == null && !Shown(hud.enemyHealthBar) &&
                              !Shown(hud.partySlots[0].portrait), "the panels stay as the start left them");
                Assert.AreEqual("20", hud.movesLabel.Text, "the rest of the frame runs");
            }
        }

        [Test]
        public void TheEnemyHealthTextTakesItsTiersLabel()
        {
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                hud.SetEnemyHealthText(5, 3);
                Assert.IsTrue(hud.enemyHealthLabel == null, "no label: nothing");
                GameObject boardObject = f.scene.Object("board");
                boardObject.SetActive(false);
                Board board = boardObject.AddComponent<Board>();
                GameObject prefabObject = f.scene.Object("tier label");
                UITextLabel prefab = prefabObject.AddComponent<UITextLabel>();
                Tweened(prefabObject.AddComponent<UIScaleTween>());
                ChainTier first = new ChainTier();
                first.threshold = 3;
                first.labelPrefab = prefab;
                board.tiers.Add(first);
                boardObject.SetActive(true);
                hud.SelectEnemyLabel(1);
                Assert.IsTrue(hud.enemyHealthLabel != null && hud.enemyLabelTier == first &&
                              hud.enemyHealthLabel.transform.parent == hud.enemyLabelParent.transform,
                              "a length without tier falls back to the first");
                hud.SetEnemyHealthText(0, 3);
                Assert.AreEqual("", hud.enemyHealthLabel.Text, "(0, n): empty");
                hud.PunchEnemyHealthText(0, 0, 3);
                Assert.IsTrue(hud.enemyHealthLabel.Text == "0" && hud.enemyHealthLabel.GetComponent<UIScaleTween>().enabled,
                              "a punch with 0 shows 0");
            }
        }

        private static T Tweened<T>(T tween) where T : UITweenBase
        {
            tween.useRealTime = false;
            tween.enabled = false;
            return tween;
        }

        [Test]
        public void ThePartyPanelIsFilledOnTheFirstFrameAndFollowsItsMembers()
        {
            using (CharacterFixture c = new CharacterFixture())
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                TeamCharacterDefinition d = c.Team("Hero", c.fire);
                d.portrait = new IconRef();
                d.portrait.spriteName = "hero";
                d.powerMultiplier = 2f;
                d.nameText = new LocalizedText("HeroName");
                c.manager.slotSchemes = new PartySlotScheme[] { new PartySlotScheme(), new PartySlotScheme() };
                c.manager.slotSchemes[0].colorC = Color.red;
                c.manager.slotSchemes[0].frame.spriteName = "frame a";
                c.manager.panelHeightOffset = 10f;
                TeamCharacter hero = TeamCharacter.Create(d, 3, c.manager.elementSlots[0].anchor, c.manager);
                c.manager.elementSlots[0].anchor.position = new Vector3(40, 20, 0);
                hud.partyPanelReady = false;
                hud.hudScale = 0.5f;
                SceneHelperFixture.Step();
                PartySlotView first = hud.partySlots[0], empty = hud.partySlots[1];
                Assert.IsTrue(hud.partyPanelReady && first.member == hero && empty.member == null, "filled from the manager");
                Assert.IsTrue(first.portrait.SpriteName == "hero" && first.levelLabel.Text == "3" &&
                              first.nameLabel.Text == d.nameText.Get() && first.frame.SpriteName == "frame a",
                              "portrait, level, name and frame");
                // (1 + 3 x 0.5) x 2 = 5.
                Assert.IsTrue(first.powerLabel.Text == "5" && first.powerLabel.Color == Color.red, "power " + first.powerLabel.Text);
                Assert.IsTrue(SceneHelperFixture.Near(first.root.transform.localPosition, new Vector3(20, 15, 0)),
                              "over its anchor: " + first.root.transform.localPosition);
                Assert.IsTrue(empty.levelLabel.Text == LevelHud.EmptySlotLevel &&
                              empty.powerLabel.Text == Mathf.RoundToInt(c.manager.defaultPower).ToString() && !empty.gaugeA.enabled,
                              "an empty slot: the fixed level and the default power");

                hero.fillFrom = 0.25f;
                hero.fillTo = 0.75f;
                SceneHelperFixture.Step();
                Assert.IsTrue(first.gaugeA.FillAmount == 0.25f && first.gaugeB.FillAmount == 0.75f, "the gauges every frame");
                Assert.IsTrue(first.portrait.gameObject.activeSelf && !empty.portrait.gameObject.activeSelf, "who is on the field");
                hud.SetDetailsShown(true);
                SceneHelperFixture.Step();
                Assert.IsTrue(empty.portrait.gameObject.activeSelf && first.detailsObject.gameObject.activeSelf &&
                              empty.detailsObject.gameObject.activeSelf, "details: every slot with its details");
                UIEventForwarder.Get(first.root.gameObject).onClick(first.root.gameObject);
                Assert.IsTrue(!hud.DetailsShown, "a slot's click toggles the details");

                // The debug overlay: the board's value of the slot when above 0, else the level.
                GameObject boardObject = f.scene.Object("board");
                boardObject.SetActive(false);
                Board board = boardObject.AddComponent<Board>();
                board.enabled = false;
                board.slotDebugValues = new[] { 0f, 2.5f };
                boardObject.SetActive(true);
                LevelHud.debugOverlay = true;
                try
                {
                    SceneHelperFixture.Step();
                    Assert.IsTrue(first.debugLabel.Text == LevelHud.DebugLevelPrefix + "3" && empty.debugLabel.Text == "2.50",
                                  "debug texts " + first.debugLabel.Text + ", " + empty.debugLabel.Text);
                    board.slotDebugValues[1] = 0f;
                    SceneHelperFixture.Step();
                    Assert.AreEqual(LevelHud.DebugEmpty, empty.debugLabel.Text, "no value and no member");
                }
                finally
                {
                    LevelHud.debugOverlay = false;
                }
            }
        }

        [Test]
        public void MarkersAndTheBoardsTweensGoWhereTheBoardSays()
        {
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                hud.hudScale = 0.5f;
                GameObject target = f.scene.Object("target");
                target.transform.position = new Vector3(100, -40, 0);
                hud.PlaceMarkerAt(target.transform);
                Assert.IsTrue(hud.targetMarker.enabled && hud.targetMarkerSecond.enabled && hud.targetMarkerTween.enabled &&
                              hud.targetMarker.transform.localPosition == new Vector3(50, -20, 0), "on the target");
                hud.DisableMarker();
                hud.targetMarkerTween.enabled = false;
                hud.PlaceMarkerAt(null);
                Assert.IsTrue(!hud.targetMarker.enabled && !hud.targetMarkerSecond.enabled && hud.targetMarkerTween.enabled,
                              "no target: only the tween");

                GameObject projectile = f.scene.Object("projectile");
                projectile.transform.parent = hud.transform;
                hud.positionTween = Tweened(projectile.AddComponent<UIPositionTween>());
                hud.movesLabel.transform.localPosition = new Vector3(5, 6, 0);
                hud.PlayPositionTween(40, 80, 999, 1.5f, 0.5f);
                Assert.IsTrue(projectile.activeSelf && hud.positionTween.from == new Vector3(5, 6, 0) &&
                              hud.positionTween.to == new Vector3(20, 40, 0) && hud.positionTween.startDelay == 0.5f &&
                              hud.positionTween.duration == 1f, "from the origin widget to the point");
                hud.HidePositionTweenObject();
                Assert.IsTrue(!projectile.activeSelf, "hidden");
                GameObject second = f.scene.Object("second");
                second.SetActive(false);
                hud.secondTween = Tweened(second.AddComponent<UIScaleTween>());
                hud.secondTween.startDelay = 0.25f;
                hud.secondTween.duration = 0.5f;
                hud.ShowSecondTweenObject();
                Assert.IsTrue(second.activeSelf && hud.GetSecondTweenEndTime() == 0.75f, "the second tween's end");

                UIScaleTween attention = Tweened(second.AddComponent<UIScaleTween>());
                hud.attentionTween = attention;
                attention.Factor = 0.5f;
                hud.StartAttentionTween();
                Assert.IsTrue(attention.enabled && attention.Factor == 0f, "started from 0");
                attention.Factor = 0.5f;
                hud.StartAttentionTween();
                Assert.AreEqual(0.5f, attention.Factor, "running: left alone");
            }
        }

        [Test]
        public void CopiesFlyInOneAfterAnotherAndShowTheirItemsOnArrival()
        {
            using (HudFixture f = new HudFixture(20))
            {
                LevelHud hud = f.hud;
                GameObject container = f.scene.Object("container");
                container.SetActive(false);
                UIPositionTween carry = container.AddComponent<UIPositionTween>();
                carry.useRealTime = false;
                carry.duration = 0.1f;
                container.AddComponent<UIScaleTween>().useRealTime = false;
                container.SetActive(true);
                Component[] items = new Component[3];
                for (int i = 0; i < 3; i++)
                {
                    UISprite item = new GameObject("item " + i).AddComponent<UISprite>();
                    item.transform.parent = hud.transform;
                    item.transform.localPosition = new Vector3(10 * i, 0, 0);
                    items[i] = item;
                }
                items[2].gameObject.SetActive(false);
                hud.StartCoroutine(hud.FlyInItems(items, container, 0.2f));
                Assert.IsTrue(!items[0].gameObject.activeSelf && !items[1].gameObject.activeSelf, "the active ones hide");
                SceneHelperFixture.Step(8, 0.05f);
                Assert.IsTrue(items[0].gameObject.activeSelf && !items[1].gameObject.activeSelf,
                              "the first is back, the second flies");
                SceneHelperFixture.Step(10, 0.05f);
                Assert.IsTrue(items[1].gameObject.activeSelf && !items[2].gameObject.activeSelf, "both back; the hidden one stays hidden");
                Assert.AreEqual(0, CountNamed(hud.transform, "container"), "the containers are gone");
            }
        }

        static int CountNamed(Transform root, string prefix)
        {
            int count = 0;
            foreach (Transform t in root.GetComponentsInChildren<Transform>(true))
            {
                if (t.name.StartsWith(prefix))
                    count++;
            }
            return count;
        }

        [Test]
        public void TutorialsShowTheFirstOfTheDisplaysTipsThatCanShow()
        {
            using (HudFixture f = new HudFixture(20))
            {
                SessionTipProfile profile = new SessionTipProfile();
                profile.ids.Add("seen");
                TipServices.Profile = profile;
                GameObject tips = new GameObject("tips");
                try
                {
                    TipsOverlay overlay = tips.AddComponent<TipsOverlay>();
                    foreach (string part in new[] { "continue", "pointer" })
                        new GameObject(part).transform.parent = tips.transform;
                    overlay.continueButton = tips.transform.Find("continue").gameObject;
                    overlay.pointer = tips.transform.Find("pointer").gameObject;
                    // The fixture's level is the sixth: a tip of level 7 is not due yet.
                    foreach (string[] tip in new[] { new[] { "seen", "6" }, new[] { "later", "7" }, new[] { "due", "6" } })
                    {
                        TipTrigger trigger = f.scene.Object("trigger " + tip[0]).AddComponent<TipTrigger>();
                        trigger.transform.parent = f.hud.transform;
                        trigger.tip = new TipRecord { id = tip[0], level = int.Parse(tip[1]), pointAtTarget = false };
                    }
                    f.hud.CheckTutorials();
                    Assert.IsTrue(TipsOverlay.current != null && TipsOverlay.current.id == "due",
                                  "the seen and the later tip are passed over");
                }
                finally
                {
                    Object.DestroyImmediate(tips);
                    TipServices.Reset();
                }
                Assert.IsTrue(TipsOverlay.current == null, "the overlay is gone");
                f.hud.CheckTutorials();
            }
        }

        [Test]
        public void ASecondDisplayFailsAndTheFirstStays()
        {
            using (HudFixture f = new HudFixture(20))
            {
                GameObject other = f.scene.Object("second hud");
                string error = null;
                try
                {
                    other.AddComponent<LevelHud>();
                }
                catch (System.Exception e)
                {
                    error = e.Message;
                }
                Assert.IsTrue(LevelHud.Instance == f.hud, "the first stays: " + error);
            }
        }
    }
}
