using System;
using System.Collections.Generic;
using VantuEngine;

namespace Glidebone
{
    [Serializable]
    public class BoneDefinition
    {
        public string name = "";
        public BoneColor color = new BoneColor(0f, Color.white);
        public bool enabled = true;

        public BoneDefinition()
        {
        }

        public BoneDefinition(string name)
        {
            this.name = name;
            enabled = true;
            color = new BoneColor(0f, Color.white);
        }
    }

    // One bone of the stored hierarchy: its parent entry (-1 for the root), bone index and depth.
    [Serializable]
    public class BoneHierarchyEntry
    {
        public int parentEntry = -1;
        public int boneIndex = -1;
        public int depth;

        public BoneHierarchyEntry()
        {
        }

        public BoneHierarchyEntry(int parentEntry, int boneIndex, int depth)
        {
            this.parentEntry = parentEntry;
            this.boneIndex = boneIndex;
            this.depth = depth;
        }
    }

    // The hierarchy as a tree, rebuilt from the stored entries whenever an edit needs it.
    public class BoneTreeNode
    {
        public BoneTreeNode parent;
        public List<BoneTreeNode> children = new List<BoneTreeNode>();
        public int boneIndex;
        public int depth;

        public BoneTreeNode()
        {
        }

        public BoneTreeNode(BoneTreeNode parent, int boneIndex, int depth)
        {
            this.parent = parent;
            this.boneIndex = boneIndex;
            this.depth = depth;
        }

        public BoneTreeNode AddChild(int childBone)
        {
            BoneTreeNode child = new BoneTreeNode(this, childBone, depth + 1);
            children.Add(child);
            return child;
        }

        public void AttachChild(BoneTreeNode node)
        {
            node.SetParent(this);
            children.Add(node);
        }

        public void SetParent(BoneTreeNode p)
        {
            Detach();
            parent = p;
            SetDepth(p != null ? p.depth + 1 : 0);
        }

        public void Detach()
        {
            if (parent != null)
                parent.children.Remove(this);
            parent = null;
            SetDepth(0);
        }

        public void RemoveChild(BoneTreeNode node) { children.Remove(node); }

        public void Clear()
        {
            while (children.Count > 0)
            {
                BoneTreeNode first = children[0];
                first.Clear();
                // A child whose parent link was already cut would otherwise stay in the list.
                if (children.Count > 0 && children[0] == first)
                    children.RemoveAt(0);
            }
            children.Clear();
            if (parent != null)
                parent.children.Remove(this);
        }

        public void SetDepth(int d)
        {
            depth = d;
            foreach (BoneTreeNode child in children)
                child.SetDepth(d + 1);
        }

        public bool Contains(BoneTreeNode node)
        {
            if (node == this)
                return true;
            foreach (BoneTreeNode child in children)
                if (child.Contains(node))
                    return true;
            return false;
        }

        public BoneTreeNode FindNode(int bone)
        {
            if (bone == -1)
                return null;
            if (boneIndex == bone)
                return this;
            foreach (BoneTreeNode child in children)
            {
                BoneTreeNode found = child.FindNode(bone);
                if (found != null)
                    return found;
            }
            return null;
        }

        public void Flatten(List<BoneHierarchyEntry> list, int parentEntry, ref int counter)
        {
            int own = counter;
            list.Add(new BoneHierarchyEntry(parentEntry, boneIndex, depth));
            foreach (BoneTreeNode child in children)
            {
                counter += 1;
                child.Flatten(list, own, ref counter);
            }
        }
    }

    public class KeyframeSelection
    {
        public int boneIndex, entryIndex, frame, initialFrame;

        public KeyframeSelection()
        {
        }

        public KeyframeSelection(int boneIndex, int entryIndex, int frame)
        {
            this.boneIndex = boneIndex;
            this.entryIndex = entryIndex;
            this.frame = frame;
            initialFrame = frame;
        }
    }

