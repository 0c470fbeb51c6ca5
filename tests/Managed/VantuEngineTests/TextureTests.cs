using System;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;

namespace VantuTests
{
    public class TextureTests
    {
        private static string RaisedMessage(Action action)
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
        public void TexturesMadeByScriptsKeepTheirSizeFormatAndFlags()
        {
            Texture2D plain = new Texture2D(4, 2);
            Texture2D rgb = new Texture2D(3, 5, TextureFormat.RGB24, false);
            try
            {
                Assert.AreEqual(4, plain.width, "width");
                Assert.AreEqual(2, plain.height, "height");
                // Two arguments: ARGB32 with mipmaps, readable, in sRGB (not linear).
                Assert.AreEqual("5|1|1|1|1", TestPlatform.TextureState(plain), "the two-argument form");
                Assert.AreEqual("3|0|1|1|1", TestPlatform.TextureState(rgb), "format and mipmap flag given");
                Assert.AreEqual(5, ((Texture)rgb).height, "through the base class");

                plain.SetPixel(1, 1, Color.red);
                plain.SetPixel(99, 99, Color.red); // outside: the texture's own message, no exception
                plain.Apply();
                Assert.AreEqual("5|1|1|1|1", TestPlatform.TextureState(plain), "Apply() keeps it readable");
            }
            finally
            {
                Object.DestroyImmediate(plain);
                Object.DestroyImmediate(rgb);
            }
        }

        [Test]
        public void ATextureMadeUnreadableRefusesPixelAccessByName()
        {
            Texture2D texture = new Texture2D(2, 2);
            try
            {
                texture.name = "bricks";
                texture.Apply(false, true);
                Assert.AreEqual("5|1|0|1|0", TestPlatform.TextureState(texture), "no readable copy kept");
                string expected = "Texture 'bricks' is not readable, the texture memory can not be accessed from " +
                                  "scripts. You can make the texture readable in the Texture Import Settings.";
                Assert.AreEqual(expected, RaisedMessage(() => texture.SetPixel(0, 0, Color.white)), "SetPixel");
                Assert.AreEqual(expected, RaisedMessage(() => texture.Apply()), "Apply");
            }
            finally
            {
                Object.DestroyImmediate(texture);
            }
        }

        [Test]
        public void InvalidCreationParametersRaiseAndLeaveNoTexture()
        {
            int before = Object.FindObjectsOfType<Texture2D>().Length;
            object[][] cases = {
                new object[] { 10001, 1, TextureFormat.Alpha8, false },
                new object[] { 1, 10001, TextureFormat.Alpha8, false },
                new object[] { -1, 4, TextureFormat.ARGB32, true },
                new object[] { 4, 4, (TextureFormat)99, false },
            };
            foreach (object[] c in cases)
            {
                string what = c[0] + "x" + c[1] + " " + c[2];
                string message = RaisedMessage(() => new Texture2D((int)c[0], (int)c[1], (TextureFormat)c[2], (bool)c[3]));
                Assert.AreEqual("Failed to create texture because of invalid parameters.", message, what);
            }
            Assert.AreEqual(before, Object.FindObjectsOfType<Texture2D>().Length, "nothing left behind");

            Texture2D widest = new Texture2D(10000, 1, TextureFormat.Alpha8, false);
            Assert.AreEqual(10000, widest.width, "10000 is accepted");
            Object.DestroyImmediate(widest);
        }

        [Test]
        public void ARenderTextureAnswersItsOwnSize()
        {
            RenderTexture target = TestPlatform.NewRenderTexture(24, 12);
            Texture texture = target;
            Assert.AreEqual(24, texture.width, "width");
            Assert.AreEqual(12, texture.height, "height");
            Object.DestroyImmediate(target);
            MathCheck.Throws<NullReferenceException>(() => { int w = texture.width; }, "a destroyed texture");
        }
    }
}
