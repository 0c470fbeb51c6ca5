using System;
using VantuEngine;

namespace VantuTests
{
    public class VectorTests
    {
        [Test]
        public void NormalizeHasAThresholdOnTheLength()
        {
            float nan = float.NaN;
            // input, expected: at 9.99999975e-06 and below (and for NaN) the result is zero.
            Vector3[,] cases = {
                { new Vector3(0f, 0f, 0f), new Vector3(0f, 0f, 0f) },
                { new Vector3(9.99999975E-06f, 0f, 0f), new Vector3(0f, 0f, 0f) },
                { new Vector3(2E-05f, 0f, 0f), new Vector3(1f, 0f, 0f) },
                { new Vector3(0f, -3f, 4f), new Vector3(0f, -0.6f, 0.8f) },
                { new Vector3(nan, 1f, 0f), new Vector3(0f, 0f, 0f) },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                Vector3 input = cases[i, 0];
                string what = "case " + i;
                MathCheck.Near(cases[i, 1], Vector3.Normalize(input), 1e-7f, what + " static");
                MathCheck.Near(cases[i, 1], input.normalized, 1e-7f, what + " normalized");
                Vector3 inPlace = input;
                inPlace.Normalize();
                MathCheck.SameBits(Vector3.Normalize(input), inPlace, what + " in place");
                Vector2 flat = new Vector2(input.x, input.y);
                Vector2 flatNormalized = flat.normalized;
                flat.Normalize();
                Assert.IsTrue(flat.Equals(flatNormalized), what + " Vector2 in place equals normalized");
            }
            Vector3 receiver = new Vector3(0f, 0f, 5f);
            Vector3 copy = receiver.normalized;
            Assert.AreEqual(new Vector3(0f, 0f, 5f), receiver, "normalized leaves the receiver");
            Assert.AreEqual(new Vector3(0f, 0f, 1f), copy, "normalized copy");
            Assert.AreEqual(new Vector2(1f, 0f), new Vector2(2E-05f, 0f).normalized, "Vector2 just above");
            Assert.AreEqual(Vector2.zero, new Vector2(9.99999975E-06f, 0f).normalized, "Vector2 at the threshold");
        }

        [Test]
        public void EqualityOperatorsAreTolerantAndEqualsIsExact()
        {
            Vector3 zero = Vector3.zero;
            Vector3 near = new Vector3(0.000001f, 0f, 0f);
            Vector3 far = new Vector3(0.00002f, 0f, 0f);
            Assert.IsTrue(zero == near, "1e-6 apart is ==");
            Assert.IsTrue(!(zero != near), "1e-6 apart is not !=");
            Assert.IsTrue(!zero.Equals(near), "Equals is exact");
            Assert.IsTrue(!(zero == far) && zero != far, "2e-5 apart");
            Assert.IsTrue(new Vector2(0f, 0f) == new Vector2(0.000001f, 0f), "Vector2 ==");
            Assert.IsTrue(new Vector2(0f, 0f) != new Vector2(0.00002f, 0f), "Vector2 !=");
            Assert.IsTrue(!(Vector4.zero != new Vector4(0.000001f, 0f, 0f, 0f)), "Vector4 near");
            Assert.IsTrue(Vector4.zero != new Vector4(0.00002f, 0f, 0f, 0f), "Vector4 far");

            Vector3 nan = new Vector3(float.NaN, 0f, 0f), same = nan;
            Assert.IsTrue(!(nan == same) && !(nan != same), "NaN: both operators false");
            Assert.IsTrue(nan.Equals(same), "NaN Equals itself");
            Vector2 nan2 = new Vector2(0f, float.NaN), same2 = nan2;
            Assert.IsTrue(!(nan2 == same2) && !(nan2 != same2) && nan2.Equals(same2), "Vector2 NaN");
            Vector4 nan4 = new Vector4(0f, 0f, 0f, float.NaN), same4 = nan4;
            Assert.IsTrue(!(nan4 != same4) && nan4.Equals(same4), "Vector4 NaN");

            Assert.IsTrue(!Vector3.zero.Equals(null), "null");
            Assert.IsTrue(!Vector3.zero.Equals(Vector2.zero), "other vector type");
            Assert.IsTrue(!Vector4.zero.Equals(Quaternion.identity), "Vector4 and Quaternion");
            Assert.IsTrue(new Vector3(0f, 0f, 0f).Equals(new Vector3(-0f, 0f, 0f)), "-0 Equals 0");
        }

