using System;
using System.Collections.Generic;
using VantuEngine;
using VantuTests.Fixtures;

namespace VantuTests
{
    public class GraphicsTests
    {
        private const int Size = 32;
        private const uint Black = 0xFF000000;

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

        private static void Immediate(Action draw)
        {
            Assert.IsTrue(TestPlatform.StartRendering(Size), "a rendering context");
            try
            {
                TestPlatform.BeginImmediate(TestPlatform.NewColorMaterial(0, 1, 0));
                draw();
            }
            finally
            {
                TestPlatform.StopRendering();
            }
        }

        [Test]
        public void GLDrawsQuadsAndLinesWithThePassSetBefore()
        {
            Immediate(() =>
            {
                // The left half of the target, in clip space.
                GL.Begin(GL.QUADS);
                GL.Color(new Color(1, 1, 1, 1));
                GL.Vertex3(-1, -1, 0);
                GL.Vertex3(0, -1, 0);
                GL.Vertex3(0, 1, 0);
                GL.Vertex3(-1, 1, 0);
                GL.End();
                Assert.AreEqual(0xFF00FF00, TestPlatform.ReadPixel(4, 16), "inside the quad");
                Assert.AreEqual(Black, TestPlatform.ReadPixel(24, 16), "right of it");

                // A horizontal line through the right half.
                GL.Begin(GL.LINES);
                GL.Vertex3(0.1f, 0.5f / Size, 0);
                GL.Vertex3(1, 0.5f / Size, 0);
                GL.End();
                Assert.AreEqual(0xFF00FF00, TestPlatform.ReadPixel(24, 16), "on the line");
                Assert.AreEqual(Black, TestPlatform.ReadPixel(24, 20), "above the line");

                GL.Begin(GL.TRIANGLES);
                GL.Vertex3(0, 0.5f, 0);
                GL.Vertex3(1, 0.5f, 0);
                GL.Vertex3(1, 1, 0);
                GL.End();
                Assert.AreEqual(0xFF00FF00, TestPlatform.ReadPixel(30, 26), "inside the triangle");
            });
        }

        [Test]
        public void GLRefusesOtherModesWithoutTouchingTheDevice()
        {
            Immediate(() =>
            {
                foreach (int mode in new int[] { 0, 2, 3, 6, 8, -1 })
                    Assert.AreEqual("VantuEngine.VantuException:Invalid mode for GL.Begin",
                                    Scene.Throws(() => GL.Begin(mode)), "mode " + mode);
                GL.Vertex3(-1, -1, 0);
                GL.End();
                Assert.AreEqual(Black, TestPlatform.ReadPixel(16, 16), "nothing drawn");
            });
        }

        [Test]
        public void GizmosDoNothing()
        {
            Gizmos.color = new Color(1, 0, 0, 1);
            Gizmos.DrawLine(Vector3.zero, Vector3.one);
            Gizmos.DrawIcon(Vector3.zero, "icon.png");
        }

        [Test]
        public void TheDrawingClassesAreStatic()
        {
            // A static class is abstract and sealed: no script can make one.
            foreach (Type type in new[] { typeof(GL), typeof(Gizmos), typeof(Graphics) })
                Assert.IsTrue(type.IsAbstract && type.IsSealed, type.Name + " is static");
        }

