using System;
using VantuEngine;
using VantuTests.Fixtures;

namespace VantuTests
{
    public class ObjectModelTests
    {
        [Test]
        public void ConstructorsNameTheObjectAndAddComponentsInOrder()
        {
            GameObject plain = new GameObject();
            Assert.AreEqual("New Game Object", plain.name, "default name");
            Assert.IsTrue(plain.transform != null, "a transform");
            GameObject both = new GameObject("Both", typeof(Receiver), typeof(OtherReceiver));
            Component[] components = both.GetComponents(typeof(Component));
            Assert.AreEqual(3, components.Length, "transform and two scripts");
            Assert.IsTrue(components[1] is Receiver && components[2] is OtherReceiver, "in the order given");
            Assert.AreEqual("Both (VantuEngine.GameObject)", both.ToString(), "text form");
            Assert.AreEqual("Both (VantuTests.Fixtures.Receiver)", components[1].ToString(), "script text form");
            both.name = "Renamed";
            Assert.AreEqual("Renamed", components[1].name, "a component answers with its game object's name");
            DestroyImmediate(plain, both);
        }

        [Test]
        public void DestroyedObjectsCompareAsNullAndKeepTheirID()
        {
            GameObject gameObject = new GameObject("Doomed");
            Transform transform = gameObject.transform;
            int id = gameObject.GetInstanceID();
            VantuEngine.Object.Destroy(gameObject);
            Assert.IsTrue(gameObject != null, "Destroy is deferred");
            VantuEngine.Object.DestroyImmediate(gameObject);
            Assert.IsTrue(gameObject == null && transform == null, "destroyed");
            Assert.IsTrue(!gameObject, "converts to false");
            Assert.IsTrue(gameObject.Equals("text") && gameObject.Equals(transform), "equals null and other dead");
            Assert.AreEqual(id, gameObject.GetInstanceID(), "instance ID");
            Assert.AreEqual(id, gameObject.GetHashCode(), "hash");
            Assert.AreEqual("null", gameObject.ToString(), "text form");
            // Nothing happens for null or dead objects.
            VantuEngine.Object.Destroy(null);
            VantuEngine.Object.DestroyImmediate(null);
            VantuEngine.Object.DestroyImmediate(gameObject);
            VantuEngine.Object.DontDestroyOnLoad(gameObject);
        }

        [Test]
        public void OneLiveObjectHasOneWrapperAndEqualIDsCompareEqual()
        {
            GameObject gameObject = new GameObject("Same");
            Assert.IsTrue(object.ReferenceEquals(gameObject.transform, gameObject.transform), "same transform wrapper");
            Assert.IsTrue(object.ReferenceEquals(gameObject.transform.gameObject, gameObject), "back to the object");
            GameObject twin = Scene.Unbound<GameObject>(gameObject.GetInstanceID());
            Assert.IsTrue(twin == gameObject && !object.ReferenceEquals(twin, gameObject), "equal by instance ID");
            // Resolved through the instance ID: the binding works on it.
            Assert.AreEqual("Same", twin.name, "through the ID");
            DestroyImmediate(gameObject);
        }

        [Test]
        public void ReceiversThatAreNullDestroyedOrOfAnotherClassRaise()
        {
            GameObject live = new GameObject("Live");
            GameObject dead = new GameObject("Dead");
            Transform deadTransform = dead.transform;
            VantuEngine.Object.DestroyImmediate(dead);
            Transform nullTransform = null;
            GameObject nullObject = null;
            // A transform wrapper whose ID names a game object.
            Transform wrongClass = Scene.Unbound<Transform>(live.GetInstanceID());
            Transform[] receivers = { nullTransform, deadTransform, wrongClass };
            foreach (Transform t in receivers)
            {
                Transform receiver = t;
                Action[] shapes =
                {
                    () => { int n = receiver.childCount; },                       // instance
                    () => { Vector3 p = receiver.position; },                     // INTERNAL_get_
                    () => { receiver.localScale = Scene.V(1, 1, 1); },            // INTERNAL_set_
                    () => receiver.TransformPoint(Scene.V(0, 0, 0)),              // INTERNAL_CALL_
                    () => receiver.GetChild(0),                                   // instance with an index
                };
                for (int i = 0; i < shapes.Length; i++)
                {
                    string thrown = Scene.Throws(shapes[i]);
                    Assert.IsTrue(thrown.StartsWith("System.NullReferenceException"), "shape " + i + ": " + thrown);
                }
            }
            Assert.IsTrue(Scene.Throws(() => { string n = nullObject.name; }).StartsWith("System.NullReferenceException"),
                          "null game object");
            Assert.AreEqual("System.NullReferenceException:", Scene.Throws(() => { string n = dead.tag; }),
                            "an empty message from native code");
            // Static bindings: a null reference is refused in managed code, a dead object natively.
            Assert.IsTrue(Scene.Throws(() => VantuEngine.Object.Instantiate(null)).StartsWith("System.ArgumentException"),
                          "null source");
            Quaternion rotation = live.transform.rotation;
            Assert.IsTrue(Scene.Throws(() => VantuEngine.Object.Instantiate(deadTransform, Scene.V(0, 0, 0), rotation))
                              .StartsWith("System.NullReferenceException"), "dead source");
            DestroyImmediate(live);
        }

