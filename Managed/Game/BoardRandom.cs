using VantuEngine;

namespace Game
{
    // The board's draws (spawn picks, group members, landing delays, bonus drops). They go to the
    // engine's shared generator; a test puts a seeded source in its place, and restores it.
    public interface IRandomSource
    {
        // In [min, max], both ends included.
        float Range(float min, float max);
        // In [min, max) for min < max; min when they are equal.
        int Range(int min, int max);
    }

    public sealed class EngineRandomSource : IRandomSource
    {
        public float Range(float min, float max)
        {
            return Random.Range(min, max);
        }

        public int Range(int min, int max)
        {
            return Random.Range(min, max);
        }
    }

    public static class BoardRandom
    {
        public static readonly IRandomSource Engine = new EngineRandomSource();
        public static IRandomSource Source = Engine;

        public static float Range(float min, float max)
        {
            return Source.Range(min, max);
        }

        public static int Range(int min, int max)
        {
            return Source.Range(min, max);
        }
    }
}