    // The stored authoring form of one skeletal sprite animation: bones, their hierarchy (flat,
    // depth first), the editor clips with one track per bone, and lists derived from them. The bone
    // index is the position in bones and the track index in every clip; the entry index is the
    // position in hierarchy.
    public class AnimationAsset : ScriptableObject
    {
        public const string RootBoneName = "Root";
        public const char PathSeparator = '/';
        public const string QuadSuffix = " quad";

        [NonSerialized] public BoneTreeNode boneTree;
        public string changeStamp;
        public List<BoneDefinition> bones = new List<BoneDefinition>();
        public List<BoneHierarchyEntry> hierarchy = new List<BoneHierarchyEntry>();
        public List<EditorClip> clips = new List<EditorClip>();
        public List<string> bonePaths = new List<string>();
        public List<string> boneQuadPaths = new List<string>();
        public List<Material> materials = new List<Material>();
        public bool changed;
        public Color defaultColor = Color.white;
        public float scaleFactor = 1f;
        public int dataVersion;
        public List<string> reservedNames = new List<string>();
        public List<int> reservedValues = new List<int>();

        public int BoneCount { get { return bones != null ? bones.Count : 0; } }
        public int ClipCount { get { return clips != null ? clips.Count : 0; } }

        public void EnsureInitialised()
        {
            if (clips == null)
                clips = new List<EditorClip>();
            if (bones == null || bones.Count == 0)
            {
                if (bones == null)
                    bones = new List<BoneDefinition>();
                if (hierarchy == null)
                    hierarchy = new List<BoneHierarchyEntry>();
                boneTree = new BoneTreeNode();
                AddRootBone();
            }
        }

        public void AddRootBone()
        {
            bones.Add(new BoneDefinition(RootBoneName));
            hierarchy.Add(new BoneHierarchyEntry(-1, 0, 0));
            foreach (EditorClip clip in clips)
                clip.AddBoneTrack(bones.Count - 1);
        }

        // The bone's entry index, or -1 when the parent entry has no node (no bone is added then,
        // nor any track).
        public int AddChildBone(int parentEntry, string name)
        {
            BuildTree();
            BoneTreeNode parent = GetTreeNode(parentEntry);
            if (parent == null)
                return -1;
            bones.Add(new BoneDefinition(name));
            parent.AddChild(bones.Count - 1);
            FlattenTree();
            foreach (EditorClip clip in clips)
                clip.AddBoneTrack(bones.Count - 1);
            return GetEntryIndexOfBone(bones.Count - 1);
        }

        public void RemoveBoneSubtree(int entry)
        {
            BuildTree();
            BoneTreeNode node = GetTreeNode(entry);
            if (node == null)
                return;
            List<BoneHierarchyEntry> removed = new List<BoneHierarchyEntry>();
            int counter = 0;
            node.Flatten(removed, -1, ref counter);
            List<int> indices = removed.ConvertAll(e => e.boneIndex);
            node.Detach();
            node.Clear();
            FlattenTree();
            indices.Sort();
            foreach (BoneHierarchyEntry e in hierarchy)
            {
                int below = 0;
                while (below < indices.Count && indices[below] < e.boneIndex)
                    below++;
                e.boneIndex -= below;
            }
            indices.Reverse();
            foreach (int index in indices)
            {
                bones.RemoveAt(index);
                foreach (EditorClip clip in clips)
                    clip.RemoveTrack(index);
            }
        }

        public void SetParent(int entry, int newParentEntry)
        {
            BuildTree();
            BoneTreeNode node = GetTreeNode(entry), parent = GetTreeNode(newParentEntry);
            if (node != null && parent != null)
                parent.AttachChild(node);
            FlattenTree();
        }

        public bool IsDescendant(int a, int b)
        {
            BuildTree();
            BoneTreeNode na = GetTreeNode(a), nb = GetTreeNode(b);
            return na != null && nb != null && na.Contains(nb);
        }

        public void AdoptTopLevelBranches(int entry)
        {
            BuildTree();
            BoneTreeNode node = entry > 0 ? GetTreeNode(entry) : null;
            if (node != null)
                foreach (BoneTreeNode branch in boneTree.children.ToArray())
                    if (!branch.Contains(node))
                        node.AttachChild(branch);
            FlattenTree();
        }

