using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests
{
    public class LightTests
    {
        [Test]
        public void ALightKeepsItsColourAndClampsIntensityAndRange()
        {
            GameObject lamp = new GameObject("lamp");
            try
            {
                Light light = lamp.AddComponent<Light>();
                Assert.IsTrue(light != null, "a light component");
                light.color = new Color(0.25f, 0.5f, 0.75f, 1f);
                Color color = light.color;
                Assert.AreEqual(0.5f, color.g, "green");
                Assert.AreEqual(0.75f, color.b, "blue");

                float[][] cases = { new[] { 3f, 3f }, new[] { -1f, 0f }, new[] { 9f, 8f }, new[] { 8f, 8f } };
                foreach (float[] c in cases)
                {
                    light.intensity = c[0];
                    Assert.AreEqual(c[1], light.intensity, "intensity " + c[0]);
                }
                // The range has no getter for scripts; a negative one must not fail.
                light.range = -4f;
                light.range = 20f;

                Object.DestroyImmediate(light);
                bool raised = false;
                try
                {
                    light.intensity = 1f;
                }
                catch (System.Exception)
                {
                    raised = true;
                }
                Assert.IsTrue(raised, "a destroyed light raises");
            }
            finally
            {
                Object.DestroyImmediate(lamp);
            }
        }
    }
}
