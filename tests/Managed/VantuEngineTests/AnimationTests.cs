using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Text;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests.Fixtures
{
    // Records every animation event it receives, one line per call.
    public class EventReceiver : MonoBehaviour
    {
        public List<string> calls = new List<string>();
        public AnimationEvent kept;
        public float level;
        public bool lit;

        public void Plain() { calls.Add("Plain"); }
        public void Text(string s) { calls.Add("Text " + s); }
        public void Number(float f) { calls.Add("Number " + f); }
        public void Count(int i) { calls.Add("Count " + i); }
        public void Mode(WrapMode m) { calls.Add("Mode " + m); }
        public void Reference(Object o) { calls.Add("Reference " + (o == null ? "null" : o.name)); }
        public void Record(AnimationEvent e)
        {
            calls.Add("Record " + e.intParameter);
            kept = e;
        }
        public void Two(int a, int b) { calls.Add("Two"); }
        public IEnumerator Routine()
        {
            calls.Add("Routine started");
            yield return null;
            calls.Add("Routine resumed");
        }
    }

    // Takes animation events with parameters an event cannot give.
    public class VectorTaker : MonoBehaviour
    {
        public void Aim(Vector3 v) { }
        public void Pair(int a, int b) { }
    }

    // Records the events it gets and runs what a test asks of it inside them.
    public class EventProbe : MonoBehaviour
    {
        public List<string> calls = new List<string>();
        public Action<string> inside;
        public AnimationEvent kept;

        private void Note(string name)
        {
            calls.Add(name);
            if (inside != null)
                inside(name);
        }
        public void Aim() { Note("Aim"); }
        public void Pair() { Note("Pair"); }
        public void Hit() { Note("Hit"); }
        public void Jump() { Note("Jump"); }
        public void Skipped() { Note("Skipped"); }
        public void Before() { Note("Before"); }
        public void Hold() { Note("Hold"); }
        public void After() { Note("After"); }
        public void Again(AnimationEvent e)
        {
            kept = e;
            Note("Again");
        }
    }

    // A script class no component was ever made of: it has no script asset.
    public class NeverAddedScript : MonoBehaviour
    {
    }

    // An asset class no instance was ever made of: script assets count as script components too.
    public class NeverMadeAsset : ScriptableObject
    {
    }
}

namespace VantuTests
{
    public class AnimationTests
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

