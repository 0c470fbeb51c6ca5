using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // One page of the map drum: its geometry, its backdrop and the level nodes on it.
    [Serializable]
    public class MapSegment
    {
        public Transform segmentPrefab;
        public LevelTheme backdropPrefab;
        public AnimationClip backdropClip;
        public MapNode[] nodes = new MapNode[0];
        public bool backdropFollowsFraction = true;
        public Vector2 layoutSize = new Vector2(1024f, 1024f);
        public int overlayMaterialIndex = -1;
    }

    // A level on a map page. Its level number follows from its place in map order.
    [Serializable]
    public class MapNode
    {
        public Object level;
        public Vector2 layoutPosition;
    }

    // Where a node stands in map order; built by the map data, never stored.
    public class MapLevelInfo
    {
        public MapNode node;
        public int levelNumber;
        public int segmentIndex;
    }

    // The map's content: its segments in order, and which segment and node show a level. Levels
    // are numbered from 0 over every segment's nodes in order. The first map data lives for the
    // rest of the run; copies in reloaded map scenes remove themselves.
    public class LevelMapData : MonoBehaviour
    {
        private static LevelMapData s_Instance;

        public MapSegment[] segments = new MapSegment[0];
        public SoundEffect forwardScrollSound;
        public SoundEffect backwardScrollSound;

        public static LevelMapData Instance { get { return s_Instance; } }

        public Dictionary<MapNode, MapLevelInfo> LevelOfNode { get; set; }
        public int TotalLevelCount { get; set; }

        private void Awake()
        {
            if (s_Instance != null)
            {
                Object.DestroyImmediate(gameObject);
                return;
            }
            s_Instance = this;
            Object.DontDestroyOnLoad(gameObject);
            BuildLookup();
        }

        // A node listed twice would make the lookup half built: the second listing is skipped
        // (its level number is still counted, so the numbers of the later nodes stay in map order).
        private void BuildLookup()
        {
            LevelOfNode = new Dictionary<MapNode, MapLevelInfo>();
            TotalLevelCount = 0;
            if (segments == null)
                return;
            for (int si = 0; si < segments.Length; si++)
            {
                MapNode[] nodes = segments[si] != null ? segments[si].nodes : null;
                if (nodes == null)
                    continue;
                for (int ni = 0; ni < nodes.Length; ni++)
                {
                    MapNode n = nodes[ni];
                    if (n == null)
                        continue;
                    if (LevelOfNode.ContainsKey(n))
                    {
                        Debug.LogError("The map lists a node twice: level " + (TotalLevelCount + ni) + " of segment " + si + " is skipped");
                        continue;
                    }
                    MapLevelInfo info = new MapLevelInfo();
                    info.node = n;
                    info.levelNumber = TotalLevelCount + ni;
                    info.segmentIndex = si;
                    LevelOfNode.Add(n, info);
                }
                TotalLevelCount += nodes.Length;
            }
        }

        public bool TryFindLevel(int level, out int segmentIndex, out int nodeIndex)
        {
            segmentIndex = -1;
            nodeIndex = -1;
            if (segments == null || LevelOfNode == null)
                return false;
            for (int si = 0; si < segments.Length; si++)
            {
                MapNode[] nodes = segments[si] != null ? segments[si].nodes : null;
                if (nodes == null)
                    continue;
                for (int ni = 0; ni < nodes.Length; ni++)
                {
                    MapLevelInfo info;
                    if (nodes[ni] == null || !LevelOfNode.TryGetValue(nodes[ni], out info))
                        continue;
                    if (info.levelNumber == level && info.node == nodes[ni] && info.segmentIndex == si)
                    {
                        segmentIndex = si;
                        nodeIndex = ni;
                        return true;
                    }
                }
            }
            return false;
        }

        public MapNode GetNode(int level)
        {
            int si, ni;
            if (!TryFindLevel(level, out si, out ni))
                return null;
            return segments[si].nodes[ni];
        }

        public int IndexOfLevel(Object levelConfiguration)
        {
            int counter = 0;
            if (segments == null)
                return -1;
            foreach (MapSegment s in segments)
            {
                if (s == null || s.nodes == null)
                    continue;
                foreach (MapNode n in s.nodes)
                {
                    if (n != null && n.level == levelConfiguration)
                        return counter;
                    counter++;
                }
            }
            return -1;
        }
    }

    // A player's profile picture standing on a map node; placed and dressed by the map view.
    public class MapPlayerMarker : MonoBehaviour
    {
        public Renderer pictureRenderer;
        public Transform offsetHolder;
        public int materialIndex = 1;

        public ProfileBase Record { get; set; }
    }
}
