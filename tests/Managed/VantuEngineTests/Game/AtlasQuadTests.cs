using System.Collections.Generic;
using Game;
using VantuEngine;

namespace VantuTests.GameServices
{
    public class AtlasQuadTests
    {
        public static SpriteFrame Frame(Material material, float x, float y, float w, float h)
        {
            SpriteFrame frame = new SpriteFrame();
            frame.material = material;
            frame.position = new Vector2(x, y);
            frame.size = new Vector2(w, h);
            return frame;
        }

        // The texture coordinates at the corners of the mesh: bottom left, bottom right, top
        // left, top right, found by the vertices' positions.
        public static Rect UvRect(Mesh mesh)
        {
            Vector3[] vertices = mesh.vertices;
            Vector2[] uv = mesh.uv;
            Vector2 min = new Vector2(float.MaxValue, float.MaxValue), max = new Vector2(float.MinValue, float.MinValue);
            for (int i = 0; i < 4; i++)
            {
                bool left = vertices[i].x < 0, bottom = vertices[i].y < 0;
                if (left && bottom)
                    min = uv[i];
                if (!left && !bottom)
                    max = uv[i];
            }
            return new Rect(min.x, min.y, max.x - min.x, max.y - min.y);
        }

        [Test]
        public void PixelRectanglesBecomeTextureRectangles()
        {
            // x, y, w, h, W, H, then u, v, width, height
            float[,] cases = {
                { 64, 128, 32, 32, 256, 256, 0.25f, 0.5f, 0.125f, 0.125f },
                { 0, 0, 256, 256, 256, 256, 0, 0, 1, 1 },
                { 10, 452, 30, 40, 512, 512, 10f / 512, 452f / 512, 30f / 512, 40f / 512 },
                { 3, 1, 2, 1, 4, 2, 0.75f, 0.5f, 0.5f, 0.5f },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                Rect r = AtlasQuad.PixelsToUv((int)cases[i, 0], (int)cases[i, 1], (int)cases[i, 2], (int)cases[i, 3],
                                              (int)cases[i, 4], (int)cases[i, 5]);
                Assert.IsTrue(SceneHelperFixture.Near(r, new Rect(cases[i, 6], cases[i, 7], cases[i, 8], cases[i, 9])),
                              "case " + i + ": " + r);
            }
        }

