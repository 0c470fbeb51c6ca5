using System;
using System.Collections.Generic;
using VantuEngine;

namespace Glidebone
{
    // One bone's keyframes in the authoring form of a clip, sorted by frame with unique frames. A
    // keyframe sets only the properties it keys; a property keeps the value of the latest earlier
    // keyframe that keyed it.
    [Serializable]
    public class EditorBoneTrack
    {
        public List<BoneKeyframe> keyframes = new List<BoneKeyframe>();
        public int boneId;
        // Copied with the track; what it marks is the authoring tool's business.
        public bool flag;
        public bool changed;

        public EditorBoneTrack()
        {
            changed = true;
        }

        public EditorBoneTrack(int boneId)
        {
            this.boneId = boneId;
            changed = true;
            keyframes.Add(new BoneKeyframe(boneId, BoneKeyframe.KeyKind.Full));
        }

        public BoneKeyframe FindKeyframe(int frame)
        {
            foreach (BoneKeyframe k in keyframes)
                if (k.frame == frame)
                    return k;
            return null;
        }

        public bool HasKeyframe(int frame)
        {
            return FindKeyframe(frame) != null;
        }

        // Direction 1: the latest keyframe at or before the frame; otherwise the first at or after
        // it, falling back to the latest before.
        public BoneKeyframe FindKeyframeNear(int frame, int direction)
        {
            if (direction != 1)
                foreach (BoneKeyframe k in keyframes)
                    if (k.frame >= frame)
                        return k;
            for (int i = keyframes.Count - 1; i >= 0; i--)
                if (keyframes[i].frame <= frame)
                    return keyframes[i];
            return null;
        }

        // Copy mode 1 copies the latest keyframe before (for an existing keyframe: strictly before),
        // 2 the track's first keyframe, any other nothing.
        public BoneKeyframe SetKeyframe(int boneId, int frame, int copyMode, BoneKeyframe.KeyKind keyKind)
        {
            BoneKeyframe k = FindKeyframe(frame);
            bool added = k == null;
            if (added)
            {
                k = new BoneKeyframe(boneId, keyKind);
                int at = keyframes.FindIndex(other => other.frame > frame);
                if (at < 0)
                    keyframes.Add(k);
                else
                    keyframes.Insert(at, k);
            }
            if (copyMode == 1)
            {
                BoneKeyframe source = added ? NearestOther(frame, k) : FindKeyframeNear(frame - 1, 1);
                if (source != null)
                    k.CopyFrom(source);
            }
            else if (copyMode == 2 && keyframes.Count > 0 && keyframes[0] != k)
            {
                k.CopyFrom(keyframes[0]);
            }
            k.frame = frame;
            return k;
        }

        // The latest keyframe at or before the frame other than the one just added there.
        private BoneKeyframe NearestOther(int frame, BoneKeyframe added)
        {
            for (int i = keyframes.Count - 1; i >= 0; i--)
                if (keyframes[i] != added && keyframes[i].frame <= frame)
                    return keyframes[i];
            return null;
        }

        public void RemoveKeyframe(int frame)
        {
            if (frame <= 0)
                return;
            int at = keyframes.FindIndex(k => k.frame == frame);
            if (at >= 0)
                keyframes.RemoveAt(at);
        }

        public void Reset()
        {
            keyframes.Clear();
            SetKeyframe(boneId, 0, 0, BoneKeyframe.KeyKind.Full);
        }

        public void ClearKeyframes() { keyframes.Clear(); }

        public void SetBoneId(int id)
        {
            boneId = id;
            foreach (BoneKeyframe k in keyframes)
                k.boneId = id;
        }

        public int LastFrame()
        {
            int last = -1;
            foreach (BoneKeyframe k in keyframes)
                if (k.HasAnyKey() && k.frame > last)
                    last = k.frame;
            return last;
        }

        public void RemoveEmptyKeyframes() { keyframes.RemoveAll(k => !k.HasAnyKey()); }

        public void InsertFrames(int at, int count)
        {
            foreach (BoneKeyframe k in keyframes)
                if (k.frame >= at)
                    k.frame += count;
        }

        public void DeleteFrames(int at, int count)
        {
            foreach (BoneKeyframe k in keyframes)
                if (k.frame >= at + count)
                    k.frame -= count;
        }