        [Test]
        public void InstantiateClonesTheHierarchyAndPlacesTheClone()
        {
            GameObject root = Scene.Make("Root", null);
            GameObject child = Scene.Make("Child", root);
            child.AddComponent<Receiver>();
            child.transform.localPosition = Scene.V(1, 0, 0);
            GameObject clone = (GameObject)VantuEngine.Object.Instantiate(root);
            Assert.AreEqual("Root(Clone)", clone.name, "clone name");
            Assert.AreEqual(1, clone.transform.childCount, "child copied");
            Transform clonedChild = clone.transform.GetChild(0);
            Assert.AreEqual("Child", clonedChild.name, "child name");
            Receiver copy = clonedChild.GetComponent<Receiver>();
            Assert.IsTrue(copy != null && copy != child.GetComponent<Receiver>(), "a script of its own");
            Quaternion turned = root.transform.rotation;
            turned.y = 0.7071068f;
            turned.w = 0.7071068f;
            GameObject placed = (GameObject)VantuEngine.Object.Instantiate(root, Scene.V(0, 5, 0), turned);
            Assert.IsTrue(Scene.Near(Scene.V(0, 5, 0), placed.transform.position), "placed");
            Assert.IsTrue(Scene.Near(turned, placed.transform.rotation), "turned");
            // The child moved with its root: (1, 0, 0) turned 90 degrees about y.
            Assert.IsTrue(Scene.Near(Scene.V(0, 5, -1), placed.transform.GetChild(0).position), "child placed");
            // Cloning a component clones its game object.
            Receiver componentClone = (Receiver)VantuEngine.Object.Instantiate(copy);
            Assert.IsTrue(componentClone.gameObject != clonedChild.gameObject, "a new game object");
            DestroyImmediate(root, clone, placed, componentClone.gameObject);
        }

        [Test]
        public void ComponentsByTypeByNameAndThroughTheHierarchy()
        {
            GameObject root = Scene.Make("Root", null);
            GameObject middle = Scene.Make("Middle", root);
            GameObject leaf = Scene.Make("Leaf", middle);
            Receiver onLeaf = leaf.AddComponent<Receiver>();
            Assert.IsTrue(root.GetComponentInChildren<Receiver>() == onLeaf, "an active grandchild");
            Assert.IsTrue(leaf.GetComponent(typeof(Receiver)) == onLeaf && leaf.GetComponent("Receiver") == onLeaf,
                          "by type and by name");
            Assert.IsTrue(leaf.GetComponent("Transform") == leaf.transform, "an engine class by name");
            Assert.IsTrue(onLeaf.GetComponent<Transform>() == leaf.transform, "from a component");
            Assert.AreEqual(typeof(Receiver[]), leaf.GetComponents<Receiver>().GetType(), "typed array");
            Assert.AreEqual(typeof(Component[]), leaf.GetComponents(typeof(Receiver)).GetType(), "component array");
            Assert.AreEqual(typeof(Receiver[]), onLeaf.GetComponents<Receiver>().GetType(), "typed from a component");
            Assert.IsTrue(leaf.rigidbody == null && onLeaf.camera == null && leaf.networkView == null,
                          "no such components");
            Assert.AreEqual("System.ArgumentException:Type cannot be null.",
                            Scene.Throws(() => leaf.GetComponent((Type)null)), "null type");

            Receiver onRoot = root.AddComponent<Receiver>();
            middle.SetActive(false);
            Assert.IsTrue(leaf.GetComponentInParent<Receiver>() == onRoot, "past the inactive parent");
            Assert.IsTrue(root.GetComponentInChildren<OtherReceiver>() == null, "nothing");
            root.GetComponent<Receiver>().enabled = false;
            Assert.IsTrue(root.GetComponentInChildren<Receiver>() == onRoot, "its own even when disabled");
            DestroyImmediate(onRoot);
            Assert.IsTrue(root.GetComponentInChildren<Receiver>() == null, "an inactive child yields nothing");
            DestroyImmediate(root);
        }

