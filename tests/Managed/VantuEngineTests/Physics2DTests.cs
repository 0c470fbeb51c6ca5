using System.Collections.Generic;
using VantuEngine;
using VantuTests.Fixtures;

namespace VantuTests.Fixtures
{
    // Records every 2D contact message its game object receives, in order, with its argument.
    public class ContactLog2D : MonoBehaviour
    {
        public List<string> messages = new List<string>();
        public List<Collision2D> collisions = new List<Collision2D>();
        public List<Collider2D> triggers = new List<Collider2D>();

        void OnCollisionEnter2D(Collision2D collision) { Collision("Enter", collision); }
        void OnCollisionStay2D(Collision2D collision) { Collision("Stay", collision); }
        void OnCollisionExit2D(Collision2D collision) { Collision("Exit", collision); }
        void OnTriggerEnter2D(Collider2D other) { Trigger("Enter", other); }
        void OnTriggerStay2D(Collider2D other) { Trigger("Stay", other); }
        void OnTriggerExit2D(Collider2D other) { Trigger("Exit", other); }

        void Collision(string what, Collision2D collision)
        {
            messages.Add("Collision" + what);
            collisions.Add(collision);
        }

        void Trigger(string what, Collider2D other)
        {
            messages.Add("Trigger" + what);
            triggers.Add(other);
        }

        // The messages with repeats of the same one folded: "CollisionEnter CollisionStay ...".
        public string Sequence()
        {
            string text = "";
            string last = null;
            foreach (string message in messages)
            {
                if (message != last)
                    text += (text.Length > 0 ? " " : "") + message;
                last = message;
            }
            return text;
        }
    }
}

