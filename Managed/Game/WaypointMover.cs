using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // Moves its game object along a path object, from the path's first child to its last, in a
    // set travel time, and then sends its completion message by name to the receiver. The path
    // stays with whoever handed it over when it is kept; otherwise the mover destroys it.
    public class WaypointMover : MonoBehaviour
    {
        private static readonly List<WaypointMover> s_Moving = new List<WaypointMover>();

        private GameObject m_Path;
        private float m_TravelTime;
        private float m_Elapsed;
        private string m_Message = "";
        private GameObject m_Receiver;
        private bool m_KeepPath = true;
        private bool m_Moving;

        public GameObject path { get { return m_Path; } }
        public bool moving { get { return m_Moving; } }
        public string message { get { return m_Message; } }
        public float travelTime { get { return m_TravelTime; } }

        public void Configure(float travelTime, string message, GameObject receiver, bool keepPath)
        {
            m_TravelTime = travelTime;
            m_Message = message;
            m_Receiver = receiver;
            m_KeepPath = keepPath;
        }

        // Starts at once from the path's first point.
        public void Follow(GameObject path)
        {
            m_Path = path;
            m_Elapsed = 0f;
            m_Moving = path != null;
            enabled = true;
            if (!m_Moving)
                return;
            if (!s_Moving.Contains(this))
                s_Moving.Add(this);
            Place(0f);
        }

        // Every mover on its way advances by the time step: for hosts without a behaviour update
        // pass of their own.
        public static void AdvanceAll(float deltaTime)
        {
            foreach (WaypointMover mover in s_Moving.ToArray())
                if (mover != null)
                    mover.Advance(deltaTime);
            s_Moving.RemoveAll(m => m == null || !m.m_Moving);
        }

        void OnDestroy()
        {
            s_Moving.Remove(this);
        }

        private Vector3 Point(bool last)
        {
            Transform t = m_Path.transform;
            int n = t.childCount;
            return n == 0 ? t.position : t.GetChild(last ? n - 1 : 0).position;
        }

        private void Place(float f)
        {
            Vector3 from = Point(false), to = Point(true);
            transform.position = from + (to - from) * f;
        }

        void Update()
        {
            Advance(Time.deltaTime);
        }

        public void Advance(float deltaTime)
        {
            if (!m_Moving)
                return;
            if (m_Path == null)
            {
                // The path went with its owner: the move cannot end anywhere.
                m_Moving = false;
                s_Moving.Remove(this);
                return;
            }
            m_Elapsed += deltaTime;
            float f = m_TravelTime > 0f ? Mathf.Min(1f, m_Elapsed / m_TravelTime) : 1f;
            Place(f);
            if (f < 1f)
                return;
            m_Moving = false;
            s_Moving.Remove(this);
            if (!m_KeepPath)
                Object.Destroy(m_Path);
            m_Path = null;
            if (m_Receiver != null)
                m_Receiver.SendMessage(m_Message, SendMessageOptions.DontRequireReceiver);
        }
    }

    // Pools of reusable two-point path objects, by key: taking one from an empty pool makes a new
    // one (a start and an end point as children).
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
            new GameObject("start").transform.parent = path.transform;
            new GameObject("end").transform.parent = path.transform;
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
