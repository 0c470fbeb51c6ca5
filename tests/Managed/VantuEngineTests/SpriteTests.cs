using System;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests
{
    public class SpriteTests
    {
        [Test]
        public void ASpriteAnswersItsRectanglesUnlessTightlyPacked()
        {
            Texture2D texture = new Texture2D(8, 8);
            try
            {
                // Settings: unpacked, rectangle-packed, tightly packed.
                object[][] cases = { new object[] { 0, true }, new object[] { 3, true }, new object[] { 1, false } };
                foreach (object[] c in cases)
                {
                    Rect rect = new Rect(2, 1, 4, 6);
                    Vector2 offset = new Vector2(0.5f, 0.25f);
                    Sprite sprite = TestPlatform.NewSprite(texture, ref rect, 100, (int)c[0], ref offset);
                    string what = "settings " + c[0];
                    Assert.IsTrue(sprite.rect == rect, what + ": rect");
                    Assert.IsTrue(sprite.texture == texture, what + ": texture");
                    if ((bool)c[1])
                    {
                        Assert.IsTrue(sprite.textureRect == rect, what + ": textureRect");
                        Assert.IsTrue(sprite.textureRectOffset == offset, what + ": textureRectOffset");
                    }
                    else
                    {
                        Assert.AreEqual("Sprite is not rectangle-packed. TextureRect is invalid.",
                                        Raised(() => { Rect r = sprite.textureRect; }), what);
                        Assert.AreEqual("Sprite is not rectangle-packed. TextureRectOffset is invalid.",
                                        Raised(() => { Vector2 v = sprite.textureRectOffset; }), what);
                    }
                    Object.DestroyImmediate(sprite);
                }
            }
            finally
            {
                Object.DestroyImmediate(texture);
            }
        }

        private static string Raised(Action action)
        {
            try
            {
                action();
            }
            catch (VantuException e)
            {
                return e.Message;
            }
            return null;
        }

        [Test]
        public void ATextureMadeByAScriptIsDrawnThroughASpriteRendererWithItsTint()
        {
            RenderingAssets.WithFrame(() =>
            {
                // Four 2 x 2 blocks, so that every block's middle samples one colour.
                Texture2D texture = new Texture2D(4, 4, TextureFormat.ARGB32, false);
                Color[] blocks = { Color.red, Color.green, Color.blue, Color.white };
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        texture.SetPixel(x, y, blocks[(y / 2) * 2 + x / 2]);
                texture.Apply(false, false);
                Rect rect = new Rect(0, 0, 4, 4);
                Vector2 offset = new Vector2(0, 0);
                // Two pixels a unit: 2 x 2 units, 16 x 16 pixels in the middle of the frame.
                Sprite sprite = TestPlatform.NewSprite(texture, ref rect, 2, 0, ref offset);
                GameObject go = new GameObject("sprite");
                Material material = new Material(RenderingAssets.SpriteShader("Test/Sprite"));
                try
                {
                    SpriteRenderer renderer = go.AddComponent<SpriteRenderer>();
                    renderer.sharedMaterial = material;
                    renderer.sprite = sprite;
                    Assert.IsTrue(renderer.color == Color.white, "untinted at first");

                    Assert.AreEqual(1, TestPlatform.RenderFrame(), "one draw");
                    RenderingAssets.Pixel(RenderingAssets.Red, 12, 12, "lower left");
                    RenderingAssets.Pixel(RenderingAssets.Green, 20, 12, "lower right");
                    RenderingAssets.Pixel(RenderingAssets.Blue, 12, 20, "upper left");
                    RenderingAssets.Pixel(RenderingAssets.White, 20, 20, "upper right");
                    RenderingAssets.Pixel(RenderingAssets.Black, 4, 4, "outside");

                    renderer.color = new Color(0, 1, 1, 1);
                    Assert.IsTrue(renderer.color == new Color(0, 1, 1, 1), "the tint reads back");
                    TestPlatform.RenderFrame();
                    RenderingAssets.Pixel(RenderingAssets.Cyan, 20, 20, "white tinted");
                    RenderingAssets.Pixel(RenderingAssets.Black, 12, 12, "red without red");

                    // Changed pixels reach the device with the next Apply.
                    texture.SetPixel(0, 0, Color.white);
                    texture.SetPixel(1, 0, Color.white);
                    texture.SetPixel(0, 1, Color.white);
                    texture.SetPixel(1, 1, Color.white);
                    texture.Apply();
                    TestPlatform.RenderFrame();
                    RenderingAssets.Pixel(RenderingAssets.Cyan, 12, 12, "the new pixels");

                    renderer.sprite = null;
                    Assert.AreEqual(0, TestPlatform.RenderFrame(), "no sprite, no draw");
                    RenderingAssets.Pixel(RenderingAssets.Black, 20, 20, "nothing drawn");
                }
                finally
                {
                    Object.DestroyImmediate(go);
                    Object.DestroyImmediate(material);
                    Object.DestroyImmediate(sprite);
                    Object.DestroyImmediate(texture);
                }
            });
        }
    }
}
