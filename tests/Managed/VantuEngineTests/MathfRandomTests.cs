using System;
using VantuEngine;

namespace VantuTests
{
    public class MathfTests
    {
        [Test]
        public void RoundingHalvesToEvenAndSaturatingIntegers()
        {
            float nan = float.NaN;
            // input, Round, RoundToInt, Floor, FloorToInt
            object[,] cases = {
                { 2.5f, 2f, 2, 2f, 2 },
                { 3.5f, 4f, 4, 3f, 3 },
                { -2.5f, -2f, -2, -3f, -3 },
                { -0.5f, -0f, 0, -1f, -1 },
                { 1e10f, 1e10f, int.MaxValue, 1e10f, int.MaxValue },
                { -1e10f, -1e10f, int.MinValue, -1e10f, int.MinValue },
                { float.PositiveInfinity, float.PositiveInfinity, int.MaxValue, float.PositiveInfinity, int.MaxValue },
                { nan, nan, 0, nan, 0 },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                float f = (float)cases[i, 0];
                string what = "input " + f.ToString("R");
                MathCheck.SameBits((float)cases[i, 1], Mathf.Round(f), what + " Round");
                Assert.AreEqual(cases[i, 2], Mathf.RoundToInt(f), what + " RoundToInt");
                MathCheck.SameBits((float)cases[i, 3], Mathf.Floor(f), what + " Floor");
                Assert.AreEqual(cases[i, 4], Mathf.FloorToInt(f), what + " FloorToInt");
            }
        }

        [Test]
        public void SignClampAndLerp()
        {
            Assert.AreEqual(1f, Mathf.Sign(0f), "Sign(0)");
            Assert.AreEqual(1f, Mathf.Sign(-0f), "Sign(-0)");
            Assert.AreEqual(-1f, Mathf.Sign(-0.0001f), "Sign(-0.0001)");
            Assert.AreEqual(-1f, Mathf.Sign(float.NaN), "Sign(NaN)");

            // value, min, max, result: the bounds are not reordered.
            float[,] clamps = { { 5f, 10f, 0f, 10f }, { -5f, 10f, 0f, 10f }, { 15f, 10f, 0f, 0f }, { 0.5f, 0f, 1f, 0.5f }, { -1f, 0f, 1f, 0f }, { 2f, 0f, 1f, 1f } };
            for (int i = 0; i < clamps.GetLength(0); ++i)
            {
                Assert.AreEqual(clamps[i, 3], Mathf.Clamp(clamps[i, 0], clamps[i, 1], clamps[i, 2]), "float Clamp " + i);
                Assert.AreEqual((int)clamps[i, 3], Mathf.Clamp((int)clamps[i, 0], (int)clamps[i, 1], (int)clamps[i, 2]), "int Clamp " + i);
            }
            Assert.IsTrue(float.IsNaN(Mathf.Clamp(float.NaN, 0f, 1f)), "NaN passes Clamp");
            Assert.IsTrue(float.IsNaN(Mathf.Clamp01(float.NaN)), "NaN passes Clamp01");
            Assert.AreEqual(1f, Mathf.Clamp01(1.5f), "Clamp01(1.5)");
            Assert.AreEqual(0f, Mathf.Clamp01(-0.5f), "Clamp01(-0.5)");

            Assert.AreEqual(15f, Mathf.Lerp(10f, 20f, 0.5f), "Lerp");
            Assert.AreEqual(20f, Mathf.Lerp(10f, 20f, 3f), "Lerp above");
            Assert.AreEqual(10f, Mathf.Lerp(10f, 20f, -3f), "Lerp below");
        }

        [Test]
        public void MinMaxAndAbs()
        {
            Assert.AreEqual(1f, Mathf.Min(1f, 2f), "Min");
            Assert.AreEqual(1f, Mathf.Min(float.NaN, 1f), "Min with NaN first gives b");
            Assert.IsTrue(float.IsNaN(Mathf.Min(1f, float.NaN)), "Min with NaN second gives b");
            Assert.AreEqual(2f, Mathf.Max(1f, 2f), "Max");
            Assert.AreEqual(1f, Mathf.Max(float.NaN, 1f), "Max with NaN gives b");
            Assert.AreEqual(0f, Mathf.Min(new float[0]), "Min of nothing");
            Assert.AreEqual(0f, Mathf.Max(new float[0]), "Max of nothing");
            Assert.AreEqual(-1f, Mathf.Max(-3f, -1f, -2f), "Max of three");
            Assert.AreEqual(-3f, Mathf.Min(-1f, -3f, -2f), "Min of three");
            Assert.AreEqual(-7, Mathf.Min(-7, 3), "int Min");
            Assert.AreEqual(3, Mathf.Max(-7, 3), "int Max");
            Assert.AreEqual(2.5f, Mathf.Abs(-2.5f), "Abs");
            Assert.AreEqual(int.MaxValue, Mathf.Abs(-int.MaxValue), "int Abs");
            MathCheck.Throws<OverflowException>(() => Mathf.Abs(int.MinValue), "Abs of the smallest int");
        }

