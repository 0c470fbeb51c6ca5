using Kerno;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests.TextMeshToolkit
{
    public class MaterialPropertyTests
    {
        private static void With(System.Action<Material, Material> body)
        {
            TextFixture.Frame(() =>
            {
                Material field = DistanceField.NewMaterial();
                Material plain = new Material(RenderingAssets.QuadShader("Test/PlainText"));
                try
                {
                    field.SetFloat("_DistanceRange", 5f);
                    field.SetFloat("_RegularWeight", 0f);
                    field.SetFloat("_BoldWeight", 0f);
                    body(field, plain);
                }
                finally
                {
                    Object.DestroyImmediate(field);
                    Object.DestroyImmediate(plain);
                }
            });
        }

        private static void Near(float expected, float actual, string what)
        {
            MathCheck.Near(expected, actual, 1e-4f, what);
        }

        [Test]
        public void PaddingCoversOutlinesSoftnessAndLayers()
        {
            With((field, plain) =>
            {
                Assert.AreEqual(4f, MaterialProperties.GetPadding(new[] { plain }, true, false), "no distance range, extra");
                Assert.AreEqual(0f, MaterialProperties.GetPadding(new[] { plain }, false, false), "no distance range");
                Assert.AreEqual(Vector4.zero, MaterialProperties.GetMaterialExtents(plain), "no extents");
                Assert.AreEqual(4f, MaterialProperties.GetPadding(new Material[0], true, false), "no materials");
                Near(5.25f, MaterialProperties.GetPadding(new[] { field }, true, false), "extra padding saturates");

                field.SetFloat("_OutlineWidth", 0.2f);
                field.SetFloat("_OutlineSoftness", 0.1f);
                Near(1.45f, MaterialProperties.GetPadding(new[] { field }, false, false), "scaled by the face ratio");
                Near(0.8f, field.GetFloat(Shader.PropertyToID("_FaceRatio")), "the face ratio written");
                Near(1.45f, MaterialProperties.GetPadding(new[] { field, plain }, false, false),
                     "a material without the range is skipped");
                Assert.AreEqual(0f, plain.GetFloat(Shader.PropertyToID("_FaceRatio")), "and nothing is written into it");

                field.EnableKeyword(MaterialProperties.FixedRatiosKeyword);
                Near(1.75f, MaterialProperties.GetPadding(new[] { field }, false, false), "fixed ratios");
                Assert.AreEqual("1 1 1", field.GetFloat(Shader.PropertyToID("_FaceRatio")) + " " + field.GetFloat(Shader.PropertyToID("_OuterRatio")) + " " +
                                             field.GetFloat(Shader.PropertyToID("_LayerRatio")), "all three ratios 1");
                Near(1f, MaterialProperties.GetMaterialExtents(field).y, "extents: outline times ratio times range");

                field.SetFloat("_OutlineWidth", 0f);
                field.SetFloat("_OutlineSoftness", 0f);
                field.SetFloat("_LayerOffsetX", 0.5f);
                Near(0.25f, MaterialProperties.GetPadding(new[] { field }, false, false), "a layer that is off");
                field.EnableKeyword(MaterialProperties.OffsetLayerKeyword);
                Near(2.75f, MaterialProperties.GetPadding(new[] { field }, false, false), "the offset layer's right side");
                field.SetFloat("_OuterOffset", 0.6f);
                field.EnableKeyword(MaterialProperties.OuterLayerKeyword);
                Near(3.25f, MaterialProperties.GetPadding(new[] { field }, false, false), "the outer layer beyond it");
            });
        }
    }
}