        private static void Dispose(AnimationCurve curve)
        {
            typeof(AnimationCurve).GetMethod("Cleanup", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(curve, null);
        }

        private static string Keys(AnimationCurve curve)
        {
            StringBuilder text = new StringBuilder();
            foreach (Keyframe k in curve.keys)
                text.Append("(" + k.time + " " + k.value + " " + k.inSlope + " " + k.outSlope + ")");
            return text.ToString();
        }

        // Frames of 0.05 s until the state's time reaches the time (the clock may hold back the
        // first frame's step).
        private static void RunUntil(AnimationState state, float time)
        {
            for (int i = 0; i < 100 && state.time < time; i++)
                TestPlatform.NextFrame(0.05f);
        }

        private static bool Near(float a, float b)
        {
            return Math.Abs(a - b) < 1e-4f;
        }

        [Test]
        public void CurvesAddMoveAndSortTheirKeys()
        {
            AnimationCurve curve = new AnimationCurve();
            Assert.AreEqual(0, curve.length, "no keys");
            Assert.AreEqual(0, curve.keys.Length, "an empty array");
            Assert.AreEqual(0, new AnimationCurve(null).length, "a null array gives no keys");

            Assert.AreEqual(0, curve.AddKey(1, 5), "first key");
            Assert.AreEqual(-1, curve.AddKey(1, 5), "a key at that time exists");
            Assert.AreEqual(1, curve.length, "still one key");

            curve.keys = new Keyframe[] { new Keyframe(3, 30, 0, 0), new Keyframe(1, 10, 0, 0), new Keyframe(2, 20, 0, 0) };
            Assert.AreEqual("(1 10 0 0)(2 20 0 0)(3 30 0 0)", Keys(curve), "sorted by time");
            Assert.AreEqual(20f, curve[1].value, "the indexer");

            // Smoothing after an insertion: slopes 4 on the first, the mean of 4 and -2 on the
            // new key, -2 on the last.
            curve.keys = new Keyframe[] { new Keyframe(0, 0, 0, 0), new Keyframe(1, 1, 0, 0) };
            Assert.AreEqual(1, curve.AddKey(0.5f, 2), "inserted between");
            Assert.AreEqual("(0 0 4 4)(0.5 2 1 1)(1 1 -2 -2)", Keys(curve), "smoothed");
            curve.SmoothTangents(1, 1);
            Assert.AreEqual(4f, curve[1].inSlope, "weight 1 leans on the previous key");

            Assert.AreEqual(2, curve.AddKey(new Keyframe(0.75f, 9, 7, 7)), "a whole key keeps its tangents");
            Assert.AreEqual(7f, curve[2].outSlope, "tangent kept");
            Assert.AreEqual(-1, curve.AddKey(new Keyframe(0.75f, 1, 0, 0)), "no second key at a time");
            // Moved next to another key, a key keeps its old time.
            Assert.AreEqual(2, curve.MoveKey(2, new Keyframe(0.500001f, 3, 0, 0)), "kept in place");
            Assert.AreEqual(0.75f, curve[2].time, "old time");
            Assert.AreEqual(0, curve.MoveKey(2, new Keyframe(-1, 3, 0, 0)), "moved to the front");
            curve.RemoveKey(0);
            Assert.AreEqual("(0 0 4 4)(0.5 2 4 4)(1 1 -2 -2)", Keys(curve), "removed again");
        }

        [Test]
        public void CurveFactoriesEvaluationAndWrapModes()
        {
            AnimationCurve line = AnimationCurve.Linear(0, 0, 2, 1);
            Assert.AreEqual("(0 0 0 0.5)(2 1 0.5 0)", Keys(line), "linear keys");
            Assert.IsTrue(Near(line.Evaluate(1), 0.5f), "half way");
            Assert.AreEqual("(0 1 0 0)(1 0 0 0)", Keys(AnimationCurve.EaseInOut(0, 1, 1, 0)), "ease keys");
            string fields = "";
            foreach (FieldInfo f in typeof(Keyframe).GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic))
                fields += f.Name + " ";
            Assert.AreEqual("time m_Value inSlope outSlope ", fields, "the key's fields, in the engine key's order");

            Assert.AreEqual(WrapMode.ClampForever, line.preWrapMode, "a new curve clamps");
            Assert.AreEqual(WrapMode.ClampForever, line.postWrapMode, "at both ends");
            Assert.IsTrue(Near(line.Evaluate(3), 1), "clamped after the end");
            object[][] modes = { new object[] { WrapMode.Loop, WrapMode.Loop, 0.25f },
                                 new object[] { WrapMode.PingPong, WrapMode.PingPong, 0.75f },
                                 new object[] { WrapMode.Once, WrapMode.ClampForever, 1f },
                                 new object[] { WrapMode.Default, WrapMode.ClampForever, 1f } };
            foreach (object[] c in modes)
            {
                line.postWrapMode = (WrapMode)c[0];
                line.preWrapMode = (WrapMode)c[0];
                Assert.AreEqual(c[1], line.postWrapMode, "post " + c[0]);
                Assert.AreEqual(c[1], line.preWrapMode, "pre " + c[0]);
                Assert.IsTrue(Near(line.Evaluate(2.5f), (float)c[2]), "at 2.5 with " + c[0] + ": " + line.Evaluate(2.5f));
            }
        }

        [Test]
        public void CurveCallsRaiseForBadIndicesAndMissingCurves()
        {
            AnimationCurve curve = AnimationCurve.Linear(0, 0, 1, 1);
            Keyframe key = new Keyframe(0, 0, 0, 0);
            string[][] cases = {
                new string[] { Scene.Throws(() => curve.RemoveKey(2)), "System.IndexOutOfRangeException:RemoveKey" },
                new string[] { Scene.Throws(() => curve.MoveKey(-1, key)), "System.IndexOutOfRangeException:MoveKey" },
                new string[] { Scene.Throws(() => curve.SmoothTangents(2, 0)), "System.IndexOutOfRangeException:SmoothTangents" },
                new string[] { Scene.Throws(() => { Keyframe k = curve[5]; }), "System.IndexOutOfRangeException:GetKey" },
            };
            foreach (string[] c in cases)
                Assert.AreEqual(c[1], c[0], "live curve");
            Dispose(curve);
            Dispose(curve);
            Assert.AreEqual("System.IndexOutOfRangeException:RemoveKey", Scene.Throws(() => curve.RemoveKey(-1)),
                            "the index is tested first");
            foreach (Action call in new Action[] { () => curve.RemoveKey(0), () => curve.Evaluate(0),
                                                   () => { int n = curve.length; }, () => curve.keys = null })
                Assert.AreEqual("System.NullReferenceException:GetRef", Scene.Throws(call), "disposed curve");
        }