        [Test]
        public void ApproximatelyRepeatAndDeltaAngle()
        {
            // a, b, result
            object[,] approximately = {
                { 0f, 0f, true }, { 1f, 1.0000001f, true }, { 0f, 1e-30f, false }, { 1000f, 1000.01f, false },
                { 1e30f, 1.0000005e30f, true }, { float.NaN, float.NaN, false }, { 1f, float.NaN, false },
            };
            for (int i = 0; i < approximately.GetLength(0); ++i)
                Assert.AreEqual(approximately[i, 2], Mathf.Approximately((float)approximately[i, 0], (float)approximately[i, 1]), "Approximately " + i);

            Assert.AreEqual(1f, Mathf.Repeat(7f, 3f), "Repeat");
            Assert.AreEqual(2f, Mathf.Repeat(-1f, 3f), "Repeat of a negative");
            Assert.IsTrue(float.IsNaN(Mathf.Repeat(1f, 0f)), "Repeat by zero");

            // current, target, delta
            float[,] deltas = { { 0f, 270f, -90f }, { 0f, 180f, 180f }, { 10f, -350f, 0f }, { 350f, 10f, 20f }, { 10f, 350f, -20f }, { 0f, 540f, 180f } };
            for (int i = 0; i < deltas.GetLength(0); ++i)
                Assert.AreEqual(deltas[i, 2], Mathf.DeltaAngle(deltas[i, 0], deltas[i, 1]), "DeltaAngle " + i);
        }

        [Test]
        public void NextPowerOfTwoThroughTheEngine()
        {
            int[,] cases = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 4 }, { 5, 8 }, { 64, 64 }, { 1024, 1024 }, { 1025, 2048 }, { -7, 0 }, { (1 << 30) + 1, int.MinValue } };
            for (int i = 0; i < cases.GetLength(0); ++i)
                Assert.AreEqual(cases[i, 1], Mathf.NextPowerOfTwo(cases[i, 0]), "NextPowerOfTwo(" + cases[i, 0] + ")");
        }

        [Test]
        public void LibraryFunctions()
        {
            MathCheck.SameBits((float)Math.Sin(0.5f), Mathf.Sin(0.5f), "Sin");
            MathCheck.SameBits((float)Math.Cos(0.5f), Mathf.Cos(0.5f), "Cos");
            MathCheck.SameBits((float)Math.Asin(0.5f), Mathf.Asin(0.5f), "Asin");
            MathCheck.SameBits((float)Math.Acos(0.5f), Mathf.Acos(0.5f), "Acos");
            Assert.AreEqual(3f, Mathf.Sqrt(9f), "Sqrt");
            Assert.IsTrue(float.IsNaN(Mathf.Sqrt(-1f)), "Sqrt(-1)");
            Assert.AreEqual(8f, Mathf.Pow(2f, 3f), "Pow");
            MathCheck.Near(1f, Mathf.Log(2.7182817f), 1e-6f, "Log");
        }
    }

    public class RandomTests
    {
        [Test]
        public void IntRangesExcludeTheUpperEnd()
        {
            Assert.AreEqual(5, VantuEngine.Random.Range(5, 5), "equal bounds");
            bool[] seen = new bool[4];
            for (int i = 0; i < 400; ++i)
            {
                Assert.AreEqual(0, VantuEngine.Random.Range(0, 1), "Range(0, 1)");
                int reversed = VantuEngine.Random.Range(3, 0);
                Assert.IsTrue(reversed >= 1 && reversed <= 3, "Range(3, 0) gave " + reversed);
                seen[reversed] = true;
                int wide = VantuEngine.Random.Range(int.MinValue, int.MaxValue);
                Assert.IsTrue(wide != int.MaxValue, "the whole int range");
                int negative = VantuEngine.Random.Range(-10, -5);
                Assert.IsTrue(negative >= -10 && negative < -5, "Range(-10, -5) gave " + negative);
            }
            Assert.IsTrue(seen[1] && seen[2] && seen[3], "Range(3, 0) reaches 1, 2 and 3");
        }

        [Test]
        public void FloatDrawsIncludeBothEnds()
        {
            float low = 1f, high = 0f;
            for (int i = 0; i < 1000; ++i)
            {
                float v = VantuEngine.Random.value;
                Assert.IsTrue(v >= 0f && v <= 1f, "value " + v);
                low = Math.Min(low, v);
                high = Math.Max(high, v);
                float r = VantuEngine.Random.Range(2f, -3f);
                Assert.IsTrue(r >= -3f && r <= 2f, "Range(2, -3) gave " + r);
            }
            Assert.IsTrue(low < 0.1f && high > 0.9f, "values spread over [0, 1]");
            MathCheck.Near(4f, VantuEngine.Random.Range(4f, 4f), 1e-6f, "equal float bounds");
        }
    }
}
