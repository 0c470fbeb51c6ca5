using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    // One key of a curve, laid out as the engine's key: time, value, incoming and outgoing
    // tangent.
    [StructLayout(LayoutKind.Sequential)]
    public struct Keyframe
    {
        public float time;
        private float m_Value; // not `value`: C# cannot hold a field and a property of one name
        public float inSlope;
        public float outSlope;

        public Keyframe(float time, float value, float inTangent, float outTangent)
        {
            this.time = time;
            m_Value = value;
            inSlope = inTangent;
            outSlope = outTangent;
        }

        public float value
        {
            get { return m_Value; }
        }
    }

    // A keyframed float curve. The object owns its native curve: made by the constructors,
    // freed by the finalizer. A new curve clamps at both ends.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationCurve
    {
        // Not public: a script that wrote it would hand the engine a pointer of its own making.
        internal IntPtr m_NativeRecord;

        public AnimationCurve(Keyframe[] keys)
        {
            Init(keys);
        }

        public AnimationCurve()
        {
            Init(null);
        }

        ~AnimationCurve()
        {
            Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init(Keyframe[] keys);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float Evaluate(float time);

        public Keyframe[] keys
        {
            get { return GetKeys(); }
            set { SetKeys(value); }
        }

        public Keyframe this[int index]
        {
            get { return GetKey_Internal(index); }
        }

        public extern int length
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Adds a key with smoothed tangents; -1 when a key has that time.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int AddKey(float time, float value);

        public int AddKey(Keyframe key)
        {
            return AddKey_Internal(key);
        }

        public int AddKey_Internal(Keyframe key)
        {
            return INTERNAL_CALL_AddKey_Internal(this, ref key);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_AddKey_Internal(AnimationCurve self, ref Keyframe key);

        public int MoveKey(int index, Keyframe key)
        {
            return INTERNAL_CALL_MoveKey(this, index, ref key);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_MoveKey(AnimationCurve self, int index, ref Keyframe key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveKey(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void SetKeys(Keyframe[] keys);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Keyframe GetKey_Internal(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Keyframe[] GetKeys();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SmoothTangents(int index, float weight);

        public extern WrapMode preWrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern WrapMode postWrapMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // A straight line between two points; equal times give an infinite or undefined slope.
        public static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            float slope = (float)((valueEnd - valueStart) / (timeEnd - timeStart));
            Keyframe[] keys = new Keyframe[2];
            keys[0] = new Keyframe(timeStart, valueStart, 0, slope);
            keys[1] = new Keyframe(timeEnd, valueEnd, slope, 0);
            return new AnimationCurve(keys);
        }

        // Flat at both ends: eases out of the start and into the end.
        public static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            Keyframe[] keys = new Keyframe[2];
            keys[0] = new Keyframe(timeStart, valueStart, 0, 0);
            keys[1] = new Keyframe(timeEnd, valueEnd, 0, 0);
            return new AnimationCurve(keys);
        }
    }
}
