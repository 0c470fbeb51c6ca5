using System;
using VantuEngine;

namespace VantuTests
{
    public class ColorTests
    {
        static void SameBytes(Color32 expected, Color32 actual, string what)
        {
            Assert.AreEqual(expected.ToString(), actual.ToString(), what);
        }

        [Test]
        public void ConversionToBytesClampsAndTruncates()
        {
            Color[] colors = {
                new Color(0.5f, 0.5f, 0.5f, 1f), new Color(2f, -1f, 0.999f, 1f), Color.yellow,
                new Color(float.NaN, 1f, 0f, 0f), new Color(0.0039f, 0.004f, 1f / 255f, 254.9f / 255f),
            };
            Color32[] bytes = {
                new Color32(127, 127, 127, 255), new Color32(255, 0, 254, 255), new Color32(255, 235, 4, 255),
                new Color32(0, 255, 0, 0), new Color32(0, 1, 1, 254),
            };
            for (int i = 0; i < colors.Length; ++i)
                SameBytes(bytes[i], colors[i], "colour " + i);
            for (int b = 0; b < 256; ++b)
            {
                Color32 original = new Color32((byte)b, (byte)(255 - b), (byte)b, (byte)(b / 2));
                Color widened = original;
                SameBytes(original, widened, "bytes " + b + " round trip");
            }
            Color fromBytes = new Color32(255, 0, 51, 255);
            Assert.AreEqual(new Color(1f, 0f, 51f / 255f, 1f), fromBytes, "bytes to floats");
        }

