using Game;
using VantuEngine;
using VantuTests.GameServices;

namespace VantuTests.GameLevel
{
    public class EffectsRigTests
    {
        // A rig whose offset child carries both tweens, with a 2 s clip playing.
        public static EffectsRig NewRig(SceneHelperFixture f, out AnimationClip clip)
        {
            GameObject go = f.Object("rig");
            go.AddComponent<Animation>();
            GameObject offset = new GameObject("offset");
            offset.transform.parent = go.transform;
            EffectsRig rig = go.AddComponent<EffectsRig>();
            rig.rotationTween = offset.AddComponent<UIRotationTween>();
            rig.positionTween = offset.AddComponent<UIPositionTween>();
            rig.rotationTween.enabled = rig.positionTween.enabled = false;
            rig.rotationTween.useRealTime = rig.positionTween.useRealTime = false;
            rig.rotationTween.duration = rig.positionTween.duration = 0.1f;
            clip = new AnimationClip();
            clip.name = "segment";
            clip.SetCurve("", typeof(Transform), "localPosition.z", AnimationCurve.Linear(0, 0, 2, 2));
            f.made.Add(clip);
            return rig;
        }

        private static float Speed(EffectsRig rig)
        {
            return rig.GetComponent<Animation>()[EffectsRig.RigClipName].speed;
        }

        [Test]
        public void MovesNeedAsManyArrivalsAndOnlyTheLastTargetCounts()
        {
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                AnimationClip clip;
                EffectsRig rig = NewRig(f, out clip);
                int finished = 0, advanced = 0;
                rig.Setup(clip, () => finished++, () => advanced++);
                Animation clips = rig.GetComponent<Animation>();
                Assert.IsTrue(clips.IsPlaying(EffectsRig.RigClipName), "the segment clip plays under the rig's name");

                rig.OnArriveEvent();
                Assert.IsTrue(Speed(rig) == 1f && finished == 0, "an arrival with nothing pending does nothing");

                rig.Play(new Vector3(1, 2, 3), new Vector3(10, 0, 0));
                rig.Play(new Vector3(4, 5, 6), new Vector3(0, 20, 0));
                Assert.AreEqual(2, rig.pendingMoves, "two moves pending");
                Assert.IsTrue(rig.positionTween.enabled && rig.positionTween.to == Vector3.zero, "eases back to zero");
                rig.OnArriveEvent();
                Assert.IsTrue(Speed(rig) == 1f && rig.pendingMoves == 1, "one still pending: the clip runs on");
                rig.OnArriveEvent();
                Assert.IsTrue(Speed(rig) == 0f && finished == 0, "the last arrival holds the clip");
                Assert.IsTrue(rig.positionTween.to == new Vector3(4, 5, 6) && rig.rotationTween.to == new Vector3(0, 20, 0),
                              "eased to the second call's framing");
                SceneHelperFixture.Step(10, 0.02f);
                Assert.AreEqual(1, finished, "finished once the easing is over");
                Assert.IsTrue(SceneHelperFixture.Near(rig.positionTween.transform.localPosition, new Vector3(4, 5, 6)), "framed");

                // A move to zero: the tweens already head there, so the arrival finishes at once.
                rig.Play(Vector3.zero, Vector3.zero);
                rig.OnArriveEvent();
                Assert.AreEqual(2, finished, "finished at the arrival");

                rig.OnAdvanceEvent();
                Assert.AreEqual(1, advanced, "advance notice");
                rig.completionSpeed = 3f;
                rig.Complete();
                rig.Play(Vector3.one, Vector3.one);
                rig.OnArriveEvent();
                rig.OnAdvanceEvent();
                Assert.IsTrue(rig.pendingMoves == 0 && advanced == 1 && finished == 2 && Speed(rig) == 3f,
                              "completed: plays on at its speed and answers nothing");
            }
        }

        [Test]
        public void RotationsStartInTheSignedRangeAndExtraClipsBlendAdditively()
        {
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                AnimationClip clip;
                EffectsRig rig = NewRig(f, out clip);
                EffectsRig.BeginRotation(rig.rotationTween, new Vector3(270, 90, 181), Vector3.zero);
                Assert.IsTrue(rig.rotationTween.from == new Vector3(-90, 90, -179) && rig.rotationTween.enabled &&
                              rig.rotationTween.Factor == 0f, "eased from " + rig.rotationTween.from);
                EffectsRig.BeginRotation(null, Vector3.zero, Vector3.zero);

                rig.Setup(clip, null, null);
                AnimationClip extra = new AnimationClip();
                extra.name = "shake";
                extra.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 5, 1, 6));
                f.made.Add(extra);
                Animation clips = rig.GetComponent<Animation>();
                int before = clips.GetClipCount();
                rig.PlayClip(extra);
                rig.PlayClip(extra);
                Assert.AreEqual(before + 1, clips.GetClipCount(), "added once");
                Assert.IsTrue(clips["shake"].enabled && clips.IsPlaying(EffectsRig.RigClipName), "blended in beside the rig clip");
                // Additive: the clip adds its change since its first key to what the object holds
                // (0 + 5.5 - 5); a blended clip would set its own value (5.5).
                AnimationState shake = clips["shake"];
                shake.weight = 1f;
                shake.time = 0.5f;
                clips.Sample();
                float x = rig.transform.localPosition.x;
                Assert.IsTrue(Mathf.Abs(x - 0.5f) < 0.01f, "the extra clip adds to the rig clip: x = " + x);
            }
        }
    }
}
