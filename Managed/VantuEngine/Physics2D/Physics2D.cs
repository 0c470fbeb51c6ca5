using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    // The 2D physics world's queries and solver settings. Queries take every argument: the
    // caller passes its distance and layer mask itself.
    public static class Physics2D
    {
        private static List<Rigidbody2D> m_LastDisabledRigidbody2D;

        static Physics2D()
        {
            m_LastDisabledRigidbody2D = new List<Rigidbody2D>();
        }

        public static extern int velocityIterations { [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int positionIterations { [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // The hits of the 3D ray with the 2D colliders, each collider in the plane of its depth,
        // in the order the ray meets them; the number written into results.
        public static int GetRayIntersectionNonAlloc(Ray ray, RaycastHit2D[] results, float distance, int layerMask)
        {
            return INTERNAL_CALL_GetRayIntersectionNonAlloc(ref ray, results, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_GetRayIntersectionNonAlloc(ref Ray ray, RaycastHit2D[] results,
                                                                         float distance, int layerMask);

        // The nearest collider at the point, or null.
        public static Collider2D OverlapPoint(Vector2 point, int layerMask)
        {
            return INTERNAL_CALL_OverlapPoint(ref point, layerMask, float.NegativeInfinity, float.PositiveInfinity);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Collider2D INTERNAL_CALL_OverlapPoint(ref Vector2 point, int layerMask, float minDepth,
                                                                   float maxDepth);

        // Every collider at the point, nearest first.
        public static Collider2D[] OverlapPointAll(Vector2 point, int layerMask)
        {
            return INTERNAL_CALL_OverlapPointAll(ref point, layerMask, float.NegativeInfinity, float.PositiveInfinity);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Collider2D[] INTERNAL_CALL_OverlapPointAll(ref Vector2 point, int layerMask,
                                                                        float minDepth, float maxDepth);
    }

    // One hit of a 2D query, filled by the engine in its own record's layout.
    [StructLayout(LayoutKind.Sequential)]
    public struct RaycastHit2D
    {
        private Vector2 m_Centroid;
        private Vector2 m_Point;
        private Vector2 m_Normal;
        private float m_Distance;
        private float m_Fraction;
        private Collider2D m_Collider;

        public Collider2D collider { get { return m_Collider; } }
        public Rigidbody2D rigidbody { get { return m_Collider != null ? m_Collider.attachedRigidbody : null; } }
    }

    // A contact of a 2D collision, as the receiving side sees it.
    [StructLayout(LayoutKind.Sequential)]
    public struct ContactPoint2D
    {
        internal Vector2 m_Point;
        internal Vector2 m_Normal;
        internal Collider2D m_Collider;
        internal Collider2D m_OtherCollider;

        public Vector2 point { get { return m_Point; } }
        public Vector2 normal { get { return m_Normal; } }
        public Collider2D collider { get { return m_Collider; } }
        public Collider2D otherCollider { get { return m_OtherCollider; } }
    }

    // The argument of the 2D collision messages: the other side of the contact.
    [StructLayout(LayoutKind.Sequential)]
    public class Collision2D
    {
        internal Rigidbody2D m_Rigidbody;
        internal Collider2D m_Collider;
        internal ContactPoint2D[] m_Contacts;
        internal Vector2 m_RelativeVelocity;

        public Rigidbody2D rigidbody { get { return m_Rigidbody; } }
        public Collider2D collider { get { return m_Collider; } }
        public ContactPoint2D[] contacts { get { return m_Contacts; } }
        public Vector2 relativeVelocity { get { return m_RelativeVelocity; } }
        public Transform transform { get { return m_Rigidbody != null ? m_Rigidbody.transform : m_Collider.transform; } }
        public GameObject gameObject { get { return m_Rigidbody != null ? m_Rigidbody.gameObject : m_Collider.gameObject; } }
    }

    public class Rigidbody2D : Component { }

    public class Collider2D : Behaviour
    {
        public extern bool isTrigger { [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Rigidbody2D attachedRigidbody { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    public sealed class BoxCollider2D : Collider2D
    {
        public Vector2 center { set { INTERNAL_set_center(ref value); } }
        public Vector2 size { set { INTERNAL_set_size(ref value); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_center(ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_size(ref Vector2 value);
    }

    public sealed class CircleCollider2D : Collider2D { }
    public sealed class EdgeCollider2D : Collider2D { }
    public sealed class PolygonCollider2D : Collider2D { }
    public sealed class PhysicsMaterial2D : Object { }

    public class Joint2D : Behaviour { }
    public class AnchoredJoint2D : Joint2D { }
    public sealed class DistanceJoint2D : AnchoredJoint2D { }
    public sealed class HingeJoint2D : AnchoredJoint2D { }
    public sealed class SliderJoint2D : AnchoredJoint2D { }
    public sealed class SpringJoint2D : AnchoredJoint2D { }
    public sealed class WheelJoint2D : AnchoredJoint2D { }
}
