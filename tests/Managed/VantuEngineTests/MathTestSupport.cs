using System;
using VantuEngine;

namespace VantuTests
{
    // Comparisons of the math tests: exact bits, or a small absolute tolerance.
    public static class MathCheck
    {
        public static int Bits(float value)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(value), 0);
        }

        public static void SameBits(float expected, float actual, string what)
        {
            if (Bits(expected) != Bits(actual))
                throw new Exception(what + ": expected " + expected.ToString("R") + " but was " + actual.ToString("R"));
        }

        public static void SameBits(Vector3 expected, Vector3 actual, string what)
        {
            SameBits(expected.x, actual.x, what + ".x");
            SameBits(expected.y, actual.y, what + ".y");
            SameBits(expected.z, actual.z, what + ".z");
        }

        public static void SameBits(Quaternion expected, Quaternion actual, string what)
        {
            SameBits(expected.x, actual.x, what + ".x");
            SameBits(expected.y, actual.y, what + ".y");
            SameBits(expected.z, actual.z, what + ".z");
            SameBits(expected.w, actual.w, what + ".w");
        }

        public static void Near(float expected, float actual, float tolerance, string what)
        {
            if (!(Math.Abs(expected - actual) <= tolerance))
                throw new Exception(what + ": expected " + expected.ToString("R") + " but was " + actual.ToString("R"));
        }

        public static void Near(Vector3 expected, Vector3 actual, float tolerance, string what)
        {
            Near(expected.x, actual.x, tolerance, what + ".x");
            Near(expected.y, actual.y, tolerance, what + ".y");
            Near(expected.z, actual.z, tolerance, what + ".z");
        }

        public static void Near(Quaternion expected, Quaternion actual, float tolerance, string what)
        {
            Near(expected.x, actual.x, tolerance, what + ".x");
            Near(expected.y, actual.y, tolerance, what + ".y");
            Near(expected.z, actual.z, tolerance, what + ".z");
            Near(expected.w, actual.w, tolerance, what + ".w");
        }

        // Runs action and expects it to throw exactly T.
        public static void Throws<T>(Action action, string what) where T : Exception
        {
            try
            {
                action();
            }
            catch (T)
            {
                return;
            }
            catch (Exception e)
            {
                throw new Exception(what + ": expected " + typeof(T).Name + " but got " + e.GetType().Name);
            }
            throw new Exception(what + ": expected " + typeof(T).Name + " but nothing was thrown");
        }
    }
}
