using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    // A map scene made by the test: a perspective camera on -z looking at the drum, three pages
    // (3 nodes, 2 nodes, none) of a 4 x 2 x 2 box each, node j of a page j × 22.5° up the drum
    // and one unit apart across it, nodes on layer 9 with a number text, the decoration pools and
    // the current marker. The controller starts on the first frame step.
    public sealed class MapRig : IDisposable
    {
        public const int NodeLayer = 9;
        public readonly MapFixture m = new MapFixture();
        public LevelMapData data;
        public Camera camera;
        public SceneViewController map;
        public readonly List<LevelDefinition> levels = new List<LevelDefinition>();
        private readonly MapSegment[] m_Segments;

        public MapRig() : this(3, 2, 0) {}

        public MapRig(params int[] nodesPerPage)
        {
            StartupFixture f = m.startup;
            // Active, as an asset prefab is, so that its copies' colliders have their bounds.
            GameObject page = f.Object("PagePrefab");
            page.AddComponent<BoxCollider>().size = new Vector3(4f, 2f, 2f);
            m_Segments = new MapSegment[nodesPerPage.Length];
            for (int s = 0; s < nodesPerPage.Length; s++)
            {
                MapSegment seg = new MapSegment { segmentPrefab = page.transform, nodes = new MapNode[nodesPerPage[s]] };
                for (int j = 0; j < nodesPerPage[s]; j++)
                {
                    LevelDefinition level = ScriptableObject.CreateInstance<LevelDefinition>();
                    level.name = "Level" + levels.Count;
                    f.made.Add(level);
                    levels.Add(level);
                    seg.nodes[j] = new MapNode { level = level, layoutPosition = new Vector2(256 + 256 * (j % 3), 1024 - 128 * j) };
                }
                m_Segments[s] = seg;
            }
            GameObject node = f.Prefab("Node");
            node.layer = NodeLayer;
            node.AddComponent<BoxCollider>().size = new Vector3(0.5f, 0.5f, 0.1f);
            GameObject number = new GameObject("Number");
            number.transform.parent = node.transform;
            number.AddComponent<TextMesh>();
            Pool("MapNodes", node);
            Pool("MapAhead", f.Prefab("Ahead"));
            Pool("MapPassed", f.Prefab("Passed"));
            GameObject eye = f.Object("Camera");
            camera = eye.AddComponent<Camera>();
            eye.transform.position = new Vector3(0f, 0f, -10f);
        }

        private void Pool(string key, GameObject prefab)
        {
            m.startup.Woken<ObjectPool>(key, p =>
            {
                p.Key = key;
                p.Prefab = prefab;
                p.InitialCount = 2;
            });
        }

        // The map scene for a player at the level, after its first frame.
        public SceneViewController Start(int level, Action<SceneViewController> setUp)
        {
            m.persons.saveManager.SetStage(level);
            data = m.startup.Woken<LevelMapData>("MapData", d => d.segments = m_Segments);
            GameObject current = m.startup.Prefab("Current");
            map = m.startup.Woken<SceneViewController>("Map", c =>
            {
                c.currentMarkerPrefab = current.transform;
                if (setUp != null)
                    setUp(c);
            });
            StartupFixture.Step(1);
            return map;
        }

        public Transform Slot(int i)
        {
            return map.slots[i];
        }

        public static float RotationError(Transform t, float xAngle)
        {
            float dot = Mathf.Min(Mathf.Abs(Quaternion.Dot(t.rotation, Quaternion.Euler(xAngle, 0f, 0f))), 1f);
            return 2f * Mathf.Acos(dot) * 57.29578f;
        }

        public Vector2 ScreenPointOf(int level)
        {
            Transform node = map.NodeForLevel(level);
            Vector3 p = camera.WorldToScreenPoint(node.position);
            return new Vector2(p.x, p.y);
        }

        public void Dispose()
        {
            if (map != null)
                Object.DestroyImmediate(map.gameObject);
            if (data != null)
                Object.DestroyImmediate(data.gameObject);
            foreach (Object o in Object.FindObjectsOfType(typeof(Transform)))
            {
                Transform t = (Transform)o;
                if (t != null && t.parent == null && (t.name.StartsWith("Page") || t.name.StartsWith("Node") || t.name.StartsWith("Current") ||
                                                      t.name.StartsWith("Ahead") || t.name.StartsWith("Passed")))
                    Object.DestroyImmediate(t.gameObject);
            }
            m.Dispose();
        }
    }
}
