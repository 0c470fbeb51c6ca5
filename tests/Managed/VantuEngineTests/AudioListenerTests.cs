using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests
{
    // Scripts reach the engine's listener component by its class: added, found on its object
    // and among all loaded objects, switched off and on.
    public class AudioListenerTests
    {
        [Test]
        public void TheListenerIsFoundAddedAndSwitchedByItsClass()
        {
            GameObject ears = new GameObject("ears");
            try
            {
                Assert.AreEqual(0, Object.FindObjectsOfType<AudioListener>().Length, "none before");
                AudioListener added = ears.AddComponent<AudioListener>();
                Assert.IsTrue(added != null, "added");
                Assert.IsTrue(ears.GetComponent<AudioListener>() == added, "found on its object");
                Assert.IsTrue(ears.GetComponent(typeof(AudioListener)) == added, "found by its type");
                AudioListener[] all = Object.FindObjectsOfType<AudioListener>();
                Assert.IsTrue(all.Length == 1 && all[0] == added, "found among the loaded objects");
                added.enabled = false;
                Assert.IsTrue(!added.enabled, "switched off");
                added.enabled = true;
                Object.DestroyImmediate(added);
                Assert.IsTrue(ears.GetComponent<AudioListener>() == null, "removed");
            }
            finally
            {
                Object.DestroyImmediate(ears);
            }
        }
    }
}
