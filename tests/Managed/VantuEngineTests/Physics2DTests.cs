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
            Assert.AreEqual(5.0f, hits[0].distance, "distance to the plane");

            Physics2D.velocityIterations = 0; // stored as 1, never below
            Object.DestroyImmediate(near);
            Object.DestroyImmediate(far);
        }
    }
}
