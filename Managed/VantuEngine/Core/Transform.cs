using System.Collections;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // Position, rotation and scale of a game object in its parent's space and in the world,
    // and its place in the hierarchy. Everything lives in the native transform; value-type
    // properties are copies, so changing a returned value changes nothing until it is set.
    // Angles are degrees here and radians in the internal calls.
    public class Transform : Component, IEnumerable
    {
        private const float Deg2Rad = 0.0174532924f;
        private const float Rad2Deg = 57.29578f;

        public Vector3 position
        {
            get { Vector3 value; INTERNAL_get_position(out value); return value; }
            set { INTERNAL_set_position(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_position(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_position(ref Vector3 value);

        public Vector3 localPosition
        {
            get { Vector3 value; INTERNAL_get_localPosition(out value); return value; }
            set { INTERNAL_set_localPosition(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localPosition(ref Vector3 value);

        public Vector3 eulerAngles
        {
            get { return ToEulerDegrees(rotation); }
            set { rotation = Euler(value); }
        }

        public Vector3 localEulerAngles
        {
            get { Vector3 value; INTERNAL_get_localEulerAngles(out value); return value; }
            set { INTERNAL_set_localEulerAngles(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localEulerAngles(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localEulerAngles(ref Vector3 value);

        public Vector3 right
        {
            get { return Rotate(rotation, V3(1, 0, 0)); }
            set { rotation = FromToRotation(V3(1, 0, 0), value); }
        }

        public Vector3 up
        {
            get { return Rotate(rotation, V3(0, 1, 0)); }
            set { rotation = FromToRotation(V3(0, 1, 0), value); }
        }

        public Vector3 forward
        {
            get { return Rotate(rotation, V3(0, 0, 1)); }
            set { rotation = LookRotation(value, V3(0, 1, 0)); }
        }

        public Quaternion rotation
        {
            get { Quaternion value; INTERNAL_get_rotation(out value); return value; }
            set { INTERNAL_set_rotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_rotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_rotation(ref Quaternion value);

        public Quaternion localRotation
        {
            get { Quaternion value; INTERNAL_get_localRotation(out value); return value; }
            set { INTERNAL_set_localRotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localRotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localRotation(ref Quaternion value);

        public Vector3 localScale
        {
            get { Vector3 value; INTERNAL_get_localScale(out value); return value; }
            set { INTERNAL_set_localScale(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localScale(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localScale(ref Vector3 value);

        // Setting keeps the world position, rotation and scale; null makes this a root.
        public extern Transform parent
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Matrix4x4 worldToLocalMatrix
        {
            get { Matrix4x4 value; INTERNAL_get_worldToLocalMatrix(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_worldToLocalMatrix(out Matrix4x4 value);

        public Matrix4x4 localToWorldMatrix
        {
            get { Matrix4x4 value; INTERNAL_get_localToWorldMatrix(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localToWorldMatrix(out Matrix4x4 value);

        public Vector3 lossyScale
        {
            get { Vector3 value; INTERNAL_get_lossyScale(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_lossyScale(out Vector3 value);

        public extern Transform root { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int childCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern bool hasChanged
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public void Translate(Vector3 translation)
        {
            Translate(translation, RelativeSpace.Local);
        }

        // Local: the offset turns with the transform and is not scaled.
        public void Translate(Vector3 translation, RelativeSpace relativeTo)
        {
            if (relativeTo == RelativeSpace.World)
                position = Add(position, translation);
            else
                position = Add(position, TransformDirection(translation));
        }

        public void Translate(float x, float y, float z)
        {
            Translate(x, y, z, RelativeSpace.Local);
        }

        public void Translate(float x, float y, float z, RelativeSpace relativeTo)
        {
            Translate(V3(x, y, z), relativeTo);
        }

        // In the other transform's axes; in world axes when it is null or destroyed.
        public void Translate(Vector3 translation, Transform relativeTo)
        {
            if (relativeTo)
                position = Add(position, relativeTo.TransformDirection(translation));
            else
                position = Add(position, translation);
        }

        public void Translate(float x, float y, float z, Transform relativeTo)
        {
            Translate(V3(x, y, z), relativeTo);
        }

        public void Rotate(Vector3 eulerAngles)
        {
            Rotate(eulerAngles, RelativeSpace.Local);
        }

        public void Rotate(Vector3 eulerAngles, RelativeSpace relativeTo)
        {
            Quaternion q = Euler(eulerAngles);
            if (relativeTo == RelativeSpace.Local)
            {
                localRotation = Multiply(localRotation, q);
            }
            else
            {
                Quaternion r = rotation;
                rotation = Multiply(r, Multiply(Multiply(Inverse(r), q), r));
            }
        }

        public void Rotate(float xAngle, float yAngle, float zAngle)
        {
            Rotate(xAngle, yAngle, zAngle, RelativeSpace.Local);
        }

        public void Rotate(float xAngle, float yAngle, float zAngle, RelativeSpace relativeTo)
        {
            Rotate(V3(xAngle, yAngle, zAngle), relativeTo);
        }

        public void Rotate(Vector3 axis, float angle)
        {
            Rotate(axis, angle, RelativeSpace.Local);
        }

        public void Rotate(Vector3 axis, float angle, RelativeSpace relativeTo)
        {
            if (relativeTo == RelativeSpace.Local)
                RotateAroundInternal(transform.TransformDirection(axis), angle * Deg2Rad);
            else
                RotateAroundInternal(axis, angle * Deg2Rad);
        }

        // About the world axis through this transform's position; radians.
        internal void RotateAroundInternal(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAroundInternal(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_RotateAroundInternal(Transform self, ref Vector3 axis, float angle);

        // Position first, then orientation, in two internal calls; degrees.
        public void RotateAround(Vector3 point, Vector3 axis, float angle)
        {
            Vector3 p = position;
            Quaternion q = AngleAxis(angle, axis);
            p = Add(point, Rotate(q, Subtract(p, point)));
            position = p;
            RotateAroundInternal(axis, angle * Deg2Rad);
        }

        // Radians.
        public void RotateAround(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAround(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_RotateAround(Transform self, ref Vector3 axis, float angle);

        // An axis in local space; radians.
        public void RotateAroundLocal(Vector3 axis, float angle)
        {
            INTERNAL_CALL_RotateAroundLocal(this, ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_RotateAroundLocal(Transform self, ref Vector3 axis, float angle);

        public void LookAt(Transform target)
        {
            LookAt(target, V3(0, 1, 0));
        }

        // A null or destroyed target does nothing.
        public void LookAt(Transform target, Vector3 worldUp)
        {
            if (target)
                LookAt(target.position, worldUp);
        }

        public void LookAt(Vector3 worldPosition, Vector3 worldUp)
        {
            INTERNAL_CALL_LookAt(this, ref worldPosition, ref worldUp);
        }

        public void LookAt(Vector3 worldPosition)
        {
            Vector3 worldUp = V3(0, 1, 0);
            INTERNAL_CALL_LookAt(this, ref worldPosition, ref worldUp);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_LookAt(Transform self, ref Vector3 worldPosition, ref Vector3 worldUp);

        // Rotation only, no scale.
        public Vector3 TransformDirection(Vector3 direction)
        {
            return INTERNAL_CALL_TransformDirection(this, ref direction);
        }

        public Vector3 TransformDirection(float x, float y, float z)
        {
            return TransformDirection(V3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_TransformDirection(Transform self, ref Vector3 direction);

        public Vector3 InverseTransformDirection(Vector3 direction)
        {
            return INTERNAL_CALL_InverseTransformDirection(this, ref direction);
        }

        public Vector3 InverseTransformDirection(float x, float y, float z)
        {
            return InverseTransformDirection(V3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_InverseTransformDirection(Transform self, ref Vector3 direction);

        // Scale, rotation and translation of this transform and its parents.
        public Vector3 TransformPoint(Vector3 position)
        {
            return INTERNAL_CALL_TransformPoint(this, ref position);
        }

        public Vector3 TransformPoint(float x, float y, float z)
        {
            return TransformPoint(V3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_TransformPoint(Transform self, ref Vector3 position);

        public Vector3 InverseTransformPoint(Vector3 position)
        {
            return INTERNAL_CALL_InverseTransformPoint(this, ref position);
        }

        public Vector3 InverseTransformPoint(float x, float y, float z)
        {
            return InverseTransformPoint(V3(x, y, z));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_InverseTransformPoint(Transform self, ref Vector3 position);

        // Every child becomes a root, keeping its world pose.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DetachChildren();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAsFirstSibling();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAsLastSibling();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetSiblingIndex(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetSiblingIndex();

        // The descendant at the "/"-separated path of game-object names ("..": the parent), or
        // null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform Find(string name);

        public Transform FindChild(string name)
        {
            return Find(name);
        }

        // True also for this transform itself; a null or destroyed parent raises.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsChildOf(Transform parent);

        public IEnumerator GetEnumerator()
        {
            return new TransformChildEnumerator(this);
        }

        // Outside 0 to childCount - 1 raises "Transform child out of bounds".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform GetChild(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetChildCount();

        // The vector and rotation arithmetic the operations above need, with the engine's
        // conventions (Euler angles: about z, then x, then y).
        private static Vector3 V3(float x, float y, float z)
        {
            Vector3 v;
            v.x = x;
            v.y = y;
            v.z = z;
            return v;
        }

        private static Vector3 Add(Vector3 a, Vector3 b)
        {
            return V3(a.x + b.x, a.y + b.y, a.z + b.z);
        }

        private static Vector3 Subtract(Vector3 a, Vector3 b)
        {
            return V3(a.x - b.x, a.y - b.y, a.z - b.z);
        }

        private static float Dot(Vector3 a, Vector3 b)
        {
            return a.x * b.x + a.y * b.y + a.z * b.z;
        }

        private static Vector3 Cross(Vector3 a, Vector3 b)
        {
            return V3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        }

        private static Quaternion Q(float x, float y, float z, float w)
        {
            Quaternion q;
            q.x = x;
            q.y = y;
            q.z = z;
            q.w = w;
            return q;
        }

        private static Quaternion Multiply(Quaternion a, Quaternion b)
        {
            return Q(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                     a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
        }

        private static Quaternion Inverse(Quaternion q)
        {
            return Q(-q.x, -q.y, -q.z, q.w);
        }

        private static Vector3 Rotate(Quaternion q, Vector3 v)
        {
            float x = q.x * 2f, y = q.y * 2f, z = q.z * 2f;
            float xx = q.x * x, yy = q.y * y, zz = q.z * z;
            float xy = q.x * y, xz = q.x * z, yz = q.y * z;
            float wx = q.w * x, wy = q.w * y, wz = q.w * z;
            return V3((1f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                      (xy + wz) * v.x + (1f - (xx + zz)) * v.y + (yz - wx) * v.z,
                      (xz - wy) * v.x + (yz + wx) * v.y + (1f - (xx + yy)) * v.z);
        }

        private static Quaternion Euler(Vector3 degrees)
        {
            float hx = degrees.x * Deg2Rad * 0.5f, hy = degrees.y * Deg2Rad * 0.5f, hz = degrees.z * Deg2Rad * 0.5f;
            float sx = (float)System.Math.Sin(hx), cx = (float)System.Math.Cos(hx);
            float sy = (float)System.Math.Sin(hy), cy = (float)System.Math.Cos(hy);
            float sz = (float)System.Math.Sin(hz), cz = (float)System.Math.Cos(hz);
            return Q(sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz,
                     cx * cy * cz + sx * sy * sz);
        }

        private static float WrapAngle(float angle)
        {
            if (angle < -0.0001f)
                return angle + 2f * (float)System.Math.PI;
            if (angle > 6.283085f)
                return angle - 2f * (float)System.Math.PI;
            return angle;
        }

        private static Vector3 ToEulerDegrees(Quaternion q)
        {
            float m00 = 1f - 2f * (q.y * q.y + q.z * q.z), m01 = 2f * (q.x * q.y - q.w * q.z);
            float m02 = 2f * (q.x * q.z + q.w * q.y), m10 = 2f * (q.x * q.y + q.w * q.z);
            float m11 = 1f - 2f * (q.x * q.x + q.z * q.z), m12 = 2f * (q.y * q.z - q.w * q.x);
            float m22 = 1f - 2f * (q.x * q.x + q.y * q.y);
            Vector3 e;
            if (m12 < 0.999f && m12 > -0.999f)
            {
                e.x = WrapAngle((float)System.Math.Asin(-m12));
                e.y = WrapAngle((float)System.Math.Atan2(m02, m22));
                e.z = WrapAngle((float)System.Math.Atan2(m10, m11));
            }
            else if (m12 >= 0.999f)
            {
                e.x = 3f * (float)System.Math.PI / 2f;
                e.y = WrapAngle((float)System.Math.Atan2(-m01, m00));
                e.z = 0f;
            }
            else
            {
                e.x = (float)System.Math.PI / 2f;
                e.y = WrapAngle((float)System.Math.Atan2(m01, m00));
                e.z = 0f;
            }
            return V3(e.x * Rad2Deg, e.y * Rad2Deg, e.z * Rad2Deg);
        }

        private static Quaternion AngleAxis(float degrees, Vector3 axis)
        {
            float length = (float)System.Math.Sqrt(Dot(axis, axis));
            if (length < 0.000001f)
                return Q(0, 0, 0, 1);
            float half = degrees * Deg2Rad * 0.5f;
            float s = (float)System.Math.Sin(half) / length;
            return Q(axis.x * s, axis.y * s, axis.z * s, (float)System.Math.Cos(half));
        }

        private static Quaternion Normalized(Quaternion q)
        {
            float length = (float)System.Math.Sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            return Q(q.x / length, q.y / length, q.z / length, q.w / length);
        }

        // The shortest turn of from onto to; the identity when either is shorter than 1e-5.
        private static Quaternion FromToRotation(Vector3 from, Vector3 to)
        {
            float fromLength = (float)System.Math.Sqrt(Dot(from, from));
            float toLength = (float)System.Math.Sqrt(Dot(to, to));
            if (!(fromLength >= 0.00001f) || !(toLength >= 0.00001f))
                return Q(0, 0, 0, 1);
            Vector3 a = V3(from.x / fromLength, from.y / fromLength, from.z / fromLength);
            Vector3 b = V3(to.x / toLength, to.y / toLength, to.z / toLength);
            float d = Dot(a, b);
            if (d < -0.999999f)
            {
                // Opposite: half a turn about any axis perpendicular to from.
                Vector3 axis = Cross(V3(1, 0, 0), a);
                if (Dot(axis, axis) < 0.000001f)
                    axis = Cross(V3(0, 1, 0), a);
                return AngleAxis(180f, axis);
            }
            Vector3 c = Cross(a, b);
            return Normalized(Q(c.x, c.y, c.z, 1f + d));
        }

        // +z along forward, +y towards up; the identity for a zero forward or an up parallel to it.
        private static Quaternion LookRotation(Vector3 forward, Vector3 up)
        {
            float forwardLength = (float)System.Math.Sqrt(Dot(forward, forward));
            if (forwardLength < 0.00001f)
                return Q(0, 0, 0, 1);
            Vector3 z = V3(forward.x / forwardLength, forward.y / forwardLength, forward.z / forwardLength);
            Vector3 x = Cross(up, z);
            float xLength = (float)System.Math.Sqrt(Dot(x, x));
            if (xLength < 0.00001f)
                return Q(0, 0, 0, 1);
            x = V3(x.x / xLength, x.y / xLength, x.z / xLength);
            Vector3 y = Cross(z, x);
            // Columns x, y, z; the trace method.
            float trace = x.x + y.y + z.z;
            if (trace > 0f)
            {
                float s = (float)System.Math.Sqrt(trace + 1f);
                float f = 0.5f / s;
                return Normalized(Q(f * (y.z - z.y), f * (z.x - x.z), f * (x.y - y.x), s * 0.5f));
            }
            if (x.x >= y.y && x.x >= z.z)
            {
                float s = (float)System.Math.Sqrt(1f + x.x - y.y - z.z);
                float f = 0.5f / s;
                return Normalized(Q(s * 0.5f, f * (y.x + x.y), f * (z.x + x.z), f * (y.z - z.y)));
            }
            if (y.y >= z.z)
            {
                float s = (float)System.Math.Sqrt(1f + y.y - x.x - z.z);
                float f = 0.5f / s;
                return Normalized(Q(f * (y.x + x.y), s * 0.5f, f * (z.y + y.z), f * (z.x - x.z)));
            }
            float t = (float)System.Math.Sqrt(1f + z.z - x.x - y.y);
            float g = 0.5f / t;
            return Normalized(Q(g * (z.x + x.z), g * (z.y + y.z), t * 0.5f, g * (x.y - y.x)));
        }
    }
}
