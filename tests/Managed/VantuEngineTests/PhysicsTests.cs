using System.Collections.Generic;
using VantuEngine;
using VantuTests.Fixtures;

namespace VantuTests.Fixtures
{
    // Records the 3D collision messages its game object receives, with their argument.
    public class CollisionLog : MonoBehaviour
    {
        public List<string> messages = new List<string>();
        public List<Collision> collisions = new List<Collision>();

        void OnCollisionEnter(Collision collision) { Add("Enter", collision); }
        void OnCollisionStay(Collision collision) { Add("Stay", collision); }
        void OnCollisionExit(Collision collision) { Add("Exit", collision); }

        void Add(string what, Collision collision)
        {
            if (messages.Count == 0 || messages[messages.Count - 1] != what)
                messages.Add(what);
            collisions.Add(collision);
        }
    }
}

namespace VantuTests
{
    public class PhysicsTests
    {
        // A collision carries its sides, velocity and contacts for the engine; scripts have no
        // member of it, so the test reads the carried fields themselves.
        private static T Carried<T>(Collision collision, string field)
        {
            return (T)typeof(Collision)
                .GetField(field, System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                .GetValue(collision);
        }

        static GameObject Box(string name, Vector3 position, Vector3 size, bool rigidbody)
        {
            GameObject gameObject = new GameObject(name);
            gameObject.transform.position = position;
            if (rigidbody)
                gameObject.AddComponent(typeof(Rigidbody));
            BoxCollider box = (BoxCollider)gameObject.AddComponent(typeof(BoxCollider));
            box.size = size;
            return gameObject;
        }

        static Collider ColliderOf(GameObject gameObject)
        {
            return (Collider)gameObject.GetComponent(typeof(Collider));
        }

        [Test]
        public void WorldRaysHitTheNearestColliderWithItsPointNormalAndBody()
        {
            GameObject near = Box("Near", Scene.V(0, 0, 5), Scene.V(1, 1, 1), false);
            GameObject far = Box("Far", Scene.V(0, 0, 9), Scene.V(2, 2, 2), true);
            GameObject aside = Box("Aside", Scene.V(0, 0, 20), Scene.V(1, 1, 1), false);
            aside.layer = 8;

            RaycastHit hit;
            // Not normalized: the cast normalizes it.
            Assert.IsTrue(Physics.Raycast(Scene.V(0, 0, 0), Scene.V(0, 0, 3), out hit, float.PositiveInfinity, -1),
                          "a hit");
            Assert.IsTrue(hit.collider == ColliderOf(near), "the nearer box");
            MathCheck.Near(Scene.V(0, 0, 4.5f), hit.point, 1e-4f, "the near face");
            MathCheck.Near(Scene.V(0, 0, -1), hit.normal, 1e-4f, "facing the ray");
            Assert.IsTrue(hit.rigidbody == null && hit.transform == near.transform, "a static collider's own transform");

            Ray fromAbove = new Ray(Scene.V(0, 10, 9), Scene.V(0, -1, 0));
            Assert.IsTrue(Physics.Raycast(fromAbove, out hit, 20.0f, -1), "a hit from above");
            Assert.IsTrue(hit.collider == ColliderOf(far), "the far box");
            Assert.IsTrue(hit.rigidbody == far.GetComponent(typeof(Rigidbody)), "its rigidbody");
            Assert.IsTrue(hit.transform == far.transform, "the rigidbody's transform");
            MathCheck.Near(Scene.V(0, 1, 9), hit.point, 1e-4f, "the top face");

            // A degenerate direction misses and clears what the record held.
            Assert.IsTrue(!(Physics.Raycast(Scene.V(0, 0, 0), Scene.V(0, 0, 0), out hit, 100.0f, -1)), "zero");
            Assert.IsTrue(hit.collider == null, "cleared by a zero direction");
            Physics.Raycast(fromAbove, out hit, 20.0f, -1);
            Assert.IsTrue(!(Physics.Raycast(Scene.V(0, 0, 0), Scene.V(1e-6f, 0, 0), out hit, 100.0f, -1)), "too short");
            Assert.IsTrue(hit.collider == null, "cleared by a too short direction");
            Physics.Raycast(fromAbove, out hit, 20.0f, -1);
            Assert.IsTrue(!(Physics.Raycast(Scene.V(0, 0, 0), Scene.V(0, 0, 1), out hit, 4.0f, -1)), "out of reach");
            Assert.IsTrue(hit.collider == null, "cleared by a miss");

            RaycastHit[] all = Physics.RaycastAll(new Ray(Scene.V(0, 0, 0), Scene.V(0, 0, 1)), 100.0f, -1);
            Assert.AreEqual(3, all.Length, "every box on the ray");
            Assert.AreEqual(2, Physics.RaycastAll(Scene.V(0, 0, 0), Scene.V(0, 0, 1), 100.0f, ~(1 << 8)).Length,
                            "the layer mask leaves one out");
            bool sawFar = false;
            foreach (RaycastHit each in all)
                sawFar |= each.collider == ColliderOf(far) && each.rigidbody == far.GetComponent(typeof(Rigidbody));
            Assert.IsTrue(sawFar, "the far box among them with its body");
            RaycastHit[] none = Physics.RaycastAll(Scene.V(0, 0, 0), Scene.V(0, 0, 0), 100.0f, -1);
            Assert.IsTrue(none != null && none.Length == 0, "a zero direction gives an empty array");
            Assert.IsTrue(!(Physics.Raycast(Scene.V(0, 0, 15), Scene.V(0, 0, 1), out hit, 100.0f, 1 << 3)), "masked");

            Object.DestroyImmediate(near);
            Object.DestroyImmediate(far);
            Object.DestroyImmediate(aside);
        }

        [Test]
        public void ColliderMembersChangeAndAnswerForTheirShape()
        {
            GameObject gameObject = Box("Box", Scene.V(1, 0, 0), Scene.V(2, 2, 2), false);
            BoxCollider box = (BoxCollider)gameObject.GetComponent(typeof(BoxCollider));
            Ray down = new Ray(Scene.V(1, 5, 0), Scene.V(0, -1, 0));

            Bounds bounds = box.bounds;
            MathCheck.Near(Scene.V(1, 0, 0), bounds.center, 1e-3f, "bounds centre");
            MathCheck.Near(Scene.V(1, 1, 1), bounds.extents, 1e-2f, "bounds extents");
            MathCheck.Near(Scene.V(2, 1, 0), box.ClosestPointOnBounds(Scene.V(10, 1, 0)), 1e-2f, "closest point");
            Assert.IsTrue(box.attachedRigidbody == null, "no body yet");

            RaycastHit hit;
            Assert.IsTrue(box.Raycast(down, out hit, 10.0f), "the collider alone");
            Assert.IsTrue(hit.collider == box, "the receiver itself");
            MathCheck.Near(Scene.V(1, 1, 0), hit.point, 1e-4f, "its top");
            Ray past = new Ray(Scene.V(5, 5, 0), Scene.V(0, -1, 0));
            Assert.IsTrue(!(box.Raycast(past, out hit, 10.0f)), "beside it");
            Assert.IsTrue(hit.collider == null, "cleared");

            box.center = Scene.V(0, 2, 0);
            MathCheck.Near(Scene.V(0, 2, 0), box.center, 0, "centre read back");
            Assert.IsTrue(box.Raycast(down, out hit, 10.0f), "still under the ray");
            MathCheck.Near(Scene.V(1, 3, 0), hit.point, 1e-4f, "moved up by the centre");
            box.size = Scene.V(4, 4, 4);
            Physics.Raycast(down, out hit, 10.0f, -1);
            MathCheck.Near(Scene.V(1, 4, 0), hit.point, 1e-4f, "grown by the size");

            box.enabled = false;
            Assert.IsTrue(!(box.enabled), "read back");
            Assert.IsTrue(!(Physics.Raycast(down, out hit, 10.0f, -1)), "a disabled collider is not in the world");
            box.enabled = true;
            Assert.IsTrue(Physics.Raycast(down, out hit, 10.0f, -1), "back");

            box.isTrigger = true;
            Assert.IsTrue(box.Raycast(down, out hit, 10.0f), "a trigger keeps its shape");
            Object.DestroyImmediate(gameObject);

            GameObject ball = new GameObject("Ball");
            SphereCollider sphere = (SphereCollider)ball.AddComponent(typeof(SphereCollider));
            sphere.radius = 2.0f;
            sphere.center = Scene.V(3, 0, 0);
            Assert.IsTrue(sphere.Raycast(new Ray(Scene.V(3, 10, 0), Scene.V(0, -1, 0)), out hit, 20.0f), "moved ball");
            MathCheck.Near(Scene.V(3, 2, 0), hit.point, 1e-3f, "on the sphere's top");
            Rigidbody body = (Rigidbody)ball.AddComponent(typeof(Rigidbody));
            Assert.IsTrue(sphere.attachedRigidbody == body, "attached to the new body");
            Object.DestroyImmediate(ball);
        }

        [Test]
        public void BodiesFallWithGravityOnlyWhenTheyUseItAndAreNotKinematic()
        {
            GameObject[] boxes = new GameObject[3];
            for (int i = 0; i < 3; ++i)
                boxes[i] = Box("Body" + i, Scene.V(i * 5, 10, 0), Scene.V(1, 1, 1), true);
            ((Rigidbody)boxes[1].GetComponent(typeof(Rigidbody))).useGravity = false;
            ((Rigidbody)boxes[2].GetComponent(typeof(Rigidbody))).isKinematic = true;
            TestPlatform.StepPhysics(25);
            Assert.IsTrue(boxes[0].transform.position.y < 9.0f, "falls: " + boxes[0].transform.position.y);
            MathCheck.Near(10.0f, boxes[1].transform.position.y, 1e-4f, "no gravity");
            MathCheck.Near(10.0f, boxes[2].transform.position.y, 1e-4f, "kinematic");
            foreach (GameObject each in boxes)
                Object.DestroyImmediate(each);
        }

        [Test]
        public void CollisionMessagesCarryTheOtherSide()
        {
            GameObject floor = Box("Floor", Scene.V(0, -0.5f, 0), Scene.V(20, 1, 20), false);
            GameObject faller = Box("Faller", Scene.V(0, 1, 0), Scene.V(1, 1, 1), true);
            CollisionLog fallerLog = (CollisionLog)faller.AddComponent(typeof(CollisionLog));
            CollisionLog floorLog = (CollisionLog)floor.AddComponent(typeof(CollisionLog));
            TestPlatform.StepPhysics(60);

            Assert.IsTrue(fallerLog.collisions.Count > 0, "the faller was told");
            Assert.AreEqual("Enter", fallerLog.messages[0], "enter first");
            Collision seenByFaller = fallerLog.collisions[0];
            Assert.IsTrue(seenByFaller != null, "a collision, not null");
            Assert.IsTrue(Carried<Collider>(seenByFaller, "m_Collider") == ColliderOf(floor), "the floor's collider");
            Assert.IsTrue(Carried<Rigidbody>(seenByFaller, "m_Rigidbody") == null, "the floor has no body");
            Vector3 relative = Carried<Vector3>(seenByFaller, "m_RelativeVelocity");
            Assert.IsTrue(relative.y != 0.0f, "a relative velocity");
            ContactPoint[] contacts = Carried<ContactPoint[]>(seenByFaller, "m_Contacts");
            Assert.IsTrue(contacts.Length > 0, "contact points");
            Assert.IsTrue(contacts[0].thisCollider == ColliderOf(faller), "this collider");
            Assert.IsTrue(contacts[0].otherCollider == ColliderOf(floor), "the other");
            Vector3 normal = contacts[0].normal;
            MathCheck.Near(0.0f, System.Math.Abs(normal.y) - 1.0f, 1e-3f, "a vertical normal");
            MathCheck.Near(0.0f, contacts[0].point.y, 0.05f, "on the floor's top");

            Assert.IsTrue(floorLog.collisions.Count > 0, "the floor was told");
            Collision seenByFloor = floorLog.collisions[0];
            Assert.IsTrue(Carried<Rigidbody>(seenByFloor, "m_Rigidbody") == faller.GetComponent(typeof(Rigidbody)), "the body");
            Assert.IsTrue(Carried<ContactPoint[]>(seenByFloor, "m_Contacts")[0].thisCollider == ColliderOf(floor), "swapped: this");
            MathCheck.Near(-normal.y, Carried<ContactPoint[]>(seenByFloor, "m_Contacts")[0].normal.y, 1e-3f, "turned the other way");
            MathCheck.Near(-relative.y, Carried<Vector3>(seenByFloor, "m_RelativeVelocity").y, 1e-6f,
                           "each side sees the other's velocity relative to its own");

            Object.DestroyImmediate(floor);
            Object.DestroyImmediate(faller);
        }

        [Test]
        public void NullAndDestroyedReceiversRaise()
        {
            GameObject gameObject = Box("Box", Scene.V(0, 0, 0), Scene.V(1, 1, 1), true);
            BoxCollider box = (BoxCollider)gameObject.GetComponent(typeof(BoxCollider));
            Rigidbody body = (Rigidbody)gameObject.GetComponent(typeof(Rigidbody));
            SphereCollider sphere = (SphereCollider)new GameObject("Ball").AddComponent(typeof(SphereCollider));
            Object.DestroyImmediate(gameObject);
            Object.DestroyImmediate(sphere.gameObject);
            RaycastHit hit;
            Ray ray = new Ray(Scene.V(0, 5, 0), Scene.V(0, -1, 0));
            BoxCollider nullBox = null;
            Rigidbody nullBody = null;
            SphereCollider nullSphere = null;
            foreach (BoxCollider each in new BoxCollider[] { box, nullBox })
            {
                string what = each == null && (object)each == null ? "null " : "destroyed ";
                MathCheck.Throws<System.NullReferenceException>(() => { bool e = each.enabled; }, what + "get_enabled");
                MathCheck.Throws<System.NullReferenceException>(() => each.enabled = true, what + "set_enabled");
                MathCheck.Throws<System.NullReferenceException>(() => { Rigidbody r = each.attachedRigidbody; },
                                                                 what + "attachedRigidbody");
                MathCheck.Throws<System.NullReferenceException>(() => each.isTrigger = true, what + "isTrigger");
                MathCheck.Throws<System.NullReferenceException>(() => each.ClosestPointOnBounds(Scene.V(0, 0, 0)),
                                                                 what + "ClosestPointOnBounds");
                MathCheck.Throws<System.NullReferenceException>(() => { Bounds b = each.bounds; }, what + "bounds");
                MathCheck.Throws<System.NullReferenceException>(() => each.Raycast(ray, out hit, 10.0f), what + "Raycast");
                MathCheck.Throws<System.NullReferenceException>(() => { Vector3 c = each.center; }, what + "get_center");
                MathCheck.Throws<System.NullReferenceException>(() => each.center = Scene.V(0, 0, 0), what + "set_center");
                MathCheck.Throws<System.NullReferenceException>(() => each.size = Scene.V(1, 1, 1), what + "set_size");
            }
            foreach (SphereCollider each in new SphereCollider[] { sphere, nullSphere })
            {
                MathCheck.Throws<System.NullReferenceException>(() => each.center = Scene.V(0, 0, 0), "sphere centre");
                MathCheck.Throws<System.NullReferenceException>(() => each.radius = 1.0f, "sphere radius");
            }
            foreach (Rigidbody each in new Rigidbody[] { body, nullBody })
            {
                MathCheck.Throws<System.NullReferenceException>(() => each.useGravity = false, "useGravity");
                MathCheck.Throws<System.NullReferenceException>(() => each.isKinematic = true, "isKinematic");
            }
        }
    }
}
