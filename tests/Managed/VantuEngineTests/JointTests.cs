using VantuEngine;
using VantuTests.Fixtures;

namespace VantuTests
{
    public class JointTests
    {
        [Test]
        public void AnAddedHingeJointIsTheGameObjectsHingeAndHoldsItsBody()
        {
            GameObject box = new GameObject("Hinged");
            box.transform.position = Scene.V(0, 3, 0);
            box.AddComponent(typeof(BoxCollider));
            HingeJoint hinge = (HingeJoint)box.AddComponent(typeof(HingeJoint));
            Assert.IsTrue(hinge != null, "a hinge joint");
            Assert.IsTrue(box.GetComponent(typeof(Rigidbody)) != null, "its rigidbody came with it");
            Assert.IsTrue(box.hingeJoint == hinge, "the game object's hinge joint");
            Assert.IsTrue(box.GetComponent(typeof(Joint)) == hinge, "found as a joint");
            GameObject plain = new GameObject("Plain");
            Assert.IsTrue(plain.hingeJoint == null, "none without one");

            // The anchor at the body's centre, tied to the world: the body does not fall.
            TestPlatform.StepPhysics(30);
            MathCheck.Near(3.0f, box.transform.position.y, 0.05f, "held in place");

            Object.DestroyImmediate(hinge);
            Assert.IsTrue(box.hingeJoint == null, "gone once destroyed");
            TestPlatform.StepPhysics(30);
            Assert.IsTrue(box.transform.position.y < 2.5f, "falls once released");
            Object.DestroyImmediate(box);
            Object.DestroyImmediate(plain);
        }

        [Test]
        public void NullAndDestroyedReceiversRaiseForTheHingeJoint()
        {
            GameObject destroyed = new GameObject("Gone");
            Object.DestroyImmediate(destroyed);
            GameObject nothing = null;
            foreach (GameObject each in new GameObject[] { destroyed, nothing })
                MathCheck.Throws<System.NullReferenceException>(() => { HingeJoint h = each.hingeJoint; },
                                                                 each == null && (object)each == null ? "null" : "destroyed");
        }
    }
}