        [Test]
        public void EveryCornerOfTheBuiltInQuadGetsItsOwnCorner()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                GameObject go = f.Object("quad");
                Mesh mesh = AtlasQuad.EnsureQuadMesh(go);
                f.made.Add(mesh);
                Assert.IsTrue(go.GetComponent<MeshRenderer>() != null && go.GetComponent<MeshFilter>().sharedMesh == mesh,
                              "a renderer and a filter showing the copy");
                Assert.AreEqual(4, mesh.vertexCount, "a quad");
                AtlasQuad.SetMeshUv(mesh, new Rect(0.25f, 0.5f, 0.125f, 0.25f));
                Vector3[] vertices = mesh.vertices;
                Vector2[] uv = mesh.uv;
                for (int i = 0; i < 4; i++)
                {
                    Vector2 expected = new Vector2(vertices[i].x < 0 ? 0.25f : 0.375f, vertices[i].y < 0 ? 0.5f : 0.75f);
                    Assert.IsTrue(SceneHelperFixture.Near(uv[i], expected), "vertex " + i + " at " + vertices[i] + " has " + uv[i]);
                }
                // Bottom left, top right, bottom right, top left.
                Assert.IsTrue(vertices[0].x < 0 && vertices[0].y < 0 && vertices[1].x > 0 && vertices[1].y > 0 &&
                              vertices[2].x > 0 && vertices[2].y < 0 && vertices[3].x < 0 && vertices[3].y > 0,
                              "the built-in quad's vertex order");
            }
        }

        [Test]
        public void AQuadShowsItsFrameScaledToThePixelSize()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                Material sheet = f.Textured(256, 128);
                AtlasQuad quad = f.Object("quad").AddComponent<AtlasQuad>();
                quad.Scale = 1.5f;
                SpriteFrame frame = Frame(sheet, 64, 0, 33, 20);
                quad.SetSprite(frame);
                Assert.IsTrue(quad.GetComponent<Renderer>().sharedMaterial == sheet, "the frame's material");
                Assert.IsTrue(quad.transform.localScale == new Vector3(49, 30, 1), "truncated pixel scale: " + quad.transform.localScale);
                Assert.IsTrue(SceneHelperFixture.Near(UvRect(quad.mesh), AtlasQuad.PixelsToUv(64, 0, 33, 20, 256, 128)), "the frame");

                quad.FrameOffset = new Vector2(1, 2);
                Assert.IsTrue(SceneHelperFixture.Near(UvRect(quad.mesh), AtlasQuad.PixelsToUv(97, 40, 33, 20, 256, 128)),
                              "shifted by whole frames");

                // The same frame again changes nothing, not even the coordinates written since.
                AtlasQuad.SetMeshUv(quad.mesh, new Rect(0, 0, 1, 1));
                quad.SetSprite(frame);
                Assert.IsTrue(SceneHelperFixture.Near(UvRect(quad.mesh), new Rect(0, 0, 1, 1)), "the same frame twice");

                // A material without texture leaves coordinates and scale.
                quad.transform.localScale = new Vector3(2, 3, 1);
                quad.SetSprite(Frame(TestPlatform.NewMaterial("bare"), 0, 0, 10, 10));
                Assert.IsTrue(SceneHelperFixture.Near(UvRect(quad.mesh), new Rect(0, 0, 1, 1)) &&
                              quad.transform.localScale == new Vector3(2, 3, 1), "no texture, no change");
                f.made.Add(quad.GetComponent<Renderer>().sharedMaterial);

                AtlasQuad unscaled = f.Object("unscaled").AddComponent<AtlasQuad>();
                unscaled.ScaleFromSprite = false;
                unscaled.SetSprite(Frame(sheet, 0, 0, 64, 64));
                Assert.IsTrue(unscaled.transform.localScale == Vector3.one, "no pixel scale");
            }
        }

        [Test]
        public void AnAtlasSpriteIsTurnedIntoABottomUpFrame()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                UISpriteAtlas atlas = f.Object("atlas").AddComponent<UISpriteAtlas>();
                atlas.spriteMaterial = f.Textured(64, 512);
                UISpriteData gem = new UISpriteData();
                gem.name = "gem";
                gem.SetRect(10, 20, 30, 40);
                atlas.sprites.Add(gem);
                AtlasQuad quad = f.Object("quad").AddComponent<AtlasQuad>();
                quad.Atlas = atlas;
                quad.SpriteName = "gem";
                SceneHelperFixture.Step();
                SpriteFrame frame = quad.currentFrame;
                Assert.IsTrue(frame != null && frame.material == atlas.spriteMaterial, "the atlas's material");
                Assert.IsTrue(frame.position == new Vector2(10, 452) && frame.size == new Vector2(30, 40),
                              "measured from the bottom: " + frame.position);

                bool raised = false;
                try
                {
                    quad.SetSpriteByName(atlas, "missing");
                }
                catch (System.Exception e)
                {
                    raised = e.Message.Contains("missing");
                }
                Assert.IsTrue(raised && quad.currentFrame == frame, "a missing sprite raises an error naming it");
            }
        }

        // Sprite names are matched exactly.
        [Test]
        public void AnInterfaceSpriteAtlasAnswersTheQuad()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                UISpriteAtlas atlas = f.Object("atlas").AddComponent<UISpriteAtlas>();
                atlas.spriteMaterial = f.Textured(64, 512);
                UISpriteData gem = new UISpriteData();
                gem.name = "gem";
                gem.SetRect(10, 20, 30, 40);
                atlas.sprites.Add(gem);
                AtlasQuad quad = f.Object("quad").AddComponent<AtlasQuad>();
                quad.SetSpriteByName(atlas, "gem");
                SpriteFrame frame = quad.currentFrame;
                Assert.IsTrue(frame != null && frame.material == atlas.spriteMaterial, "the atlas's material");
                Assert.IsTrue(frame.position == new Vector2(10, 452) && frame.size == new Vector2(30, 40),
                              "measured from the bottom: " + frame.position);
                bool raised = false;
                try
                {
                    quad.SetSpriteByName(atlas, "Gem");
                }
                catch (System.ArgumentException)
                {
                    raised = true;
                }
                Assert.IsTrue(raised, "names match exactly");
            }
        }

        [Test]
        public void EveryQuadHasItsOwnMeshAndTheTemplateOutlivesThem()
        {
            using (SceneHelperFixture f = new SceneHelperFixture())
            {
                Material sheet = f.Textured(64, 64);
                AtlasQuad a = f.Object("a").AddComponent<AtlasQuad>();
                AtlasQuad b = f.Object("b").AddComponent<AtlasQuad>();
                a.SetSprite(Frame(sheet, 0, 0, 32, 32));
                b.SetSprite(Frame(sheet, 32, 32, 32, 32));
                Mesh meshA = a.mesh, meshB = b.mesh;
                Assert.IsTrue(meshA != null && meshB != null && meshA != meshB, "a copy each");
                Object.DestroyImmediate(a.gameObject);
                Object.DestroyImmediate(b.gameObject);
                SceneHelperFixture.Step();
                Assert.IsTrue(meshA == null && meshB == null, "each copy goes with its quad");

                AtlasQuad c = f.Object("c").AddComponent<AtlasQuad>();
                c.SetSprite(Frame(sheet, 0, 32, 32, 32));
                Assert.IsTrue(c.mesh != null && c.mesh.vertexCount == 4, "a new quad still gets a copy");
                Assert.IsTrue(SceneHelperFixture.Near(UvRect(c.mesh), new Rect(0, 0.5f, 0.5f, 0.5f)), "and its frame");
            }
        }
    }
}
