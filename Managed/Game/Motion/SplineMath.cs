using VantuEngine;

namespace Game
{
    // Quaternion and easing functions of the spline motion.
    public static class SplineMath
    {
        public static float QuaternionLength(Quaternion q)
        {
            return Mathf.Sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        }

        public static Quaternion QuaternionConjugate(Quaternion q)
        {
            return new Quaternion(-q.x, -q.y, -q.z, q.w);
        }

        public static Quaternion QuaternionLog(Quaternion q)
        {
            Quaternion result = new Quaternion(q.x, q.y, q.z, 0f);
            if (Mathf.Abs(q.w) < 1f)
            {
                float a = Mathf.Acos(q.w);
                float s = Mathf.Sin(a);
                if (Mathf.Abs(s) > 0.0001f)
                {
                    float k = a / s;
                    result.x = q.x * k;
                    result.y = q.y * k;
                    result.z = q.z * k;
                }
            }
            return result;
        }

        public static Quaternion QuaternionExp(Quaternion q)
        {
            float a = Mathf.Sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
            float s = Mathf.Sin(a);
            Quaternion result = new Quaternion(q.x, q.y, q.z, Mathf.Cos(a));
            if (Mathf.Abs(s) > 0.0001f)
            {
                result.x = q.x * s / a;
                result.y = q.y * s / a;
                result.z = q.z * s / a;
            }
            return result;
        }

        // Never takes the shorter arc: q is not negated when the two point apart. Two nearly
        // opposite rotations take a quarter turn about a fixed axis from p.
        public static Quaternion SlerpNoInvert(Quaternion p, Quaternion q, float t)
        {
            float d = Quaternion.Dot(p, q);
            if (1f + d > 0.00001f)
            {
                float s0, s1;
                if (1f - d > 0.00001f)
                {
                    float omega = Mathf.Acos(d);
                    float k = 1f / Mathf.Sin(omega);
                    s0 = Mathf.Sin((1f - t) * omega) * k;
                    s1 = Mathf.Sin(t * omega) * k;
                }
                else
                {
                    s0 = 1f - t;
                    s1 = t;
                }
                return new Quaternion(s0 * p.x + s1 * q.x, s0 * p.y + s1 * q.y, s0 * p.z + s1 * q.z, s0 * p.w + s1 * q.w);
            }
            float a0 = Mathf.Sin((1f - t) * 3.1415927f * 0.5f);
            float a1 = Mathf.Sin(t * 3.1415927f * 0.5f);
            return new Quaternion(a0 * p.x - a1 * p.y, a0 * p.y + a1 * p.x, a0 * p.z - a1 * p.w, p.z);
        }

        public static Quaternion Squad(float t, Quaternion q1, Quaternion q2, Quaternion s1, Quaternion s2)
        {
            Quaternion a = SlerpNoInvert(q1, q2, t);
            Quaternion b = SlerpNoInvert(s1, s2, t);
            return SlerpNoInvert(a, b, 2f * t * (1f - t));
        }

        public static Quaternion SquadIntermediate(Quaternion previous, Quaternion current, Quaternion next)
        {
            Quaternion c = QuaternionConjugate(current);
            Quaternion l1 = QuaternionLog(c * previous);
            Quaternion l2 = QuaternionLog(c * next);
            Quaternion e = QuaternionExp(new Quaternion(-0.25f * (l1.x + l2.x), -0.25f * (l1.y + l2.y),
                                                        -0.25f * (l1.z + l2.z), -0.25f * (l1.w + l2.w)));
            return current * e;
        }

        // Speeds up along a quarter sine until k1, runs at a constant speed until k2 and slows
        // down along a quarter sine to 1.
        public static float Ease(float t, float k1, float k2)
        {
            const float pi = 3.1415927f;
            const float c = 0.63661975f;
            const float h = 1.5707964f;
            float f = 2f * k1 / pi + (k2 - k1) + 2f * (1f - k2) / pi;
            float s;
            if (t < k1)
                s = k1 * c * (Mathf.Sin(t / k1 * pi / 2f - h) + 1f);
            else if (t < k2)
                s = 2f * k1 / pi + t - k1;
            else
                s = 2f * k1 / pi + k2 - k1 + (1f - k2) * c * Mathf.Sin((t - k2) / (1f - k2) * pi / 2f);
            return s / f;
        }
    }

    // A first-order low-pass filter over the device's acceleration.
    public static class MotionMath
    {
        public static float filterFactor = 1.0f;
        public static Vector3 filteredAcceleration = Vector3.zero;

        public static void Configure(float kernelWidthSeconds, int samplesPerSecond)
        {
            filterFactor = 1f / samplesPerSecond / kernelWidthSeconds;
            filteredAcceleration = Input.acceleration;
        }

        public static Vector3 LowPassAcceleration()
        {
            filteredAcceleration = Vector3.Lerp(filteredAcceleration, Input.acceleration, filterFactor);
            return filteredAcceleration;
        }
    }
}
