using System;
using System.Collections.Generic;
using Glidebone;
using VantuEngine;
using VantuTests.Fixtures;
using Object = VantuEngine.Object;
using EventType = Glidebone.TriggerFrameBone.TRIGGER_EVENT_TYPE;

namespace VantuTests
{
    // The stored data of the sprite animation: keyframes, curves and colour tracks, atlases and
    // trigger-frame records.
    public class SpriteAnimationDataTests
    {
        private static string Flags(BoneKeyframe k)
        {
            bool[] flags = { k.position.useX, k.position.useY, k.position.useZ, k.rotation.use, k.scale.useX,
                             k.scale.useY, k.scale.useZ, k.quadScale.useX, k.quadScale.useY, k.color.use,
                             k.useProperty1, k.useAtlas, k.useTextureKey, k.usePivot, k.useDepth, k.useCollider };
            string text = "";
            foreach (bool flag in flags)
                text += flag ? "1" : "0";
            return text;
        }

        [Test]
        public void KeyKindsSelectTheUseFlags()
        {
            // position x y z, rotation, scale x y z, quad scale x y, colour, property 1, atlas,
            // texture key, pivot, depth, collider
            object[][] cases = {
                new object[] { BoneKeyframe.KeyKind.Empty, "0000000000000000" },
                new object[] { BoneKeyframe.KeyKind.Full, "1111111111111111" },
                new object[] { BoneKeyframe.KeyKind.Motion, "1101000000000000" },
                new object[] { BoneKeyframe.KeyKind.TextureOnly, "0000000000001000" },
            };
            foreach (object[] c in cases)
            {
                BoneKeyframe k = new BoneKeyframe(3, (BoneKeyframe.KeyKind)c[0]);
                Assert.AreEqual(c[1], Flags(k), c[0] + " flags");
                Assert.AreEqual((BoneKeyframe.KeyKind)c[0] != BoneKeyframe.KeyKind.Empty, k.HasAnyKey(), c[0] + " keys");
            }
            BoneKeyframe empty = new BoneKeyframe(0, BoneKeyframe.KeyKind.Empty);
            empty.userTrigger = true;
            Assert.IsTrue(empty.HasAnyKey(), "a user trigger alone is a key");
        }

        [Test]
        public void CopyingFromFrameZeroKeysEverything()
        {
            BoneKeyframe source = new BoneKeyframe(1, BoneKeyframe.KeyKind.Empty);
            source.position.x = 4f;
            source.depth = 7;
            source.useDefaultPivot = false;
            BoneKeyframe target = new BoneKeyframe(2, BoneKeyframe.KeyKind.Empty);
            target.CopyFrom(source);
            Assert.AreEqual("1111111111111111", Flags(target), "frame 0 is the base pose");
            Assert.AreEqual(4f, target.position.x, "value");
            Assert.AreEqual(7, target.depth, "depth");
            Assert.AreEqual(false, target.useDefaultPivot, "the default-pivot switch is copied as it is");
            Assert.IsTrue(target.position != source.position, "channels are copied into the target's own records");

            source.frame = 5;
            target.CopyFrom(source);
            Assert.AreEqual("0000000000000000", Flags(target), "elsewhere the flags are the source's");
            Assert.AreEqual(5, target.frame, "the frame is copied");
        }

        [Test]
        public void UpgradesRebuildChannelsKeyedOnlyAtFrameZero()
        {
            BoneKeyframe k = new BoneKeyframe(0, BoneKeyframe.KeyKind.Full);
            k.frame = 5;
            k.legacyPosition = new Vector2Channel(2f, 3f);
            k.legacyPosition.useY = false;
            k.legacyPosition.xInTangent = 0.5f;
            k.UpgradePosition();
            Assert.AreEqual("2,3,0", k.position.x + "," + k.position.y + "," + k.position.z, "values");
            Assert.AreEqual("True,False,False", k.position.useX + "," + k.position.useY + "," + k.position.useZ, "flags");
            Assert.AreEqual(0.5f, k.position.xInTangent, "tangent");
            BoneKeyframe current = new BoneKeyframe(0, BoneKeyframe.KeyKind.Full);
            current.frame = 5;
            current.position.x = 3f;
            current.position.y = 4f;
            current.position.useX = current.position.useY = false;
            current.UpgradePosition();
            Assert.AreEqual("3,4,False,False", current.position.x + "," + current.position.y + "," + current.position.useX + "," +
                            current.position.useY, "without a legacy channel the position stays");
            k.color.color = Color.red;
            k.ResetColor();
            k.ResetScale();
            Assert.IsTrue(k.color.color == Color.white && !k.color.use, "colour reset, unkeyed off frame 0");
            Assert.IsTrue(k.scale.x == 1f && !k.scale.useX, "scale reset, unkeyed off frame 0");
            k.collider.tag = "hit";
            k.ClearColliderTag();
            Assert.AreEqual("", k.collider.tag, "collider tag");
        }