        public void ResetBones()
        {
            if (boneTree != null)
                boneTree.Clear();
            else
                boneTree = new BoneTreeNode();
            hierarchy.Clear();
            bones.Clear();
            foreach (EditorClip clip in clips)
                clip.ClearBoneTracks();
            AddRootBone();
        }

        // Parents come before their children in the entries, so each parent's node exists first.
        public BoneTreeNode BuildTree()
        {
            if (boneTree != null)
                boneTree.Clear();
            else
                boneTree = new BoneTreeNode();
            boneTree.children.Clear();
            foreach (BoneHierarchyEntry e in hierarchy)
            {
                if (e.parentEntry == -1)
                {
                    boneTree.boneIndex = 0;
                    boneTree.depth = 0;
                    continue;
                }
                BoneTreeNode parent = GetTreeNode(e.parentEntry);
                if (parent != null)
                    parent.AddChild(e.boneIndex);
            }
            return boneTree;
        }

        public void FlattenTree()
        {
            hierarchy.Clear();
            int counter = 0;
            boneTree.Flatten(hierarchy, -1, ref counter);
        }

        public bool IsEntryIndexValid(int i) { return i >= 0 && i < hierarchy.Count; }
        public bool IsBoneIndexValid(int i) { return i >= 0 && i < BoneCount; }
        public int GetBoneIndexOfEntry(int entry) { return IsEntryIndexValid(entry) ? hierarchy[entry].boneIndex : -1; }

        public int GetEntryIndexOfBone(int bone)
        {
            if (!IsBoneIndexValid(bone))
                return -1;
            return hierarchy.FindIndex(e => e.boneIndex == bone);
        }

        public BoneDefinition GetBone(int entry)
        {
            int bone = GetBoneIndexOfEntry(entry);
            return IsBoneIndexValid(bone) ? bones[bone] : null;
        }

        public BoneTreeNode GetTreeNode(int entry)
        {
            return IsEntryIndexValid(entry) && boneTree != null ? boneTree.FindNode(hierarchy[entry].boneIndex) : null;
        }

        public int FindBoneIndex(string name, bool ignoreCase)
        {
            StringComparison comparison = ignoreCase ? StringComparison.CurrentCultureIgnoreCase : StringComparison.Ordinal;
            return bones.FindIndex(b => string.Equals(b.name, name, comparison));
        }

        public int GetEntryIndexByName(string name) { return GetEntryIndexOfBone(FindBoneIndex(name, false)); }
        public bool HasBone(string name) { return FindBoneIndex(name, true) != -1; }

        public void RebuildBonePaths()
        {
            BuildTree();
            bonePaths = new List<string>();
            boneQuadPaths = new List<string>();
            for (int entry = 0; entry < hierarchy.Count; entry++)
            {
                string path, quadPath;
                GetBonePaths(entry, out path, out quadPath);
                bonePaths.Add(path);
                boneQuadPaths.Add(quadPath);
            }
        }

        // The path from the root to the bone, and the path of its quad object beneath it.
        public void GetBonePaths(int entry, out string path, out string quadPath)
        {
            string name = "";
            path = "";
            bool first = true;
            for (BoneTreeNode node = GetTreeNode(entry); node != null; node = node.parent)
            {
                string boneName = IsBoneIndexValid(node.boneIndex) ? bones[node.boneIndex].name : "";
                if (first)
                    name = boneName;
                first = false;
                path = path.Length == 0 ? boneName : boneName + PathSeparator + path;
            }
            quadPath = name.Length == 0 ? "" : path + PathSeparator + name + QuadSuffix;
        }

        public void AddClip(string name)
        {
            EditorClip clip = new EditorClip(name);
            for (int i = 0; i < BoneCount; i++)
                clip.AddBoneTrack(i);
            clips.Add(clip);
        }

