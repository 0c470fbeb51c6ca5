using VantuEngine;

namespace VantuTests.Fixtures
{
    // The script of the update-dispatch benchmark: a trivial Update, so that what is measured
    // is the way there and back.
    public class CountingUpdate : MonoBehaviour
    {
        public int updates;

        void Update() { ++updates; }

        // The floor: the same Update calls made from managed code, with no native crossing.
        public static void UpdateAll(CountingUpdate[] all)
        {
            for (int i = 0; i < all.Length; ++i)
                all[i].Update();
        }
    }
}