namespace VantuTests
{
    public class Physics2DTests
    {
        // A hit carries its point, normal, distance and fraction for the engine; scripts have no
        // accessor for them, so the test reads the carried words themselves.
        private static T Carried<T>(RaycastHit2D hit, string field)
        {
            return (T)typeof(RaycastHit2D)
                .GetField(field, System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                .GetValue(hit);
        }

        static GameObject Body(string name, Vector3 position, bool rigidbody, Vector2 size)
        {
            GameObject gameObject = new GameObject(name);
            gameObject.transform.position = position;
            if (rigidbody)
                gameObject.AddComponent(typeof(Rigidbody2D));
            BoxCollider2D box = (BoxCollider2D)gameObject.AddComponent(typeof(BoxCollider2D));
            box.size = size;
            gameObject.AddComponent(typeof(ContactLog2D));
            return gameObject;
        }

        static ContactLog2D Log(GameObject gameObject)
        {
            return (ContactLog2D)gameObject.GetComponent(typeof(ContactLog2D));
        }

        [Test]
        public void CollisionMessagesComeInOrderWithTheOtherSide()
        {
            GameObject floor = Body("Floor", Scene.V(0, -0.5f, 0), false, new Vector2(20, 1));
            GameObject box = Body("Box", Scene.V(0, 0.6f, 0), true, new Vector2(1, 1));
            TestPlatform.StepPhysics2D(20);
            box.transform.position = Scene.V(50, 0.6f, 0);
            TestPlatform.StepPhysics2D(2);

            ContactLog2D boxLog = Log(box);
            ContactLog2D floorLog = Log(floor);
            Assert.AreEqual("CollisionEnter CollisionStay CollisionExit", boxLog.Sequence(), "box messages");
            Assert.AreEqual("CollisionEnter CollisionStay CollisionExit", floorLog.Sequence(), "floor messages");

            Collision2D seenByBox = boxLog.collisions[0];
            Assert.IsTrue(seenByBox.collider == floor.GetComponent(typeof(BoxCollider2D)), "the other collider");
            Assert.IsTrue(seenByBox.rigidbody == null, "the floor has no rigidbody");
            Assert.IsTrue(seenByBox.gameObject == floor, "the other game object");
            Assert.IsTrue(seenByBox.contacts.Length >= 1 && seenByBox.contacts.Length <= 2, "contact points");
            ContactPoint2D contact = seenByBox.contacts[0];
            Assert.IsTrue(contact.collider == seenByBox.collider, "contact's collider is the other one");
            Assert.IsTrue(contact.otherCollider == box.GetComponent(typeof(BoxCollider2D)), "and the receiver's");
            Assert.IsTrue(contact.normal.y > 0.99f, "the normal points from the floor to the box: " + contact.normal.y);
            Assert.IsTrue(seenByBox.relativeVelocity.y < 0.0f, "the box comes down onto the floor");

            Collision2D seenByFloor = floorLog.collisions[0];
            Assert.IsTrue(seenByFloor.rigidbody == box.GetComponent(typeof(Rigidbody2D)), "the box's rigidbody");
            Assert.IsTrue(seenByFloor.contacts[0].normal.y < -0.99f, "turned towards the floor");
            Assert.IsTrue(seenByFloor.relativeVelocity.y > 0.0f, "the floor meets the box from below");

            Object.DestroyImmediate(floor);
            Object.DestroyImmediate(box);
        }

        [Test]
        public void TriggerMessagesNameTheOtherColliderOnEachSide()
        {
            GameObject zone = Body("Zone", Scene.V(0, 0, 0), false, new Vector2(2, 2));
            ((Collider2D)zone.GetComponent(typeof(BoxCollider2D))).isTrigger = true;
            GameObject faller = Body("Faller", Scene.V(0, 2, 0), true, new Vector2(0.5f, 0.5f));
            TestPlatform.StepPhysics2D(120);

            Assert.AreEqual("TriggerEnter TriggerStay TriggerExit", Log(zone).Sequence(), "zone messages");
            Assert.AreEqual("TriggerEnter TriggerStay TriggerExit", Log(faller).Sequence(), "faller messages");
            Assert.IsTrue(Log(zone).triggers[0] == faller.GetComponent(typeof(BoxCollider2D)), "zone sees the faller");
            Assert.IsTrue(Log(faller).triggers[0] == zone.GetComponent(typeof(BoxCollider2D)), "faller sees the zone");
            Assert.AreEqual(0, Log(zone).collisions.Count, "no collision messages");

            Object.DestroyImmediate(zone);
            Object.DestroyImmediate(faller);
        }

        [Test]
        public void ScriptsQueryPointsAndCameraRays()
        {
            GameObject near = Body("Near", Scene.V(0, 0, 1), false, new Vector2(2, 2));
            GameObject far = Body("Far", Scene.V(0.5f, 0, 5), false, new Vector2(2, 2));
            Collider2D nearCollider = (Collider2D)near.GetComponent(typeof(BoxCollider2D));
            Collider2D farCollider = (Collider2D)far.GetComponent(typeof(BoxCollider2D));

            Collider2D first = Physics2D.OverlapPoint(new Vector2(0.2f, 0), -1);
            Assert.IsTrue(first == nearCollider, "nearest first: " + (first == null ? "null" : first.name));
            Collider2D[] all = Physics2D.OverlapPointAll(new Vector2(0.2f, 0), -1);
            Assert.AreEqual(2, all.Length, "both");
            Assert.IsTrue(all[0] == nearCollider && all[1] == farCollider, "by depth");
            Assert.IsTrue(Physics2D.OverlapPoint(new Vector2(30, 0), -1) == null, "nothing there");
            Assert.IsTrue(nearCollider.attachedRigidbody == null, "on the ground body");

            RaycastHit2D[] hits = new RaycastHit2D[1];
            Ray fromBehind = new Ray(Scene.V(0.2f, 0, 10), Scene.V(0, 0, -1));
            Assert.AreEqual(1, Physics2D.GetRayIntersectionNonAlloc(fromBehind, hits, float.PositiveInfinity, -1),
                            "one slot");
            Assert.IsTrue(hits[0].collider == farCollider, "the ray meets z = 5 first");
            Assert.AreEqual(5.0f, Carried<float>(hits[0], "m_Distance"), "distance to the plane");

            Physics2D.velocityIterations = 0; // stored as 1, never below
            Physics2D.velocityIterations = 8; // the settings' default again
            Object.DestroyImmediate(near);
            Object.DestroyImmediate(far);
        }

        [Test]
        public void SlantedRayHitsEachPlaneWithItsPointNormalAndFraction()
        {
            // The ray leaves (-4, 0) at depth -4 going +x and +z at 45 degrees: it meets the plane
            // z = 0 at x = 0 and z = 2 at x = 2. "Beyond" lies on its 2D path at z = 2 but the ray
            // is at x = 2 in that plane, so it is crossed in 2D and still missed.
            GameObject first = Body("First", Scene.V(0, 0, 0), false, new Vector2(2, 2));
            GameObject second = Body("Second", Scene.V(2, 0, 2), true, new Vector2(1, 1));
            GameObject beyond = Body("Beyond", Scene.V(5, 0, 2), false, new Vector2(1, 1));
            Ray ray = new Ray(Scene.V(-4, 0, -4), Scene.V(1, 0, 1));
            float root2 = (float)System.Math.Sqrt(2.0);

            RaycastHit2D[] hits = new RaycastHit2D[4];
            Assert.AreEqual(2, Physics2D.GetRayIntersectionNonAlloc(ray, hits, 20.0f, -1), "hits");
            Assert.IsTrue(hits[0].collider == first.GetComponent(typeof(BoxCollider2D)), "nearer plane first");
            Assert.IsTrue(hits[1].collider == second.GetComponent(typeof(BoxCollider2D)), "then z = 2");
            Assert.IsTrue(hits[2].collider == null, "elements after the count untouched");
            float[,] expected = { { 0, 0, -1, 0, 4 * root2 / 20 }, { 2, 0, -1, 0, 6 * root2 / 20 } };
            for (int i = 0; i < 2; ++i)
            {
                string what = "hit " + i;
                MathCheck.Near(expected[i, 0], Carried<Vector2>(hits[i], "m_Point").x, 1e-4f, what + " point.x");
                MathCheck.Near(expected[i, 1], Carried<Vector2>(hits[i], "m_Point").y, 1e-4f, what + " point.y");
                MathCheck.Near(expected[i, 2], Carried<Vector2>(hits[i], "m_Normal").x, 1e-4f, what + " normal.x");
                MathCheck.Near(expected[i, 3], Carried<Vector2>(hits[i], "m_Normal").y, 1e-4f, what + " normal.y");
                MathCheck.Near(expected[i, 4], Carried<float>(hits[i], "m_Fraction"), 1e-5f, what + " fraction of the distance");
            }
            Assert.IsTrue(hits[0].rigidbody == null, "the first is on the ground body");
            Assert.IsTrue(hits[1].rigidbody == second.GetComponent(typeof(Rigidbody2D)), "the second's own body");
            Assert.IsTrue(hits[3].rigidbody == null, "an empty hit has no rigidbody");

            RaycastHit2D[] one = new RaycastHit2D[1];
            Assert.AreEqual(1, Physics2D.GetRayIntersectionNonAlloc(ray, one, 20.0f, -1), "never past the end");
            Assert.IsTrue(one[0].collider == hits[0].collider, "the first of them");
            Assert.AreEqual(0, Physics2D.GetRayIntersectionNonAlloc(ray, new RaycastHit2D[0], 20.0f, -1), "empty");
            Assert.AreEqual(0, Physics2D.GetRayIntersectionNonAlloc(ray, null, 20.0f, -1), "null results");
            Assert.AreEqual(1, Physics2D.GetRayIntersectionNonAlloc(ray, hits, 6.0f, -1), "z = 2 out of reach");

            Object.DestroyImmediate(first);
            Object.DestroyImmediate(second);
            Object.DestroyImmediate(beyond);
        }

        [Test]
        public void BoxCentreAndSizeSetFromAScriptChangeWhatItHolds()
        {
            GameObject gameObject = Body("Box", Scene.V(0, 0, 0), false, new Vector2(1, 1));
            BoxCollider2D box = (BoxCollider2D)gameObject.GetComponent(typeof(BoxCollider2D));
            Vector2 edge = new Vector2(0.8f, 0);
            Assert.IsTrue(Physics2D.OverlapPoint(edge, -1) == null, "outside the unit box");
            box.size = new Vector2(2, 2);
            Assert.IsTrue(Physics2D.OverlapPoint(edge, -1) == box, "inside once it is wider");
            box.center = new Vector2(3, 0);
            Assert.IsTrue(Physics2D.OverlapPoint(edge, -1) == null, "moved away");
            Assert.IsTrue(Physics2D.OverlapPoint(new Vector2(3.8f, 0), -1) == box, "around its new centre");
            box.center = new Vector2(0, 0);
            box.size = new Vector2(0, -3); // kept as a box too small for the world, never a degenerate one
            Assert.IsTrue(Physics2D.OverlapPoint(new Vector2(0, 0), -1) == null, "too small to hold anything");
            box.size = new Vector2(2, 2);
            Assert.IsTrue(Physics2D.OverlapPoint(edge, -1) == box, "a real box again");
            Assert.AreEqual(0, Physics2D.OverlapPointAll(new Vector2(30, 0), -1).Length, "empty, not null");

            box.isTrigger = true;
            Assert.IsTrue(Physics2D.OverlapPoint(new Vector2(0, 0), -1) == box, "a trigger is still found");
            Object.DestroyImmediate(gameObject);
            MathCheck.Throws<System.NullReferenceException>(() => box.size = new Vector2(1, 1), "destroyed box");
            MathCheck.Throws<System.NullReferenceException>(() => box.isTrigger = false, "destroyed collider");
        }
    }
}