        private static BoneColorTrack Track(float blend, params float[] red)
        {
            BoneColorTrack track = new BoneColorTrack();
            for (int i = 0; i < red.Length; i++)
            {
                track.sourceR.keys.Add(new ColorCurveKey(10f * i, red[i], 0f, 0f));
                track.sourceG.keys.Add(new ColorCurveKey(0f, 0.25f, 0f, 0f));
                track.sourceB.keys.Add(new ColorCurveKey(0f, -1f, 0f, 0f));
                track.sourceA.keys.Add(new ColorCurveKey(0f, 2f, 0f, 0f));
            }
            track.sourceBlend.keys.Add(new ColorCurveKey(0f, blend, 0f, 0f));
            track.BuildCurves();
            return track;
        }

        [Test]
        public void ColourTracksClampTheirChannelsAndSkipAZeroBlend()
        {
            Color color;
            float weight;
            Assert.IsTrue(!Track(0f, 1f).Evaluate(0f, out color, out weight), "a single blend key of 0 never tints");
            Assert.IsTrue(color == Color.black && weight == 0f, "black and weight 0 then");
            BoneColorTrack track = Track(0.5f, 0f, 1.5f);
            Assert.IsTrue(track.Evaluate(5f, out color, out weight), "a blend of 0.5 keeps the track active");
            Assert.IsTrue(Character.Near(new Color(0.75f, 0.25f, 0f, 1f), color), "clamped channels: " + color);
            Assert.AreEqual(0.5f, weight, "weight");
            Assert.IsTrue(track.Evaluate(30f, out color, out weight) && color.r == 1f, "held and clamped past the end");

            BoneClip clip = new BoneClip();
            clip.colorTracks.Add(track);
            clip.mixing = true;
            Assert.IsTrue(!clip.EvaluateBoneColor(0, 5f, out color, out weight), "a mixing clip skips unmixed bones");
            track.mix = true;
            Assert.IsTrue(clip.EvaluateBoneColor(0, 5f, out color, out weight), "and colours mixed ones");
            Assert.IsTrue(!clip.EvaluateBoneColor(1, 5f, out color, out weight), "a bone id beyond the tracks");
        }

        private static AtlasAsset Atlas(string name)
        {
            AtlasAsset atlas = ScriptableObject.CreateInstance<AtlasAsset>();
            atlas.name = name;
            atlas.textureKeys.AddRange(new[] { "k0", "k1", "k0" });
            atlas.textureNames.AddRange(new[] { "head", "arm", "hand", "foot" });
            atlas.textureSizes.AddRange(new[] { new Vector2(20f, 10f), new Vector2(0f, 8f) });
            atlas.defaultPivots.Add(new Vector2(0.5f, 0.5f));
            atlas.uvRects.AddRange(new[] { new Rect(0f, 0.5f, 0.25f, 0.5f), new Rect(0.5f, 0f, 0.5f, 0.5f) });
            return atlas;
        }

        [Test]
        public void AtlasLookupsCheckTheBoundsOfEachList()
        {
            AtlasAsset atlas = Atlas("parts");
            try
            {
                Assert.AreEqual(0, atlas.GetTextureIndex("k0"), "a repeated key resolves to its first position");
                Assert.AreEqual(-1, atlas.GetTextureIndex("nope"), "absent key");
                Assert.AreEqual("k1", atlas.NameToKey("arm"), "name to key");
                Assert.AreEqual("", atlas.NameToKey("foot"), "a name beyond the keys");
                Assert.AreEqual("head", atlas.KeyToName("k0"), "key to name");
                Assert.IsTrue(atlas.GetTextureSize(-1) == new Vector2(0f, 0f) && atlas.GetDefaultPivot(-1) == new Vector2(0f, 0f),
                              "index -1");
                Assert.IsTrue(atlas.GetDefaultPivot(1) == new Vector2(0f, 0f), "a pivot beyond its list");
                Assert.IsTrue(atlas.GetDefaultPivotOfKey("k0") == new Vector2(0.5f, 0.5f), "pivot of a key");
            }
            finally
            {
                Object.DestroyImmediate(atlas);
            }
        }