        public void RemoveNegativeFrames() { keyframes.RemoveAll(k => k.frame < 0); }
        public void MarkChanged() { changed = true; }
        // Takes no argument: the keyframe's upgrade it runs takes none, and no description of
        // the data gives the bulk form's argument a type or a meaning, so there is none to pass.
        public void UpgradePosition() { foreach (BoneKeyframe k in keyframes) k.UpgradePosition(); }
        public void ResetColor() { foreach (BoneKeyframe k in keyframes) k.ResetColor(); }
        public void ResetScale() { foreach (BoneKeyframe k in keyframes) k.ResetScale(); }
        public void ClearColliderTag() { foreach (BoneKeyframe k in keyframes) k.ClearColliderTag(); }

        // The latest keyframe at or before the frame that keys the property.
        private BoneKeyframe Keyed(int frame, Predicate<BoneKeyframe> keys)
        {
            for (int i = keyframes.Count - 1; i >= 0; i--)
                if (keyframes[i].frame <= frame && keys(keyframes[i]))
                    return keyframes[i];
            return null;
        }

        public int GetProperty1(int frame) { BoneKeyframe k = Keyed(frame, x => x.useProperty1); return k != null ? k.property1 : 0; }
        public AtlasAsset GetAtlas(int frame) { BoneKeyframe k = Keyed(frame, x => x.useAtlas); return k != null ? k.atlas : null; }
        public string GetTextureKey(int frame) { BoneKeyframe k = Keyed(frame, x => x.useTextureKey); return k != null ? k.textureKey : ""; }
        public Vector2 GetPivotOffset(int frame) { BoneKeyframe k = Keyed(frame, x => x.usePivot); return k != null ? k.pivotOffset : new Vector2(0f, 0f); }
        public bool GetUseDefaultPivot(int frame) { BoneKeyframe k = Keyed(frame, x => x.usePivot); return k == null || k.useDefaultPivot; }
        public int GetDepth(int frame) { BoneKeyframe k = Keyed(frame, x => x.useDepth); return k != null ? k.depth : 0; }
        public KeyframeCollider GetCollider(int frame) { BoneKeyframe k = Keyed(frame, x => x.useCollider); return k != null ? k.collider : null; }

        // Axis 0, 1, 2: x, y, z.
        public void GetPosition(int axis, int frame, out float value, out float inTangent, out float outTangent)
        {
            BoneKeyframe k = Keyed(frame, x => x.position.Uses(axis));
            value = inTangent = outTangent = 0f;
            if (k != null)
                k.position.Get(axis, out value, out inTangent, out outTangent);
        }

        public void GetRotation(int frame, out float value, out float inTangent, out float outTangent)
        {
            BoneKeyframe k = Keyed(frame, x => x.rotation.use);
            value = k != null ? k.rotation.value : 0f;
            inTangent = k != null ? k.rotation.inTangent : 0f;
            outTangent = k != null ? k.rotation.outTangent : 0f;
        }

        public void GetScale(int axis, int frame, out float value, out float inTangent, out float outTangent)
        {
            BoneKeyframe k = Keyed(frame, x => x.scale.Uses(axis));
            value = inTangent = outTangent = 0f;
            if (k != null)
                k.scale.Get(axis, out value, out inTangent, out outTangent);
        }

        public void GetQuadScale(int axis, int frame, out float value, out float inTangent, out float outTangent)
        {
            BoneKeyframe k = Keyed(frame, x => x.quadScale.Uses(axis));
            value = inTangent = outTangent = 0f;
            if (k != null)
                k.quadScale.Get(axis, out value, out inTangent, out outTangent);
        }

        // The colour (white when none) and its eleven further values: in- and out-tangent of r, g,
        // b and a, then blend, blend in-tangent and blend out-tangent.
        public Color GetColor(int frame, float[] further)
        {
            BoneKeyframe k = Keyed(frame, x => x.color.use);
            for (int i = 0; i < further.Length; i++)
                further[i] = 0f;
            if (k == null)
                return Color.white;
            ColorChannel c = k.color;
            float[] values = { c.rInTangent, c.rOutTangent, c.gInTangent, c.gOutTangent, c.bInTangent, c.bOutTangent,
                               c.aInTangent, c.aOutTangent, c.blend, c.blendInTangent, c.blendOutTangent };
            Array.Copy(values, further, Math.Min(values.Length, further.Length));
            return c.color;
        }