        [Test]
        public void HashCodesCombineTheFloatBits()
        {
            int one = MathCheck.Bits(1f), two = MathCheck.Bits(2f), three = MathCheck.Bits(3f), four = MathCheck.Bits(4f);
            Assert.AreEqual(one ^ (two << 2), new Vector2(1f, 2f).GetHashCode(), "Vector2");
            Assert.AreEqual(one ^ (two << 2) ^ (three >> 2), new Vector3(1f, 2f, 3f).GetHashCode(), "Vector3");
            Assert.AreEqual(one ^ (two << 2) ^ (three >> 2) ^ (four >> 1), new Vector4(1f, 2f, 3f, 4f).GetHashCode(), "Vector4");
            // A negative bit pattern shifts in sign bits.
            int minus = MathCheck.Bits(-2f);
            Assert.AreEqual(one ^ (two << 2) ^ (minus >> 2), new Vector3(1f, 2f, -2f).GetHashCode(), "arithmetic shift");
            Assert.IsTrue(new Vector2(1f, 2f).GetHashCode() != new Vector2(2f, 1f).GetHashCode(), "order matters");
            Vector2 plusZero = new Vector2(0f, 0f), minusZero = new Vector2(-0f, 0f);
            Assert.IsTrue(plusZero.GetHashCode() != minusZero.GetHashCode(), "-0 hashes apart");
            Assert.IsTrue(plusZero == minusZero && plusZero.Equals(minusZero), "-0 equal both ways");
        }

        [Test]
        public void LerpClampsAndAngleIsInDegrees()
        {
            Vector3 a = new Vector3(1f, 2f, 3f), b = new Vector3(5f, -2f, 7f);
            Assert.AreEqual(a, Vector3.Lerp(a, b, -1f), "t below 0");
            Assert.AreEqual(b, Vector3.Lerp(a, b, 2f), "t above 1");
            Assert.AreEqual(new Vector3(3f, 0f, 5f), Vector3.Lerp(a, b, 0.5f), "middle");
            Assert.AreEqual(new Vector2(1f, 2f), Vector2.Lerp(new Vector2(1f, 2f), new Vector2(3f, 4f), -1f), "Vector2 below");
            Assert.AreEqual(new Vector2(3f, 4f), Vector2.Lerp(new Vector2(1f, 2f), new Vector2(3f, 4f), 2f), "Vector2 above");

            Assert.AreEqual(180f, Vector3.Angle(Vector3.right, Vector3.left), "opposite");
            Assert.AreEqual(90f, Vector3.Angle(Vector3.zero, Vector3.right), "zero length gives 90");
            Assert.AreEqual(0f, Vector3.Angle(new Vector3(3f, 0f, 0f), Vector3.right), "same direction");
            MathCheck.Near(45f, Vector3.Angle(new Vector3(1f, 1f, 0f), Vector3.right), 1e-4f, "45 degrees");
            Assert.AreEqual(180f, Vector2.Angle(new Vector2(1f, 0f), new Vector2(-1f, 0f)), "Vector2 opposite");
            Assert.AreEqual(90f, Vector2.Angle(Vector2.zero, new Vector2(0f, 1f)), "Vector2 zero");
        }

