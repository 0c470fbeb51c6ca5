using System;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests
{
    public class RendererTests
    {
        private static MeshRenderer NewRenderer(string name)
        {
            GameObject go = new GameObject(name);
            go.AddComponent<MeshFilter>();
            return go.AddComponent<MeshRenderer>();
        }

        [Test]
        public void SharedMaterialsAreTheMaterialsThemselves()
        {
            MeshRenderer renderer = NewRenderer("shared");
            Material a = TestPlatform.NewMaterial("a"), b = TestPlatform.NewMaterial("b"), c = TestPlatform.NewMaterial("c");
            Assert.IsTrue(renderer.sharedMaterial == null, "none yet");
            renderer.sharedMaterials = new Material[0];
            Assert.IsTrue(renderer.sharedMaterial == null, "no slots, no material");
            renderer.sharedMaterial = a;
            Assert.AreEqual(1, renderer.sharedMaterials.Length, "one slot made");
            renderer.material = b;
            Assert.IsTrue(renderer.sharedMaterial == b, "the setter makes no copy");

            renderer.sharedMaterials = new Material[] { a, b, c };
            renderer.sharedMaterial = c;
            Material[] slots = renderer.sharedMaterials;
            Assert.AreEqual(3, slots.Length, "three slots kept");
            Assert.IsTrue(slots[0] == c && slots[1] == b && slots[2] == c, "only the first replaced");

            Object.DestroyImmediate(b);
            slots = renderer.sharedMaterials;
            Assert.IsTrue(slots[1] == null && slots[2] == c, "a destroyed material reads as null");

            renderer.materials = new Material[0];
            Assert.AreEqual(0, renderer.sharedMaterials.Length, "an empty array leaves no slots");
            Assert.AreEqual("System.NullReferenceException:material array is null",
                            Scene.Throws(() => renderer.sharedMaterials = null), "null array");
            Assert.AreEqual("System.NullReferenceException:material array is null",
                            Scene.Throws(() => renderer.materials = null), "null array, own copies");
            Object.DestroyImmediate(renderer.gameObject);
        }

        [Test]
        public void MaterialGivesTheRendererItsOwnCopyOnce()
        {
            MeshRenderer renderer = NewRenderer("own");
            Material shared = TestPlatform.NewMaterial("wood");
            renderer.sharedMaterials = new Material[] { shared, shared };
            Material own = renderer.material;
            Assert.IsTrue(own != shared, "a copy");
            Assert.AreEqual("wood (Instance)", own.name, "named after its source");
            Assert.IsTrue(renderer.material == own, "the same copy the second time");
            Assert.IsTrue(renderer.sharedMaterial == own, "the copy sits in the first slot");
            Assert.IsTrue(renderer.sharedMaterials[1] == shared, "the second slot still shared");

            Material[] all = renderer.materials;
            Assert.AreEqual(2, all.Length, "one a slot");
            Assert.IsTrue(all[0] == own && all[1] != shared, "each slot its own copy");
            Assert.IsTrue(renderer.sharedMaterials[1] == all[1], "stored back");
            Object.DestroyImmediate(renderer.gameObject);
        }

        [Test]
        public void EnabledShadowsAndSorting()
        {
            MeshRenderer renderer = NewRenderer("state");
            Assert.IsTrue(renderer.enabled, "enabled by default");
            renderer.enabled = false;
            Assert.IsTrue(!renderer.enabled, "off");
            renderer.enabled = true;
            renderer.castShadows = false;
            renderer.receiveShadows = false;
            renderer.sortingLayerID = 0;
            renderer.sortingOrder = 12;
            Assert.AreEqual(12, renderer.sortingOrder, "order");
            renderer.sortingOrder = 70000;
            Assert.AreEqual(4464, renderer.sortingOrder, "16 bits");
            renderer.sortingOrder = 40000;
            Assert.AreEqual(-25536, renderer.sortingOrder, "signed");

            Object.DestroyImmediate(renderer.gameObject);
            Assert.AreEqual("System.NullReferenceException:", Scene.Throws(() => { bool on = renderer.enabled; }),
                            "a destroyed renderer raises");
        }
    }
}