        // Fills a keyframe with every value the queries give at the frame.
        internal void SampleInto(BoneKeyframe target, int frame)
        {
            float v, i, o;
            for (int axis = 0; axis < 3; axis++)
            {
                GetPosition(axis, frame, out v, out i, out o);
                target.position.Set(axis, v, i, o);
                GetScale(axis, frame, out v, out i, out o);
                target.scale.Set(axis, v, i, o);
            }
            for (int axis = 0; axis < 2; axis++)
            {
                GetQuadScale(axis, frame, out v, out i, out o);
                target.quadScale.Set(axis, v, i, o);
            }
            GetRotation(frame, out v, out i, out o);
            target.rotation.value = v;
            target.rotation.inTangent = i;
            target.rotation.outTangent = o;
            float[] further = new float[11];
            ColorChannel c = target.color;
            c.color = GetColor(frame, further);
            c.rInTangent = further[0]; c.rOutTangent = further[1]; c.gInTangent = further[2]; c.gOutTangent = further[3];
            c.bInTangent = further[4]; c.bOutTangent = further[5]; c.aInTangent = further[6]; c.aOutTangent = further[7];
            c.blend = further[8]; c.blendInTangent = further[9]; c.blendOutTangent = further[10];
            target.property1 = GetProperty1(frame);
            target.atlas = GetAtlas(frame);
            target.textureKey = GetTextureKey(frame);
            target.pivotOffset = GetPivotOffset(frame);
            target.useDefaultPivot = GetUseDefaultPivot(frame);
            target.depth = GetDepth(frame);
            KeyframeCollider collider = GetCollider(frame);
            if (collider != null)
                target.collider.CopyFrom(collider);
        }
    }

    // (track, frame) pairs for the operations on many keyframes at once.
    public struct TrackFrame
    {
        public int track;
        public int frame;

        public TrackFrame(int track, int frame)
        {
            this.track = track;
            this.frame = frame;
        }
    }

    // The authoring form of a clip: its playback settings and one track per bone (index = bone id).
    [Serializable]
    public class EditorClip
    {
        public const float DefaultFrameRate = 5f;

        public string name;
        public List<EditorBoneTrack> boneTracks;
        public float frameRate;
        public int lastFrame;
        public int wrapMode;
        public bool mixing;
        public int blendMode;
        public int layer;
        public float weight;

        public EditorClip()
        {
            lastFrame = -1;
        }

        public EditorClip(string name)
        {
            this.name = name;
            boneTracks = new List<EditorBoneTrack>();
            frameRate = DefaultFrameRate;
            lastFrame = -1;
            wrapMode = 1;
            mixing = false;
            blendMode = 0;
            layer = 0;
            weight = 1f;
        }

        private int TrackCount { get { return boneTracks != null ? boneTracks.Count : 0; } }

        public EditorBoneTrack GetTrack(int track)
        {
            return track >= 0 && track < TrackCount ? boneTracks[track] : null;
        }

        public void ClearBoneTracks()
        {
            if (boneTracks == null)
                boneTracks = new List<EditorBoneTrack>();
            foreach (EditorBoneTrack t in boneTracks)
                t.ClearKeyframes();
            boneTracks.Clear();
            lastFrame = -1;
        }

        public EditorBoneTrack AddBoneTrack(int boneId)
        {
            if (boneTracks == null)
                boneTracks = new List<EditorBoneTrack>();
            EditorBoneTrack track = new EditorBoneTrack(boneId);
            boneTracks.Add(track);
            UpdateLastFrame();
            return track;
        }

        public bool HasKeyframe(int track, int frame)
        {
            EditorBoneTrack t = GetTrack(track);
            return t != null && t.HasKeyframe(frame);
        }

        public BoneKeyframe FindKeyframe(int frame, int track)
        {
            EditorBoneTrack t = GetTrack(track);
            return t != null ? t.FindKeyframe(frame) : null;
        }

        public BoneKeyframe FindKeyframeNear(int frame, int track, int direction)
        {
            EditorBoneTrack t = GetTrack(track);
            return t != null ? t.FindKeyframeNear(frame, direction) : null;
        }

        public BoneKeyframe SetKeyframe(int track, int frame, int copyMode, BoneKeyframe.KeyKind keyKind)
        {
            EditorBoneTrack t = GetTrack(track);
            if (t == null)
                return null;
            BoneKeyframe k = t.SetKeyframe(track, frame, copyMode, keyKind);
            UpdateLastFrame();
            return k;
        }

        public void SetKeyframes(List<TrackFrame> items, int copyMode, BoneKeyframe.KeyKind keyKind)
        {
            foreach (TrackFrame item in items)
            {
                EditorBoneTrack t = GetTrack(item.track);
                if (t != null)
                    t.SetKeyframe(item.track, item.frame, copyMode, keyKind);
            }
            UpdateLastFrame();
        }

