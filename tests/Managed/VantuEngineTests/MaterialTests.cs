using System;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests
{
    public class MaterialTests
    {
        [Test]
        public void PropertiesReadBackByNameAndByID()
        {
            RenderingAssets.WithFrame(() =>
            {
                Material material = new Material(RenderingAssets.QuadShader("Test/Properties"));
                Texture2D texture = new Texture2D(2, 2);
                try
                {
                    Color c = new Color(0.25f, 0.5f, 0.75f, 1f);
                    material.color = c;
                    Assert.IsTrue(material.GetColor("_Color") == c, "color is _Color");
                    material.SetColor("_Tint", c);
                    Assert.IsTrue(material.GetColor(Shader.PropertyToID("_Tint")) == c, "by name, read by ID");
                    material.SetColor(Shader.PropertyToID("_Tint"), Color.green);
                    Assert.IsTrue(material.GetColor("_Tint") == Color.green, "by ID, read by name");
                    material.SetVector("_Tint", new Vector4(0.1f, 0.2f, 0.3f, 0.4f));
                    Assert.IsTrue(material.GetColor("_Tint") == new Color(0.1f, 0.2f, 0.3f, 0.4f), "a vector is a colour");

                    int f = Shader.PropertyToID("_F"), missing = Shader.PropertyToID("_NoSuchProperty");
                    Assert.AreEqual(2f, material.GetFloat(f), "the shader's default");
                    material.SetFloat("_F", 7f);
                    Assert.AreEqual(7f, material.GetFloat(f), "set by name");
                    Assert.IsTrue(material.HasProperty(f) && !material.HasProperty(missing), "declared properties");
                    Assert.AreEqual(0f, material.GetFloat(missing), "absent floats read 0");

                    material.mainTexture = texture;
                    Assert.IsTrue(material.GetTexture("_MainTex") == texture, "mainTexture is _MainTex");
                    material.SetTexture("_MainTex", null);
                    Assert.IsTrue(material.mainTexture == null, "cleared");
                    Assert.IsTrue(material.GetTexture(missing) == null, "absent textures read null");
                }
                finally
                {
                    Object.DestroyImmediate(material);
                    Object.DestroyImmediate(texture);
                }
            });
        }

        [Test]
        public void MaterialsAreMadeFromTextShadersAndOtherMaterials()
        {
            RenderingAssets.WithFrame(() =>
            {
                Material source = new Material(RenderingAssets.QuadShader("Test/Made"));
                source.color = Color.blue;
                Material byShader = new Material(source.shader);
                Material copy = new Material(source);
                try
                {
                    Assert.AreEqual("Test/Made", source.shader.name, "the shader of the text");
                    Assert.AreEqual("Test/Made", byShader.name, "named after its shader");
                    Assert.IsTrue(byShader.shader == source.shader && byShader.color == Color.white, "the shader's defaults");
                    Assert.IsTrue(copy.shader == source.shader && copy.color == Color.blue, "a copy of the values");
                    copy.color = Color.red;
                    Assert.IsTrue(source.color == Color.blue, "the copy is its own");

                    MathCheck.Throws<NullReferenceException>(() => new Material((Shader)null), "no shader");
                    MathCheck.Throws<NullReferenceException>(() => new Material((Material)null), "no source");

                    byShader.CopyPropertiesFromMaterial(copy);
                    Assert.IsTrue(byShader.color == Color.red, "properties copied");
                    string logged = RenderingAssets.Logged(() => byShader.CopyPropertiesFromMaterial(null));
                    Assert.IsTrue(logged.Contains("Trying to copy properties from null material."), "reported: " + logged);
                    Object.DestroyImmediate(byShader);
                    logged = RenderingAssets.Logged(() => byShader.CopyPropertiesFromMaterial(null));
                    Assert.IsTrue(logged.Contains("Trying to copy properties from null material."),
                                  "a destroyed receiver only reports: " + logged);
                }
                finally
                {
                    Object.DestroyImmediate(source);
                    Object.DestroyImmediate(copy);
                }
            });
        }

        [Test]
        public void QueueKeywordsAndPasses()
        {
            RenderingAssets.WithFrame(() =>
            {
                Material material = new Material(RenderingAssets.SpriteShader("Test/Queue"));
                try
                {
                    Assert.AreEqual(3000, material.renderQueue, "the shader's queue");
                    material.renderQueue = 2500;
                    Assert.AreEqual(2500, material.renderQueue, "its own");
                    material.renderQueue = -1;
                    Assert.AreEqual(3000, material.renderQueue, "back to the shader's");

                    Assert.AreEqual(0, material.shaderKeywords.Length, "none at first");
                    material.EnableKeyword("ONE");
                    material.EnableKeyword("TWO");
                    material.EnableKeyword("ONE");
                    Assert.AreEqual("ONE,TWO", string.Join(",", material.shaderKeywords), "each once, in order");

                    Assert.AreEqual(1, material.passCount, "one pass");
                    Assert.IsTrue(material.SetPass(0), "the pass is set");
                    foreach (int pass in new[] { 1, -1 })
                    {
                        bool result = true;
                        string logged = RenderingAssets.Logged(() => result = material.SetPass(pass));
                        Assert.IsTrue(!result, "pass " + pass + " refused");
                        Assert.IsTrue(logged.Contains("Trying to access pass " + pass + ", but material 'Test/Queue' " +
                                                      "subshader (0) has only 1 valid passes."), "reported: " + logged);
                    }
                    // A long name is not cut short.
                    material.name = new string('m', 600);
                    string cut = RenderingAssets.Logged(() => material.SetPass(5));
                    Assert.IsTrue(cut.Contains("Trying to access pass 5, but material '" + material.name + "' " +
                                               "subshader (0) has only 1 valid passes."), "long name reported whole");
                }
                finally
                {
                    Object.DestroyImmediate(material);
                }
            });
        }

        [Test]
        public void ShadersAreFoundByNameAndPropertyIDsStay()
        {
            RenderingAssets.WithFrame(() =>
            {
                string logged = RenderingAssets.Logged(() => Assert.IsTrue(Shader.Find("Test/Nowhere") == null, "missing"));
                Assert.AreEqual("", logged, "a missing shader is no error");
                Material material = new Material(RenderingAssets.QuadShader("Test/Named"));
                TestPlatform.NameShader(material.shader, "Test/Named");
                Assert.IsTrue(Shader.Find("Test/Named") == material.shader, "found");
                Assert.IsTrue(Shader.Find("Test/Nowhere") == null, "still missing");
                Object.DestroyImmediate(material);

                Assert.AreEqual(-1, Shader.PropertyToID(null), "null");
                string longName = new string('p', 300), nonAscii = "_Größe";
                foreach (string name in new[] { "_Color", "_Someone", longName, nonAscii })
                    Assert.AreEqual(Shader.PropertyToID(name), Shader.PropertyToID(string.Copy(name)), "stable: " + name);
                Assert.IsTrue(Shader.PropertyToID(longName) != Shader.PropertyToID(longName.Substring(1)), "long names differ");
                Assert.IsTrue(Shader.PropertyToID(nonAscii) != Shader.PropertyToID("_Gr"), "non-ASCII names differ");
            });
        }

        // Two quads of one shared material; the left one's own copy changes, the right one stays.
        [Test]
        public void ARenderersOwnMaterialChangesThatRendererOnly()
        {
            RenderingAssets.WithFrame(() =>
            {
                // Texel 0 white, texel 1 cyan; with a zero scale every pixel samples the offset.
                Texture2D texture = new Texture2D(2, 1, TextureFormat.ARGB32, false);
                texture.SetPixel(0, 0, Color.white);
                texture.SetPixel(1, 0, new Color(0, 1, 1, 1));
                texture.Apply();
                Material shared = new Material(RenderingAssets.QuadShader("Test/Shared"));
                shared.mainTexture = texture;
                shared.mainTextureScale = new Vector2(0, 0);
                shared.mainTextureOffset = new Vector2(0.25f, 0.5f);
                MeshRenderer left = NewQuad("left", -1, shared), right = NewQuad("right", 1, shared);
                try
                {
                    TestPlatform.RenderFrame();
                    RenderingAssets.Pixel(RenderingAssets.White, 8, 16, "left at first");
                    RenderingAssets.Pixel(RenderingAssets.White, 24, 16, "right at first");

                    Material own = left.material;
                    own.mainTextureOffset = new Vector2(0.75f, 0.5f);
                    TestPlatform.RenderFrame();
                    RenderingAssets.Pixel(RenderingAssets.Cyan, 8, 16, "left's offset");
                    RenderingAssets.Pixel(RenderingAssets.White, 24, 16, "right keeps the offset");

                    own.color = Color.green;
                    TestPlatform.RenderFrame();
                    RenderingAssets.Pixel(RenderingAssets.Green, 8, 16, "left's colour");
                    RenderingAssets.Pixel(RenderingAssets.White, 24, 16, "right keeps the colour");

                    own.EnableKeyword("MAKE_RED");
                    TestPlatform.RenderFrame();
                    RenderingAssets.Pixel(RenderingAssets.Red, 8, 16, "left's keyword");
                    RenderingAssets.Pixel(RenderingAssets.White, 24, 16, "right has no keyword");
                    Assert.AreEqual(0, shared.shaderKeywords.Length, "the shared material has none");
                }
                finally
                {
                    Object.DestroyImmediate(left.gameObject);
                    Object.DestroyImmediate(right.gameObject);
                    Object.DestroyImmediate(shared);
                    Object.DestroyImmediate(texture);
                }
            });
        }

        // A 1.5 x 1.5 quad around (x, 0).
        private static MeshRenderer NewQuad(string name, float x, Material material)
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { Scene.V(-0.75f, -0.75f, 0), Scene.V(0.75f, -0.75f, 0),
                                            Scene.V(0.75f, 0.75f, 0), Scene.V(-0.75f, 0.75f, 0) };
            mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
            mesh.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
            GameObject go = new GameObject(name);
            go.transform.position = Scene.V(x, 0, 0);
            go.AddComponent<MeshFilter>().sharedMesh = mesh;
            MeshRenderer renderer = go.AddComponent<MeshRenderer>();
            renderer.sharedMaterial = material;
            return renderer;
        }
    }
}
