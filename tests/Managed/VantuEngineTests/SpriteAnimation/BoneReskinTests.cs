using System;
using System.Collections.Generic;
using Glidebone;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;
using EventType = Glidebone.TriggerFrameBone.TRIGGER_EVENT_TYPE;

namespace VantuTests
{
    // Texture and material replacement on a character, the quad sprite, and bone colliders.
    public class BoneReskinTests
    {
        // Two textures of one atlas drawn by material A, one of a second atlas drawn by material B.
        private static AtlasAsset Atlas(string name, Material material, params string[] keys)
        {
            AtlasAsset atlas = ScriptableObject.CreateInstance<AtlasAsset>();
            atlas.name = name;
            atlas.material = material;
            for (int i = 0; i < keys.Length; i++)
            {
                atlas.textureKeys.Add(keys[i]);
                atlas.textureNames.Add(keys[i] + " name");
                atlas.textureSizes.Add(new Vector2(2f + 2f * i, 2f));
                atlas.defaultPivots.Add(new Vector2(0.5f, 0f));
                atlas.uvRects.Add(new Rect(0.5f * i, 0f, 0.5f, 1f));
            }
            return atlas;
        }

        // A record for bone 0 that shows a texture: material, texture and corners, authored so.
        private static TriggerFrameBone Shows(AtlasAsset atlas, string key, int material)
        {
            TriggerFrameBone e = Character.Entry(0, EventType.Material, EventType.QuadAndTexture, EventType.QuadOnly);
            int i = atlas.GetTextureIndex(key);
            Rect r = atlas.uvRects[i];
            e.authoredAtlas = atlas;
            e.authoredTextureKey = key;
            e.authoredMaterialIndex = material;
            e.authoredUVRect = new float[] { r.x, r.y, r.width, r.height };
            e.Restore();
            return e;
        }

