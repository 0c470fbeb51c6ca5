using System;
using System.Collections.Generic;
using Glidebone;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests
{
    // The authoring data: editor tracks and clips, and the animation asset's bone hierarchy.
    public class AnimationAssetTests
    {
        private static string Frames(EditorBoneTrack track)
        {
            return string.Join(",", track.keyframes.ConvertAll(k => k.frame.ToString()).ToArray());
        }

        [Test]
        public void TrackEditsKeepFramesSortedAndFrameZero()
        {
            EditorBoneTrack track = new EditorBoneTrack(2);
            track.SetKeyframe(2, 20, 0, BoneKeyframe.KeyKind.Full);
            track.SetKeyframe(2, 8, 0, BoneKeyframe.KeyKind.Full);
            track.SetKeyframe(2, 12, 0, BoneKeyframe.KeyKind.Full);
            Assert.AreEqual("0,8,12,20", Frames(track), "inserted in order");
            track.RemoveKeyframe(0);
            Assert.AreEqual("0,8,12,20", Frames(track), "frame 0 stays");
            track.DeleteFrames(10, 5);
            Assert.AreEqual("0,8,12,15", Frames(track), "frames inside the deleted range keep theirs");
            track.InsertFrames(12, 3);
            Assert.AreEqual("0,8,15,18", Frames(track), "inserted frames move the later keyframes");
            Assert.AreEqual(8, track.FindKeyframeNear(10, 1).frame, "nearest before");
            Assert.AreEqual(15, track.FindKeyframeNear(10, 0).frame, "nearest after");
            Assert.AreEqual(18, track.FindKeyframeNear(30, 0).frame, "none after: the one before");
            Assert.AreEqual(18, track.LastFrame(), "last keyed frame");
            track.keyframes[3].SetKeyKind(BoneKeyframe.KeyKind.Empty);
            Assert.AreEqual(15, track.LastFrame(), "an empty keyframe is not a key");
        }

        [Test]
        public void CopyModesTakeTheKeyframeBefore()
        {
            EditorBoneTrack track = new EditorBoneTrack(0);
            track.keyframes[0].depth = 1;
            track.SetKeyframe(0, 5, 0, BoneKeyframe.KeyKind.Full).depth = 5;
            BoneKeyframe ten = track.SetKeyframe(0, 10, 0, BoneKeyframe.KeyKind.Full);
            ten.depth = 10;
            Assert.AreEqual(5, track.SetKeyframe(0, 10, 1, BoneKeyframe.KeyKind.Full).depth,
                            "an existing keyframe copies the latest strictly before it");
            Assert.AreEqual(5, track.SetKeyframe(0, 7, 1, BoneKeyframe.KeyKind.Full).depth, "a new one the latest before");
            Assert.AreEqual(1, track.SetKeyframe(0, 12, 2, BoneKeyframe.KeyKind.Full).depth, "mode 2 the first keyframe");
            Assert.AreEqual(12, track.FindKeyframe(12).frame, "at its own frame");
        }

        [Test]
        public void PropertiesKeepTheirLastKeyedValue()
        {
            EditorBoneTrack track = new EditorBoneTrack(0);
            track.keyframes[0].SetKeyKind(BoneKeyframe.KeyKind.Empty);
            BoneKeyframe four = track.SetKeyframe(0, 4, 0, BoneKeyframe.KeyKind.Empty);
            four.useDepth = true;
            four.depth = 9;
            four.position.useY = true;
            four.position.y = 2f;
            track.SetKeyframe(0, 6, 0, BoneKeyframe.KeyKind.TextureOnly).textureKey = "k";
            Assert.AreEqual(0, track.GetDepth(3), "the default before the key");
            Assert.AreEqual(9, track.GetDepth(4), "the key at its frame");
            Assert.AreEqual(9, track.GetDepth(7), "and after");
            float value, inTangent, outTangent;
            track.GetPosition(1, 5, out value, out inTangent, out outTangent);
            Assert.AreEqual(2f, value, "a channel component");
            track.GetPosition(0, 5, out value, out inTangent, out outTangent);
            Assert.AreEqual(0f, value, "another component not keyed");
            Assert.AreEqual("k", track.GetTextureKey(6), "texture key");
            float[] further = new float[11];
            Assert.IsTrue(track.GetColor(6, further) == Color.white, "no colour key: white");
        }

        [Test]
        public void AnEndPoseCopyHoldsTheLastFrameInOneKeyframe()
        {
            EditorClip source = new EditorClip("walk");
            source.AddBoneTrack(0);
            source.SetKeyframe(0, 30, 0, BoneKeyframe.KeyKind.Motion).position.x = 3f;
            source.layer = 2;
            EditorClip copy = new EditorClip("pose");
            copy.CopyFrom(source, 2);
            EditorBoneTrack track = copy.GetTrack(0);
            Assert.AreEqual("0", Frames(track), "one keyframe at frame 0");
            Assert.AreEqual(3f, track.keyframes[0].position.x, "holding the frame-30 value");
            Assert.AreEqual("2 0", copy.layer + " " + copy.lastFrame, "settings copied, last frame 0");
            EditorClip whole = new EditorClip("again");
            whole.CopyFrom(source, 0);
            Assert.AreEqual("0,30 30", Frames(whole.GetTrack(0)) + " " + whole.lastFrame, "mode 0 copies every keyframe");
            Assert.IsTrue(whole.GetTrack(1) == null && !whole.RemoveKeyframe(1, 3), "a track outside the clip");
        }

        private static AnimationAsset Asset()
        {
            // Root (bone 0) with children A (1) and B (2), A with child C (3).
            AnimationAsset asset = ScriptableObject.CreateInstance<AnimationAsset>();
            asset.EnsureInitialised();
            asset.AddClip("walk");
            int a = asset.AddChildBone(0, "A");
            asset.AddChildBone(0, "B");
            asset.AddChildBone(a, "C");
            return asset;
        }

        private static string Entries(AnimationAsset asset)
        {
            return string.Join(" ", asset.hierarchy.ConvertAll(e => "(" + e.parentEntry + "," + e.boneIndex + "," + e.depth + ")").ToArray());
        }

        [Test]
        public void TheHierarchyFlattensDepthFirst()
        {
            AnimationAsset asset = Asset();
            try
            {
                Assert.AreEqual("(-1,0,0) (0,1,1) (1,3,2) (0,2,1)", Entries(asset), "entries");
                asset.RebuildBonePaths();
                Assert.AreEqual("Root/A/C|Root/A/C/C quad", asset.bonePaths[2] + "|" + asset.boneQuadPaths[2], "paths");
                Assert.IsTrue(asset.IsDescendant(1, 1) && asset.IsDescendant(1, 2) && !asset.IsDescendant(3, 1), "descendants");
                Assert.AreEqual(4, asset.clips[0].boneTracks.Count, "a track per bone");
                Assert.AreEqual(-1, asset.AddChildBone(9, "D"), "a parent entry outside the hierarchy adds nothing");
                Assert.AreEqual(4, asset.BoneCount, "no bone added");
                Assert.IsTrue(asset.HasBone("c") && asset.FindBoneIndex("c", false) == -1, "names with and without case");
            }
            finally
            {
                Object.DestroyImmediate(asset);
            }
        }

        [Test]
        public void RemovingASubtreeRenumbersTheRest()
        {
            AnimationAsset asset = Asset();
            try
            {
                asset.clips[0].GetTrack(3).SetKeyframe(3, 7, 0, BoneKeyframe.KeyKind.Full);
                asset.clips[0].GetTrack(2).SetKeyframe(2, 9, 0, BoneKeyframe.KeyKind.Full);
                asset.RemoveBoneSubtree(1);
                Assert.AreEqual("Root B", asset.bones[0].name + " " + asset.bones[1].name, "bones 1 and 3 gone");
                Assert.AreEqual("(-1,0,0) (0,1,1)", Entries(asset), "B's bone index is now 1");
                Assert.AreEqual(2, asset.clips[0].boneTracks.Count, "tracks 3 and 1 removed");
                Assert.AreEqual("0,9 1", Frames(asset.clips[0].GetTrack(1)) + " " + asset.clips[0].GetTrack(1).boneId,
                                "B's track moved down with its keyframes");
                asset.DuplicateClip(-1, 0, "empty");
                Assert.AreEqual(0, asset.clips[1].boneTracks.Count, "duplicating nothing: a clip without tracks");
            }
            finally
            {
                Object.DestroyImmediate(asset);
            }
        }

        [Test]
        public void UpgradesRunFromTheStoredVersion()
        {
            AnimationAsset asset = Asset();
            AtlasAsset atlas = ScriptableObject.CreateInstance<AtlasAsset>();
            try
            {
                asset.bones[1].enabled = false;
                asset.scaleFactor = 0f;
                EditorBoneTrack track = asset.clips[0].GetTrack(1);
                track.keyframes[0].atlas = atlas;
                track.SetKeyframe(1, 3, 0, BoneKeyframe.KeyKind.Full).frame = -2;
                asset.dataVersion = 2;
                Assert.IsTrue(asset.Upgrade(), "version 2 upgrades");
                Assert.AreEqual("8 1 True", asset.dataVersion + " " + asset.scaleFactor + " " + asset.bones[1].enabled, "steps run");
                Assert.AreEqual("0", Frames(track), "negative frames dropped");
                Assert.AreEqual(4, atlas.dataVersion, "the atlas in use upgraded");
                track.SetKeyframe(1, 4, 0, BoneKeyframe.KeyKind.Full).frame = -1;
                Assert.IsTrue(!asset.Upgrade() && Frames(track) == "0", "version 8: false, negative frames still dropped");
            }
            finally
            {
                Object.DestroyImmediate(atlas);
                Object.DestroyImmediate(asset);
            }
        }
    }
}
