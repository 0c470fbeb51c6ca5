using System.Collections.Generic;
using Kerno;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.TextMeshToolkit
{
    public class TextWarpTests
    {
        private static TextCurveWarp AddWarp(KernoText text, AnimationCurve position, AnimationCurve scale)
        {
            TextCurveWarp warp = text.gameObject.AddComponent<TextCurveWarp>();
            warp.warpCurve = position;
            warp.profileCurve = scale;
            TextFixture.Quiet(() => TestPlatform.FrameStep(0.02f));
            return warp;
        }

        private static float EdgeAngle(Vector3[] v, int first)
        {
            Vector3 d = v[first + 2] - v[first];
            return (float)(System.Math.Atan2(d.y, d.x) * 180.0 / System.Math.PI);
        }

        [Test]
        public void TheWarpRespacesScalesAndTurnsCharacters()
        {
            TextFixture.WithText(text =>
            {
                AddWarp(text, AnimationCurve.Linear(0, 0, 1, 0), AnimationCurve.Linear(0, 1, 1, 1));
                text.Anchor = KernoAnchor.Center;
                TextFixture.Layout(text, "AB");
                Vector3[] v = TextFixture.Vertices(text);
                MathCheck.Near(0f, v[0].x, 1e-3f, "A starts at its pen position");
                MathCheck.Near(8f, v[4].x, 1e-3f, "B at pen plus its offset, whatever the anchor");
                MathCheck.Near(5f, v[1].y, 1e-3f, "y as the anchor left it");
                Assert.AreEqual(-7f, text.TextInfo.characterInfo[0].bottomLeft.x, "the records keep the anchor: the warp uploaded");
            });

            TextFixture.WithText(text =>
            {
                AddWarp(text, AnimationCurve.Linear(0, 0, 1, 1), AnimationCurve.Linear(0, 1, 1, 1));
                text.FontSize = 10f / 14f;
                foreach (string s in new[] { "AB", "AB " })
                {
                    TextFixture.Layout(text, s);
                    Vector3[] v = TextFixture.Vertices(text);
                    MathCheck.Near(45f, EdgeAngle(v, 0), 0.5f, s + ": the first character follows the slope");
                    MathCheck.Near(45f, EdgeAngle(v, 4), 0.5f, s + ": and the second");
                }
            });

            TextFixture.WithText(text =>
            {
                // A glyph gone from the font since the layout: its record keeps its own width.
                AddWarp(text, AnimationCurve.Linear(0, 0, 1, 0), AnimationCurve.Linear(0, 1, 1, 1));
                TextFixture.Layout(text, "ABA");
                text.Font.glyphLookup.Remove(66);
                text.GetComponent<TextCurveWarp>().WarpText();
                MathCheck.Near(13f, TextFixture.Vertices(text)[8].x, 1e-3f, "the pen moved by B's quad");
            });

            List<GlyphInfo> withBar = TextFixture.StandardGlyphs();
            withBar.Add(TextFixture.Glyph(124, 48, 0, 0, 8, 0, 8, 2));
            TextFixture.WithText(text =>
            {
                // One character of no width: both ends of the text are one point.
                AddWarp(text, AnimationCurve.Linear(0, 2, 1, 3), AnimationCurve.Linear(0, 1, 1, 1));
                TextFixture.Layout(text, "|");
                foreach (Vector3 v in TextFixture.Vertices(text))
                    Assert.IsTrue(!float.IsNaN(v.x) && !float.IsNaN(v.y), "finite vertices");
            }, withBar);

            TextFixture.WithText(text =>
            {
                AddWarp(text, AnimationCurve.Linear(0, 0, 1, 0), AnimationCurve.Linear(0, 2, 1, 1));
                TextFixture.Layout(text, "A");
                Vector3[] v = TextFixture.Vertices(text);
                MathCheck.Near(12f, v[2].x - v[0].x, 1e-3f, "one character is scaled at the start of the curve");
            });
        }

        [Test]
        public void TheWarpSwitchesTheTextsExtension()
        {
            TextFixture.WithText(text =>
            {
                TextCurveWarp warp = AddWarp(text, AnimationCurve.Linear(0, 0, 1, 1), AnimationCurve.Linear(0, 1, 1, 1));
                Assert.IsTrue(TextFixture.Get<bool>(text, "enableVertexEffect"), "switched on at start");
                warp.Enabled = false;
                Assert.IsTrue(!TextFixture.Get<bool>(text, "enableVertexEffect") && warp.Enabled, "off at once, switch kept");
                text.EnableWordWrapping = true;
                text.Alignment = KernoLineAlignment.Center;
                TestPlatform.FrameStep(0.02f);
                Assert.IsTrue(!TextFixture.Get<bool>(text, "enableVertexEffect"), "no pending change, nothing changes");
                warp.pendingChange = true;
                TestPlatform.FrameStep(0.02f);
                Assert.IsTrue(TextFixture.Get<bool>(text, "enableVertexEffect"), "the pending change applies the switch");
                Assert.AreEqual("False Left BaseLine", text.EnableWordWrapping + " " + text.Alignment + " " + text.Anchor,
                                "one line from the origin");
                Assert.IsTrue(!warp.pendingChange, "cleared");
                TextFixture.Quiet(() => warp.enabled = false);
                Assert.IsTrue(!TextFixture.Get<bool>(text, "enableVertexEffect"), "disabling switches it off");
            });

            GameObject bare = new GameObject("bare warp");
            try
            {
                List<string> log = TextFixture.Quiet(() =>
                {
                    TextCurveWarp warp = bare.AddComponent<TextCurveWarp>();
                    warp.pendingChange = true;
                    TestPlatform.FrameStep(0.02f);
                    TestPlatform.FrameStep(0.02f);
                    warp.enabled = false;
                    warp.WarpText();
                });
                Assert.IsTrue(!log.Exists(l => l.StartsWith("E:")), "without a text it does nothing: " + string.Join("|", log.ToArray()));
            }
            finally
            {
                Object.DestroyImmediate(bare);
            }
        }
    }
}