        [Test]
        public void ReplacingATextureRewritesTheMatchingFramesAndRestoreUndoesIt()
        {
            using (Character c = new Character(1).Ready())
            {
                AtlasAsset body = Atlas("body", c.materials[0], "arm", "fist");
                AtlasAsset armour = Atlas("armour", c.materials[1], "plate");
                c.animation.atlases = new AtlasAsset[] { body, armour };
                try
                {
                    TriggerFrameBone arm = Shows(body, "arm", 0), fist = Shows(body, "fist", 0);
                    // A frame that only moves the quad: it shows the arm because the frame before set it.
                    TriggerFrameBone moved = Character.Entry(0, EventType.QuadOnly);
                    c.AddTrigger(0, 0, arm);
                    c.AddTrigger(0, 5, fist);
                    c.AddTrigger(1, 0, Shows(body, "arm", 0));
                    c.AddTrigger(0, 8, Shows(body, "arm", 0));
                    c.AddTrigger(0, 9, moved);
                    c.engine.Play("walk");
                    c.animation.TriggerFrameRecord(0);

                    c.animation.ReplaceTexture(0, "bone0", "body", "arm name", "armour", "plate name", 0f, 0f, false);
                    Assert.IsTrue(arm.textureKey == "plate" && arm.materialIndex == 1 && arm.atlas == armour, "the arm frame");
                    Assert.AreEqual("fist", fist.textureKey, "another texture's frame is left");
                    Assert.AreEqual("arm", c.animation.triggerFrames[2].entries[0].textureKey, "another clip's frame is left");
                    // The moving frame shows the arm through the running state, but moves it with the same pivot.
                    Assert.AreEqual("", moved.textureKey, "a frame that moves the quad at the same pivot is left");
                    Assert.AreEqual(2, c.animation.materials.Length, "material B was already the character's");
                    // The replacement shows at once: the quad takes the plate's 2 x 2 pixels, its UVs at 0.
                    Assert.IsTrue(Scene.Near(new Vector3(1f, 1f, 0f), c.animation.mesh.vertices[3]) &&
                                  c.animation.mesh.uv[0] == new Vector2(0f, 1f), "re-applied to the mesh");
                    Material[] drawn = c.root.GetComponent<SkinnedMeshRenderer>().sharedMaterials;
                    Assert.IsTrue(drawn.Length == 1 && drawn[0].name.StartsWith("B"), "drawn with B: " + drawn[0].name);

                    c.animation.RestoreAllTextures(BoneAnimation.AllClips);
                    Assert.IsTrue(arm.textureKey == "arm" && arm.materialIndex == 0 &&
                                  arm.quadCorners[0] == new Vector3(-1f, 1f, 0f), "every entry back to its authored state");

                    Assert.IsTrue(c.animation.ReplaceTexture(0, "bone0", body, "arm", body, "arm", 0.5f, 0f, false), "a new pivot");
                    Assert.IsTrue(moved.textureKey == "arm" && moved.pivotOffset.x == 0.5f && fist.pivotOffset.x == 0f,
                                  "the same texture at a new pivot rewrites the frames that place the quad");
                    c.animation.RestoreAllTextures(0);

                    // By the clip's name; a name that is no clip's logs and changes nothing.
                    Assert.IsTrue(c.animation.ReplaceTexture("walk", "bone0", body, "arm", armour, "plate", 0f, 0f, false) &&
                                  arm.textureKey == "plate", "one bone by the clip's name");
                    Assert.AreEqual(1, Character.Logged(() => c.animation.RestoreAllTextures("no clip")).Count, "restore");
                    Assert.AreEqual("plate", arm.textureKey, "an unknown clip restores nothing");
                    c.animation.RestoreAllTextures("walk");
                    Assert.AreEqual("arm", arm.textureKey, "every bone of the named clip restored");
                    Assert.AreEqual(1, Character.Logged(() => c.animation.ReplaceTextureOnAllBones(
                                           "no clip", "body", "arm name", "armour", "plate name", 0f, 0f, false)).Count, "all bones");
                    Assert.AreEqual(1, Character.Logged(() => c.animation.ReplaceTexture(
                                           "no clip", "bone0", body, "arm", armour, "plate", 0f, 0f, false)).Count, "one bone");
                    Assert.AreEqual("arm", arm.textureKey, "an unknown clip replaces nothing");
                    c.animation.ReplaceTextureOnAllBones("walk", "body", "arm name", "armour", "plate name", 0f, 0f, false);
                    Assert.AreEqual("plate", arm.textureKey, "every bone by the clip's name");
                    c.animation.RestoreAllTextures(0);

                    List<string> log = Character.Logged(() => c.animation.ReplaceTexture(0, "bone0", "body", "nothing", "armour",
                                                                                         "plate name", 0f, 0f, true));
                    Assert.AreEqual(2, log.Count, "an unknown texture name: its own error and the replacement's");
                    log = Character.Logged(() => c.animation.ReplaceTexture(0, "nobody", "body", "arm name", "armour",
                                                                           "plate name", 0f, 0f, true));
                    Assert.IsTrue(log.Count == 1 && arm.textureKey == "arm", "an unknown bone changes nothing");
                }
                finally
                {
                    Object.DestroyImmediate(body);
                    Object.DestroyImmediate(armour);
                }
            }
        }

        [Test]
        public void TheFormsWithoutAPivotTakeTheTargetsDefaultPivot()
        {
            using (Character c = new Character(1).Ready())
            {
                AtlasAsset body = Atlas("body", c.materials[0], "arm");
                AtlasAsset armour = Atlas("armour", c.materials[1], "plate");
                c.animation.atlases = new AtlasAsset[] { body, armour };
                try
                {
                    TriggerFrameBone arm = Shows(body, "arm", 0);
                    c.AddTrigger(0, 0, arm);
                    c.engine.Play("walk");
                    var forms = new Dictionary<string, Action> {
                        { "by names, clip by name", () => c.animation.ReplaceTexture("walk", "bone0", "body", "arm name", "armour", "plate name") },
                        { "by names, every bone", () => c.animation.ReplaceTextureOnAllBones(0, "body", "arm name", "armour", "plate name") },
                        { "by names, every bone, clip by name", () => c.animation.ReplaceTextureOnAllBones("walk", "body", "arm name", "armour", "plate name") },
                        { "by atlases", () => c.animation.ReplaceTexture(0, "bone0", body, "arm", armour, "plate") },
                        { "by atlases, clip by name", () => c.animation.ReplaceTexture("walk", "bone0", body, "arm", armour, "plate") },
                    };
                    foreach (KeyValuePair<string, Action> form in forms)
                    {
                        form.Value();
                        Assert.IsTrue(arm.textureKey == "plate" && arm.pivotOffset == new Vector2(0.5f, 0f),
                                      form.Key + ": " + arm.textureKey + " at " + arm.pivotOffset);
                        c.animation.RestoreAllTextures(BoneAnimation.AllClips);
                    }
                }
                finally
                {
                    Object.DestroyImmediate(body);
                    Object.DestroyImmediate(armour);
                }
            }
        }