        [Test]
        public void AddComponentByNameAndItsRefusals()
        {
            GameObject gameObject = new GameObject("Adder");
            // By name once the script has its asset (made by the first add by type).
            VantuEngine.Object.DestroyImmediate(gameObject.AddComponent<Receiver>());
            Assert.IsTrue(gameObject.AddComponent("Receiver") is Receiver, "a script by name");
            Assert.IsTrue(gameObject.AddComponent("NoSuchClass") == null, "unknown class");
            Assert.IsTrue(gameObject.AddComponent("VantuEngine.Transform") == null, "a second transform");
            Assert.IsTrue(gameObject.AddComponent((Type)null) == null, "null type");
            Assert.IsTrue(gameObject.AddComponent(typeof(PlainTypes.Receiver)) == null,
                          "a plain type is no script of the same name");
            Assert.AreEqual(2, gameObject.GetComponents<Component>().Length, "transform and script");
            DestroyImmediate(gameObject);
        }

        [Test]
        public void ScriptAttributesShapeWhatIsAdded()
        {
            GameObject gameObject = new GameObject("Attributes");
            Assert.IsTrue(gameObject.AddComponent<NeedsCounting>() != null, "added");
            Assert.IsTrue(gameObject.GetComponent<CountingUpdateScript>() != null, "with the component it requires");
            Assert.IsTrue(gameObject.AddComponent<OnlyOne>() != null, "the first");
            Assert.IsTrue(gameObject.AddComponent<OnlyOne>() == null, "not a second");
            Assert.AreEqual(1, gameObject.GetComponents<OnlyOne>().Length, "one");
            DestroyImmediate(gameObject);
        }

        [Test]
        public void MessagesReachScriptsOfActiveObjects()
        {
            GameObject root = Scene.Make("Root", null);
            GameObject child = Scene.Make("Child", root);
            Receiver top = root.AddComponent<Receiver>();
            Receiver below = child.AddComponent<Receiver>();
            OtherReceiver other = child.AddComponent<OtherReceiver>();
            root.SendMessage("Ping", 1);
            child.SendMessageUpwards("Pong");
            root.BroadcastMessage("Ping", "b");
            top.BroadcastMessage("Nobody", SendMessageOptions.RequireReceiver);
            Assert.AreEqual("Ping(1)PongPing(b)", top.received, "root");
            Assert.AreEqual("PongPing(b)", below.received, "child");
            Assert.AreEqual("Other", other.received, "another script with the method");
            root.SetActive(false);
            root.SendMessage("Ping", 2);
            Assert.AreEqual("Ping(1)PongPing(b)", top.received, "inactive: nothing");
            DestroyImmediate(root);
        }

