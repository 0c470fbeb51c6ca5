using System;
using System.Collections;
using System.Collections.Generic;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.GameServices
{
    // Records the fog setting each time its camera starts drawing.
    public class FogRecorder : MonoBehaviour
    {
        public List<bool> seen = new List<bool>();

        void OnPreRender() { seen.Add(RenderSettings.fog); }
    }

    public class ProgressHolder : MonoBehaviour
    {
        public float Progress { get { return 1.25f; } }
    }

    public class SceneHelperTests
    {
        private static IEnumerator Count(List<int> ticks)
        {
            for (int i = 0; i < 3; i++)
            {
                ticks.Add(i);
                yield return null;
            }
        }

        [Test]
        public void OneCoroutineHostStaysAndRunsRoutines()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                CoroutineHost first = f.Object("host").AddComponent<CoroutineHost>();
                try
                {
                    Assert.IsTrue(CoroutineHost.instance == first, "the first host");
                    GameObject second = f.Object("second host");
                    second.AddComponent<CoroutineHost>();
                    Assert.IsTrue(second == null && CoroutineHost.instance == first, "a second host is gone at once");
                    List<int> ticks = new List<int>();
                    CoroutineHost.StartRoutine(Count(ticks));
                    SceneHelperFixture.Step(4, 0.02f);
                    Assert.AreEqual("0 1 2", string.Join(" ", ticks.ConvertAll(t => t.ToString()).ToArray()), "the routine ran");
                    ticks.Clear();
                    CoroutineHost.StartRoutine(Count(ticks));
                    CoroutineHost.StopAllRoutines();
                    SceneHelperFixture.Step(2, 0.02f);
                    Assert.AreEqual(1, ticks.Count, "stopped after its first step");
                }
                finally
                {
                    Object.DestroyImmediate(first.gameObject);
                }
                Assert.IsTrue(CoroutineHost.instance == null, "no host once it is destroyed");
            }
        }

        [Test]
        public void AScrollerWrapsItsOffsetWithTheSignOfItsSpeed()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                // speed y, seconds, offset y
                float[,] cases = { { 1, 2.5f, 0.5f }, { -1, 2.5f, -0.5f }, { 0.5f, 1.5f, 0.75f }, { -0.25f, 4.5f, -0.125f } };
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    GameObject go = f.Object("scrolled");
                    go.AddComponent<MeshRenderer>().sharedMaterial = f.Textured(4, 4);
                    MaterialUvScroller scroller = go.AddComponent<MaterialUvScroller>();
                    scroller.speed = new Vector2(0, cases[i, 0]);
                    int frames = (int)(cases[i, 1] / 0.25f);
                    SceneHelperFixture.Step(frames, 0.25f);
                    Assert.IsTrue(SceneHelperFixture.Near(scroller.offset, new Vector2(0, cases[i, 2])), "case " + i + ": " + scroller.offset);
                    Assert.IsTrue(scroller.material != null && scroller.material != go.GetComponent<Renderer>().sharedMaterial ||
                                  scroller.material == go.GetComponent<Renderer>().materials[0], "the renderer's own material");
                }

                GameObject hidden = f.Object("hidden");
                MeshRenderer renderer = hidden.AddComponent<MeshRenderer>();
                renderer.sharedMaterial = f.Textured(4, 4);
                MaterialUvScroller off = hidden.AddComponent<MaterialUvScroller>();
                renderer.enabled = false;
                SceneHelperFixture.Step(2, 0.25f);
                Assert.IsTrue(SceneHelperFixture.Near(off.offset, new Vector2(0, 0.5f)), "the offset goes on with the renderer off");
                off.enabled = false;
                Assert.IsTrue(off.material == null, "no material once stopped");
                off.enabled = true;
                SceneHelperFixture.Step(1, 0.25f);
                Assert.IsTrue(SceneHelperFixture.Near(off.offset, new Vector2(0, 0.75f)) && off.material != null,
                              "the offset survives a new start, and the material is taken again");

                GameObject bare = f.Object("bare");
                MaterialUvScroller lone = bare.AddComponent<MaterialUvScroller>();
                lone.materialIndex = 0;
                SceneHelperFixture.Step(2, 0.25f);
                Assert.IsTrue(lone.material == null && SceneHelperFixture.Near(lone.offset, new Vector2(0, 0.5f)), "no renderer");
            }
        }

        [Test]
        public void AValueDriverPinsEveryClipToTheValue()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                GameObject source = f.Object("source");
                source.AddComponent<ProgressHolder>();
                GameObject animated = f.Object("animated");
                Animation animation = animated.AddComponent<Animation>();
                foreach (string clipName in new[] { "fill", "glow" })
                {
                    AnimationClip clip = new AnimationClip();
                    clip.name = clipName;
                    clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.Linear(0, 0, 2, 2));
                    animation.AddClip(clip, clipName);
                    f.made.Add(clip);
                }
                AnimationValueDriver driver = animated.AddComponent<AnimationValueDriver>();
                driver.source = source;
                driver.componentType = "ProgressHolder";
                driver.memberName = "Progress";
                SceneHelperFixture.Step(3, 0.25f);
                foreach (AnimationState state in animation)
                    Assert.IsTrue(state.time == 1.25f && state.speed == 0f, state.name + " at 1.25 s, frozen: " + state.time);

                driver.componentType = "Missing";
                List<string> lines = SceneHelperFixture.Logged(() => SceneHelperFixture.Step(3, 0.25f));
                Assert.AreEqual(1, lines.Count, "a missing component is reported once");
            }
        }

        [Test]
        public void TheFogSwitchHoldsForItsOwnCameraOnly()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                bool saved = RenderSettings.fog;
                try
                {
                    RenderSettings.fog = true;
                    GameObject first = f.Object("first");
                    first.transform.position = new Vector3(0, 0, -5);
                    Camera a = first.AddComponent<Camera>();
                    a.depth = 0;
                    first.AddComponent<CameraFogSwitch>().fog = false;
                    FogRecorder seenByFirst = first.AddComponent<FogRecorder>();
                    GameObject second = f.Object("second");
                    second.transform.position = new Vector3(0, 0, -5);
                    Camera b = second.AddComponent<Camera>();
                    b.depth = 1;
                    b.clearFlags = CameraClearFlags.Nothing;
                    FogRecorder seenBySecond = second.AddComponent<FogRecorder>();
                    TestPlatform.RenderFrame();
                    Assert.IsTrue(seenByFirst.seen.Count == 1 && !seenByFirst.seen[0], "the first camera draws without fog");
                    Assert.IsTrue(seenBySecond.seen.Count == 1 && seenBySecond.seen[0], "the second with it");
                    Assert.IsTrue(RenderSettings.fog, "and the setting is on again");
                }
                finally
                {
                    RenderSettings.fog = saved;
                }
            }
        }

        [Test]
        public void ObjectsGoWhenTheirAnimationOrTheirLifetimeEnds()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                GameObject still = f.Object("still");
                still.AddComponent<Animation>();
                still.AddComponent<DestroyWhenAnimationEnds>();
                GameObject bare = f.Object("bare");
                bare.AddComponent<DestroyWhenAnimationEnds>();
                GameObject at0 = f.Object("at 0");
                at0.AddComponent<DestroyAfterTime>().Lifetime = 0f;
                GameObject later = f.Object("later");
                later.AddComponent<DestroyAfterTime>().Lifetime = 0.1f;
                List<string> lines = SceneHelperFixture.Logged(() => SceneHelperFixture.Step(2, 0.04f));
                Assert.IsTrue(still == null, "an animation that never starts ends the object in the first frame");
                Assert.IsTrue(bare != null && lines.Count == 1, "without an animation: one line, the object stays");
                Assert.IsTrue(at0 == null && later != null, "lifetime 0 ends in the first update, 0.1 s not yet");
                SceneHelperFixture.Step(1, 0.04f);
                Assert.IsTrue(later == null, "after its lifetime");

                GameObject marked = f.Object("marked");
                marked.AddComponent<SceneMarker>();
                marked.AddComponent<PersistAcrossScenes>();
                Assert.IsTrue(Object.FindObjectOfType(typeof(SceneMarker)) != null, "a marker is found");
            }
        }
    }

    public class SmallSceneComponentTests
    {
        [Test]
        public void TheLoaderLoadsAtOnceOrAFrameOrADelayLater()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                // deferred, delay, frames of 0.1 s until the load (0: in the call)
                object[][] cases = { new object[] { false, -1f, 0 }, new object[] { true, -1f, 1 }, new object[] { true, 0.25f, 4 },
                                     new object[] { true, 0f, 2 } };
                foreach (object[] c in cases)
                {
                    GameObject go = f.Object("loader");
                    LevelLoader loader = go.AddComponent<LevelLoader>();
                    loader.SceneName = "no such scene";
                    loader.Deferred = (bool)c[0];
                    loader.Delay = (float)c[1];
                    loader.DestroyGameObject = (int)c[2] != 1;
                    int frames = -1;
                    List<string> lines = SceneHelperFixture.Logged(() =>
                    {
                        loader.LoadLevel();
                        for (int i = 0; i <= 6 && frames < 0; i++)
                        {
                            if (loader == null)
                                frames = i;
                            else
                                SceneHelperFixture.Step(1, 0.1f);
                        }
                    });
                    string what = "deferred " + c[0] + ", delay " + c[1];
                    Assert.AreEqual((int)c[2] == 0 ? 1 : (int)c[2], frames, what + ": frames until the loader went");
                    Assert.IsTrue(lines.Count == 1 && lines[0].Contains("no such scene"), what + ": one load: " + string.Join("|", lines.ToArray()));
                    Assert.AreEqual((int)c[2] == 1, go != null, what + ": the object stays only when asked");
                }
            }
        }

        [Test]
        public void ADelayedSoundWaitsExceptAtMinusOne()
        {
            Assert.IsTrue(TestPlatform.StartAudio(false), "the audio kit starts");
            try
            {
                using (SceneHelperFixture f = new SceneHelperFixture())
                {
                    f.Object("host").AddComponent<CoroutineHost>();
                    AudioManager.CreateInstance();
                    try
                    {
                        SoundEffect sound = f.Asset<SoundEffect>("ping");
                        sound.kind = SoundKind.Voice;
                        sound.clip = AudioClip.Create("ping", 48000, 1, 48000, false, false);
                        f.made.Add(sound.clip);
                        DelayedSound now = f.Object("now").AddComponent<DelayedSound>();
                        now.Sound = sound;
                        now.Play();
                        Assert.AreEqual(1, AudioManager.instance.voices.Count, "-1 plays in the call");
                        DelayedSound zero = f.Object("zero").AddComponent<DelayedSound>();
                        zero.Sound = sound;
                        zero.Delay = 0f;
                        zero.Play();
                        Assert.AreEqual(1, AudioManager.instance.voices.Count, "0 waits");
                        SceneHelperFixture.Step(1, 0.02f);
                        Assert.AreEqual(2, AudioManager.instance.voices.Count, "and plays in a frame");
                    }
                    finally
                    {
                        Object.DestroyImmediate(AudioManager.instance.root);
                        AudioManager.instance = null;
                    }
                }
            }
            finally
            {
                TestPlatform.StopAudio();
            }
        }

        [Test]
        public void AMeshScrollerMovesTheQuadsCoordinatesOrReportsItHasNone()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                // speed y, seconds, rectangle y
                float[,] cases = { { 1, 2.5f, 0.5f }, { -1, 2.5f, -0.5f } };
                for (int i = 0; i < cases.GetLength(0); i++)
                {
                    GameObject go = f.Object("scrolled");
                    AtlasQuad.EnsureQuadMesh(go);
                    MeshUvScroller scroller = go.AddComponent<MeshUvScroller>();
                    scroller.Speed = new Vector2(0, cases[i, 0]);
                    SceneHelperFixture.Step((int)(cases[i, 1] / 0.25f), 0.25f);
                    Rect shown = AtlasQuadTests.UvRect(scroller.mesh);
                    Assert.IsTrue(SceneHelperFixture.Near(shown, new Rect(0, cases[i, 2], 1, 1)), "case " + i + ": " + shown);
                    f.made.Add(scroller.mesh);
                }

                List<string> lines = SceneHelperFixture.Logged(() =>
                {
                    f.Object("no filter").AddComponent<MeshUvScroller>();
                    GameObject triangle = f.Object("triangle");
                    Mesh mesh = new Mesh();
                    mesh.vertices = new[] { Vector3.zero, Vector3.right, Vector3.up };
                    mesh.triangles = new[] { 0, 1, 2 };
                    f.made.Add(mesh);
                    triangle.AddComponent<MeshFilter>().sharedMesh = mesh;
                    triangle.AddComponent<MeshUvScroller>();
                    SceneHelperFixture.Step(3, 0.25f);
                });
                Assert.AreEqual(2, lines.Count, "one line each, not one a frame");
            }
        }
    }

    public class CameraFittingTests
    {
        [Test]
        public void TheFittedCameraFollowsTheMarkers()
        {
            using (SceneHelperFixture f = new SceneHelperFixture(false))
            {
                TestPlatform.SetScreenSize(640, 960);
                // One world unit a pixel around the origin.
                GameObject eye = f.Object("reference");
                eye.transform.position = new Vector3(0, 0, -10);
                Camera reference = eye.AddComponent<Camera>();
                reference.orthographic = true;
                reference.orthographicSize = 480;
                Transform low = f.Object("low").transform, high = f.Object("high").transform;
                low.position = new Vector3(-256, -384, 0);
                high.position = new Vector3(256, 0, 0);

                GameObject inner = f.Object("inner");
                Camera fitted = inner.AddComponent<Camera>();
                ViewportFitCamera fit = inner.AddComponent<ViewportFitCamera>();
                fit.referenceCamera = reference;
                fit.lowerCorner = low;
                fit.upperCorner = high;
                SceneHelperFixture.Step();
                Assert.IsTrue(fit.fittedCamera == fitted, "its own camera");
                // The markers as the reference camera projects them, over the screen's size.
                Vector3 a = reference.WorldToScreenPoint(low.position), b = reference.WorldToScreenPoint(high.position);
                Assert.IsTrue(b.x > a.x && b.y > a.y, "the markers project apart");
                Rect expected = new Rect(a.x / 640, a.y / 960, (b.x - a.x) / 640, (b.y - a.y) / 960);
                Assert.IsTrue(SceneHelperFixture.Near(fitted.rect, expected) && SceneHelperFixture.Near(fitted.orthographicSize, expected.height),
                              "fitted: " + fitted.rect + " " + fitted.orthographicSize);

                fit.sizeFactor = 10f;
                fit.lowerCorner = high;
                fit.upperCorner = low;
                SceneHelperFixture.Step();
                Assert.IsTrue(SceneHelperFixture.Near(fitted.orthographicSize, -10f * expected.height), "reversed markers: " + fitted.orthographicSize);

                fit.upperCorner = null;
                fitted.orthographicSize = 3f;
                SceneHelperFixture.Step();
                Assert.IsTrue(fitted.orthographicSize == 3f, "a missing marker changes nothing");

                fit.upperCorner = low;
                fit.referenceCamera = null;
                SceneHelperFixture.Step();
                Assert.IsTrue(fitted.orthographicSize == 3f, "no reference camera changes nothing");

                GameObject pixel = f.Object("pixel");
                Camera pixelCamera = pixel.AddComponent<Camera>();
                TestPlatform.SetScreenSize(1024, 1536);
                pixel.AddComponent<PixelOrthoCamera>();
                SceneHelperFixture.Step();
                Assert.IsTrue(pixelCamera.orthographic && pixelCamera.orthographicSize == 768f, "one unit a pixel");
                TestPlatform.SetScreenSize(640, 960);
            }
        }
    }
}
