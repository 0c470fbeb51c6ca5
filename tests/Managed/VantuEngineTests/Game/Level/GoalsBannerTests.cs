using Game;
using VantuEngine;
using VantuTests.GameServices;
using Object = VantuEngine.Object;

namespace VantuTests.GameLevel
{
    public class GoalsBannerTests
    {
        // A banner widget under a panel with count slots; each slot slides in and out over 0.5 s
        // (the slide out after 10 s) and fades twice.
        public static GoalsBanner NewBanner(SceneHelperFixture f, int count)
        {
            GameObject panel = f.Object("banner panel");
            panel.AddComponent<UIPanel>();
            GameObject go = new GameObject("banner");
            go.transform.parent = panel.transform;
            UIWidget widget = go.AddComponent<UIWidget>();
            widget.Width = 300;
            AddSlideTweens(go);
            GoalsBanner banner = go.AddComponent<GoalsBanner>();
            for (int i = 0; i < count; i++)
            {
                GameObject root = new GameObject("slot " + i);
                root.transform.parent = go.transform;
                root.transform.localPosition = new Vector3(0, -20 * i, 0);
                root.AddComponent<UIWidget>();
                AddSlideTweens(root);
                GoalSlot slot = new GoalSlot();
                slot.root = root.transform;
                GameObject icon = new GameObject("icon");
                icon.transform.parent = root.transform;
                slot.icon = icon.AddComponent<UISprite>();
                GameObject label = new GameObject("label");
                label.transform.parent = root.transform;
                slot.label = label.AddComponent<UITextLabel>();
                banner.slots.Add(slot);
            }
            return banner;
        }

        private static void AddSlideTweens(GameObject go)
        {
            UIPositionTween slideIn = go.AddComponent<UIPositionTween>();
            UIPositionTween slideOut = go.AddComponent<UIPositionTween>();
            slideIn.enabled = slideOut.enabled = false;
            slideIn.useRealTime = slideOut.useRealTime = false;
            slideIn.duration = 0.5f;
            slideOut.duration = 0.5f;
            slideOut.startDelay = 10f;
            UIAlphaTween fadeIn = go.AddComponent<UIAlphaTween>();
            UIAlphaTween fadeOut = go.AddComponent<UIAlphaTween>();
            fadeIn.enabled = fadeOut.enabled = false;
        }

        public static ElementType Element(SceneHelperFixture f, string name)
        {
            ElementType e = f.Asset<ElementType>(name);
            e.icon = new IconRef();
            e.icon.spriteName = name + " icon";
            e.hudIcon = new IconRef();
            e.hudIcon.spriteName = name + " hud";
            e.goalTextKey = "Goal" + name;
            return e;
        }

        public static LevelDefinition Level(SceneHelperFixture f, bool enemies, int enemyCount, params ElementType[] elements)
        {
            LevelDefinition level = f.Asset<LevelDefinition>("level");
            level.goals = new LevelGoals();
            level.goals.defeatAllEnemies = enemies;
            level.goals.entries = new LevelGoalEntry[elements.Length];
            for (int i = 0; i < elements.Length; i++)
            {
                level.goals.entries[i] = new LevelGoalEntry();
                level.goals.entries[i].element = elements[i];
                level.goals.entries[i].required = 10 + i;
            }
            level.opponents = new OpponentEntry[enemyCount];
            return level;
        }

        private sealed class LevelIndexKeeper : System.IDisposable
        {
            private readonly int index = LevelContext.currentLevelIndex;

            public LevelIndexKeeper(int now)
            {
                LevelContext.currentLevelIndex = now;
            }

            public void Dispose()
            {
                LevelContext.currentLevelIndex = index;
            }
        }

