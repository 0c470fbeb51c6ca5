using System;
using VantuEngine;

namespace VantuTests
{
    public class QuaternionTests
    {
        [Test]
        public void ProductsWithQuaternionsAndVectors()
        {
            Quaternion q = new Quaternion(0.1f, 0.2f, 0.3f, 0.927362f);
            Quaternion identityTimes = Quaternion.identity * q;
            MathCheck.SameBits(q, identityTimes, "identity * q");
            MathCheck.SameBits(q, q * Quaternion.identity, "q * identity");
            Assert.AreEqual(Vector3.zero, q * Vector3.zero, "q * zero");

            Quaternion quarterY = new Quaternion(0f, 0.7071068f, 0f, 0.7071068f);
            MathCheck.Near(new Vector3(0f, 0f, -1f), quarterY * new Vector3(1f, 0f, 0f), 1e-6f, "quarter turn about y");
            MathCheck.Near(new Vector3(-1f, 0f, 0f), quarterY * (quarterY * new Vector3(1f, 0f, 0f)), 1e-6f, "twice");
            // rhs first, then lhs.
            Quaternion quarterX = new Quaternion(0.7071068f, 0f, 0f, 0.7071068f);
            Vector3 v = new Vector3(0f, 0f, 1f);
            MathCheck.Near(quarterY * (quarterX * v), (quarterY * quarterX) * v, 1e-6f, "composition order");

            // Nothing normalizes: (1, 0, 0, 1) turns and stretches.
            Assert.AreEqual(new Vector3(0f, -1f, 2f), new Quaternion(1f, 0f, 0f, 1f) * new Vector3(0f, 1f, 0f), "non-unit");
            Assert.AreEqual(new Quaternion(0f, 0f, 0f, 4f), new Quaternion(0f, 0f, 0f, 2f) * new Quaternion(0f, 0f, 0f, 2f), "non-unit product");
            Assert.AreEqual(30f, Quaternion.Dot(new Quaternion(1f, 2f, 3f, 4f), new Quaternion(1f, 2f, 3f, 4f)), "Dot");
        }

        [Test]
        public void ConstructionsThroughTheEngine()
        {
            Quaternion byUnit = Quaternion.AngleAxis(90f, new Vector3(0f, 0f, 1f));
            MathCheck.SameBits(byUnit, Quaternion.AngleAxis(90f, new Vector3(0f, 0f, 2f)), "axis length does not matter");
            MathCheck.Near(new Quaternion(0f, 0f, 0.7071068f, 0.7071068f), byUnit, 1e-6f, "90 about z");
            Assert.AreEqual(Quaternion.identity, Quaternion.AngleAxis(123f, Vector3.zero), "zero axis");

            MathCheck.Near(new Quaternion(0f, 0f, 0.7071068f, 0.7071068f),
                           Quaternion.FromToRotation(Vector3.right, Vector3.up), 1e-6f, "from x to y");
            Assert.AreEqual(Quaternion.identity, Quaternion.FromToRotation(Vector3.zero, Vector3.up), "from zero");

            Quaternion look = Quaternion.LookRotation(Vector3.right);
            MathCheck.Near(Vector3.right, look * Vector3.forward, 1e-6f, "look forward");
            MathCheck.Near(Vector3.up, look * Vector3.up, 1e-6f, "look up");
            Assert.AreEqual(Quaternion.identity, Quaternion.LookRotation(Vector3.zero), "zero forward");
            // Forward parallel to up: the turn from (0, 0, 1) onto forward.
            MathCheck.SameBits(Quaternion.FromToRotation(Vector3.forward, Vector3.up),
                               Quaternion.LookRotation(Vector3.up, Vector3.up), "forward equal to up");

            Quaternion a = Quaternion.identity, b = Quaternion.AngleAxis(90f, Vector3.up);
            MathCheck.SameBits(Quaternion.Slerp(a, b, 1f), Quaternion.Slerp(a, b, 2f), "t above 1");
            MathCheck.SameBits(Quaternion.Slerp(a, b, 0f), Quaternion.Slerp(a, b, -1f), "t below 0");
            MathCheck.Near(Quaternion.AngleAxis(45f, Vector3.up), Quaternion.Slerp(a, b, 0.5f), 1e-6f, "half way");

            Assert.AreEqual(new Quaternion(-1f, -2f, -3f, 4f), Quaternion.Inverse(new Quaternion(1f, 2f, 3f, 4f)), "conjugate, not inverse");
        }

