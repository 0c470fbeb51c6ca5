using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // Ready-made, inactive copies of one prefab, reused instead of made and destroyed each time.
    // A pool with a key is found through Get. Spawned instances go to the scene root, returned
    // ones back under the pool; growth is in steps of the initial count (at least 1), never by
    // doubling, and the pool never shrinks. Main thread only.
    public class ObjectPool : MonoBehaviour
    {
        private static Dictionary<string, ObjectPool> registry = new Dictionary<string, ObjectPool>();

        public Object Prefab;
        public string Key = "";
        public Stack<Object> idle;
        public int InitialCount;

        public static ObjectPool Get(string key)
        {
            ObjectPool pool;
            if (key == null || !registry.TryGetValue(key, out pool))
                return null;
            return pool;
        }

        private void Awake()
        {
            if (!string.IsNullOrEmpty(Key))
            {
                // The first pool of a key keeps it: a second one would otherwise take the key
                // over and, when destroyed, unregister the first.
                ObjectPool holder;
                if (registry.TryGetValue(Key, out holder) && holder != null && holder != this)
                    Debug.LogWarning("A second object pool with the key \"" + Key + "\" is not registered; the first one keeps it");
                else
                    registry[Key] = this;
            }
            idle = new Stack<Object>(Mathf.Max(InitialCount, 0));
            Grow(InitialCount);
        }

        private void OnDestroy()
        {
            ObjectPool holder;
            if (!string.IsNullOrEmpty(Key) && registry.TryGetValue(Key, out holder) && ReferenceEquals(holder, this))
                registry.Remove(Key);
            idle = null;
        }

        public int IdleCount { get { return idle != null ? idle.Count : 0; } }

        public GameObject Spawn()
        {
            return Spawn<GameObject>();
        }

        public T Spawn<T>() where T : Object
        {
            if (idle.Count == 0)
                Grow(Mathf.Max(Mathf.Max(idle.Count, InitialCount), 1));
            T instance = (T)idle.Peek();
            idle.Pop();
            SetInstanceActive(true, instance);
            return instance;
        }

        public void Return(Object instance)
        {
            SetInstanceActive(false, instance);
            idle.Push(instance);
        }

        public void Grow(int count)
        {
            for (int i = 0; i < count; i++)
            {
                Object clone = Object.Instantiate(Prefab);
                SetInstanceActive(false, clone);
                idle.Push(clone);
            }
        }

        public void SetInstanceActive(bool active, Object instance)
        {
            GameObject go = GameUtils.AsGameObject(instance);
            if (go == null)
                return;
            go.SetActive(active);
            go.transform.parent = active ? null : transform;
        }
    }

    // The board's object pools as the scene's keyed object pools: a key without a pool (or one
    // without a prefab) gives nothing, and an instance returned to a key without a pool is
    // destroyed. A pool of a component prefab keeps the component and gives its game object.
    public class KeyedObjectPools : IObjectPools
    {
        public Object Prefab(string key)
        {
            ObjectPool pool = ObjectPool.Get(key);
            return pool != null ? pool.Prefab : null;
        }

        public GameObject Take(string key)
        {
            ObjectPool pool = ObjectPool.Get(key);
            if (pool == null || pool.Prefab == null)
                return null;
            return GameUtils.AsGameObject(pool.Spawn<Object>());
        }

        public void Return(string key, GameObject instance)
        {
            if (instance == null)
                return;
            ObjectPool pool = ObjectPool.Get(key);
            if (pool == null || pool.Prefab == null)
            {
                Object.Destroy(instance);
                return;
            }
            Component prefabComponent = pool.Prefab as Component;
            if (prefabComponent == null)
            {
                pool.Return(instance);
                return;
            }
            Component kept = instance.GetComponent(prefabComponent.GetType());
            if (kept != null)
                pool.Return(kept);
            else
                Object.Destroy(instance);
        }
    }
}