        [Test]
        public void TheEnemyGoalComesFirstAndTheSlideOutGrowsPerSlot()
        {
            using (new LevelIndexKeeper(5))
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                GoalsBanner banner = NewBanner(f, 3);
                LevelDefinition level = Level(f, true, 2, Element(f, "Red"), Element(f, "Green"), Element(f, "Blue"));
                banner.Show(level);
                Assert.AreEqual(3f, banner.slotsShown, "slots shown");
                Assert.AreEqual(Localization.Get(GoalsBanner.EnemyGoalKey, 2), banner.slots[0].label.Text, "the enemy goal first");
                Assert.IsTrue(banner.slots[1].icon.SpriteName == "Red icon" && banner.slots[2].icon.SpriteName == "Green icon",
                              "then the first two entries");
                Assert.AreEqual(Localization.Get("GoalGreen", 11), banner.slots[2].label.Text, "with their counts");
                UIPositionTween[] moves = banner.slots[1].root.GetComponents<UIPositionTween>();
                Assert.IsTrue(moves[0].enabled && moves[0].from.x == -300f && moves[0].to.x == 0f, "slides in from the left");
                Assert.IsTrue(SceneHelperFixture.Near(moves[1].duration, 0.75f) && moves[1].to.x == 300f,
                              "three slots: the slide out 1.5 times as long: " + moves[1].duration);
                Assert.IsTrue(banner.slots[1].root.GetComponents<UIAlphaTween>()[1].enabled, "the second fade runs with it");
                Assert.IsTrue(banner.GetComponent<UIWidget>().leftAnchor.target == banner.slots[2].root.transform,
                              "the background ends at the last slot");

                GameObject go = banner.gameObject;
                banner.GetComponents<UIPositionTween>()[1].startDelay = 0f;
                SceneHelperFixture.Step(2, 0.5f);
                Assert.IsTrue(banner.finished || go == null, "the banner's own slide out ends it");
                SceneHelperFixture.Step();
                Assert.IsTrue(go == null, "and it is gone the frame after");
            }
        }

        [Test]
        public void LeftOverSlotsHideAndEarlyLevelsEndAtOnce()
        {
            using (new LevelIndexKeeper(1))
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                GoalsBanner banner = NewBanner(f, 3);
                banner.Show(Level(f, false, 0, Element(f, "Red")));
                Assert.AreEqual(1f, banner.slotsShown, "one slot in use");
                Assert.IsTrue(banner.slots[0].root.gameObject.activeSelf && !banner.slots[1].root.gameObject.activeSelf &&
                              !banner.slots[2].label.gameObject.activeSelf, "the rest hidden");
                GameObject go = banner.gameObject;
                SceneHelperFixture.Step();
                Assert.IsTrue(go != null && banner.finished, "level 1: finished in its first frame");
                SceneHelperFixture.Step();
                Assert.IsTrue(go == null, "removed the next");

                // Nothing to fill: not anchored, finished at once.
                GoalsBanner empty = NewBanner(f, 2);
                empty.Show(Level(f, false, 0));
                Assert.IsTrue(empty.finished && empty.GetComponent<UIWidget>().leftAnchor.target == null, "nothing filled");
                GoalsBanner noSlots = NewBanner(f, 0);
                noSlots.Show(Level(f, true, 3));
                Assert.IsTrue(noSlots.finished && noSlots.slotsShown == 0f, "an enemy goal and no slot");
            }
        }

        [Test]
        public void AHeldTouchRemovesTheBannerAtOnce()
        {
            using (new LevelIndexKeeper(5))
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                GoalsBanner banner = NewBanner(f, 2);
                banner.Show(Level(f, false, 0, Element(f, "Red")));
                GameObject go = banner.gameObject, spare = banner.slots[1].root.gameObject;
                SceneHelperFixture.Step();
                Assert.IsTrue(go != null && !banner.finished, "level 5: the banner stays");
                TestPlatform.SetMouseButton(0, true);
                try
                {
                    SceneHelperFixture.Step();
                    Assert.IsTrue(go == null && spare == null, "a held touch removes the banner and its slots");
                }
                finally
                {
                    TestPlatform.SetMouseButton(0, false);
                    SceneHelperFixture.Step();
                }

                // A banner with nothing to show, filled before its first frame, stays finished.
                GoalsBanner empty = NewBanner(f, 1);
                empty.Show(Level(f, false, 0));
                GameObject emptyObject = empty.gameObject;
                SceneHelperFixture.Step();
                Assert.IsTrue(emptyObject == null, "nothing to show: gone in its first frame");
            }
        }

        [Test]
        public void TheWidthFollowsTheScreenUnlessNoReferenceIsSet()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                GoalsBanner kept = NewBanner(f, 0);
                kept.referenceWidth = 0f;
                kept.enabled = false;
                kept.Start();
                Assert.AreEqual(300, kept.GetComponent<UIWidget>().Width, "no reference: the width stays");
                GoalsBanner fitted = NewBanner(f, 0);
                fitted.enabled = false;
                fitted.referenceWidth = 600f;
                fitted.Start();
                Assert.IsTrue(Screen.height > 0, "a screen");
                int expected = Mathf.RoundToInt(300f / 600f * Screen.width * 480f / Screen.height);
                Assert.AreEqual(expected, fitted.GetComponent<UIWidget>().Width, "fitted to the screen");
            }
        }
    }
}