        [Test]
        public void EulerAnglesInDegrees()
        {
            Quaternion quarter = Quaternion.Euler(0f, 90f, 0f);
            MathCheck.Near(new Quaternion(0f, 0.7071068f, 0f, 0.7071068f), quarter, 1e-6f, "Euler(0, 90, 0)");
            MathCheck.SameBits(quarter, Quaternion.Euler(new Vector3(0f, 90f, 0f)), "vector form");
            MathCheck.Near(new Vector3(0f, 90f, 0f), quarter.eulerAngles, 1e-4f, "back to degrees");

            Quaternion set = Quaternion.identity;
            set.eulerAngles = new Vector3(30f, 40f, 50f);
            MathCheck.SameBits(Quaternion.Euler(30f, 40f, 50f), set, "set_eulerAngles");
            MathCheck.Near(new Vector3(30f, 40f, 50f), set.eulerAngles, 1e-3f, "round trip");
            Assert.AreEqual(Vector3.zero, new Quaternion(0f, 0f, 0f, 0f).eulerAngles, "zero quaternion counts as identity");
            MathCheck.Near(new Vector3(0f, 90f, 0f), new Quaternion(0f, 7.071068f, 0f, 7.071068f).eulerAngles, 1e-4f, "normalized first");
        }

        [Test]
        public void EqualsHashAndText()
        {
            Quaternion q = new Quaternion(1f, 2f, 3f, 4f);
            int hx = MathCheck.Bits(1f), hy = MathCheck.Bits(2f), hz = MathCheck.Bits(3f), hw = MathCheck.Bits(4f);
            Assert.AreEqual(hx ^ (hy << 2) ^ (hz >> 2) ^ (hw >> 1), q.GetHashCode(), "hash");
            Assert.IsTrue(q.Equals(new Quaternion(1f, 2f, 3f, 4f)) && !q.Equals(new Quaternion(1f, 2f, 3f, 4.0000005f)), "exact");
            Quaternion nan = new Quaternion(float.NaN, 0f, 0f, 1f);
            Assert.IsTrue(nan.Equals(nan), "NaN equals NaN");
            Assert.IsTrue(!q.Equals(new Vector4(1f, 2f, 3f, 4f)) && !q.Equals(null), "other types");
            Assert.AreEqual("(1.0, 2.0, 3.0, 4.0)", q.ToString(), "text");
        }
    }

    public class Matrix4x4Tests
    {
        static Matrix4x4 Numbered()
        {
            Matrix4x4 m = new Matrix4x4();
            m.m00 = 1f; m.m10 = 2f; m.m20 = 3f; m.m30 = 4f;
            m.m01 = 5f; m.m11 = 6f; m.m21 = 7f; m.m31 = 8f;
            m.m02 = 9f; m.m12 = 10f; m.m22 = 11f; m.m32 = 12f;
            m.m03 = 13f; m.m13 = 14f; m.m23 = 15f; m.m33 = 16f;
            return m;
        }