        [Test]
        public void ArithmeticAndMeasures()
        {
            Vector3 a = new Vector3(1f, 2f, 3f), b = new Vector3(4f, 5f, 6f);
            Assert.AreEqual(new Vector3(5f, 7f, 9f), a + b, "+");
            Assert.AreEqual(new Vector3(-3f, -3f, -3f), a - b, "-");
            Assert.AreEqual(new Vector3(-1f, -2f, -3f), -a, "negation");
            Assert.AreEqual(new Vector3(2f, 4f, 6f), a * 2f, "* scalar");
            Assert.AreEqual(new Vector3(2f, 4f, 6f), 2f * a, "scalar *");
            Assert.AreEqual(new Vector3(0.5f, 1f, 1.5f), a / 2f, "/");
            Vector3 byZero = a / 0f;
            Assert.IsTrue(float.IsPositiveInfinity(byZero.x) && float.IsPositiveInfinity(byZero.z), "/ 0 gives infinities");
            Assert.IsTrue(float.IsNaN((Vector3.zero / 0f).y), "0 / 0 gives NaN");
            Assert.AreEqual(new Vector3(-3f, 6f, -3f), Vector3.Cross(a, b), "Cross");
            Assert.AreEqual(32f, Vector3.Dot(a, b), "Dot");
            Assert.AreEqual(new Vector3(4f, 10f, 18f), Vector3.Scale(a, b), "static Scale");
            Vector3 scaled = a;
            scaled.Scale(b);
            Assert.AreEqual(new Vector3(4f, 10f, 18f), scaled, "Scale in place");
            Assert.AreEqual(5f, new Vector3(0f, 3f, 4f).magnitude, "magnitude");
            Assert.AreEqual(5f, Vector3.Magnitude(new Vector3(0f, 3f, 4f)), "Magnitude");
            Assert.AreEqual(25f, new Vector3(0f, 3f, 4f).sqrMagnitude, "sqrMagnitude");
            Assert.AreEqual(5f, Vector3.Distance(new Vector3(1f, 3f, 4f), new Vector3(1f, 0f, 0f)), "Distance");
            Assert.AreEqual(new Vector3(1f, 2f, 3f), Vector3.Min(new Vector3(1f, 5f, 3f), new Vector3(4f, 2f, 6f)), "Min");
            Assert.AreEqual(new Vector3(4f, 5f, 6f), Vector3.Max(new Vector3(1f, 5f, 3f), new Vector3(4f, 2f, 6f)), "Max");
            Assert.AreEqual(new Vector3(1f, 2f, 0f), new Vector3(1f, 2f), "two-argument constructor");

            Vector2 p = new Vector2(3f, 4f);
            Assert.AreEqual(5f, p.magnitude, "Vector2 magnitude");
            Assert.AreEqual(25f, Vector2.SqrMagnitude(p), "Vector2 SqrMagnitude");
            Assert.AreEqual(5f, Vector2.Distance(p, Vector2.zero), "Vector2 Distance");
            Assert.AreEqual(new Vector2(3f, 8f), Vector2.Scale(p, new Vector2(1f, 2f)), "Vector2 Scale");
            Assert.AreEqual(new Vector2(1.5f, 2f), p / 2f, "Vector2 /");
            p.Set(7f, 8f);
            Assert.AreEqual(new Vector2(7f, 8f), p, "Set");
            Assert.AreEqual(30f, Vector4.Dot(new Vector4(1f, 2f, 3f, 4f), new Vector4(1f, 2f, 3f, 4f)), "Vector4 Dot");
            Assert.AreEqual(30f, Vector4.SqrMagnitude(new Vector4(1f, 2f, 3f, 4f)), "Vector4 SqrMagnitude");
            Assert.AreEqual(new Vector4(2f, 4f, 6f, 8f), new Vector4(1f, 2f, 3f, 4f) * 2f, "Vector4 *");
        }

        [Test]
        public void ConstantsAndConversions()
        {
            Vector3[] constants = { Vector3.zero, Vector3.one, Vector3.forward, Vector3.back, Vector3.up, Vector3.down, Vector3.left, Vector3.right };
            Vector3[] expected = { new Vector3(0f, 0f, 0f), new Vector3(1f, 1f, 1f), new Vector3(0f, 0f, 1f), new Vector3(0f, 0f, -1f),
                                   new Vector3(0f, 1f, 0f), new Vector3(0f, -1f, 0f), new Vector3(-1f, 0f, 0f), new Vector3(1f, 0f, 0f) };
            for (int i = 0; i < constants.Length; ++i)
                Assert.AreEqual(expected[i], constants[i], "constant " + i);
            Assert.AreEqual(new Vector2(1f, 1f), Vector2.one, "Vector2.one");

            Vector4 widened = new Vector2(1f, 2f);
            Assert.AreEqual(new Vector4(1f, 2f, 0f, 0f), widened, "Vector2 to Vector4");
            Vector2 flattened = new Vector3(1f, 2f, 3f);
            Vector3 back = flattened;
            Assert.AreEqual(new Vector3(1f, 2f, 0f), back, "Vector3 to Vector2 loses z");
        }

        [Test]
        public void TextForms()
        {
            Assert.AreEqual("(1.0, 2.5)", new Vector2(1f, 2.5f).ToString(), "Vector2");
            Assert.AreEqual("(1.0, -2.0, 3.0)", new Vector3(1f, -2f, 3f).ToString(), "Vector3");
            Assert.AreEqual("(1.0, 2.0, 3.0, 4.0)", new Vector4(1f, 2f, 3f, 4f).ToString(), "Vector4");
            Assert.AreEqual("a 1 b", StringFormatter.Format("a {0} b", new object[] { 1 }), "formatter");
        }
    }
}
