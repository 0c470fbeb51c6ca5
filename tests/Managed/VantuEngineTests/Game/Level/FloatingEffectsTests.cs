using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameServices;
using Object = VantuEngine.Object;

namespace VantuTests.GameLevel
{
    public class FloatingEffectsTests
    {
        // A segment prefab with anchors item anchors and its spawn point 10 units along x.
        private static GameObject Segment(SceneHelperFixture f, string name, int anchors)
        {
            GameObject go = f.Object(name);
            for (int i = 0; i < anchors; i++)
            {
                GameObject anchor = new GameObject(FloatingEffects.ItemAnchorName);
                anchor.AddComponent<ItemAnchorMark>();
                anchor.transform.parent = go.transform;
                anchor.transform.localPosition = new Vector3(i, 1, 0);
            }
            GameObject spawn = new GameObject(FloatingEffects.SpawnPointName);
            spawn.transform.parent = go.transform;
            spawn.transform.localPosition = new Vector3(10, 0, 0);
            go.SetActive(false);
            return go;
        }

        private static EffectsSegment Entry(GameObject prefab, bool endsRun, AnimationClip clip)
        {
            EffectsSegment e = new EffectsSegment();
            e.prefab = prefab;
            e.endsRun = endsRun;
            e.clip = clip;
            e.fog = new FogSettings();
            return e;
        }

        // A theme whose effects prefab has a rig with an animation; the effects live under a parent
        // the fixture destroys.
        private static LevelTheme Theme(SceneHelperFixture f, params EffectsSegment[] segments)
        {
            LevelTheme theme = f.Asset<LevelTheme>("theme");
            theme.effectsSegments = segments;
            theme.itemScale = 2f;
            theme.defaultFog = new FogSettings();
            theme.defaultFog.enabled = true;

            GameObject prefab = f.Object("effects prefab");
            prefab.SetActive(false);
            FloatingEffects effects = prefab.AddComponent<FloatingEffects>();
            GameObject rigObject = new GameObject("rig");
            rigObject.transform.parent = prefab.transform;
            rigObject.AddComponent<Animation>();
            effects.rig = rigObject.AddComponent<EffectsRig>();
            theme.effectsPrefab = effects;
            return theme;
        }

        private static FloatingEffects Started(SceneHelperFixture f, LevelTheme theme, int[] sequence, int itemsAhead)
        {
            FloatingEffects effects = FloatingEffects.Create(theme, sequence);
            f.made.Add(effects.gameObject);
            effects.itemsAhead = itemsAhead;
            effects.itemParent = effects.transform;
            effects.gameObject.SetActive(true);
            SceneHelperFixture.Step();
            return effects;
        }

        private static AnimationClip Clip(SceneHelperFixture f)
        {
            AnimationClip clip = new AnimationClip();
            clip.name = "segment clip";
            clip.SetCurve("", typeof(Transform), "localPosition.z", AnimationCurve.Linear(0, 0, 2, 0));
            f.made.Add(clip);
            return clip;
        }

        private sealed class FogKeeper : System.IDisposable
        {
            private readonly bool fog = RenderSettings.fog;

            public void Dispose()
            {
                RenderSettings.fog = fog;
            }
        }

        [Test]
        public void ARunEndingSegmentSpawnsAloneAndTheSceneStaysAtTheOrigin()
        {
            using (new FogKeeper())
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                AnimationClip clip = Clip(f);
                LevelTheme theme = Theme(f, Entry(Segment(f, "zero", 1), false, clip), Entry(Segment(f, "one", 1), true, clip));
                theme.effectsSegments[1].overrideFog = true;
                theme.effectsSegments[1].fog.enabled = false;
                FloatingEffects effects = Started(f, theme, new int[] { 0, 1 }, 1);
                Assert.AreEqual(1, effects.liveSegments.Count, "segment 1 may not join a live segment");
                Assert.IsTrue(RenderSettings.fog, "the theme's fog");
                Assert.IsTrue(effects.stepIndex == 1 && effects.Moving, "the first step is taken at start");
                Assert.IsTrue(effects.rig.GetComponent<Animation>().IsPlaying(EffectsRig.RigClipName), "the rig plays its clip");

                effects.rig.OnAdvanceEvent();
                Assert.IsTrue(effects.liveSegments.Count == 1 && effects.liveSegments[0].name.StartsWith("one"),
                              "segment 1 alone after the first advance");
                Assert.IsTrue(!RenderSettings.fog, "its own fog");
                SceneHelperFixture.Step();
                effects.rig.OnAdvanceEvent();
                Assert.IsTrue(effects.liveSegments.Count == 1 && effects.liveSegments[0].name.StartsWith("zero"),
                              "then segment 0, again alone");
                Assert.IsTrue(effects.liveSegments[0].transform.localPosition == Vector3.zero, "at the origin");
            }
        }