        [Test]
        public void GradientKeysAreQuantisedAndEvaluated()
        {
            Gradient gradient = new Gradient();
            Assert.AreEqual(2, gradient.colorKeys.Length, "two default keys");
            gradient.SetKeys(new GradientColorKey[] { new GradientColorKey(new Color(1, 0, 0, 1), 0.25f),
                                                      new GradientColorKey(new Color(0, 0, 1, 1), 0.75f) },
                             new GradientAlphaKey[] { new GradientAlphaKey(1, 0), new GradientAlphaKey(0.2f, 1) });
            GradientColorKey[] colors = gradient.colorKeys;
            Assert.AreEqual(2, colors.Length, "two keys");
            Assert.AreEqual((float)Math.Round(0.25f * 65535) / 65535f, colors[0].time, "time in 16 bits");
            Assert.AreEqual(1f, colors[1].color.b, "channel");
            foreach (GradientColorKey key in colors)
                Assert.AreEqual(255f, key.color.a, "colour keys read back with alpha 255");
            Assert.AreEqual(51f / 255f, gradient.alphaKeys[1].alpha, "alpha in 8 bits");

            Assert.AreEqual(gradient.Evaluate(0), gradient.Evaluate(-1), "below 0");
            Assert.AreEqual(gradient.Evaluate(1), gradient.Evaluate(2), "above 1");
            Assert.AreEqual(1f, gradient.Evaluate(0.1f).r, "the first key's colour up to its time");
            Assert.AreEqual(1f, gradient.Evaluate(0.9f).b, "the last key's colour from its time");
            Color middle = gradient.Evaluate(0.5f);
            Assert.IsTrue(Math.Abs(middle.r - 0.5f) < 0.01f && Math.Abs(middle.b - 0.5f) < 0.01f, "halfway " + middle);

            List<string> lines = Logged(() =>
            {
                gradient.colorKeys = new GradientColorKey[9];
                gradient.alphaKeys = null;
            });
            Assert.AreEqual("Max number of color keys is 8 (given 9)|SetKeys: Invalid input AlphaKey array",
                            string.Join("|", lines.ToArray()), "refusals");
            Assert.AreEqual(2, gradient.colorKeys.Length, "keys kept");
        }

        [Test]
        public void FogAndQualitySettings()
        {
            RenderSettings.fog = true;
            Assert.IsTrue(RenderSettings.fog, "fog on");
            Assert.IsTrue(TestPlatform.GlobalFogMode() != 0, "the passes are told at once");
            RenderSettings.fog = false;
            Assert.AreEqual(0, TestPlatform.GlobalFogMode(), "and when it goes off");
            RenderSettings.fogColor = new Color(0.5f, 0.5f, 0.5f, 1);
            RenderSettings.fogStartDistance = 1;
            RenderSettings.fogEndDistance = 10;
            int limit = QualitySettings.masterTextureLimit;
            QualitySettings.masterTextureLimit = limit;
            Assert.AreEqual(limit, QualitySettings.masterTextureLimit, "limit");
            ColorSpace space = QualitySettings.activeColorSpace;
            Assert.IsTrue(space == ColorSpace.Uninitialized || space == ColorSpace.Gamma || space == ColorSpace.Linear,
                          "a colour space");
        }

        [Test]
        public void DrawTextureWithoutATextureLogsAndDrawsNothing()
        {
            Immediate(() =>
            {
                List<string> lines = Logged(() =>
                    Graphics.DrawTexture(new Rect(0, 0, Size, Size), null, new Rect(0, 0, 1, 1), 1, 2, 3, 4,
                                         new Color32(255, 0, 0, 255), null));
                Assert.AreEqual("DrawGUITexture: texture is null", string.Join("|", lines.ToArray()), "the error");
                Assert.AreEqual(Black, TestPlatform.ReadPixel(16, 16), "nothing drawn");
            });
        }

        [Test]
        public void GUILayerHitTestFindsNothingOutsideItsCamera()
        {
            Assert.IsTrue(TestPlatform.StartRendering(Size), "a rendering context");
            GameObject eye = new GameObject("eye");
            try
            {
                Camera camera = eye.AddComponent<Camera>();
                camera.rect = new Rect(0, 0, 0.5f, 1);
                GUILayer layer = eye.AddComponent<GUILayer>();
                Assert.IsTrue(layer.HitTest(new Vector3(24, 16, 0)) == null, "outside the viewport");
                Assert.IsTrue(layer.HitTest(new Vector3(8, 16, 0)) == null, "no element there");
            }
            finally
            {
                VantuEngine.Object.DestroyImmediate(eye);
                TestPlatform.StopRendering();
            }
        }
    }
}