        [Test]
        public void AtlasUpgradeReadsThePackingPreferencesOnce()
        {
            AtlasAsset atlas = Atlas("parts");
            try
            {
                PlayerPrefs.SetInt(AtlasAsset.PackingMarginKey, 3);
                PlayerPrefs.SetInt(AtlasAsset.PackingOptionKey, 1);
                Assert.IsTrue(atlas.Upgrade(), "version 0 upgrades");
                Assert.AreEqual("4 1024 3 True", atlas.dataVersion + " " + atlas.packingSize + " " + atlas.packingMargin + " " +
                                atlas.packingOption, "version and preferences");
                PlayerPrefs.SetInt(AtlasAsset.PackingMarginKey, 9);
                Assert.IsTrue(!atlas.Upgrade() && atlas.packingMargin == 3, "version 4 reads nothing");
            }
            finally
            {
                PlayerPrefs.DeleteKey(AtlasAsset.PackingMarginKey);
                PlayerPrefs.DeleteKey(AtlasAsset.PackingOptionKey);
                Object.DestroyImmediate(atlas);
            }
        }

        [Test]
        public void TriggerEntriesTakeTextureCornersInPixelsAroundThePivot()
        {
            AtlasAsset atlas = Atlas("parts");
            try
            {
                TriggerFrameBone entry = new TriggerFrameBone(2);
                entry.SetTexture(atlas, "k0", 0f, 0f);
                entry.SetTexture(atlas, "k0", 0.5f, 0.5f);
                Assert.AreEqual("QuadOnly", string.Join(",", entry.eventTypes), "one type, once");
                Assert.IsTrue(Scene.Near(new Vector3(-20f, 0f, 0f), entry.quadCorners[0]) &&
                              Scene.Near(new Vector3(0f, 0f, 0f), entry.quadCorners[3]),
                              "pivot (0.5, 0.5): the top-right corner on the bone");
                Assert.AreEqual("0 0.5 0.25 0.5", entry.uvOrigin[0] + " " + entry.uvOrigin[1] + " " + entry.uvSize[0] + " " +
                                entry.uvSize[1], "rectangle");
                entry.SetTextureAndMaterial(atlas, "k0", 0f, 0f, 3);
                Assert.AreEqual("QuadOnly,QuadAndTexture", string.Join(",", entry.eventTypes), "both types");
                Assert.IsTrue(Scene.Near(new Vector3(-10f, 5f, 0f), entry.quadCorners[0]), "pivot (0, 0) centres the quad");
                entry.ApplyTexture(atlas, "missing", 0.25f, 0f);
                Assert.IsTrue(entry.textureKey == "missing" && entry.pivotOffset.x == 0.25f &&
                              Scene.Near(new Vector3(-10f, 5f, 0f), entry.quadCorners[0]), "an unknown key keeps the corners");

                entry.authoredTextureKey = "k1";
                entry.authoredMaterialIndex = 1;
                entry.authoredUVRect = new float[] { 0.1f, 0.2f, 0.3f, 0.4f };
                entry.authoredPivotOffset = new Vector2(0.5f, 0f);
                entry.Restore();
                Assert.IsTrue(entry.atlas == null && entry.textureKey == "k1" && entry.materialIndex == 1 &&
                              entry.uvSize[1] == 0.4f && entry.pivotOffset.x == 0.5f &&
                              Scene.Near(new Vector3(-10f, 5f, 0f), entry.quadCorners[0]),
                              "restore without an authored atlas: authored fields, corners kept");
            }
            finally
            {
                Object.DestroyImmediate(atlas);
            }
        }

        [Test]
        public void TriggerSetsKeepTheirEntriesInBoneOrder()
        {
            TriggerFrameBoneSet set = new TriggerFrameBoneSet();
            set.GetOrAddEntry(9);
            set.GetOrAddEntry(2);
            TriggerFrameBone seven = set.GetOrAddEntry(7);
            Assert.AreEqual("2,7,9", string.Join(",", set.entries.ConvertAll(e => e.boneIndex.ToString()).ToArray()), "order");
            Assert.IsTrue(set.GetOrAddEntry(7) == seven && set.entries.Count == 3, "found, not added again");
            set.SetMaterial(7, 4);
            Assert.IsTrue(seven.materialIndex == 4 && seven.Has(EventType.Material), "material through the set");
            Assert.IsTrue(set.FindEntry(5) == null, "absent");
        }
    }
}
