using VantuEngine;

namespace VantuTests.Fixtures
{
    // Managed math that native tests compare with the engine's own, bit for bit, and the loops
    // the math benchmark times.
    public static class MathFixtures
    {
        public static Vector3 Rotate(Quaternion q, Vector3 v) { return q * v; }
        public static Quaternion Multiply(Quaternion a, Quaternion b) { return a * b; }
        public static Matrix4x4 MultiplyMatrices(Matrix4x4 a, Matrix4x4 b) { return a * b; }
        public static Vector3 MultiplyPoint3x4(Matrix4x4 m, Vector3 p) { return m.MultiplyPoint3x4(p); }
        public static Vector3 MultiplyVector(Matrix4x4 m, Vector3 v) { return m.MultiplyVector(v); }
        public static Vector3 Cross(Vector3 a, Vector3 b) { return Vector3.Cross(a, b); }
        public static float Dot(Vector3 a, Vector3 b) { return Vector3.Dot(a, b); }
        public static Vector3 Normalize(Vector3 v) { return Vector3.Normalize(v); }
        public static Quaternion Euler(float x, float y, float z) { return Quaternion.Euler(x, y, z); }
        public static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s) { return Matrix4x4.TRS(t, r, s); }
        public static float RandomValue() { return Random.value; }
        public static float RandomRange(float min, float max) { return Random.Range(min, max); }
        public static int RandomRangeInt(int min, int max) { return Random.Range(min, max); }

        // The boundaries of two forms made one after the other.
        public static string TwoFormBoundaries()
        {
            System.Reflection.FieldInfo boundary = typeof(WWWForm).GetField(
                "boundary", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            return System.Text.Encoding.ASCII.GetString((byte[])boundary.GetValue(new WWWForm())) +
                   System.Text.Encoding.ASCII.GetString((byte[])boundary.GetValue(new WWWForm()));
        }
    }

    public static class MathBenchFixtures
    {
        public static float AddVectors(int count)
        {
            Vector3 sum = new Vector3(0f, 0f, 0f);
            Vector3 step = new Vector3(0.5f, 0.25f, 0.125f);
            for (int i = 0; i < count; ++i)
                sum = sum + step;
            return sum.x + sum.y + sum.z;
        }

        public static float AddPlain(int count)
        {
            float x = 0f, y = 0f, z = 0f;
            float sx = 0.5f, sy = 0.25f, sz = 0.125f;
            for (int i = 0; i < count; ++i)
            {
                x = x + sx;
                y = y + sy;
                z = z + sz;
            }
            return x + y + z;
        }

        // The same additions on float fields of an object: every step loads and stores them,
        // as the value-type loop does with its struct.
        private sealed class Floats
        {
            public float x, y, z, sx, sy, sz;
        }

        public static float AddFields(int count)
        {
            Floats f = new Floats();
            f.sx = 0.5f;
            f.sy = 0.25f;
            f.sz = 0.125f;
            for (int i = 0; i < count; ++i)
            {
                f.x = f.x + f.sx;
                f.y = f.y + f.sy;
                f.z = f.z + f.sz;
            }
            return f.x + f.y + f.z;
        }

        public static float RotateVectors(int count)
        {
            Quaternion q = new Quaternion(0.1f, 0.2f, 0.3f, 0.927362f);
            Vector3 v = new Vector3(1f, 2f, 3f);
            for (int i = 0; i < count; ++i)
                v = q * v;
            return v.x + v.y + v.z;
        }

        // The same arithmetic as the rotation operator, on plain locals.
        public static float RotatePlain(int count)
        {
            float qx = 0.1f, qy = 0.2f, qz = 0.3f, qw = 0.927362f;
            float vx = 1f, vy = 2f, vz = 3f;
            for (int i = 0; i < count; ++i)
            {
                float x2 = qx * 2f, y2 = qy * 2f, z2 = qz * 2f;
                float xx = qx * x2, yy = qy * y2, zz = qz * z2;
                float xy = qx * y2, xz = qx * z2, yz = qy * z2;
                float wx = qw * x2, wy = qw * y2, wz = qw * z2;
                float rx = (1f - (yy + zz)) * vx + (xy - wz) * vy + (xz + wy) * vz;
                float ry = (xy + wz) * vx + (1f - (xx + zz)) * vy + (yz - wx) * vz;
                float rz = (xz - wy) * vx + (yz + wx) * vy + (1f - (xx + yy)) * vz;
                vx = rx;
                vy = ry;
                vz = rz;
            }
            return vx + vy + vz;
        }

        public static float Slerps(int count)
        {
            Quaternion a = Quaternion.identity, b = new Quaternion(0f, 0.7071068f, 0f, 0.7071068f);
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += Quaternion.Slerp(a, b, 0.3f).y;
            return sum;
        }

        public static float Eulers(int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += Quaternion.Euler(10f, 20f, 30f).y;
            return sum;
        }
    }
}