        public void DuplicateClip(int source, int copyMode, string name)
        {
            EditorClip clip = new EditorClip(name);
            if (IsClipIndexValid(source))
                clip.CopyFrom(clips[source], copyMode);
            clips.Add(clip);
        }

        public void RemoveClip(int index)
        {
            if (!IsClipIndexValid(index))
                return;
            clips[index].ClearBoneTracks();
            clips.RemoveAt(index);
        }

        public int FindClipIndex(string name, bool ignoreCase)
        {
            StringComparison comparison = ignoreCase ? StringComparison.CurrentCultureIgnoreCase : StringComparison.Ordinal;
            return clips.FindIndex(c => string.Equals(c.name, name, comparison));
        }

        public bool HasClip(string name, bool ignoreCase) { return FindClipIndex(name, ignoreCase) != -1; }
        public int IndexOfClip(EditorClip clip) { return clip == null ? -1 : clips.IndexOf(clip); }
        public bool IsClipIndexValid(int i) { return i >= 0 && i < ClipCount; }

        public BoneKeyframe SetKeyframe(int clip, int entry, int frame, int copyMode, BoneKeyframe.KeyKind keyKind)
        {
            return IsClipIndexValid(clip) ? clips[clip].SetKeyframe(GetBoneIndexOfEntry(entry), frame, copyMode, keyKind) : null;
        }

        public bool RemoveKeyframe(int clip, int entry, int frame)
        {
            return IsClipIndexValid(clip) && clips[clip].RemoveKeyframe(GetBoneIndexOfEntry(entry), frame);
        }

        public bool SetKeyframes(int clip, List<TrackFrame> items, int copyMode, BoneKeyframe.KeyKind keyKind)
        {
            if (!IsClipIndexValid(clip))
                return false;
            clips[clip].SetKeyframes(ToTracks(BuildSelections(items)), copyMode, keyKind);
            return true;
        }

        public bool RemoveKeyframes(int clip, List<TrackFrame> items)
        {
            if (!IsClipIndexValid(clip))
                return false;
            clips[clip].RemoveKeyframes(ToTracks(BuildSelections(items)));
            return true;
        }

        private static List<TrackFrame> ToTracks(List<KeyframeSelection> selections)
        {
            return selections.ConvertAll(s => new TrackFrame(s.boneIndex, s.frame));
        }

        public bool HasKeyframe(int clip, int entry, int frame)
        {
            return IsClipIndexValid(clip) && clips[clip].HasKeyframe(GetBoneIndexOfEntry(entry), frame);
        }

        public BoneKeyframe FindKeyframe(int clip, int entry, int frame, out int boneIndex)
        {
            boneIndex = GetBoneIndexOfEntry(entry);
            return IsClipIndexValid(clip) ? clips[clip].FindKeyframe(frame, boneIndex) : null;
        }

        public BoneKeyframe FindKeyframeOfBone(int clip, int bone, int frame)
        {
            return IsClipIndexValid(clip) ? clips[clip].FindKeyframe(frame, bone) : null;
        }

        public BoneKeyframe FindKeyframeNear(int clip, int frame, int bone, int direction)
        {
            return IsClipIndexValid(clip) ? clips[clip].FindKeyframeNear(frame, bone, direction) : null;
        }

        public EditorBoneTrack GetTrack(int clip, int bone) { return IsClipIndexValid(clip) ? clips[clip].GetTrack(bone) : null; }

        public bool ResetAllTracks(int clip)
        {
            if (!IsClipIndexValid(clip))
                return false;
            clips[clip].ResetAllTracks();
            return true;
        }

        public bool RemoveEmptyKeyframes(int clip)
        {
            if (!IsClipIndexValid(clip))
                return false;
            clips[clip].RemoveEmptyKeyframes();
            return true;
        }

        public bool InsertFrames(int clip, int bone, int at, int count)
        {
            return IsClipIndexValid(clip) && clips[clip].InsertFrames(bone, at, count);
        }

        public bool InsertFramesAllTracks(int clip, int at, int count)
        {
            if (!IsClipIndexValid(clip))
                return false;
            clips[clip].InsertFramesAllTracks(at, count);
            return true;
        }

