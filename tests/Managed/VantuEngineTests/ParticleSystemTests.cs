using System;
using System.Collections.Generic;
using System.Reflection;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests
{
    // Scripts start particle systems; the test host steps them with its frames.
    public class ParticleSystemTests
    {
        private static ParticleSystem NewSystem(string name, GameObject parent, float rate)
        {
            GameObject go = Scene.Make(name, parent);
            ParticleSystem system = go.AddComponent<ParticleSystem>();
            Assert.IsTrue(system != null, "a particle system on " + name);
            TestPlatform.SetParticleEmission(system, rate, 0.5f);
            return system;
        }

        private static void Frames(int count, float seconds)
        {
            for (int i = 0; i < count; ++i)
                TestPlatform.NextFrame(seconds);
        }

        private static void EmittedAbout(int expected, ParticleSystem system, string what)
        {
            int count = TestPlatform.ParticleCount(system);
            Assert.IsTrue(count == expected || count == expected - 1, what + ": " + count);
        }

        private static bool Raises(Action action)
        {
            try
            {
                action();
            }
            catch (NullReferenceException)
            {
                return true;
            }
            return false;
        }

        [Test]
        public void APlayedSystemEmitsAtItsRate()
        {
            ParticleSystem system = NewSystem("sparks", null, 16f);
            GameObject go = system.gameObject;
            try
            {
                Frames(5, 0.1f);
                Assert.IsTrue(!TestPlatform.ParticlesPlaying(system), "stopped until played");
                Assert.AreEqual(0, TestPlatform.ParticleCount(system), "nothing emitted while stopped");

                system.Play();
                Assert.IsTrue(TestPlatform.ParticlesPlaying(system), "playing");
                // A particle due at the very end of a frame may come with the next one.
                Frames(8, 0.125f);
                EmittedAbout(16, system, "sixteen in a second");
                Frames(8, 0.125f);
                EmittedAbout(32, system, "thirty-two in two");
                // Playing a playing system goes on where it is.
                system.Play(false);
                Frames(4, 0.125f);
                EmittedAbout(40, system, "not restarted");

                Object.DestroyImmediate(system);
                Assert.IsTrue(Raises(() => system.Play()), "a destroyed system raises with its children");
                Assert.IsTrue(Raises(() => system.Play(false)), "and alone");
            }
            finally
            {
                Object.DestroyImmediate(go);
            }
        }

        [Test]
        public void ASystemOnAnInactiveObjectDoesNotStart()
        {
            ParticleSystem system = NewSystem("asleep", null, 10f);
            GameObject go = system.gameObject;
            try
            {
                go.SetActive(false);
                system.Play();
                go.SetActive(true);
                Assert.IsTrue(!TestPlatform.ParticlesPlaying(system), "not started");
                Frames(5, 0.1f);
                Assert.AreEqual(0, TestPlatform.ParticleCount(system), "nothing emitted");
            }
            finally
            {
                Object.DestroyImmediate(go);
            }
        }

        [Test]
        public void PlayStartsTheSystemsNestedDirectlyBeneath()
        {
            // root: a (a1), plain (b1 beneath a plain object), c
            ParticleSystem root = NewSystem("root", null, 0f);
            ParticleSystem a = NewSystem("a", root.gameObject, 0f);
            ParticleSystem a1 = NewSystem("a1", a.gameObject, 0f);
            GameObject plain = Scene.Make("plain", root.gameObject);
            ParticleSystem b1 = NewSystem("b1", plain, 0f);
            ParticleSystem c = NewSystem("c", root.gameObject, 0f);
            try
            {
                MethodInfo collect = typeof(ParticleSystem).GetMethod(
                    "GetParticleSystems", BindingFlags.Public | BindingFlags.Static);
                ParticleSystem[] order = (ParticleSystem[])collect.Invoke(null, new object[] { root });
                string names = "";
                foreach (ParticleSystem s in order)
                    names += s.gameObject.name + " ";
                Assert.AreEqual("root a a1 c ", names, "depth-first, parents first, past plain objects not");
                Assert.IsTrue(collect.Invoke(null, new object[] { null }) == null, "no root, no list");

                a.Play(false);
                Assert.IsTrue(TestPlatform.ParticlesPlaying(a), "alone: the system itself");
                Assert.IsTrue(!TestPlatform.ParticlesPlaying(a1) && !TestPlatform.ParticlesPlaying(root),
                              "alone: no child, no parent");

                root.Play();
                var playing = new List<string>();
                foreach (ParticleSystem s in new[] { root, a, a1, b1, c })
                    if (TestPlatform.ParticlesPlaying(s))
                        playing.Add(s.gameObject.name);
                Assert.AreEqual("root a a1 c", string.Join(" ", playing.ToArray()), "started with children");
            }
            finally
            {
                Object.DestroyImmediate(root.gameObject);
            }
        }

        [Test]
        public void PlayedParticlesAreDrawnWhereTheirSystemIs()
        {
            const int Size = 32;
            const uint Red = 0xFF0000FF, Black = 0xFF000000;
            Assert.IsTrue(TestPlatform.StartRendering(Size), "a rendering context");
            GameObject eye = new GameObject("eye");
            ParticleSystem system = NewSystem("sparks", null, 10f);
            try
            {
                eye.transform.position = Scene.V(0, 0, -5);
                Camera camera = eye.AddComponent<Camera>();
                camera.orthographic = true;
                camera.orthographicSize = 2;
                camera.clearFlags = CameraClearFlags.SolidColor;
                camera.backgroundColor = new Color(0, 0, 0, 1);
                system.transform.position = Scene.V(1, 1, 0);
                system.GetComponent<Renderer>().sharedMaterial = TestPlatform.NewColorMaterial(1, 0, 0);

                Frames(2, 0.1f);
                TestPlatform.RenderFrame();
                Assert.AreEqual(Black, TestPlatform.ReadPixel(24, 24), "nothing before playing");

                system.Play();
                Frames(2, 0.1f);
                Assert.AreEqual(2, TestPlatform.ParticleCount(system), "two particles");
                TestPlatform.RenderFrame();
                // 8 pixels a unit: the system sits at (24, 24), its half-unit particles cover 4.
                Assert.AreEqual(Red, TestPlatform.ReadPixel(24, 24), "at the system");
                Assert.AreEqual(Black, TestPlatform.ReadPixel(18, 24), "beside it");
                Assert.AreEqual(Black, TestPlatform.ReadPixel(16, 16), "at the origin");
            }
            finally
            {
                Object.DestroyImmediate(system.gameObject);
                Object.DestroyImmediate(eye);
                TestPlatform.StopRendering();
            }
        }
    }
}
