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

        [Test]
        public void SkinnedMeshRenderersTakeBonesMeshesBoundsAndWeights()
        {
            GameObject go = new GameObject("skinned");
            SkinnedMeshRenderer skinned = go.AddComponent<SkinnedMeshRenderer>();
            Transform a = new GameObject("bone a").transform, b = new GameObject("bone b").transform;
            a.parent = go.transform;
            b.parent = a;
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
            mesh.triangles = new[] { 0, 1, 2 };
            BoneWeight weight = new BoneWeight();
            weight.boneIndex0 = 1;
            weight.weight0 = 1;
            mesh.boneWeights = new[] { weight, weight, weight };
            mesh.bindposes = new[] { Matrix4x4.identity, Matrix4x4.identity };
            Mesh baked = new Mesh();
            try
            {
                Assert.AreEqual(0, skinned.bones.Length, "no bones yet");
                skinned.bones = new[] { a, null, b };
                Transform[] bones = skinned.bones;
                Assert.IsTrue(bones.Length == 3 && bones[0] == a && bones[1] == null && bones[2] == b, "the bones as given");
                skinned.rootBone = a;
                Assert.IsTrue(skinned.rootBone == a, "root bone");
                skinned.quality = SkinQuality.Bone2;
                Assert.AreEqual(SkinQuality.Bone2, skinned.quality, "quality");
                skinned.sharedMesh = mesh;
                Assert.IsTrue(skinned.sharedMesh == mesh, "mesh");
                skinned.updateWhenOffscreen = true;
                Assert.IsTrue(skinned.updateWhenOffscreen, "update when off screen");
                skinned.updateWhenOffscreen = false;
                Bounds bounds = new Bounds(new Vector3(1, 2, 3), new Vector3(2, 4, 6));
                skinned.localBounds = bounds;
                Assert.AreEqual(bounds, skinned.localBounds, "stored bounds while not updated off screen");

                skinned.bones = new[] { a, b };
                b.localPosition = new Vector3(0, 0, 5);
                skinned.BakeMesh(baked);
                Vector3[] pose = baked.vertices;
                Assert.AreEqual(3, pose.Length, "the pose has the mesh's vertices");
                Assert.IsTrue(Mathf.Abs(pose[1].z - 5) < 1e-4f, "moved with its bone: " + pose[1]);
                Assert.AreEqual("System.NullReferenceException:", Scene.Throws(() => skinned.BakeMesh(null)), "baking into no mesh");

                // The mesh has no blend shapes: every index is past the count.
                Assert.AreEqual(0f, skinned.GetBlendShapeWeight(3), "a weight past the count reads 0");
                string logged = RenderingAssets.Logged(() => skinned.SetBlendShapeWeight(0, 0.5f));
                Assert.IsTrue(logged.Contains("Array index (0) is out of bounds (size=0)"), "out of range: " + logged);
                Assert.AreEqual(0f, skinned.GetBlendShapeWeight(0), "unchanged");

                skinned.bones = null;
                Assert.AreEqual(0, skinned.bones.Length, "a null array clears the bones");
                Object.DestroyImmediate(b.gameObject);
                skinned.sharedMesh = null;
                Assert.IsTrue(skinned.sharedMesh == null, "no mesh");

                TextMesh text = new GameObject("text").AddComponent<TextMesh>();
                text.text = "hello";
                text.text = "hello";
                text.text = null;
                Object.DestroyImmediate(text.gameObject);
                Assert.AreEqual("System.NullReferenceException:", Scene.Throws(() => text.text = "gone"), "a destroyed text mesh raises");
            }
            finally
            {
                Object.DestroyImmediate(go);
                Object.DestroyImmediate(mesh);
                Object.DestroyImmediate(baked);
            }
        }
    }
}
