using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameMap
{
    public class MapMarkerTests
    {
        private static ProfileBase Friend(int level)
        {
            ProfileBase friend = new ProfileBase();
            friend.stageRecord.stage = level;
            return friend;
        }

        [Test]
        public void ProfileMarkersStackAndWaitForTheirNodes()
        {
            using (MapRig r = new MapRig(3, 2, 2, 0))
            {
                SocialLogin saved = SocialLogin.instance;
                SocialLogin social = r.m.startup.Prefab("Social").AddComponent<SocialLogin>();
                social.loggedIn = true;
                SocialLogin.instance = social;
                try
                {
                    GameObject markerPrefab = r.m.startup.Prefab("Marker");
                    MapPlayerMarker prefab = markerPrefab.AddComponent<MapPlayerMarker>();
                    GameObject holder = new GameObject("Offset");
                    holder.transform.parent = markerPrefab.transform;
                    prefab.offsetHolder = holder.transform;
                    SceneViewController map = r.Start(1, c =>
                    {
                        MapDrumTests.NoZones(c);
                        c.playerMarkerPrefab = prefab;
                    });
                    Transform node1 = map.NodeForLevel(1);
                    MapPlayerMarker local = map.playerMarkers.Find(m => m.Record == r.m.persons.saveManager);
                    Assert.IsTrue(local != null && local.transform.parent == node1, "the player's marker on level 1");
                    map.ShowFriends(new List<ProfileBase> { Friend(1), Friend(5) });
                    MapPlayerMarker near = map.playerMarkers.Find(m => m.Record != null && m.Record.GetStage() == 1 && m != local);
                    Assert.IsTrue(near.transform.parent == node1 && near.offsetHolder.localPosition == map.markerStackStep,
                                  "a friend on the same node one step up");
                    map.ShowLocalPlayer();
                    Assert.IsTrue(local.offsetHolder.localPosition == Vector3.zero && near.offsetHolder.localPosition == map.markerStackStep,
                                  "the player's own marker in front, the others stacked behind it");
                    MapPlayerMarker far = map.playerMarkers.Find(m => m.Record != null && m.Record.GetStage() == 5);
                    Assert.IsTrue(map.hiddenMarkers.Contains(far) && far.transform.parent == null, "a friend on page 2: hidden while it is not built");
                    map.unclamped = true;
                    map.ScrollTo(190f);
                    Assert.IsTrue(!map.hiddenMarkers.Contains(far) && far.transform.parent == map.NodeForLevel(5) && far.gameObject.activeSelf,
                                  "placed once its page is built");
                    map.ScrollTo(10f);
                    Assert.IsTrue(map.hiddenMarkers.Contains(far) && !far.gameObject.activeSelf, "hidden again with its page");
                    foreach (MapPlayerMarker m in map.playerMarkers)
                        r.m.startup.made.Add(m.gameObject);
                }
                finally
                {
                    SocialLogin.instance = saved;
                }
            }
        }

        [Test]
        public void AnOpenedGateTakesItsMarkerAway()
        {
            using (MapRig r = new MapRig())
            {
                r.m.boot.levelGates = new[] { new LevelGate { levelNumber = 2 } };
                GameObject gate = r.m.startup.Prefab("GateMarker");
                SceneViewController map = r.Start(2, c =>
                {
                    MapDrumTests.NoZones(c);
                    c.gateMarkerPrefab = gate.transform;
                });
                r.m.startup.made.Add(map.gateMarker.gameObject);
                Assert.IsTrue(map.gateMarker.parent == map.NodeForLevel(2) && map.gateMarker.gameObject.activeSelf, "a closed gate on the current level");
                GameUtils.BroadcastToChildren("OnGateOpened", null);
                Assert.IsTrue(map.gateMarker.gameObject.activeSelf, "a message while the gate is closed changes nothing");
                r.m.Data.markerIndex = 2;
                GameUtils.BroadcastToChildren("OnGateOpened", r.m.persons.saveManager);
                Assert.IsTrue(!map.gateMarker.gameObject.activeSelf, "opened: the marker goes");
            }
        }
    }
}