        [Test]
        public void TwoSegmentsLiveAndEachAdvanceShiftsTheNewFirstToTheOrigin()
        {
            using (new FogKeeper())
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                AnimationClip clip = Clip(f);
                LevelTheme theme = Theme(f, Entry(Segment(f, "a", 2), false, clip));
                FloatingEffects effects = Started(f, theme, new int[] { 0 }, 3);
                Assert.AreEqual(2, effects.liveSegments.Count, "two segments");
                Assert.AreEqual(4, effects.items.Count, "an item per anchor");
                Assert.IsTrue(effects.items[0].gameObject.activeSelf && effects.items[2].gameObject.activeSelf &&
                              !effects.items[3].gameObject.activeSelf, "the first step shows items 0 to 2");
                Assert.IsTrue(effects.items[0].localScale == new Vector3(2, 2, 2) && effects.items[0].parent.name == FloatingEffects.ItemAnchorName,
                              "items at their anchors, at the theme's scale");
                SceneHelperFixture.Step();
                Assert.IsTrue(effects.items[0].parent.GetComponent<ItemAnchorMark>() == null, "the anchor's placeholder is gone");
                effects.ShowNext(null);
                Assert.IsTrue(effects.items[3].gameObject.activeSelf && effects.stepIndex == 2, "the second step shows item 3");

                Vector3 second = effects.liveSegments[1].transform.localPosition;
                Assert.IsTrue(SceneHelperFixture.Near(second, new Vector3(10, 0, 0)), "the second at the first's spawn point: " + second);
                effects.rig.OnAdvanceEvent();
                Assert.AreEqual(2, effects.liveSegments.Count, "still two");
                Assert.IsTrue(SceneHelperFixture.Near(effects.liveSegments[0].transform.localPosition, Vector3.zero) &&
                              SceneHelperFixture.Near(effects.liveSegments[1].transform.localPosition, new Vector3(10, 0, 0)),
                              "the new first at the origin, the second keeps its offset: " + effects.liveSegments[1].transform.localPosition);
            }
        }

        [Test]
        public void WithoutSegmentsOrSequenceNothingSpawnsButItemsComeOnDemand()
        {
            using (new FogKeeper())
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                RenderSettings.fog = false;
                LevelTheme bare = Theme(f);
                FloatingEffects effects = Started(f, bare, new int[] { 0 }, 1);
                Assert.IsTrue(effects.liveSegments.Count == 0 && effects.stepIndex == 0, "no segment, no step");
                Assert.IsTrue(!RenderSettings.fog, "the fog untouched (the theme's default fog is on)");
                Vector3 first = effects.GetLastItemScreenPosition(Vector3.zero);
                Assert.IsTrue(effects.items.Count == 1, "before the first step the last item is item 0: " + first);
                Assert.IsTrue(effects.GetOrCreateItem(2) == effects.items[2] && effects.items.Count == 3 &&
                              !effects.items[2].gameObject.activeSelf, "items made on demand, hidden");

                // A theme with segments but no sequence spawns nothing either.
                LevelTheme segmented = Theme(f, Entry(Segment(f, "s", 1), false, null));
                FloatingEffects none = Started(f, segmented, new int[0], 1);
                Assert.IsTrue(none.liveSegments.Count == 0 && none.stepIndex == 0, "an empty sequence spawns nothing");

                // A bad index is skipped with an error line.
                List<string> lines = SceneHelperFixture.Logged(() => Started(f, segmented, new int[] { 5, 0 }, 1));
                Assert.IsTrue(lines.Exists(l => l.Contains("segment 5")), "the bad index is reported: " + string.Join("|", lines.ToArray()));
                FloatingEffects bad = null;
                SceneHelperFixture.Logged(() => bad = Started(f, segmented, new int[] { 5, -1 }, 1));
                Assert.IsTrue(bad.liveSegments.Count == 0, "a sequence of bad indices only: nothing spawns");
            }
        }

        [Test]
        public void TheCameraShowsTheAreaAboveTheBackdropAndKeepsItsViewportWithoutLayout()
        {
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                LevelTheme theme = Theme(f);
                FloatingEffects effects = FloatingEffects.Create(theme, null);
                f.made.Add(effects.gameObject);
                GameObject cameraObject = new GameObject("effects camera");
                cameraObject.transform.parent = effects.transform;
                Camera camera = cameraObject.AddComponent<Camera>();
                camera.rect = new Rect(0.1f, 0.2f, 0.5f, 0.5f);
                effects.effectsCamera = camera;
                effects.gameObject.SetActive(true);
                SceneHelperFixture.Step();
                Assert.IsTrue(SceneHelperFixture.Near(camera.rect, new Rect(0.1f, 0.2f, 0.5f, 0.5f)), "no layout: kept " + camera.rect);
            }
        }
    }
}
