using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // Pools of reusable two-point path objects, by key: taking one from an empty pool makes a new
    // one (a start and an end point as children, named so that the waypoint mover, which orders
    // a path's children by name, takes the start first).
    public static class PathPool
    {
        private static readonly Dictionary<string, Stack<GameObject>> s_Pools = new Dictionary<string, Stack<GameObject>>();

        public static GameObject Take(string key)
        {
            Stack<GameObject> pool;
            while (s_Pools.TryGetValue(key, out pool) && pool.Count > 0)
            {
                GameObject kept = pool.Pop();
                if (kept != null)
                {
                    kept.SetActive(true);
                    return kept;
                }
            }
            GameObject path = new GameObject(key);
            new GameObject("point 0 start").transform.parent = path.transform;
            new GameObject("point 1 end").transform.parent = path.transform;
            return path;
        }

        public static void Return(string key, GameObject path)
        {
            if (path == null)
                return;
            Stack<GameObject> pool;
            if (!s_Pools.TryGetValue(key, out pool))
                s_Pools[key] = pool = new Stack<GameObject>();
            path.SetActive(false);
            path.transform.parent = null;
            pool.Push(path);
        }

        public static int Count(string key)
        {
            Stack<GameObject> pool;
            return s_Pools.TryGetValue(key, out pool) ? pool.Count : 0;
        }

        // Destroys every pooled path (a level's end, or a test's).
        public static void Clear()
        {
            foreach (Stack<GameObject> pool in s_Pools.Values)
                foreach (GameObject path in pool)
                    if (path != null)
                        Object.Destroy(path);
            s_Pools.Clear();
        }
    }
}