        public bool DeleteFrames(int clip, int bone, int at, int count)
        {
            return IsClipIndexValid(clip) && clips[clip].DeleteFrames(bone, at, count);
        }

        public bool DeleteFramesAllTracks(int clip, int at, int count)
        {
            if (!IsClipIndexValid(clip))
                return false;
            clips[clip].DeleteFramesAllTracks(at, count);
            return true;
        }

        // The one argument-less operation applied to every clip.
        public void RemoveEmptyKeyframesOfAllClips()
        {
            foreach (EditorClip clip in clips)
                clip.RemoveEmptyKeyframes();
        }

        // Items give entry indices; selections carry their bones.
        public List<KeyframeSelection> BuildSelections(List<TrackFrame> items)
        {
            return items.ConvertAll(item => new KeyframeSelection(GetBoneIndexOfEntry(item.track), item.track, item.frame));
        }

        public void RefreshTextureIndices()
        {
            foreach (EditorClip clip in clips)
                if (clip.boneTracks != null)
                    foreach (EditorBoneTrack track in clip.boneTracks)
                        foreach (BoneKeyframe k in track.keyframes)
                        {
                            AtlasAsset atlas = track.GetAtlas(k.frame);
                            k.textureIndex = atlas == null ? -1 : atlas.GetTextureIndex(track.GetTextureKey(k.frame));
                        }
        }

        public bool UsesAtlas(AtlasAsset atlas)
        {
            foreach (EditorClip clip in clips)
                if (clip.boneTracks != null)
                    foreach (EditorBoneTrack track in clip.boneTracks)
                        foreach (BoneKeyframe k in track.keyframes)
                            if (track.GetAtlas(k.frame) == atlas)
                                return true;
            return false;
        }

        public void MarkChanged()
        {
            changeStamp = DateTime.Now.ToString("yyyy-MM-dd HH:mm:ss");
            changed = true;
        }

        // Brings stored data of older versions up to date, one step per version, and then, at any
        // version, drops negative frames and upgrades the atlases the keyframes use.
        public bool Upgrade()
        {
            int start = dataVersion;
            if (dataVersion == 0)
            {
                foreach (EditorClip clip in clips)
                    clip.UpgradePosition();
                dataVersion = 2;
            }
            if (dataVersion == 2)
            {
                foreach (BoneDefinition bone in bones)
                    bone.color = new BoneColor(0f, Color.white);
                dataVersion = 3;
            }
            if (dataVersion == 3)
            {
                foreach (EditorClip clip in clips)
                    clip.ResetColor();
                if (scaleFactor == 0f)
                    scaleFactor = 1f;
                dataVersion = 4;
            }
            if (dataVersion == 4)
            {
                foreach (EditorClip clip in clips)
                    clip.ResetScale();
                dataVersion = 5;
            }
            if (dataVersion == 5)
            {
                foreach (EditorClip clip in clips)
                    clip.MarkAllChanged();
                dataVersion = 6;
            }
            if (dataVersion == 6)
            {
                foreach (BoneDefinition bone in bones)
                    bone.enabled = true;
                dataVersion = 7;
            }
            if (dataVersion == 7)
            {
                foreach (EditorClip clip in clips)
                    clip.ClearColliderTag();
                dataVersion = 8;
            }
            List<AtlasAsset> atlases = new List<AtlasAsset>();
            foreach (EditorClip clip in clips)
                if (clip.boneTracks != null)
                    foreach (EditorBoneTrack track in clip.boneTracks)
                    {
                        track.RemoveNegativeFrames();
                        foreach (BoneKeyframe k in track.keyframes)
                            if (k.atlas != null && (k.useAtlas || k.frame == 0) && !atlases.Contains(k.atlas))
                                atlases.Add(k.atlas);
                    }
            foreach (AtlasAsset atlas in atlases)
                atlas.Upgrade();
            return dataVersion != start;
        }

        // Reached only from the engine's asset messages; nothing to do.
        private void OnEnable()
        {
        }
    }
}