        [Test]
        public void TagsLayersAndActivation()
        {
            GameObject parent = Scene.Make("Tagged", null);
            GameObject child = Scene.Make("Child", parent);
            Assert.AreEqual("Untagged", parent.tag, "default tag");
            parent.tag = "Player";
            Assert.IsTrue(parent.CompareTag("Player") && !parent.CompareTag("Untagged"), "compare");
            Assert.AreEqual("Player", parent.transform.tag, "through a component");
            Assert.IsTrue(GameObject.FindGameObjectWithTag("Player") == parent, "found by tag");
            Assert.AreEqual(1, GameObject.FindGameObjectsWithTag("Player").Length, "all with the tag");
            GameObject[] none = GameObject.FindGameObjectsWithTag("Respawn");
            Assert.IsTrue(none != null && none.Length == 0, "empty, not null");
            Assert.IsTrue(GameObject.FindWithTag("Untagged") == null, "the untagged tag finds nothing");
            Assert.AreEqual("VantuEngine.VantuException:Tag: Nope is not defined!",
                            Scene.Throws(() => parent.tag = "Nope"), "undefined tag");
            Assert.AreEqual("VantuEngine.VantuException:Tag: Nope is not defined!",
                            Scene.Throws(() => GameObject.FindGameObjectsWithTag("Nope")), "undefined search");
            // A name longer than any fixed copy would hold stays whole in the message, by every tag call.
            string longName = new string('x', 2000) + "\u00e9";
            string longMessage = "VantuEngine.VantuException:Tag: " + longName + " is not defined!";
            Assert.AreEqual(longMessage, Scene.Throws(() => GameObject.FindGameObjectWithTag(longName)), "long search");
            Assert.AreEqual(longMessage, Scene.Throws(() => parent.CompareTag(longName)), "long compare");
            Assert.AreEqual(longMessage, Scene.Throws(() => parent.transform.tag = longName), "long component tag");
            Assert.AreEqual("Player", parent.tag, "a refused tag leaves the tag");

            parent.layer = 5;
            parent.layer = 32;
            Assert.AreEqual(5, parent.layer, "out of range keeps the layer");

            parent.active = false;
            Assert.IsTrue(child.activeSelf && !child.activeInHierarchy && !child.active, "inactive parent");
            Assert.IsTrue(GameObject.FindGameObjectWithTag("Player") == null, "inactive objects are not found");
            parent.SetActiveRecursively(true);
            Assert.IsTrue(parent.activeInHierarchy && child.activeInHierarchy, "active again");
            Assert.IsTrue(!parent.isStatic, "no static flags");
            DestroyImmediate(parent);
        }

        [Test]
        public void FindByPathAndByType()
        {
            GameObject root = Scene.Make("FindRoot", null);
            GameObject child = Scene.Make("Inner", root);
            Assert.IsTrue(GameObject.Find("FindRoot/Inner") == child && GameObject.Find("/FindRoot") == root, "paths");
            Assert.IsTrue(GameObject.Find("Nowhere") == null, "nothing");
            Receiver script = child.AddComponent<Receiver>();
            Receiver[] typed = VantuEngine.Object.FindObjectsOfType<Receiver>();
            VantuEngine.Object[] plain = VantuEngine.Object.FindObjectsOfType(typeof(Receiver));
            Assert.AreEqual(plain.Length, typed.Length, "same length");
            Assert.IsTrue(Array.IndexOf(typed, script) >= 0, "found");
            Assert.IsTrue(VantuEngine.Object.FindObjectOfType(typeof(Receiver)) != null, "one");
            Assert.IsTrue(VantuEngine.Object.FindObjectsOfType(typeof(string)) == null, "not an engine type");
            DestroyImmediate(root);
            Assert.IsTrue(Array.IndexOf(VantuEngine.Object.FindObjectsOfType<Receiver>(), script) < 0, "gone");
        }

        [Test]
        public void BehavioursAndCoroutinesOnInactiveObjects()
        {
            GameObject gameObject = new GameObject("Behaviours");
            Receiver script = gameObject.AddComponent<Receiver>();
            Assert.IsTrue(script.enabled, "enabled");
            script.enabled = false;
            Assert.IsTrue(!script.enabled, "disabled");
            gameObject.SetActive(false);
            Assert.IsTrue(script.StartCoroutine(Steps()) == null, "not started on an inactive object");
            Assert.IsTrue(Scene.Throws(() => script.StartCoroutine((System.Collections.IEnumerator)null))
                              .StartsWith("System.NullReferenceException"), "null routine");
            DestroyImmediate(gameObject);
        }

        [Test]
        public void OtherThreadsAreRefused()
        {
            Transform transform = new GameObject("MainThreadOnly").transform;
            string fromThread = null;
            System.Threading.Thread worker = new System.Threading.Thread(
                () => fromThread = Scene.Throws(() => { Vector3 p = transform.position; }));
            worker.Start();
            worker.Join();
            Assert.AreEqual("System.InvalidOperationException:INTERNAL_get_position can only be called from the main thread.",
                            fromThread, "refused");
            VantuEngine.Object.DestroyImmediate(transform.gameObject);
        }

        private static System.Collections.IEnumerator Steps()
        {
            yield return null;
        }

        private static void DestroyImmediate(params VantuEngine.Object[] objects)
        {
            foreach (VantuEngine.Object o in objects)
                VantuEngine.Object.DestroyImmediate(o);
        }
    }
}
