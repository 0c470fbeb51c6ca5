using System.Text;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests
{
    public class TextAssetTests
    {
        [Test]
        public void TextEndsAtAZeroByteAndIsEmptyForBytesThatAreNoText()
        {
            string words = "Grüße, Ελλάδα, 日本語 ✓ 🎲";
            object[][] cases = {
                new object[] { Encoding.UTF8.GetBytes(words), words },
                new object[] { new byte[] { 0x61, 0x62, 0, 0x63, 0x64 }, "ab" },
                new object[] { new byte[] { 0x61, 0xFF, 0x62 }, "" },
                new object[] { new byte[0], "" },
            };
            foreach (object[] c in cases)
            {
                byte[] bytes = (byte[])c[0];
                TextAsset asset = TestPlatform.NewTextAsset(bytes);
                string what = (string)c[1];
                Assert.AreEqual(c[1], asset.text, "text of " + what);
                Assert.AreEqual(asset.text, asset.ToString(), "ToString of " + what);
                Assert.AreEqual(System.Convert.ToBase64String(bytes), System.Convert.ToBase64String(asset.bytes),
                                "all the bytes of " + what);
                Object.DestroyImmediate(asset);
            }
        }
    }
}