        [Test]
        public void IndexersFollowColumnMajorStorage()
        {
            Matrix4x4 m = Numbered();
            for (int i = 0; i < 16; ++i)
                Assert.AreEqual((float)(i + 1), m[i], "index " + i);
            Assert.AreEqual(16f, m[3, 3], "(3, 3)");
            Assert.AreEqual(13f, m[0, 3], "(0, 3) is the x translation");
            Assert.AreEqual(new Vector4(5f, 6f, 7f, 8f), m.GetColumn(1), "column 1");
            MathCheck.Throws<IndexOutOfRangeException>(() => { float f = m[16]; }, "index 16");
            MathCheck.Throws<IndexOutOfRangeException>(() => { float f = m[-1]; }, "index -1");
            MathCheck.Throws<IndexOutOfRangeException>(() => { float f = m[0, 4]; }, "column 4");
            MathCheck.Throws<IndexOutOfRangeException>(() => m.GetColumn(4), "GetColumn(4)");
        }

        [Test]
        public void ProductsAndTransforms()
        {
            Matrix4x4 m = Numbered();
            Assert.AreEqual(m, Matrix4x4.identity * m, "identity * m");
            Assert.AreEqual(m, m * Matrix4x4.identity, "m * identity");
            Matrix4x4 square = m * m;
            // Row 0 of m is (1, 5, 9, 13), column 0 is (1, 2, 3, 4).
            Assert.AreEqual(1f + 10f + 27f + 52f, square[0, 0], "(0, 0) of m * m");
            Assert.AreEqual(4f * 13f + 8f * 14f + 12f * 15f + 16f * 16f, square[3, 3], "(3, 3) of m * m");

            Vector3 p = new Vector3(1f, 2f, 3f);
            Matrix4x4 withBottom = m;
            withBottom.m30 = 5f;
            Assert.AreEqual(m.MultiplyPoint3x4(p), withBottom.MultiplyPoint3x4(p), "bottom row ignored");
            Assert.AreEqual(new Vector3(1f + 10f + 27f + 13f, 2f + 12f + 30f + 14f, 3f + 14f + 33f + 15f), m.MultiplyPoint3x4(p), "point");
            Assert.AreEqual(new Vector3(1f + 10f + 27f, 2f + 12f + 30f, 3f + 14f + 33f), m.MultiplyVector(p), "vector");

            Matrix4x4 scale = Matrix4x4.Scale(new Vector3(2f, 3f, 4f));
            Assert.AreEqual(new Vector3(2f, 6f, 12f), scale.MultiplyPoint3x4(new Vector3(1f, 2f, 3f)), "Scale");
            Assert.AreEqual(1f, scale[3, 3], "Scale keeps m33");
            Assert.AreEqual(0f, scale[0, 3], "Scale has no translation");

            Quaternion rotation = Quaternion.AngleAxis(90f, Vector3.up);
            Matrix4x4 trs = Matrix4x4.TRS(new Vector3(10f, 20f, 30f), rotation, new Vector3(2f, 2f, 2f));
            MathCheck.Near(new Vector3(10f, 20f, 28f), trs.MultiplyPoint3x4(Vector3.right), 1e-5f, "scale, rotate, translate");
            MathCheck.Near(new Vector3(0f, 0f, -2f), trs.MultiplyVector(Vector3.right), 1e-5f, "vector ignores translation");
            Assert.AreEqual(new Vector4(10f, 20f, 30f, 1f), trs.GetColumn(3), "translation column");
        }

        [Test]
        public void EqualsHashAndText()
        {
            Matrix4x4 m = Numbered();
            int expected = m.GetColumn(0).GetHashCode() ^ (m.GetColumn(1).GetHashCode() << 2) ^
                           (m.GetColumn(2).GetHashCode() >> 2) ^ (m.GetColumn(3).GetHashCode() >> 1);
            Assert.AreEqual(expected, m.GetHashCode(), "hash");
            Matrix4x4 other = m;
            other.m32 = 12.000001f;
            Assert.IsTrue(m.Equals(Numbered()) && !m.Equals(other) && !m.Equals(null), "Equals");
            Assert.AreEqual("1.00000\t5.00000\t9.00000\t13.00000\n2.00000\t6.00000\t10.00000\t14.00000\n" +
                            "3.00000\t7.00000\t11.00000\t15.00000\n4.00000\t8.00000\t12.00000\t16.00000\n", m.ToString(), "rows");
        }
    }
}