        [Test]
        public void ScriptsBuildClipsThatPoseGameObjects()
        {
            GameObject root = Scene.Make("Posed", null);
            GameObject child = Scene.Make("Arm", root);
            AnimationClip clip = new AnimationClip();
            float emptyLength = clip.length;
            clip.frameRate = 0;
            Assert.AreEqual(0f, clip.frameRate, "a frame rate of 0 is stored");
            clip.frameRate = 30;
            clip.wrapMode = WrapMode.PingPong;
            Assert.AreEqual(WrapMode.PingPong, clip.wrapMode, "wrap mode");
            Bounds bounds = new Bounds(Scene.V(1, 2, 3), Scene.V(2, 2, 2));
            clip.localBounds = bounds;
            Assert.IsTrue(clip.localBounds.Equals(bounds), "bounds");

            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 2, 4));
            clip.SetCurve("Arm", typeof(Transform), "localPosition.y", AnimationCurve.Linear(0, 0, 2, -2));
            Assert.AreEqual(2f, clip.length, "length");
            Assert.AreEqual(0f, clip.startTime, "start");
            Assert.AreEqual(2f, clip.stopTime, "stop");

            root.SampleAnimation(clip, 1);
            Assert.IsTrue(Scene.Near(root.transform.localPosition, Scene.V(2, 0, 0)), "root at 1 s");
            Assert.IsTrue(Scene.Near(child.transform.localPosition, Scene.V(0, -1, 0)), "child at 1 s");
            root.SampleAnimation(clip, 3);
            Assert.IsTrue(Scene.Near(root.transform.localPosition, Scene.V(2, 0, 0)), "ping-pong back to 1 s");

            clip.SetCurve("", typeof(Transform), "localPosition", null);
            root.transform.localPosition = Scene.V(0, 0, 0);
            root.SampleAnimation(clip, 1);
            Assert.AreEqual(0f, root.transform.localPosition.x, "a null curve removes the curve");
            clip.ClearCurves();
            Assert.AreEqual(emptyLength, clip.length, "no curves left");

            List<string> lines;
            foreach (Type script in new Type[] { typeof(NeverAddedScript), typeof(NeverMadeAsset) })
            {
                lines = Logged(() => clip.SetCurve("", script, "m_Enabled", AnimationCurve.Linear(0, 0, 1, 1)));
                Assert.IsTrue(lines.Contains("The script class couldn't be found"), "no script asset for " + script.Name);
                Assert.AreEqual(emptyLength, clip.length, "and nothing added for " + script.Name);
            }
            lines = Logged(() => clip.SetCurve("", typeof(string), "field", AnimationCurve.Linear(0, 0, 1, 1)));
            Assert.IsTrue(lines.Contains("Can't assign curve because the type does not inherit from Component."), "not a component");

            Assert.AreEqual("System.NullReferenceException:(null)", Scene.Throws(() => clip.AddEvent(null)), "null event");
            Object.DestroyImmediate(clip);
            Assert.AreEqual("System.NullReferenceException:(null)",
                            Scene.Throws(() => clip.SetCurve("", null, "x", null)), "a null type before the clip");
            Assert.AreEqual("System.NullReferenceException:",
                            Scene.Throws(() => clip.SetCurve("", typeof(Transform), "x", null)), "a destroyed clip");
            Assert.AreEqual("System.NullReferenceException:", Scene.Throws(() => root.SampleAnimation(clip, 0)),
                            "sampling a destroyed clip");
            Object.DestroyImmediate(root);
        }

        // A game object with an Animation of three clips: "move" (x from 0 to 2 over 2 s), "lift"
        // (y) and "still" (one key: no length).
        private static Animation NewAnimation(out AnimationClip move)
        {
            GameObject gameObject = Scene.Make("Animated", null);
            Animation animation = gameObject.AddComponent<Animation>();
            move = new AnimationClip();
            move.name = "move";
            move.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 2, 2));
            AnimationClip lift = new AnimationClip();
            lift.name = "lift";
            lift.SetCurve("", typeof(Transform), "localPosition.y", AnimationCurve.Linear(0, 0, 1, 1));
            AnimationClip still = new AnimationClip();
            still.name = "still";
            still.SetCurve("", typeof(Transform), "localPosition.z", new AnimationCurve(new Keyframe[] { new Keyframe(0, 0, 0, 0) }));
            animation.AddClip(move, "move");
            animation.AddClip(lift, "lift");
            animation.AddClip(still, "still");
            return animation;
        }

        [Test]
        public void TheComponentPlaysNamedStatesOverFrames()
        {
            AnimationClip move;
            Animation animation = NewAnimation(out move);
            Transform transform = animation.transform;
            Assert.AreEqual(3, animation.GetClipCount(), "three clips");
            AnimationState state = animation["move"];
            Assert.IsTrue(object.ReferenceEquals(state, animation["move"]), "one managed object per state");
            Assert.IsTrue(animation.GetClip("move") == move, "the clip itself under its own name");
            Assert.IsTrue(animation.GetClip("nothing") == null && animation["nothing"] == null, "no such state");
            Assert.AreEqual("move", state.name, "name");
            Assert.AreEqual(2f, state.length, "length");

            Assert.IsTrue(animation.Play("move"), "played");
            Assert.IsTrue(animation.isPlaying && animation.IsPlaying("move") && state.enabled, "playing");
            RunUntil(state, 0.5f);
            Assert.IsTrue(Near(transform.localPosition.x, state.time), "posed at the state's time: " + state.time);
            Assert.IsTrue(Near(state.normalizedTime, state.time / 2), "normalised by the length");
            state.speed = 2;
            float before = state.time;
            TestPlatform.NextFrame(0.1f);
            Assert.IsTrue(Near(state.time - before, 2 * Time.deltaTime) && state.speed == 2, "twice as fast");
            state.normalizedTime = 0.75f;
            Assert.IsTrue(Near(state.time, 1.5f), "normalised time");
            animation.Sample();
            Assert.IsTrue(Near(transform.localPosition.x, 1.5f), "sampled now");

            // Cross-fades on one layer; another layer plays on its own.
            AnimationState lift = animation["lift"];
            lift.layer = 1;
            Assert.AreEqual(1, lift.layer, "layer");
            animation.CrossFade("lift");
            Assert.IsTrue(lift.enabled && state.enabled, "a fade on another layer leaves the first");
            animation.Rewind("move");
            Assert.AreEqual(0f, state.time, "rewound");
            animation.Stop("move");
            Assert.IsTrue(!animation.IsPlaying("move") && animation.isPlaying, "stopped by name");
            animation.Stop();
            Assert.IsTrue(!animation.isPlaying, "all stopped");

            AnimationState still = animation["still"];
            still.time = 1;
            Assert.IsTrue(float.IsInfinity(still.normalizedTime), "a state without length: " + still.normalizedTime);

            animation.wrapMode = WrapMode.Loop;
            Assert.AreEqual(WrapMode.Loop, state.wrapMode, "the component's wrap mode reaches its states");
            AnimationState queued = animation.PlayQueued("move");
            Assert.IsTrue(queued != null && queued != state && queued.clip == move, "a queued copy plays the clip");

            animation.RemoveClip("move");
            Assert.AreEqual(2, animation.GetClipCount(), "removed");
            Assert.AreEqual("System.NullReferenceException:GetRef", Scene.Throws(() => { float t = state.time; }),
                            "the state of a removed clip is gone");
            Object.DestroyImmediate(animation.gameObject);
        }

        [Test]
        public void ATimeSetByAScriptRebindsTheCurves()
        {
            GameObject root = Scene.Make("Reaching", null);
            Animation animation = root.AddComponent<Animation>();
            AnimationClip reach = new AnimationClip();
            reach.name = "reach";
            reach.SetCurve("late", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 2, 2));
            reach.SetCurve("later", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 2, 2));
            animation.AddClip(reach, "reach");
            animation.Play("reach");
            AnimationState state = animation["reach"];
            state.weight = 1;
            animation.Sample();
            // Made after the curves were bound: nothing poses it until something rebinds them.
            Transform late = Scene.Make("late", root).transform;
            animation.Sample();
            Assert.AreEqual(0f, late.localPosition.x, "bound before it existed");
            state.time = 1;
            animation.Sample();
            Assert.IsTrue(Near(late.localPosition.x, 1), "rebound by the time: " + late.localPosition.x);
            Transform later = Scene.Make("later", root).transform;
            animation.Sample();
            Assert.AreEqual(0f, later.localPosition.x, "bound before it existed");
            state.normalizedTime = 0.75f;
            animation.Sample();
            Assert.IsTrue(Near(later.localPosition.x, 1.5f), "rebound by the normalised time: " + later.localPosition.x);
            Object.DestroyImmediate(root);
        }

        [Test]
        public void TheComponentAnswersMissingStatesAndItsSettings()
        {
            AnimationClip move;
            Animation animation = NewAnimation(out move);
            AnimationState queued = null;
            List<string> lines = Logged(() => {
                Assert.IsTrue(animation.Play("missing"), "Play answers true");
                queued = animation.CrossFadeQueued("missing", 0.5f);
            });
            Assert.AreEqual("The animation state missing could not be played because it couldn't be found!\n" +
                            "Please attach an animation clip with the name 'missing' or call this function only for existing animations.",
                            lines.Count > 0 ? lines[0] : "", "the error");
            Assert.AreEqual(2, lines.Count, "one for each call");
            Assert.IsTrue(queued == null && animation.PlayQueued("missing") == null, "queued calls answer null");

            Assert.IsTrue(!animation.Play(), "no default clip");
            animation.clip = move;
            Assert.IsTrue(animation.clip == move, "default clip");
            Assert.IsTrue(animation.Play(), "plays the default clip");
            Assert.IsTrue(animation.IsPlaying("move"), "its state");

            int walked = 0;
            Animation.Enumerator states = (Animation.Enumerator)animation.GetEnumerator();
            Assert.IsTrue(states.outer == animation && states.currentIndex == -1, "starts before the first state");
            Assert.AreEqual("VantuEngine.VantuException:Animation State out of bounds!",
                            Scene.Throws(() => { object o = states.Current; }), "before the first step");
            while (states.MoveNext())
                walked++;
            Assert.AreEqual(3, walked, "three states");
            Assert.AreEqual("VantuEngine.VantuException:Animation State out of bounds!",
                            Scene.Throws(() => { object o = states.Current; }), "past the last");
            states.Reset();
            Assert.AreEqual(-1, states.currentIndex, "reset");
            Assert.IsTrue(states.MoveNext() && ((AnimationState)states.Current).name == "move", "again from the first");

            animation.cullingType = AnimationCullingType.BasedOnUserBounds;
            Assert.AreEqual(AnimationCullingType.BasedOnRenderers, animation.cullingType, "stored as renderer based");
            Assert.IsTrue(animation.animateOnlyIfVisible, "only if visible");
            animation.animateOnlyIfVisible = false;
            Assert.AreEqual(AnimationCullingType.AlwaysAnimate, animation.cullingType, "always");
            animation.localBounds = new Bounds(Scene.V(1, 1, 1), Scene.V(1, 1, 1));
            Assert.IsTrue(animation.localBounds.Equals(new Bounds()), "no bounds of its own");
            animation.playAutomatically = false;
            animation.animatePhysics = true;
            Assert.IsTrue(!animation.playAutomatically && animation.animatePhysics, "flags");
            AnimationInfo info = new AnimationInfo();
            info.clipInstanceID = move.GetInstanceID();
            Assert.IsTrue(info.clip == move, "the clip of an instance ID");

            Object.DestroyImmediate(animation.gameObject);
            Assert.AreEqual("System.NullReferenceException:", Scene.Throws(() => animation.Stop()), "a destroyed component");
        }

        [Test]
        public void EventsCallTheScriptsOfTheAnimatedObject()
        {
            GameObject gameObject = Scene.Make("Evented", null);
            EventReceiver receiver = gameObject.AddComponent<EventReceiver>();
            Animation animation = gameObject.AddComponent<Animation>();
            AnimationClip clip = new AnimationClip();
            clip.name = "events";
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 1, 1));
            string[] functions = { "Plain", "Text", "Number", "Count", "Mode", "Reference", "Record", "Routine" };
            for (int i = 0; i < functions.Length; i++)
                TestPlatform.AddClipEvent(clip, 0.1f * (i + 1), functions[i], "word", 1.5f, 2, clip);
            TestPlatform.AddClipEvent(clip, 0.95f, "Two", "", 0, 0, null);
            animation.AddClip(clip, "events");
            animation.Play("events");
            AnimationState state = animation["events"];
            List<string> lines = Logged(() => RunUntil(state, 0.85f));
            Assert.AreEqual("Plain|Text word|Number 1.5|Count 2|Mode Loop|Reference events|Record 2|Routine started",
                            string.Join("|", receiver.calls.GetRange(0, Math.Min(8, receiver.calls.Count)).ToArray()),
                            "each parameter by its type");
            Assert.AreEqual("System.NullReferenceException:Animation Event is out of scope",
                            Scene.Throws(() => { int n = receiver.kept.intParameter; }), "the handle outlives its call");
            Assert.AreEqual("System.NullReferenceException:(null)", Scene.Throws(() => clip.AddEvent(receiver.kept)),
                            "an event without a record");
            Assert.AreEqual(0, lines.Count, "nothing logged");

            lines = Logged(() => RunUntil(state, 0.97f));
            Assert.IsTrue(receiver.calls.Contains("Routine resumed"), "the enumerator ran as a coroutine: " +
                          string.Join("|", receiver.calls.ToArray()));
            Assert.IsTrue(!receiver.calls.Contains("Two"), "two parameters are not called");
            Assert.IsTrue(lines.Contains("Failed to call AnimationEvent Two of class EventReceiver.\nThe function must have " +
                                         "either 0 or 1 parameters and the parameter can only be: string, float, int, enum, " +
                                         "Object and AnimationEvent."), "and reported");
            Object.DestroyImmediate(gameObject);
            Object.DestroyImmediate(clip);
        }

        // A game object playing a one-second looping clip with the events (time, method).
        private static Animation NewEventAnimation(string name, out AnimationClip clip, out EventProbe probe,
                                                   params object[] events)
        {
            GameObject gameObject = Scene.Make(name, null);
            probe = gameObject.AddComponent<EventProbe>();
            Animation animation = gameObject.AddComponent<Animation>();
            clip = new AnimationClip();
            clip.name = name;
            clip.wrapMode = WrapMode.Loop;
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 1, 1));
            for (int i = 0; i + 1 < events.Length; i += 2)
                TestPlatform.AddClipEvent(clip, (float)events[i], (string)events[i + 1], "", 0, 7, null);
            animation.AddClip(clip, name);
            animation.Play(name);
            return animation;
        }

        private static void Drop(Animation animation, AnimationClip clip)
        {
            Object.DestroyImmediate(animation.gameObject);
            Object.DestroyImmediate(clip);
        }

        [Test]
        public void EventsReachEveryScriptEvenDisabledOnesAndReportBadSignaturesPerScript()
        {
            AnimationClip clip;
            EventProbe probe;
            Animation animation = NewEventAnimation("Signatures", out clip, out probe, 0.1f, "Aim", 0.2f, "Pair", 0.3f, "Hit");
            // The taker comes first on the object: each of its errors is logged and the probe after it
            // still gets the call.
            Object.DestroyImmediate(probe);
            animation.gameObject.AddComponent<VectorTaker>();
            probe = animation.gameObject.AddComponent<EventProbe>();
            probe.enabled = false;
            EventProbe second = animation.gameObject.AddComponent<EventProbe>();
            // A script that deactivates the game object inside the event does not end the walk.
            second.inside = name => { if (name == "Hit") animation.gameObject.SetActive(false); };
            EventProbe third = animation.gameObject.AddComponent<EventProbe>();
            AnimationState state = animation[clip.name];
            List<string> lines = Logged(() => RunUntil(state, 0.35f));
            Assert.AreEqual("Aim|Pair|Hit", string.Join("|", probe.calls.ToArray()), "a disabled script gets them");
            Assert.AreEqual("Aim|Pair|Hit", string.Join("|", third.calls.ToArray()), "the walk goes on");
            string tail = ".\nThe function must have either 0 or 1 parameters and the parameter can only be: string, float, int, " +
                          "enum, Object and AnimationEvent.";
            Assert.AreEqual(1, lines.FindAll(l => l == "Failed to call AnimationEvent Aim of class VectorTaker" + tail).Count,
                            "a Vector3 parameter: " + string.Join("|", lines.ToArray()));
            Assert.AreEqual(1, lines.FindAll(l => l == "Failed to call AnimationEvent Pair of class VectorTaker" + tail).Count,
                            "two parameters");
            Drop(animation, clip);
        }

        [Test]
        public void ScriptsCannotDestroyObjectsImmediatelyInsideAnEvent()
        {
            AnimationClip clip;
            EventProbe probe;
            Animation animation = NewEventAnimation("Guarded", out clip, out probe, 0.1f, "Hit");
            GameObject victim = Scene.Make("Victim", null);
            probe.inside = name => Object.DestroyImmediate(victim);
            List<string> lines = Logged(() => RunUntil(animation[clip.name], 0.15f));
            Assert.AreEqual(1, probe.calls.Count, "called");
            Assert.IsTrue(victim != null, "refused");
            Assert.IsTrue(lines.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact, " +
                                         "animation event callbacks or OnValidate. You must use Destroy instead."),
                          "and reported: " + string.Join("|", lines.ToArray()));
            Object.DestroyImmediate(victim);
            Assert.IsTrue(victim == null, "allowed again after the event");
            Drop(animation, clip);
        }

        [Test]
        public void AnEventThatSetsTheTimeOrTheSpeedIsObeyed()
        {
            AnimationClip clip;
            EventProbe probe;
            Animation animation = NewEventAnimation("Timed", out clip, out probe, 0.1f, "Jump", 0.2f, "Skipped", 0.7f, "After");
            AnimationState state = animation[clip.name];
            probe.inside = name => { if (name == "Jump") state.time = 0.6f; };
            for (int i = 0; i < 20 && state.time <= 0; i++)
                TestPlatform.NextFrame(0.01f);
            Assert.IsTrue(state.time < 0.1f, "started before the events: " + state.time);
            TestPlatform.NextFrame(0.25f);
            Assert.AreEqual("Jump", string.Join("|", probe.calls.ToArray()), "the rest of the update is not fired");
            Assert.AreEqual(0.6f, state.time, "the time the script set");
            RunUntil(state, 0.75f);
            Assert.AreEqual("Jump|After", string.Join("|", probe.calls.ToArray()), "playback goes on from there");
            Drop(animation, clip);

            animation = NewEventAnimation("Held", out clip, out probe, 0.05f, "Before", 0.1f, "Hold", 0.3f, "After");
            state = animation[clip.name];
            probe.inside = name => { if (name == "Hold") state.speed = 0; };
            RunUntil(state, 0.1f);
            Assert.AreEqual("Before|Hold", string.Join("|", probe.calls.ToArray()), "up to the hold");
            Assert.IsTrue(Near(state.time, 0.1f), "held at the event: " + state.time);
            for (int i = 0; i < 5; i++)
                TestPlatform.NextFrame(0.05f);
            Assert.IsTrue(Near(state.time, 0.1f) && probe.calls.Count == 2, "held");
            probe.inside = null;
            state.speed = -1;
            for (int i = 0; i < 3; i++)
                TestPlatform.NextFrame(0.05f);
            Assert.AreEqual("Before|Hold|Before", string.Join("|", probe.calls.GetRange(0, 3).ToArray()),
                            "resumed backward with the previous event");
            Drop(animation, clip);
        }

        [Test]
        public void DestroyingTheEventAMethodIsHandedLeavesTheFiringsRecord()
        {
            AnimationClip clip;
            EventProbe probe;
            Animation animation = NewEventAnimation("Destroying", out clip, out probe, 0.53f, "Again");
            List<int> read = new List<int>();
            probe.inside = name => { probe.kept.Destroy(); read.Add(probe.kept.intParameter); };
            AnimationState state = animation[clip.name];
            RunUntil(state, 1.6f);
            Assert.AreEqual("7|7", string.Join("|", read.ConvertAll(i => i.ToString()).ToArray()),
                            "the record outlives Destroy on every pass");
            Drop(animation, clip);
        }

        [Test]
        public void AnEventAddedFromInsideAnEventCountsFromTheNextUpdate()
        {
            AnimationClip clip;
            EventProbe probe;
            Animation animation = NewEventAnimation("Growing", out clip, out probe, 0.53f, "Again");
            probe.inside = name => clip.AddEvent(probe.kept);
            AnimationState state = animation[clip.name];
            RunUntil(state, 0.6f);
            Assert.AreEqual(1, probe.calls.Count, "once in the first pass");
            RunUntil(state, 1.6f);
            Assert.AreEqual(3, probe.calls.Count, "the copy plays from the next pass on");
            Assert.AreEqual("System.NullReferenceException:Animation Event is out of scope",
                            Scene.Throws(() => { int n = probe.kept.intParameter; }), "the link is cut after the call");
            Drop(animation, clip);
        }

        [Test]
        public void AComponentLeavingOrJoiningThePassDuringAnEvent()
        {
            AnimationClip clipA, clipB, clipC;
            EventProbe probe, unused;
            Animation first = NewEventAnimation("First", out clipA, out probe, 0.1f, "Hit");
            Animation second = NewEventAnimation("Second", out clipB, out unused);
            Animation late = NewEventAnimation("Late", out clipC, out unused);
            late.enabled = false;
            probe.inside = name => { first.enabled = false; late.enabled = true; };
            AnimationState a = first[clipA.name], b = second[clipB.name], c = late[clipC.name];
            for (int i = 0; i < 40 && probe.calls.Count == 0; i++)
            {
                float before = b.time;
                TestPlatform.NextFrame(0.05f);
                if (probe.calls.Count > 0)
                {
                    Assert.IsTrue(b.time > before, "the pass went on to the next component");
                    Assert.AreEqual(0f, c.time, "a component enabled during the pass waits for the next");
                }
            }
            Assert.AreEqual(1, probe.calls.Count, "the event fired");
            float stopped = a.time;
            TestPlatform.NextFrame(0.05f);
            Assert.AreEqual(stopped, a.time, "the disabled component is not updated");
            Assert.IsTrue(c.time > 0, "updated from the next pass on");
            Drop(first, clipA);
            Drop(second, clipB);
            Drop(late, clipC);
        }

        [Test]
        public void CurvesDriveScriptFieldsAndMaterialProperties()
        {
            RenderingAssets.WithFrame(() =>
            {
                GameObject gameObject = Scene.Make("Driven", null);
                EventReceiver receiver = gameObject.AddComponent<EventReceiver>();
                gameObject.AddComponent<MeshFilter>();
                MeshRenderer renderer = gameObject.AddComponent<MeshRenderer>();
                Material shared = new Material(RenderingAssets.QuadShader("Test/Properties"));
                renderer.sharedMaterial = shared;
                shared.SetFloat("_F", 9);
                AnimationClip clip = new AnimationClip();
                clip.SetCurve("", typeof(EventReceiver), "level", AnimationCurve.Linear(0, 0, 1, 2));
                clip.SetCurve("", typeof(EventReceiver), "lit", AnimationCurve.Linear(0, 0, 1, 1));
                clip.SetCurve("", typeof(EventReceiver), "calls", AnimationCurve.Linear(0, 0, 1, 1));
                clip.SetCurve("", typeof(Material), "_F", AnimationCurve.Linear(0, 0, 1, 4));
                clip.SetCurve("", typeof(Material), "_Tint.g", AnimationCurve.Linear(0, 0, 1, 1));
                clip.SetCurve("", typeof(Material), "[3]._Tint.b", AnimationCurve.Linear(0, 0, 1, 1));
                gameObject.SampleAnimation(clip, 0.5f);
                Assert.IsTrue(Near(receiver.level, 1) && receiver.lit, "script fields: " + receiver.level);
                // Sampling onto the game object binds the properties of its components: a
                // material is none of them, so its curves are left out there.
                Assert.IsTrue(renderer.sharedMaterial == shared, "no material of its own yet");
                Assert.AreEqual(9f, shared.GetFloat(Shader.PropertyToID("_F")), "material curves left out");

                // The component's curve binder reaches the renderer's material, on every frame it
                // samples.
                Animation animation = gameObject.AddComponent<Animation>();
                clip.name = "drive";
                animation.AddClip(clip, "drive");
                animation.Play("drive");
                animation["drive"].time = 0.25f;
                animation.Sample();
                Material own = renderer.sharedMaterial;
                Assert.IsTrue(own != shared, "the renderer gets its own material");
                Assert.IsTrue(Near(receiver.level, 0.5f) && Near(own.GetFloat(Shader.PropertyToID("_F")), 1) &&
                              Near(own.GetColor("_Tint").g, 0.25f), "sampled by the component");
                Assert.AreEqual(9f, shared.GetFloat(Shader.PropertyToID("_F")), "the shared material is left as it was");
                Object.DestroyImmediate(gameObject);
                Object.DestroyImmediate(clip);
                Object.DestroyImmediate(shared);
            });
        }

        private static uint Crc32(byte[] bytes)
        {
            uint crc = 0xFFFFFFFF;
            foreach (byte b in bytes)
            {
                crc ^= b;
                for (int k = 0; k < 8; k++)
                    crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
            }
            return ~crc;
        }

        [Test]
        public void AnimatorHashesAndInfoRecords()
        {
            Assert.AreEqual(0x352441C2, Animator.StringToHash("abc"), "abc");
            Assert.AreEqual(0, Animator.StringToHash(null), "null");
            Assert.AreEqual(0, Animator.StringToHash(""), "empty");
            // Name, and the text whose UTF-8 bytes are hashed: an ASCII name counts every character,
            // any other name stops at its first zero byte.
            string[][] cases = {
                new string[] { "Base Layer.Run", "Base Layer.Run" }, new string[] { "gr\u00fc\u00dfe", "gr\u00fc\u00dfe" },
                new string[] { "\u65e5\u672c", "\u65e5\u672c" }, new string[] { "a\0b", "a\0b" },
                new string[] { "\u00e9\0x", "\u00e9" },
            };
            foreach (string[] c in cases)
                Assert.AreEqual(unchecked((int)Crc32(Encoding.UTF8.GetBytes(c[1]))), Animator.StringToHash(c[0]), c[1]);

            object boxed = new AnimatorStateInfo();
            typeof(AnimatorStateInfo).GetField("m_Name", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, Animator.StringToHash("Run"));
            typeof(AnimatorStateInfo).GetField("m_Path", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, Animator.StringToHash("Base.Run"));
            typeof(AnimatorStateInfo).GetField("m_Loop", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, 7);
            AnimatorStateInfo info = (AnimatorStateInfo)boxed;
            Assert.IsTrue(info.IsName("Run") && info.IsName("Base.Run") && !info.IsName("Walk"), "either name hash");
            Assert.AreEqual(Animator.StringToHash("Base.Run"), info.nameHash, "the second hash");
            Assert.IsTrue(info.loop, "any non-zero loop flag");
            Assert.IsTrue(new AnimationInfo().clip == null, "no clip without an instance ID");
        }
    }
}
