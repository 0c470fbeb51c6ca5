using Game;
using VantuEngine;
using VantuTests.GameServices;

namespace VantuTests.GameLevel
{
    public class RewardFxTests
    {
        // A label under a panel, so that it has a root the test's objects own.
        public static UITextLabel NewLabel(SceneHelperFixture f, string text)
        {
            GameObject root = f.Object("panel");
            root.AddComponent<UIPanel>();
            GameObject go = new GameObject("label");
            go.transform.parent = root.transform;
            UITextLabel label = go.AddComponent<UITextLabel>();
            label.Text = text;
            return label;
        }

        [Test]
        public void CountsMoveTheNumberByTheirDeltaAndAddUp()
        {
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                UITextLabel label = NewLabel(f, "100");
                System.Collections.IEnumerator none = RewardFxSettings.CountLabel(label, 0, 0.5f);
                Assert.IsTrue(!none.MoveNext() && label.Text == "100", "delta 0: nothing");

                // -30 over 0.5 s: down by at least 1 a frame, 30 in all.
                System.Collections.IEnumerator down = RewardFxSettings.CountLabel(label, -30, 0.5f);
                int last = 100, frames = 0;
                while (down.MoveNext())
                {
                    int now = int.Parse(label.Text);
                    Assert.IsTrue(now <= last - 1, "at least 1 a frame: " + last + " to " + now);
                    last = now;
                    frames++;
                    SceneHelperFixture.Step();
                }
                Assert.IsTrue(label.Text == "70" && frames > 1 && frames <= 30, "70 after " + frames + " frames");

                // Two counts on one label, as coroutines of the label.
                label.StartCoroutine(RewardFxSettings.CountLabel(label, 12, 0.1f));
                label.StartCoroutine(RewardFxSettings.CountLabel(label, 5, 0.2f));
                SceneHelperFixture.Step(30, 0.02f);
                Assert.AreEqual("87", label.Text, "both deltas");

                // Text that is no plain number counts from 0.
                label.Text = "";
                System.Collections.IEnumerator empty = RewardFxSettings.CountLabel(label, 3, 0f);
                while (empty.MoveNext()) {}
                Assert.AreEqual("3", label.Text, "an empty label counts from 0");
                label.Text = "x12";
                empty = RewardFxSettings.CountLabel(label, -2, 0f);
                while (empty.MoveNext()) {}
                Assert.AreEqual("-2", label.Text, "an unreadable label counts from 0");
            }
        }

        [Test]
        public void AnIconFliesAsACopyIntoTheCounterWhichThenCounts()
        {
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                UITextLabel counter = NewLabel(f, "5");
                Transform parent = counter.transform.parent;
                GameObject prefab = f.Object("carrier");
                UIPositionTween carry = prefab.AddComponent<UIPositionTween>();
                carry.useRealTime = false;
                carry.duration = 0.1f;
                GameObject iconObject = new GameObject("icon");
                iconObject.transform.parent = parent;
                iconObject.transform.localPosition = new Vector3(30, 40, 0);
                UISprite icon = iconObject.AddComponent<UISprite>();
                // The carrier's own tween has run and ended before it is copied.
                SceneHelperFixture.Step(10, 0.02f);
                RewardFxSettings.FlyIconToCounter(prefab, icon, parent, counter, 4, null, null, 7);
                UIPositionTween[] flying = parent.GetComponentsInChildren<UIPositionTween>();
                Assert.AreEqual(1, flying.Length, "one carrier under the parent");
                Transform carrier = flying[0].transform;
                Assert.IsTrue(SceneHelperFixture.Near(flying[0].from, new Vector3(30, 40, 0)) && flying[0].to == Vector3.zero,
                              "from the icon to the origin: " + flying[0].from);
                UISprite copy = carrier.GetComponentInChildren<UISprite>();
                Assert.IsTrue(copy != null && copy != icon && copy.Depth == 7 && copy.transform.localPosition == Vector3.zero,
                              "the copy rides the carrier at its depth");
                SceneHelperFixture.Step(40, 0.02f);
                Assert.IsTrue(carrier == null, "the carrier is gone on arrival");
                Assert.AreEqual("9", counter.Text, "and the counter counted the amount");
            }
        }
    }
}
