using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class LevelMapDataTests
    {
        internal static MapSegment Segment(int nodes)
        {
            MapSegment s = new MapSegment();
            s.nodes = new MapNode[nodes];
            for (int i = 0; i < nodes; i++)
                s.nodes[i] = new MapNode();
            return s;
        }

        internal static LevelMapData Map(StartupFixture f, params MapSegment[] segments)
        {
            return f.Woken<LevelMapData>("MapData", m => m.segments = segments);
        }

        [Test]
        public void LookupsFollowMapOrderAcrossSegments()
        {
            using (StartupFixture f = new StartupFixture())
            {
                LevelMapData empty = Map(f);
                Assert.IsTrue(LevelMapData.Instance == empty && empty.TotalLevelCount == 0, "an empty map is the instance, no levels");
                int si, ni;
                Assert.IsTrue(!empty.TryFindLevel(0, out si, out ni) && si == -1 && ni == -1, "no level 0: (-1, -1)");
                Assert.IsTrue(empty.GetNode(0) == null && empty.IndexOfLevel(null) == -1, "no node, no index");
                Object.DestroyImmediate(empty.gameObject);

                LevelDefinition third = ScriptableObject.CreateInstance<LevelDefinition>();
                f.made.Add(third);
                MapSegment a = Segment(3), b = Segment(4);
                b.nodes[1].level = third;
                LevelMapData map = Map(f, a, b);
                Assert.AreEqual(7, map.TotalLevelCount, "3 + 4 nodes");
                Assert.IsTrue(map.TryFindLevel(3, out si, out ni) && si == 1 && ni == 0, "level 3 is (1, 0)");
                Assert.IsTrue(map.GetNode(3) == b.nodes[0] && map.GetNode(6) == b.nodes[3], "nodes by level");
                Assert.AreEqual(4, map.IndexOfLevel(third), "the level configuration's number");
                Assert.AreEqual(1, map.LevelOfNode[b.nodes[0]].segmentIndex, "the record's segment");
                foreach (int level in new[] { -1, 7, 100 })
                    Assert.IsTrue(!map.TryFindLevel(level, out si, out ni) && si == -1 && ni == -1, "level " + level + " not found");

                // A second map data (the map scene loaded again) removes itself at once.
                LevelMapData second = Map(f, Segment(1));
                Assert.IsTrue(second == null && LevelMapData.Instance == map && map.TotalLevelCount == 7, "the first content stays");
            }
        }

        [Test]
        public void ANodeListedTwiceIsSkippedWithAnError()
        {
            using (StartupFixture f = new StartupFixture())
            {
                MapSegment a = Segment(2);
                MapSegment b = new MapSegment { nodes = new[] { new MapNode(), a.nodes[0] } };
                LevelMapData map = null;
                List<string> lines = StartupFixture.Logged(() => map = Map(f, a, b));
                Assert.AreEqual(1, StartupFixture.Count(lines, "Error: The map lists a node twice"), "one error");
                Assert.IsTrue(map.LevelOfNode.Count == 3 && map.LevelOfNode[a.nodes[0]].levelNumber == 0, "the first listing counts");
                Assert.IsTrue(map.GetNode(2) == b.nodes[0] && map.TotalLevelCount == 4, "the later node keeps its number");
                int si, ni;
                Assert.IsTrue(!map.TryFindLevel(3, out si, out ni), "the skipped listing has no level");
            }
        }
    }
}