        [Test]
        public void AMaterialAddedByAReplacementIsAddedOnce()
        {
            using (Character c = new Character(1).Ready())
            {
                Material outside = new Material(RenderingAssets.SpriteShader("Test/Bone C"));
                AtlasAsset body = Atlas("body", c.materials[0], "arm");
                AtlasAsset cape = Atlas("cape", outside, "cloth");
                c.animation.atlases = new AtlasAsset[] { body, cape };
                try
                {
                    c.AddTrigger(0, 0, Shows(body, "arm", 0));
                    for (int i = 0; i < 3; i++)
                    {
                        c.animation.ReplaceTexture(0, "bone0", body, "arm", cape, "cloth", 0f, 0f, false);
                        c.animation.RestoreAllTextures(0);
                    }
                    Assert.AreEqual(3, c.animation.materials.Length, "the outside material is added at its first use only");
                    Assert.IsTrue(c.animation.materials[2] == outside, "after the authored ones");
                    Character.Logged(() => c.animation.ReplaceTexture(0, "bone0", body, "arm", cape, "missing", 0f, 0f, false));
                    Assert.AreEqual(3, c.animation.materials.Length, "a failed replacement adds nothing");
                }
                finally
                {
                    Object.DestroyImmediate(body);
                    Object.DestroyImmediate(cape);
                    Object.DestroyImmediate(outside);
                }
            }
        }

        [Test]
        public void MaterialsAreReplacedAndRestored()
        {
            using (Character c = new Character(2).Ready())
            {
                SkinnedMeshRenderer renderer = c.root.GetComponent<SkinnedMeshRenderer>();
                Material other = new Material(c.materials[1]);
                try
                {
                    other.name = "C";
                    c.animation.ReplaceMaterial(c.materials[0], other);
                    Assert.IsTrue(renderer.sharedMaterials[0].name.StartsWith("C"), "replaced: " + renderer.sharedMaterials[0].name);
                    List<string> log = Character.Logged(() => c.animation.ReplaceMaterial(other, c.materials[0]));
                    Assert.AreEqual(1, log.Count, "only authored materials are replaced");
                    c.animation.RestoreMaterials();
                    Assert.IsTrue(renderer.sharedMaterials[0].name.StartsWith("A"), "restored");
                }
                finally
                {
                }
            }
        }

        [Test]
        public void QuadSpriteCornersFollowSizePivotAndTexture()
        {
            GameObject host = new GameObject("sprite");
            AtlasAsset atlas = Atlas("sheet", null, "a", "b");
            atlas.textureSizes[1] = new Vector2(0f, 4f);
            try
            {
                QuadSprite sprite = host.AddComponent<QuadSprite>();
                sprite.Initialise();
                Assert.IsTrue(host.GetComponent<MeshFilter>().sharedMesh == sprite.mesh && host.GetComponent<MeshRenderer>() != null,
                              "a filter with the mesh and a renderer");
                sprite.textureKey = "a";
                sprite.SetAtlas(atlas);
                sprite.SetSize(new Vector2(4f, 2f));
                Vector3[] v = sprite.mesh.vertices;
                Assert.IsTrue(Scene.Near(new Vector3(-2f, 1f, 0f), v[0]) && Scene.Near(new Vector3(2f, -1f, 0f), v[2]),
                              "pivot (0, 0) centres the quad");
                Assert.AreEqual("0,3,1,3,2,1", string.Join(",", Array.ConvertAll(sprite.mesh.triangles, x => x.ToString())),
                                "triangles");
                Assert.AreEqual(new Vector2(2f, 1f), sprite.scale, "scale from the texture's 2 x 2 pixels");
                sprite.SetPivot(new Vector2(0.5f, 0.5f), false);
                Assert.IsTrue(Scene.Near(new Vector3(0f, 0f, 0f), sprite.mesh.vertices[3]), "pivot (0.5, 0.5): top-right on the origin");
                Assert.AreEqual(new Vector2(0f, 1f), sprite.mesh.uv[0], "UVs of texture a");

                sprite.SetPivot(new Vector2(0.25f, 0f), true);
                Assert.IsTrue(sprite.pivotOffset == new Vector2(0.25f, 0f) && sprite.useDefaultPivot, "stored, then the default");
                sprite.SetPivot(new Vector2(0.75f, 0f), false);
                Assert.IsTrue(sprite.pivotOffset == new Vector2(0.25f, 0f) && !sprite.useDefaultPivot,
                              "a call while the default is on only clears the flag");

                sprite.SetTextureKey("b");
                sprite.SetSize(new Vector2(3f, 3f));
                Assert.AreEqual(new Vector2(1f, 1f), sprite.scale, "a texture of zero width: scale 1");
                sprite.SetScale(new Vector2(2f, 2f));
                Assert.AreEqual(new Vector2(1f, 1f), sprite.size, "and size 1");

                sprite.SetTextureKey("z");
                Assert.IsTrue(sprite.textureIndex == -1 && sprite.textureKey == "" && sprite.mesh.vertices[0] == Vector3.zero,
                              "an unknown key collapses the quad");

                QuadSprite twin = new GameObject("twin").AddComponent<QuadSprite>();
                twin.CopyFrom(sprite, false);
                sprite.SetColor(Color.red);
                Assert.IsTrue(twin.colors[0] == Color.red, "a copy without rebuild shares the arrays");
                Object.DestroyImmediate(twin.gameObject);
            }
            finally
            {
                Object.DestroyImmediate(host);
                Object.DestroyImmediate(atlas);
            }
        }

