using System;
using System.Collections.Generic;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests
{
    // An animator driven from scripts: its state information, hashes, updates by zero and
    // negative steps, jumps to states with their errors, GameObject.SampleAnimation on a game
    // object that has an animator, root motion handed to a script's OnAnimatorMove, the IK passes
    // of a human avatar's layers, and scripts that destroy or deactivate their game object from
    // those callbacks.
    // Takes the animator's root motion: counts the calls and lifts the game object by 1 each time.
    public class MoveCatcher : MonoBehaviour
    {
        public int calls;

        void OnAnimatorMove()
        {
            ++calls;
            transform.position = transform.position + Vector3.up;
        }
    }

    // Records the layers of the IK passes the animator calls it for.
    public class IKRecorder : MonoBehaviour
    {
        public List<int> layers = new List<int>();

        void OnAnimatorIK(int layerIndex)
        {
            layers.Add(layerIndex);
        }
    }

    // Tries to destroy its game object at once from the animator's callbacks, or deactivates it.
    public class CallbackSpoiler : MonoBehaviour
    {
        public bool deactivate;

        void Spoil()
        {
            if (deactivate)
                gameObject.SetActive(false);
            else
                Object.DestroyImmediate(gameObject);
        }

        void OnAnimatorMove()
        {
            Spoil();
        }

        void OnAnimatorIK(int layerIndex)
        {
            Spoil();
        }
    }

    public class AnimatorTests
    {
        private static List<string> Logged(Action action)
        {
            List<string> lines = new List<string>();
            Application.RegisterLogCallback((condition, stackTrace, type) => lines.Add(condition));
            try
            {
                action();
            }
            finally
            {
                Application.RegisterLogCallback(null);
            }
            return lines;
        }

        private static bool Near(float a, float b)
        {
            return Math.Abs(a - b) < 1e-3f;
        }

        [Test]
        public void StatesPlayAndAnswerScriptsByHash()
        {
            GameObject root = Scene.Make("Animated", null);
            GameObject sprite = Scene.Make("sprite", root);
            Animator animator = TestPlatform.AddTwoStateAnimator(root, "sprite");
            try
            {
                animator.Update(0.25f);
                AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
                Assert.IsTrue(info.IsName("A") && info.IsName("Base Layer.A"), "A plays");
                Assert.AreEqual(Animator.StringToHash("Base Layer.A"), info.nameHash, "its path hash");
                Assert.AreEqual(0, Animator.StringToHash(""), "the empty name");
                Assert.IsTrue(info.IsTag("Tag") && info.loop && Near(info.length, 1), "tag, loop and length");
                Assert.IsTrue(Near(info.normalizedTime, 0.25f), "time " + info.normalizedTime);
                Assert.IsTrue(Near(sprite.transform.localPosition.x, 0.25f), "posed " + sprite.transform.localPosition.x);

                animator.Update(0);
                Assert.IsTrue(Near(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f), "a zero step stays");
                animator.Update(-0.125f);
                Assert.IsTrue(Near(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.125f), "a negative step goes back");
                Assert.IsTrue(Near(sprite.transform.localPosition.x, 0.125f), "and poses there");

                animator.Play("B", 0, 0.5f);
                animator.Update(0.25f);
                info = animator.GetCurrentAnimatorStateInfo(0);
                Assert.IsTrue(info.IsName("B"), "B after Play");
                float time = info.normalizedTime;
                Assert.IsTrue(Near(sprite.transform.localPosition.x, 10 + time), "posed by B");
                animator.Play("B", 0, float.NegativeInfinity);
                animator.Update(0.25f);
                Assert.IsTrue(Near(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, time + 0.25f), "minus infinity leaves the playing state");
                animator.Play(Animator.StringToHash("A"), -1, float.NegativeInfinity);
                animator.Update(0);
                info = animator.GetCurrentAnimatorStateInfo(0);
                Assert.IsTrue(info.IsName("A") && Near(info.normalizedTime, 0), "another state starts at 0");

                List<string> lines = Logged(() => animator.Play("Nowhere", -1, 0));
                Assert.AreEqual(2, lines.Count, "two errors");
                Assert.IsTrue(lines[0].StartsWith("Animator.GotoState: State could not be found"), lines[0]);
                Assert.IsTrue(lines[1].StartsWith("Invalid Layer Index"), lines[1]);
                lines = Logged(() => info = animator.GetCurrentAnimatorStateInfo(2));
                Assert.IsTrue(lines.Count == 1 && lines[0].StartsWith("Invalid Layer Index"), "a layer past the count");
                Assert.IsTrue(info.nameHash == 0 && info.length == 0, "a cleared record");
                lines = Logged(() => animator.Play("A", 1, 0));
                Assert.IsTrue(lines.Count == 1 && lines[0].StartsWith("Calling Animator.GotoState on Synchronize layer"), "a synchronized layer");

                // A legacy clip is left to the curve sampler, which skips one-key curves, wraps
                // the time and writes the identity for a rotation too short to normalise.
                AnimationClip clip = new AnimationClip();
                clip.SetCurve("sprite", typeof(Transform), "localPosition.y", AnimationCurve.Linear(0, 0, 2, 4));
                clip.SetCurve("sprite", typeof(Transform), "localScale.x", new AnimationCurve(new Keyframe[] { new Keyframe(0, 7, 0, 0) }));
                clip.SetCurve("sprite", typeof(Transform), "localRotation.w", AnimationCurve.Linear(0, 0, 2, 0));
                clip.wrapMode = WrapMode.Loop;
                sprite.transform.localRotation = new Quaternion(0, 0.6f, 0, 0.8f);
                root.SampleAnimation(clip, 3);
                Assert.IsTrue(Near(sprite.transform.localPosition.y, 2), "wrapped to 1 s: " + sprite.transform.localPosition.y);
                Assert.IsTrue(Near(sprite.transform.localScale.x, 1), "a one-key curve is not applied");
                Assert.IsTrue(Near(sprite.transform.localRotation.w, 1) && Near(sprite.transform.localRotation.y, 0), "identity rotation");
                Object.DestroyImmediate(clip);
            }
            finally
            {
                Object.DestroyImmediate(root);
            }
        }

        [Test]
        public void OnAnimatorMoveTakesTheRootMotionFromTheAnimator()
        {
            GameObject walker = Scene.Make("Walker", null);
            Animator animator = TestPlatform.AddWalkingAnimator(walker);
            try
            {
                // Built in: the game object moves by the clip's displacement, 0.5 per quarter second.
                animator.Update(0.25f);
                float x = walker.transform.position.x;
                animator.Update(0.25f);
                Assert.IsTrue(Near(walker.transform.position.x, x + 0.5f), "built-in root motion " + walker.transform.position.x);

                // A script with OnAnimatorMove: called once per update, the built-in motion is not applied.
                MoveCatcher catcher = walker.AddComponent<MoveCatcher>();
                x = walker.transform.position.x;
                animator.Update(0.25f);
                Assert.AreEqual(1, catcher.calls, "one call");
                Assert.IsTrue(Near(walker.transform.position.x, x), "not moved by the animator");
                Assert.IsTrue(Near(walker.transform.position.y, 1), "moved by the script");

                // Without the script the motion goes on from where the script left the transform.
                Object.DestroyImmediate(catcher);
                animator.Update(0.25f);
                Assert.IsTrue(Near(walker.transform.position.x, x + 0.5f), "on from the script's position: " + walker.transform.position.x);
                Assert.IsTrue(Near(walker.transform.position.y, 1), "keeps the script's height");
            }
            finally
            {
                Object.DestroyImmediate(walker);
            }
        }

        [Test]
        public void OnAnimatorIKIsCalledForEachIKLayerOfAHuman()
        {
            GameObject human = Scene.Make("Human", null);
            Animator animator = TestPlatform.AddHumanAnimator(human, true);
            try
            {
                // No script: the passes run without calling anything.
                animator.Update(0.25f);
                IKRecorder recorder = human.AddComponent<IKRecorder>();
                animator.Update(0.25f);
                Assert.AreEqual(2, recorder.layers.Count, "one call per IK layer");
                Assert.AreEqual(0, recorder.layers[0], "layer 0 first");
                Assert.AreEqual(1, recorder.layers[1], "then layer 1");
                animator.Update(0.25f);
                Assert.AreEqual(4, recorder.layers.Count, "again the next update");
            }
            finally
            {
                Object.DestroyImmediate(human);
            }
            // A layer without an IK pass is not called for.
            human = Scene.Make("Human", null);
            animator = TestPlatform.AddHumanAnimator(human, false);
            try
            {
                IKRecorder recorder = human.AddComponent<IKRecorder>();
                animator.Update(0.25f);
                Assert.AreEqual(1, recorder.layers.Count, "only the IK layer");
                Assert.AreEqual(0, recorder.layers[0], "layer 0");
            }
            finally
            {
                Object.DestroyImmediate(human);
            }
        }

        [Test]
        public void CallbacksCannotDestroyTheAnimatorAtOnceAndDeactivationStopsThePasses()
        {
            foreach (bool human in new bool[] { false, true })
            {
                GameObject owner = Scene.Make(human ? "Human" : "Walker", null);
                Animator animator = human ? TestPlatform.AddHumanAnimator(owner, true) : TestPlatform.AddWalkingAnimator(owner);
                try
                {
                    animator.Update(0.25f);
                    CallbackSpoiler spoiler = owner.AddComponent<CallbackSpoiler>();
                    List<string> lines = Logged(() => animator.Update(0.25f));
                    Assert.IsTrue(lines.Count >= 1 && lines[0].StartsWith("Destroying GameObjects immediately is not permitted"),
                                  (human ? "from OnAnimatorIK: " : "from OnAnimatorMove: ") + (lines.Count > 0 ? lines[0] : "nothing"));
                    Assert.IsTrue(owner != null && animator != null, "both still there");

                    // Deactivated from the callback: the rest of the update leaves it alone, and
                    // later updates do nothing.
                    spoiler.deactivate = true;
                    lines = Logged(() => animator.Update(0.25f));
                    Assert.AreEqual(0, lines.Count, "no message");
                    Assert.IsTrue(!owner.activeSelf, "deactivated");
                    animator.Update(0.25f);
                }
                finally
                {
                    Object.DestroyImmediate(owner);
                }
            }
        }
    }
}
