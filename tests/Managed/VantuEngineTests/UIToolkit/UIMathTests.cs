using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class UIMathTests
    {
        private static void Same(object expected, object actual, string what)
        {
            Assert.AreEqual(expected, actual, what);
        }

        [Test]
        public void IndexesAnglesAndText()
        {
            object[,] cases = {
                { UIMath.RepeatIndex(-1, 4), 3, "RepeatIndex(-1, 4)" },
                { UIMath.RepeatIndex(9, 4), 1, "RepeatIndex(9, 4)" },
                { UIMath.RepeatIndex(5, 0), 0, "RepeatIndex(5, 0)" },
                { UIMath.RepeatIndex(int.MinValue, 3), 1, "RepeatIndex(MinValue, 3)" },
                { UIMath.RepeatIndex(int.MaxValue, 4), 3, "RepeatIndex(MaxValue, 4)" },
                { UIMath.LimitIndex(7, 0), -1, "LimitIndex(7, 0)" },
                { UIMath.LimitIndex(-3, 0), 0, "LimitIndex(-3, 0)" },
                { UIMath.LimitIndex(2, 5), 2, "LimitIndex(2, 5)" },
                { UIMath.WrapAngle(540f), 180f, "WrapAngle(540)" },
                { UIMath.WrapAngle(-540f), -180f, "WrapAngle(-540)" },
                { UIMath.WrapAngle(180f), 180f, "WrapAngle(180)" },
                { UIMath.WrapAngle(-190f), 170f, "WrapAngle(-190)" },
                { UIMath.WrapAngle(3600f + 90f), 90f, "ten turns out" },
                { UIMath.FractionalPart(-1.25f), 0.75f, "FractionalPart(-1.25)" },
                { UIMath.TurnTowards(170f, -170f, 5f), 175f, "TurnTowards across 180" },
                { UIMath.TurnTowards(0f, 3f, 5f), 3f, "TurnTowards within a step" },
                { UIMath.BlendUnclamped(0f, 10f, 1.5f), 15f, "BlendUnclamped past 1" },
                { UIMath.HexDigitValue('g'), 15, "HexDigitValue('g')" },
                { UIMath.HexDigitValue('a'), 10, "HexDigitValue('a')" },
                { UIMath.HexDigitValue('C'), 12, "HexDigitValue('C')" },
                { UIMath.HexDigitValue('7'), 7, "HexDigitValue('7')" },
                { UIMath.HexDigitChar(16), 'F', "HexDigitChar(16)" },
                { UIMath.HexDigitChar(11), 'B', "HexDigitChar(11)" },
                { UIMath.HexDigitChar(-1), '/', "HexDigitChar(-1)" },
                { UIMath.FormatHex8Bit(0x1234), "34", "FormatHex8Bit" },
                { UIMath.FormatHex24Bit(-1), "FFFFFF", "FormatHex24Bit(-1)" },
                { UIMath.FormatHex32Bit(-1), "FFFFFFFF", "FormatHex32Bit(-1)" },
                { UIMath.FormatHex32Bit(0xAB), "000000AB", "FormatHex32Bit pads" },
                { UIMath.PackColor(Color.white), -1, "PackColor(white)" },
                { UIMath.PackColor(new Color(1f, 0f, 0.5f, 0f)), unchecked((int)0xFF008000), "PackColor channels" },
                { UIMath.UnpackColor(-1), new Color(1f, 1f, 1f, 1f), "UnpackColor(-1)" },
                { UIMath.UnpackColorUnsigned(0x00FF0000u), new Color(0f, 1f, 0f, 0f), "UnpackColorUnsigned" },
                { UIMath.FormatBinary(5, 4), "0101", "FormatBinary(5, 4)" },
                { UIMath.FormatBinary(3, 8), " 00000011", "FormatBinary(3, 8)" },
                { UIMath.FormatBinary(-1, 32), "11111111 11111111 11111111 11111111", "FormatBinary(-1, 32)" },
                { UIMath.FormatBinary(1, 0), "", "FormatBinary(1, 0)" },
            };
            for (int row = 0; row < cases.GetLength(0); ++row)
                Same(cases[row, 1], cases[row, 0], (string)cases[row, 2]);

            // Far out of range: a remainder first, so that these end.
            float huge = UIMath.WrapAngle(1e30f);
            Assert.IsTrue(huge >= -180f && huge <= 180f, "WrapAngle(1e30) is in range: " + huge);
            Assert.IsTrue(float.IsNaN(UIMath.WrapAngle(float.PositiveInfinity)), "an infinite angle gives not-a-number");
            Assert.IsTrue(float.IsNaN(UIMath.WrapAngle(float.NaN)), "not-a-number stays");
        }

        [Test]
        public void SpringsStepByTheMillisecond()
        {
            object[,] factors = {
                { UIMath.SpringLerpFactor(10f, 0f), 0f, "no time" },
                { UIMath.SpringLerpFactor(10f, 0.0004f), 0f, "below half a millisecond" },
                { UIMath.SpringLerpFactor(10f, 5f), UIMath.SpringLerpFactor(10f, 1f), "5 s is 1 s" },
                { UIMath.SpringLerpFactor(1000f, 0.001f), 1f, "strength 1000" },
                { UIMath.SpringLerpFactor(5000f, 0.001f), 1f, "strength above 1000" },
                { UIMath.SpringLerpFactor(-5f, 0.5f), 0f, "a negative strength" },
                { UIMath.SpringLerp(0f, 10f, 1000f, 0.003f), 10f, "the float spring at 1000" },
            };
            for (int row = 0; row < factors.GetLength(0); ++row)
                Same(factors[row, 1], factors[row, 0], (string)factors[row, 2]);
            MathCheck.Near(1f - (float)Math.Pow(0.99, 20), UIMath.SpringLerpFactor(10f, 0.02f), 1e-4f, "1 - (1 - t)^steps");

            // 60 frames of 16 ms and 30 of 32 ms: the same real time, the same share.
            Vector3 at60 = Vector3.zero, at30 = Vector3.zero, to = new Vector3(100f, 0f, 0f);
            float f60 = 0f, f30 = 0f;
            for (int frame = 0; frame < 60; ++frame)
            {
                at60 = UIMath.SpringLerp(at60, to, 3f, 0.016f);
                f60 = UIMath.SpringLerp(f60, 100f, 3f, 0.016f);
            }
            for (int frame = 0; frame < 30; ++frame)
            {
                at30 = UIMath.SpringLerp(at30, to, 3f, 0.032f);
                f30 = UIMath.SpringLerp(f30, 100f, 3f, 0.032f);
            }
            float expected = 100f * (1f - (float)Math.Pow(0.997, 960));
            MathCheck.Near(expected, at60.x, 0.01f, "the vector spring at 60 frames a second");
            MathCheck.Near(expected, at30.x, 0.01f, "the vector spring at 30 frames a second");
            MathCheck.Near(expected, f60, 0.01f, "the float spring at 60");
            MathCheck.Near(expected, f30, 0.01f, "the float spring at 30");
            Quaternion turned = UIMath.SpringLerp(Quaternion.identity, Quaternion.Euler(new Vector3(0f, 90f, 0f)), 1000f, 0.01f);
            MathCheck.Near(90f, turned.eulerAngles.y, 0.01f, "the rotation spring");
        }

        [Test]
        public void DampingStaysFinite()
        {
            Vector3 velocity = new Vector3(2f, 0f, 0f);
            Vector3 travel = UIMath.DampVelocity(ref velocity, 10f, 0.0004f);
            Same(Vector3.zero, travel, "below half a millisecond nothing moves");
            Same(new Vector3(2f, 0f, 0f), velocity, "and the velocity stays");

            velocity = new Vector3(2f, 0f, 0f);
            travel = UIMath.DampVelocity(ref velocity, 100f, 0.01f);
            float damping = 1f - 100f * 0.001f;
            float total = Mathf.Pow(damping, 10);
            MathCheck.Near(2f * (total - 1f) / Mathf.Log(damping) * 0.06f, travel.x, 1e-5f, "the closed form");
            MathCheck.Near(2f * total, velocity.x, 1e-6f, "the velocity decays per millisecond");

            // Strength 0: no damping at all; the velocity covers its distance for every millisecond.
            Vector2 flat = new Vector2(3f, -1f);
            Vector2 moved = UIMath.DampVelocity(ref flat, 0f, 0.5f);
            MathCheck.Near(3f * 500f * 0.06f, moved.x, 1e-3f, "strength 0 travels");
            MathCheck.Near(-500f * 0.06f, moved.y, 1e-3f, "on both components");
            Same(new Vector2(3f, -1f), flat, "strength 0 keeps the velocity");

            Vector3 fast = new Vector3(1f, 1f, 1f);
            Vector3 strong = UIMath.DampVelocity(ref fast, 5000f, 0.1f);
            Vector3 capped = new Vector3(1f, 1f, 1f);
            Vector3 atCap = UIMath.DampVelocity(ref capped, 1000f, 0.1f);
            Assert.IsTrue(!float.IsNaN(strong.x) && !float.IsNaN(fast.x), "strength above 1000 stays a number");
            Same(atCap, strong, "and damps as 1000 does");
            Same(capped, fast, "to the same velocity");
        }

        [Test]
        public void DistancesAndPivots()
        {
            Vector2[] square = { new Vector2(0, 0), new Vector2(10, 0), new Vector2(10, 10), new Vector2(0, 10) };
            object[,] cases = {
                { UIMath.DistanceToSegment(new Vector2(3, 4), new Vector2(0, 0), new Vector2(0, 0)), 5f, "a segment of one point" },
                { UIMath.DistanceToSegment(new Vector2(13, 4), new Vector2(0, 0), new Vector2(10, 0)), 5f, "beyond b" },
                { UIMath.DistanceToSegment(new Vector2(-3, 4), new Vector2(0, 0), new Vector2(10, 0)), 5f, "before a" },
                { UIMath.DistanceToSegment(new Vector2(5, 2), new Vector2(0, 0), new Vector2(10, 0)), 2f, "above the middle" },
                { UIMath.DistanceToQuad(square, new Vector2(4, 6)), 0f, "inside the square" },
                { UIMath.DistanceToQuad(square, new Vector2(-3, 5)), 3f, "3 px left of it" },
                { UIMath.DistanceToQuad(square, new Vector2(13, 14)), 5f, "off a corner" },
                { UIMath.GetPivotOffset((UIPivot)9), new Vector2(0, 0), "pivot 9" },
                { UIMath.GetPivotOffset((UIPivot)(-1)), new Vector2(0, 0), "pivot -1" },
                { UIMath.GetPivotOffset(UIPivot.TopLeft), new Vector2(0, 1), "top left" },
                { UIMath.GetPivotOffset(UIPivot.Right), new Vector2(1, 0.5f), "right" },
                { UIMath.GetPivotOffset(UIPivot.Bottom), new Vector2(0.5f, 0), "bottom" },
                { UIMath.GetPivotFromOffset(new Vector2(0.5f, 0.5f)), UIPivot.Center, "from the middle" },
                { UIMath.GetPivotFromOffset(new Vector2(0, 1)), UIPivot.TopLeft, "from (0, 1)" },
                { UIMath.GetPivotFromOffset(new Vector2(1, 0)), UIPivot.BottomRight, "from (1, 0)" },
                { UIMath.GetPivotFromOffset(new Vector2(0.3f, 0.7f)), UIPivot.Center, "from (0.3, 0.7)" },
                { UIMath.GetPivotFromOffset(new Vector2(1, 0.2f)), UIPivot.Right, "from (1, 0.2)" },
                { UITools.PremultiplyAlpha(new Color(1, 0.5f, 0.2f, 1)), new Color(1, 0.5f, 0.2f, 1), "opaque stays" },
                { UITools.PremultiplyAlpha(new Color(1, 0.5f, 0.2f, 0.5f)), new Color(0.5f, 0.25f, 0.1f, 0.5f), "half alpha" },
            };
            for (int row = 0; row < cases.GetLength(0); ++row)
                Same(cases[row, 1], cases[row, 0], (string)cases[row, 2]);
            for (int p = 0; p < 9; ++p)
                Same((UIPivot)p, UIMath.GetPivotFromOffset(UIMath.GetPivotOffset((UIPivot)p)), "pivot " + p + " back");
        }

        [Test]
        public void DensityFollowsTheReportedDpi()
        {
            try
            {
                TestPlatform.SetScreenDpi(96f);
                Same(96f, Screen.dpi, "the hook sets the reported dpi");
                Same(102, UIMath.ScaleByScreenDensity(101f), "101 at 96 dpi becomes even");
                Same(0, UIMath.ScaleByScreenDensity(-1f), "a negative odd height goes up to even");
                TestPlatform.SetScreenDpi(192f);
                Same(50, UIMath.ScaleByScreenDensity(100f), "192 dpi halves");
                TestPlatform.SetScreenDpi(0f);
                Same(0f, Screen.dpi, "a device that reports no dpi");
                Same(RuntimePlatform.IPhonePlayer, Application.platform, "the platform");
                Same(96, UIMath.ScaleByScreenDensity(160f), "0 dpi on platform 8 counts as 160");
            }
            finally
            {
                TestPlatform.SetScreenDpi(-1f);
            }
            Assert.IsTrue(Screen.dpi > 0f, "the device model's density is back: " + Screen.dpi);
        }

        [Test]
        public void CoordinatesUnderAnOrthographicCamera()
        {
            Assert.IsTrue(TestPlatform.StartRendering(32), "a rendering context");
            try
            {
                using (Scratch scratch = new Scratch())
                {
                    Camera camera = scratch.Make("eye").AddComponent<Camera>();
                    camera.transform.position = new Vector3(0, 0, -5);
                    camera.orthographic = true;
                    camera.orthographicSize = 2;
                    camera.cullingMask = 1 << 5;
                    GameObject parent = scratch.Make("parent");
                    parent.layer = 5;
                    parent.transform.position = new Vector3(0.5f, 0.5f, 0);
                    parent.transform.localScale = new Vector3(2, 2, 2);
                    GameObject child = scratch.Make("child", parent);
                    child.layer = 5;
                    child.transform.localPosition = new Vector3(1, 0, 0);

                    // Screen (24, 16) is world (1, 0) at 8 pixels a unit.
                    MathCheck.Near(0.25f, UIMath.ScreenToLocalPixels(new Vector2(24, 16), parent.transform).x, 1e-4f, "local x");
                    MathCheck.Near(-0.25f, UIMath.ScreenToLocalPixels(new Vector2(24, 16), parent.transform).y, 1e-4f, "local y");
                    Vector2 inChild = UIMath.ScreenToLocalPixels(new Vector2(24, 16), child.transform);
                    MathCheck.Near(-1.5f, inChild.x, 1e-4f, "the child's own space (parented keeping its unit world scale)");
                    Vector2 inParent = UIMath.ScreenToParentLocalPixels(new Vector2(24, 16), child.transform);
                    MathCheck.Near(0.25f, inParent.x, 1e-4f, "the parent's space");
                    MathCheck.Near(new Vector3(0.25f, -0.25f, 0), UIMath.WorldToUILocalPoint(new Vector3(1, 0, 0), camera, camera, child.transform), 1e-4f, "a world point in the parent's space");
                    MathCheck.Near(new Vector3(1, 0, 0), UIMath.WorldToUILocalPoint(new Vector3(1, 0, 0), camera, camera, null), 1e-4f, "without a transform");

                    UIMath.PlaceOverWorldPoint(child.transform, new Vector3(1, 0, 0), camera, camera);
                    MathCheck.Near(new Vector3(0.25f, -0.25f, 0), child.transform.localPosition, 1e-4f, "the full form");
                    GameObject target = scratch.Make("target");
                    target.layer = 5;
                    target.transform.position = new Vector3(0, 1, 0);
                    UIMath.PlaceOverWorldPoint(child.transform, target.transform);
                    MathCheck.Near(new Vector3(-0.25f, 0.25f, 0), child.transform.localPosition, 1e-4f, "the target form");
                    UIMath.PlaceOverWorldPoint(child.transform, new Vector3(1, 0, 0), camera);
                    MathCheck.Near(new Vector3(0.25f, -0.25f, 0), child.transform.localPosition, 1e-4f, "the layer form");

                    GameObject unseen = scratch.Make("unseen");
                    unseen.layer = 9;
                    unseen.transform.position = new Vector3(3, 3, 3);
                    Vector2 back = Vector2.zero;
                    List<string> log = LogCapture.During(() =>
                    {
                        back = UIMath.ScreenToLocalPixels(new Vector2(7, 8), unseen.transform);
                        UIMath.PlaceOverWorldPoint(unseen.transform, new Vector3(1, 0, 0), camera);
                        target.layer = 9;
                        UIMath.PlaceOverWorldPoint(child.transform, target.transform);
                    });
                    Same(new Vector2(7, 8), back, "no camera: the input comes back");
                    Same(1, log.Count, "one line: " + string.Join("|", log.ToArray()));
                    Assert.IsTrue(log[0].StartsWith("W:") && log[0].EndsWith(" 9"), "a warning naming the layer: " + log[0]);
                    Same(new Vector3(3, 3, 3), unseen.transform.position, "the layer form does nothing without a camera");
                    MathCheck.Near(new Vector3(0.25f, -0.25f, 0), child.transform.localPosition, 1e-4f, "nor the target form");
                }
            }
            finally
            {
                TestPlatform.StopRendering();
            }
        }
    }
}