        public bool RemoveKeyframe(int track, int frame)
        {
            EditorBoneTrack t = GetTrack(track);
            if (t == null)
                return false;
            t.RemoveKeyframe(frame);
            UpdateLastFrame();
            return true;
        }

        public void RemoveKeyframes(List<TrackFrame> items)
        {
            foreach (TrackFrame item in items)
            {
                EditorBoneTrack t = GetTrack(item.track);
                if (t != null)
                    t.RemoveKeyframe(item.frame);
            }
            UpdateLastFrame();
        }

        public bool RemoveTrack(int track)
        {
            EditorBoneTrack t = GetTrack(track);
            if (t == null)
                return false;
            t.ClearKeyframes();
            boneTracks.RemoveAt(track);
            for (int i = 0; i < boneTracks.Count; i++)
                boneTracks[i].SetBoneId(i);
            UpdateLastFrame();
            return true;
        }

        public void ResetAllTracks()
        {
            if (boneTracks != null)
                foreach (EditorBoneTrack t in boneTracks)
                    t.Reset();
            lastFrame = 0;
        }

        public void UpdateLastFrame()
        {
            lastFrame = -1;
            if (boneTracks != null)
                foreach (EditorBoneTrack t in boneTracks)
                    lastFrame = Math.Max(lastFrame, t.LastFrame());
        }

        public bool InsertFrames(int track, int at, int count)
        {
            EditorBoneTrack t = GetTrack(track);
            if (t == null)
                return false;
            t.InsertFrames(at, count);
            UpdateLastFrame();
            return true;
        }

        public bool DeleteFrames(int track, int at, int count)
        {
            EditorBoneTrack t = GetTrack(track);
            if (t == null)
                return false;
            t.DeleteFrames(at, count);
            UpdateLastFrame();
            return true;
        }

        public void InsertFramesAllTracks(int at, int count) { ForEachTrack(t => t.InsertFrames(at, count)); UpdateLastFrame(); }
        public void DeleteFramesAllTracks(int at, int count) { ForEachTrack(t => t.DeleteFrames(at, count)); UpdateLastFrame(); }
        public void RemoveEmptyKeyframes() { ForEachTrack(t => t.RemoveEmptyKeyframes()); UpdateLastFrame(); }
        public void MarkAllChanged() { ForEachTrack(t => t.MarkChanged()); }
        // No argument, as the track's form (see there).
        public void UpgradePosition() { ForEachTrack(t => t.UpgradePosition()); }
        public void ResetColor() { ForEachTrack(t => t.ResetColor()); }
        public void ResetScale() { ForEachTrack(t => t.ResetScale()); }
        public void ClearColliderTag() { ForEachTrack(t => t.ClearColliderTag()); }

        private void ForEachTrack(Action<EditorBoneTrack> action)
        {
            if (boneTracks != null)
                foreach (EditorBoneTrack t in boneTracks)
                    action(t);
        }

        // Mode 0 copies every keyframe, 1 only each track's first, 2 each track's end pose into one
        // keyframe at frame 0.
        public void CopyFrom(EditorClip source, int mode)
        {
            ClearBoneTracks();
            frameRate = source.frameRate;
            wrapMode = source.wrapMode;
            mixing = source.mixing;
            blendMode = source.blendMode;
            layer = source.layer;
            weight = source.weight;
            if (source.boneTracks == null)
                return;
            foreach (EditorBoneTrack from in source.boneTracks)
            {
                EditorBoneTrack to = AddBoneTrack(from.boneId);
                to.flag = from.flag;
                if (mode == 0 || mode == 1)
                {
                    foreach (BoneKeyframe k in from.keyframes)
                    {
                        to.SetKeyframe(k.boneId, k.frame, 0, BoneKeyframe.KeyKind.Full).CopyFrom(k);
                        if (mode == 1)
                            break;
                    }
                }
                else if (mode == 2 && from.keyframes.Count > 0)
                {
                    BoneKeyframe pose = to.FindKeyframe(0) ?? to.SetKeyframe(from.boneId, 0, 0, BoneKeyframe.KeyKind.Full);
                    from.SampleInto(pose, from.keyframes[from.keyframes.Count - 1].frame);
                    pose.frame = 0;
                }
                UpdateLastFrame();
            }
        }
    }
}