        [Test]
        public void ABoneColliderFollowsItsBoneAndReportsContacts()
        {
            using (Character c = new Character(2))
            {
                GameObject bone = c.animation.bones[1].gameObject;
                BoneCollider collider = bone.AddComponent<BoneCollider>();
                collider.CreateBoxCollider();
                c.animation.bones[1].collider = collider;
                c.Ready();
                c.animation.colliderScale = 2f;
                TriggerFrameBone e = Character.Entry(1, EventType.Collider);
                e.colliderData = new KeyframeCollider();
                e.colliderData.shape = 1;
                e.colliderData.size = new Vector3(0.5f, 0.5f, 0.5f);
                e.colliderData.tag = "fist";
                c.AddTrigger(0, 0, e);
                c.animation.TriggerFrameRecord(0);
                Assert.IsTrue(collider.box.enabled && collider.tag == "fist", "the frame switched the box on");

                GameObject ball = new GameObject("ball");
                c.objects.Add(ball);
                ball.transform.position = new Vector3(5f, 0f, 0f);
                ball.AddComponent<Rigidbody>().useGravity = false;
                ball.AddComponent<BoxCollider>().size = new Vector3(0.5f, 0.5f, 0.5f);
                List<string> heard = new List<string>();
                c.animation.AddColliderTriggerListener(ev => heard.Add(ev.type + " " + ev.boneName + " " + ev.tag));
                TestPlatform.StepPhysics(2);
                Assert.AreEqual(0, heard.Count, "the bone (at x 1, a 1 x 1 box) is far from the ball");
                // The root moves the bone onto the ball: its collider goes with it.
                c.root.transform.position = new Vector3(4f, 0f, 0f);
                TestPlatform.StepPhysics(2);
                c.root.transform.position = new Vector3(-5f, 0f, 0f);
                TestPlatform.StepPhysics(2);
                string sequence = string.Join("|", heard);
                Assert.IsTrue(sequence.StartsWith("1 bone1 fist|2 bone1 fist") && sequence.EndsWith("3 bone1 fist"),
                              "enter, stay, exit: " + sequence);

                // A sphere takes the frame's centre and radius, scaled, and the box goes off.
                collider.CreateSphereCollider();
                e.colliderData.shape = 2;
                e.colliderData.radius = 0.5f;
                c.animation.TriggerFrameRecord(0);
                Assert.IsTrue(collider.sphere.enabled && !collider.box.enabled, "the sphere in place of the box");
                Vector3 top = bone.transform.position + new Vector3(0f, 10f, 0f);
                RaycastHit hit;
                Assert.IsTrue(collider.sphere.Raycast(new Ray(top, new Vector3(0f, -1f, 0f)), out hit, 20f), "the sphere is hit");
                Assert.IsTrue(Mathf.Abs(hit.point.y - (bone.transform.position.y + 1f)) < 1e-3f, "radius 0.5 x 2: " + hit.point.y);

                e.colliderData = null;
                c.animation.TriggerFrameRecord(0);
                Assert.IsTrue(!collider.box.enabled && !collider.sphere.enabled, "a frame without collider data switches both off");
            }
        }
    }
}