        [Test]
        public void ConstantsOperatorsAndComparison()
        {
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f), Color.red, "red");
            Assert.AreEqual(new Color(0f, 1f, 0f, 1f), Color.green, "green");
            Assert.AreEqual(new Color(0f, 0f, 1f, 1f), Color.blue, "blue");
            Assert.AreEqual(new Color(1f, 1f, 1f, 1f), Color.white, "white");
            Assert.AreEqual(new Color(0f, 0f, 0f, 1f), Color.black, "black");
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 1f), Color.gray, "gray");
            MathCheck.SameBits(0.921568632f, Color.yellow.g, "yellow green");
            MathCheck.SameBits(0.0156862754f, Color.yellow.b, "yellow blue");
            Assert.AreEqual(new Color(1f, 2f, 3f), new Color(1f, 2f, 3f, 1f), "alpha defaults to 1");

            Assert.AreEqual(Color.white, Color.Lerp(Color.black, Color.white, 2f), "Lerp above 1");
            Assert.AreEqual(Color.gray, Color.Lerp(Color.black, Color.white, 0.5f), "Lerp middle");
            Assert.AreEqual(new Color(0.5f, 1f, 1.5f, 2f), new Color(0.25f, 0.5f, 0.75f, 1f) * 2f, "times float includes alpha");
            Assert.AreEqual(new Color(0.5f, 0.25f, 0f, 1f), new Color(1f, 0.5f, 0f, 1f) * new Color(0.5f, 0.5f, 1f, 1f), "channel product");

            Assert.IsTrue(!(Color.red != new Color(1.000001f, 0f, 0f, 1f)), "tolerant !=");
            Assert.IsTrue(Color.red != new Color(1.00002f, 0f, 0f, 1f), "far enough");
            Assert.IsTrue(!Color.red.Equals(new Color(1.000001f, 0f, 0f, 1f)), "Equals exact");
            Color nan = new Color(float.NaN, 0f, 0f, 0f), nanCopy = nan;
            Assert.IsTrue(nan.Equals(nanCopy) && !(nan != nanCopy), "NaN");
            Assert.AreEqual(((Vector4)Color.yellow).GetHashCode(), Color.yellow.GetHashCode(), "hash of the Vector4");
            Vector4 asVector = Color.yellow;
            Assert.AreEqual(new Vector4(1f, 0.921568632f, 0.0156862754f, 1f), asVector, "to Vector4");
            Assert.AreEqual("RGBA(1.000, 0.000, 0.500, 1.000)", new Color(1f, 0f, 0.5f, 1f).ToString(), "text");
            Assert.AreEqual("RGBA(1, 2, 3, 4)", new Color32(1, 2, 3, 4).ToString(), "bytes text");
        }

    }

    public class RectBoundsTests
    {
        [Test]
        public void RectContainsMinimumEdgesOnly()
        {
            Rect r = new Rect(0f, 0f, 10f, 10f);
            // x, y, inside
            object[,] points = {
                { 0f, 0f, true }, { 9.99f, 5f, true }, { 10f, 5f, false }, { 5f, 10f, false }, { -0.01f, 5f, false },
                { float.NaN, 5f, false }, { 5f, float.NaN, false },
            };
            for (int i = 0; i < points.GetLength(0); ++i)
            {
                Vector2 p = new Vector2((float)points[i, 0], (float)points[i, 1]);
                Assert.AreEqual(points[i, 2], r.Contains(p), "point " + i);
                Assert.AreEqual(points[i, 2], r.Contains(new Vector3(p.x, p.y, 99f)), "point " + i + " with z");
            }
            Assert.IsTrue(!new Rect(10f, 10f, -5f, -5f).Contains(new Vector2(7f, 7f)), "negative size contains nothing");
        }

        [Test]
        public void RectEdgesAndComparison()
        {
            Rect r = new Rect(0f, 0f, 10f, 10f);
            r.xMin = 4f;
            Assert.AreEqual(new Rect(4f, 0f, 6f, 10f), r, "xMin keeps xMax");
            r = new Rect(0f, 0f, 10f, 10f);
            r.xMax = 4f;
            Assert.AreEqual(new Rect(0f, 0f, 4f, 10f), r, "xMax keeps x");
            r = new Rect(0f, 0f, 10f, 10f);
            r.yMin = 3f;
            r.yMax = 8f;
            Assert.AreEqual(new Rect(0f, 3f, 10f, 5f), r, "yMin, yMax");
            Assert.IsTrue(r.xMin == 0f && r.yMin == 3f && r.xMax == 10f && r.yMax == 8f, "getters");
            r.Set(1f, 2f, 3f, 4f);
            r.x = 5f;
            r.width = 6f;
            Assert.AreEqual(new Rect(5f, 2f, 6f, 4f), new Rect(r), "Set, setters, copy");

            Rect a = new Rect(1f, 2f, 3f, 4f);
            Assert.IsTrue(a == new Rect(1f, 2f, 3f, 4f) && !(a != new Rect(1f, 2f, 3f, 4f)), "==");
            Assert.IsTrue(a != new Rect(1f, 2f, 3f, 4.000001f), "exact !=");
            Rect nan = new Rect(float.NaN, 0f, 0f, 0f), nanCopy = nan;
            Assert.IsTrue(nan != nanCopy && !(nan == nanCopy) && nan.Equals(nanCopy), "NaN");
            int hx = MathCheck.Bits(1f), hy = MathCheck.Bits(2f), hw = MathCheck.Bits(3f), hh = MathCheck.Bits(4f);
            Assert.AreEqual(hx ^ (hw << 2) ^ (hy >> 2) ^ (hh >> 1), a.GetHashCode(), "hash");
            Assert.AreEqual("(x:1.00, y:2.00, width:3.00, height:4.00)", a.ToString(), "text");
        }

        [Test]
        public void BoundsGrowThroughSetMinMax()
        {
            Bounds b = new Bounds(Vector3.zero, new Vector3(2f, 2f, 2f));
            Assert.AreEqual(new Vector3(1f, 1f, 1f), b.extents, "extents are half the size");
            b.Encapsulate(new Vector3(3f, 0f, 0f));
            Assert.AreEqual(new Vector3(1f, 0f, 0f), b.center, "centre moves");
            Assert.AreEqual(new Vector3(2f, 1f, 1f), b.extents, "extents grow");
            b.Encapsulate(new Vector3(0f, 0f, 0f));
            Assert.AreEqual(new Bounds(new Vector3(1f, 0f, 0f), new Vector3(4f, 2f, 2f)), b, "inside point changes nothing");
            b.Encapsulate(new Bounds(new Vector3(0f, 5f, 0f), new Vector3(2f, 2f, 2f)));
            Assert.AreEqual(new Vector3(-1f, -1f, -1f), b.min, "min after box");
            Assert.AreEqual(new Vector3(3f, 6f, 1f), b.max, "max after box");
            Assert.AreEqual(new Vector3(4f, 7f, 2f), b.size, "size");
            b.min = new Vector3(0f, 0f, 0f);
            Assert.AreEqual(new Vector3(3f, 6f, 1f), b.max, "set_min keeps max");
            b.max = new Vector3(1f, 1f, 1f);
            Assert.AreEqual(new Vector3(0f, 0f, 0f), b.min, "set_max keeps min");
            b.center = new Vector3(9f, 9f, 9f);
            b.extents = new Vector3(1f, 2f, 3f);
            Assert.AreEqual(new Vector3(10f, 11f, 12f), b.max, "field access");
            Assert.AreEqual(b.center.GetHashCode() ^ (b.extents.GetHashCode() << 2), b.GetHashCode(), "hash");
            Assert.AreEqual("Center: (9.0, 9.0, 9.0), Extents: (1.0, 2.0, 3.0)", b.ToString(), "text");
        }
    }

    public class RayPlaneTests
    {
        [Test]
        public void RayNormalizesItsDirection()
        {
            Ray ray = new Ray(new Vector3(1f, 1f, 1f), new Vector3(0f, 0f, 5f));
            Assert.AreEqual(new Vector3(0f, 0f, 1f), ray.direction, "direction");
            Assert.AreEqual(new Vector3(1f, 1f, 3f), ray.GetPoint(2f), "GetPoint");
            Assert.AreEqual(new Vector3(1f, 1f, 1f), ray.origin, "origin");
            Assert.AreEqual(Vector3.zero, new Ray(Vector3.one, new Vector3(0f, 1e-6f, 0f)).direction, "too short");
            Assert.AreEqual("Origin: (1.0, 1.0, 1.0), Dir: (0.0, 0.0, 1.0)", ray.ToString(), "text");
        }

        [Test]
        public void PlaneConstructionAndRaycast()
        {
            Plane plane = new Plane(new Vector3(0f, 2f, 0f), new Vector3(0f, 3f, 0f));
            Assert.AreEqual(new Vector3(0f, 1f, 0f), plane.normal, "normal");
            Assert.AreEqual(-3f, plane.distance, "distance");
            Plane fromD = new Plane(new Vector3(0f, 0f, 4f), 7f);
            Assert.IsTrue(fromD.normal.Equals(new Vector3(0f, 0f, 1f)) && fromD.distance == 7f, "normal and d");
            Plane fromPoints = new Plane(new Vector3(0f, 3f, 0f), new Vector3(0f, 3f, 1f), new Vector3(1f, 3f, 0f));
            Assert.AreEqual(new Vector3(0f, 1f, 0f), fromPoints.normal, "three points");
            Assert.AreEqual(-3f, fromPoints.distance, "three points distance");

            // origin, direction, hit, enter
            object[,] rays = {
                { new Vector3(0f, 5f, 0f), Vector3.down, true, 2f },
                { new Vector3(0f, 5f, 0f), Vector3.right, false, 0f },
                { new Vector3(0f, 5f, 0f), Vector3.up, false, -2f },
                { new Vector3(0f, 1f, 0f), Vector3.up, true, 2f },
                { new Vector3(0f, 5f, 0f), Vector3.zero, false, 0f },
            };
            for (int i = 0; i < rays.GetLength(0); ++i)
            {
                float enter;
                bool hit = plane.Raycast(new Ray((Vector3)rays[i, 0], (Vector3)rays[i, 1]), out enter);
                Assert.AreEqual(rays[i, 2], hit, "ray " + i + " hit");
                Assert.AreEqual(rays[i, 3], enter, "ray " + i + " enter");
            }
            Assert.AreEqual(Vector3.zero, new Plane(Vector3.zero, Vector3.one).normal, "zero normal");
        }

        [Test]
        public void FrustumPlanesComeFromTheMatrixRows()
        {
            Plane[] planes = GeometryUtility.CalculateFrustumPlanes(Matrix4x4.identity);
            Vector3[] normals = { Vector3.right, Vector3.left, Vector3.up, Vector3.down, Vector3.forward, Vector3.back };
            Assert.AreEqual(6, planes.Length, "six planes");
            for (int i = 0; i < 6; ++i)
            {
                Assert.AreEqual(normals[i], planes[i].normal, "normal " + i);
                Assert.AreEqual(1f, planes[i].distance, "distance " + i);
            }
            // A scaled projection still gives unit normals, and the box's inside is in front of each.
            Matrix4x4 scaled = Matrix4x4.Scale(new Vector3(0.5f, 0.25f, 2f));
            Plane[] scaledPlanes = GeometryUtility.CalculateFrustumPlanes(scaled);
            Assert.IsTrue(!ReferenceEquals(planes, scaledPlanes), "a new array each call");
            for (int i = 0; i < 6; ++i)
            {
                MathCheck.Near(1f, scaledPlanes[i].normal.magnitude, 1e-6f, "unit normal " + i);
                Assert.IsTrue(Vector3.Dot(scaledPlanes[i].normal, Vector3.zero) + scaledPlanes[i].distance > 0f, "origin inside " + i);
            }
            MathCheck.Near(2f, scaledPlanes[0].distance, 1e-6f, "left plane at x = -2");
        }

        [Test]
        public void FrustumPlanesAreTheCullingsOwn()
        {
            // Each plane is divided by its normal's length (not multiplied by its reciprocal, which
            // differs in the last bit), so a script's test agrees with the engine's culling.
            var random = new System.Random(7);
            int[] rows = { 0, 0, 1, 1, 2, 2 };
            for (int k = 0; k < 40; ++k)
            {
                Matrix4x4 m = Matrix4x4.TRS(new Vector3((float)random.NextDouble(), (float)random.NextDouble(), (float)random.NextDouble() * 3),
                                            Quaternion.Euler((float)random.NextDouble() * 360, (float)random.NextDouble() * 360, 0),
                                            new Vector3(1.3f, 0.7f, (float)random.NextDouble() + 0.2f));
                Plane[] planes = GeometryUtility.CalculateFrustumPlanes(m);
                for (int i = 0; i < 6; ++i)
                {
                    float s = (i & 1) == 1 ? -1f : 1f;
                    int r = rows[i];
                    float nx = m[3, 0] + s * m[r, 0], ny = m[3, 1] + s * m[r, 1], nz = m[3, 2] + s * m[r, 2];
                    float d = m[3, 3] + s * m[r, 3];
                    float length = (float)Math.Sqrt(nx * nx + ny * ny + nz * nz);
                    Assert.AreEqual(d / length, planes[i].distance, "matrix " + k + " plane " + i);
                }
            }
            // A degenerate matrix gives planes that everything is inside, not NaN planes.
            foreach (Plane plane in GeometryUtility.CalculateFrustumPlanes(new Matrix4x4()))
            {
                Assert.AreEqual(Vector3.zero, plane.normal, "degenerate normal");
                Assert.AreEqual(0f, plane.distance, "degenerate distance");
            }
        }
    }

    public class SmallValueTests
    {
        [Test]
        public void LayerMaskConvertsAndNamesLayers()
        {
            LayerMask mask = 5;
            int back = mask;
            Assert.AreEqual(5, back, "int round trip");
            Assert.AreEqual(5, mask.value, "value");
            Assert.AreEqual(0, LayerMask.NameToLayer("Default"), "Default");
            Assert.AreEqual(4, LayerMask.NameToLayer("Water"), "Water");
            Assert.AreEqual(-1, LayerMask.NameToLayer("water"), "names are exact");
            Assert.AreEqual(-1, LayerMask.NameToLayer("No Such Layer"), "unknown");
            Assert.AreEqual(-1, LayerMask.NameToLayer(null), "null name");
        }

        [Test]
        public void BoneWeightEqualsAndHash()
        {
            BoneWeight a = new BoneWeight();
            a.weight0 = 0.5f;
            a.boneIndex0 = 3;
            BoneWeight b = a;
            Assert.IsTrue(a.Equals(b) && !a.Equals(null) && !a.Equals(new Vector4(0.5f, 0f, 0f, 0f)), "Equals");
            b.boneIndex0 = 4;
            Assert.IsTrue(!a.Equals(b), "bone index differs");
            Assert.AreEqual(3 ^ (MathCheck.Bits(0.5f) << 5), a.GetHashCode(), "hash");
            Assert.IsTrue(a.weight1 == 0f && a.boneIndex3 == 0, "other fields start at zero");
        }

        [Test]
        public void NumericRangeIsPlainMetadata()
        {
            NumericRangeAttribute range = new NumericRangeAttribute(-1f, 2f);
            Assert.IsTrue(range.min == -1f && range.max == 2f, "fields");
        }
    }
}
