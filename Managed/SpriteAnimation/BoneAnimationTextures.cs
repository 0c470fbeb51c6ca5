using System;
using VantuEngine;

namespace Glidebone
{
    using EventType = TriggerFrameBone.TRIGGER_EVENT_TYPE;

    // The arguments of one texture replacement.
    [Serializable]
    public class TextureSwap
    {
        public AtlasAsset fromAtlas;
        public string fromTexture = "";
        public AtlasAsset toAtlas;
        public string toTexture = "";
        public float pivotX;
        public float pivotY;
        public bool useDefaultPivot;
    }

    // Re-skinning: trigger frames that show one texture on a bone are rewritten to show another,
    // and materials are swapped; the authored state stays in the entries, so all can be undone.
    public partial class BoneAnimation
    {
        public const int AllClips = -1;

        // Answers whether any entry of the clip (or of every clip, with AllClips) matched.
        // A material that is not among the authored ones: the index it was added at by an earlier
        // replacement, else the index it is appended at now. Searching the added ones first keeps
        // the list from growing by one on every replacement with the same material.
        private int GetAddedMaterialIndex(Material material)
        {
            int authored = authoredMaterials != null ? authoredMaterials.Length : 0;
            for (int i = authored; i < materials.Length; i++)
                if (materials[i] == material)
                    return i;
            Material[] grown = new Material[materials.Length + 1];
            Array.Copy(materials, grown, materials.Length);
            grown[materials.Length] = material;
            materials = grown;
            return materials.Length - 1;
        }

        public bool ReplaceBoneTexture(int clipIndex, string boneName, AtlasAsset fromAtlas, string fromTexture,
                                       AtlasAsset toAtlas, string toTexture, float pivotX, float pivotY,
                                       bool useDefaultPivot)
        {
            int b = GetBoneIndex(boneName);
            if (b == -1)
            {
                Debug.LogError("Texture replacement: no bone named \"" + boneName + "\"");
                return false;
            }
            if (clipIndex != AllClips && !CheckClipIndex(clipIndex))
                return false;
            if (fromAtlas == null || toAtlas == null)
            {
                Debug.LogError("Texture replacement on bone " + boneName + " needs both atlases");
                return false;
            }
            int fromMat = GetAuthoredMaterialIndex(fromAtlas.material);
            int toMat = GetAuthoredMaterialIndex(toAtlas.material);
            if (fromMat == -1)
            {
                Debug.LogError("The material of atlas " + fromAtlas.name + " is not a material of " + name);
                return false;
            }
            int fromIndex = fromAtlas.GetTextureIndex(fromTexture);
            int toIndex = toAtlas.GetTextureIndex(toTexture);
            Rect fromRect, toRect;
            if (!fromAtlas.TryGetUVRect(fromIndex, out fromRect))
                return MissingTexture(fromTexture, fromAtlas);
            if (!toAtlas.TryGetUVRect(toIndex, out toRect))
                return MissingTexture(toTexture, toAtlas);
            if (toMat == -1)
                toMat = GetAddedMaterialIndex(toAtlas.material);
            Vector2 pivot = useDefaultPivot ? toAtlas.GetDefaultPivotOfKey(toTexture) : new Vector2(pivotX, pivotY);

            bool matched = false;
            int runningMaterial = -1;
            Rect runningRect = m_EmptyRect;
            Vector2 runningPivot = new Vector2(0f, 0f);
            for (int i = 0; triggerFrames != null && i < triggerFrames.Length; i++)
            {
                TriggerFrameBoneSet set = triggerFrames[i];
                if (set == null || (clipIndex != AllClips && set.clipIndex != clipIndex))
                    continue;
                TriggerFrameBone e = set.FindEntry(b);
                if (e == null)
                    continue;
                if (e.Has(EventType.Material))
                    runningMaterial = e.authoredMaterialIndex;
                if (e.Has(EventType.QuadAndTexture) && e.authoredUVRect != null && e.authoredUVRect.Length >= 4)
                    runningRect = new Rect(e.authoredUVRect[0], e.authoredUVRect[1], e.authoredUVRect[2], e.authoredUVRect[3]);
                if (e.Has(EventType.QuadOnly))
                    runningPivot = e.authoredPivotOffset;
                if (runningMaterial != fromMat || runningRect != fromRect)
                    continue;
                matched = true;
                if (fromMat != toMat && e.Has(EventType.Material))
                {
                    set.SetMaterial(b, toMat);
                    set.SetTextureAndMaterial(b, toAtlas, toTexture, pivot.x, pivot.y, toMat);
                    set.SetTexture(b, toAtlas, toTexture, pivot.x, pivot.y);
                }
                else if (fromTexture != toTexture && e.Has(EventType.QuadAndTexture))
                {
                    set.SetTextureAndMaterial(b, toAtlas, toTexture, pivot.x, pivot.y, toMat);
                    set.SetTexture(b, toAtlas, toTexture, pivot.x, pivot.y);
                }
                else if (pivot != runningPivot && e.Has(EventType.QuadOnly))
                {
                    set.SetTexture(b, toAtlas, toTexture, pivot.x, pivot.y);
                }
            }
            return matched;
        }

        private static bool MissingTexture(string key, AtlasAsset atlas)
        {
            Debug.LogError("Texture \"" + key + "\" is not in atlas " + atlas.name + " or has no rectangle there");
            return false;
        }

        public bool RestoreBoneTexture(int clipIndex, string boneName)
        {
            int b = GetBoneIndex(boneName);
            if (b == -1)
            {
                Debug.LogError("Texture restore: no bone named \"" + boneName + "\"");
                return false;
            }
            if (clipIndex != AllClips && !CheckClipIndex(clipIndex))
                return false;
            bool restored = false;
            for (int i = 0; triggerFrames != null && i < triggerFrames.Length; i++)
            {
                TriggerFrameBoneSet set = triggerFrames[i];
                if (set == null || (clipIndex != AllClips && set.clipIndex != clipIndex) || set.FindEntry(b) == null)
                    continue;
                set.RestoreEntry(b);
                restored = true;
            }
            return restored;
        }

        public bool GetTextureKeys(AtlasAsset fromAtlas, string fromName, AtlasAsset toAtlas, string toName,
                                   out string fromTexture, out string toTexture)
        {
            fromTexture = fromAtlas.NameToKey(fromName);
            toTexture = toAtlas.NameToKey(toName);
            if (fromTexture == "")
            {
                Debug.LogError("No texture named \"" + fromName + "\" in atlas " + fromAtlas.name + " for replacement");
                return false;
            }
            if (toTexture == "")
            {
                Debug.LogError("No texture named \"" + toName + "\" in atlas " + toAtlas.name + " for replacement");
                return false;
            }
            return true;
        }

        private bool FindAtlases(string fromAtlasName, string toAtlasName, out AtlasAsset fromAtlas, out AtlasAsset toAtlas)
        {
            fromAtlas = GetAtlas(fromAtlasName);
            toAtlas = GetAtlas(toAtlasName);
            if (fromAtlas == null)
                Debug.LogError("No atlas named " + fromAtlasName + " on " + name);
            else if (toAtlas == null)
                Debug.LogError("No atlas named " + toAtlasName + " on " + name);
            return fromAtlas != null && toAtlas != null;
        }

        // Shows a change at once: the bone's last applied entry is applied again.
        private void Reapply(string boneName)
        {
            if (ReapplyBoneFrame(boneName))
                RebuildSubmeshes();
        }

        private void ReapplyMarkedBones()
        {
            bool rebuild = false;
            for (int i = 0; i < bones.Length; i++)
                if (boneFlags[i])
                {
                    boneFlags[i] = false;
                    if (ReapplyBoneFrame(bones[i].boneName))
                        rebuild = true;
                }
            if (rebuild)
                RebuildSubmeshes();
        }

        // By atlas names and texture names, on one bone, for one clip (AllClips: every clip). One
        // clip's change shows at once only while that clip plays; every clip's shows always.
        public void ReplaceTexture(int clipIndex, string boneName, string fromAtlasName, string fromName,
                                   string toAtlasName, string toName, float pivotX, float pivotY, bool useDefaultPivot)
        {
            AtlasAsset fromAtlas, toAtlas;
            if (!FindAtlases(fromAtlasName, toAtlasName, out fromAtlas, out toAtlas))
                return;
            string fromTexture, toTexture;
            GetTextureKeys(fromAtlas, fromName, toAtlas, toName, out fromTexture, out toTexture);
            bool matched = ReplaceBoneTexture(clipIndex, boneName, fromAtlas, fromTexture, toAtlas, toTexture, pivotX,
                                              pivotY, useDefaultPivot);
            if (matched && (clipIndex == AllClips || ClipPlays(clipIndex)))
                Reapply(boneName);
        }

        public void ReplaceTexture(int clipIndex, string boneName, string fromAtlasName, string fromName,
                                   string toAtlasName, string toName)
        {
            ReplaceTexture(clipIndex, boneName, fromAtlasName, fromName, toAtlasName, toName, 0f, 0f, true);
        }

        public void ReplaceTexture(string clipName, string boneName, string fromAtlasName, string fromName,
                                   string toAtlasName, string toName, float pivotX, float pivotY, bool useDefaultPivot)
        {
            int clipIndex = ClipIndexOrLog(clipName);
            if (clipIndex != -1)
                ReplaceTexture(clipIndex, boneName, fromAtlasName, fromName, toAtlasName, toName, pivotX, pivotY,
                               useDefaultPivot);
        }

        public void ReplaceTexture(string clipName, string boneName, string fromAtlasName, string fromName,
                                   string toAtlasName, string toName)
        {
            ReplaceTexture(clipName, boneName, fromAtlasName, fromName, toAtlasName, toName, 0f, 0f, true);
        }

        // The same on every bone.
        public void ReplaceTextureOnAllBones(int clipIndex, string fromAtlasName, string fromName, string toAtlasName,
                                             string toName, float pivotX, float pivotY, bool useDefaultPivot)
        {
            AtlasAsset fromAtlas, toAtlas;
            if (!FindAtlases(fromAtlasName, toAtlasName, out fromAtlas, out toAtlas))
                return;
            string fromTexture, toTexture;
            GetTextureKeys(fromAtlas, fromName, toAtlas, toName, out fromTexture, out toTexture);
            for (int i = 0; i < bones.Length; i++)
                boneFlags[i] = ReplaceBoneTexture(clipIndex, bones[i].boneName, fromAtlas, fromTexture, toAtlas,
                                                  toTexture, pivotX, pivotY, useDefaultPivot);
            if (clipIndex == AllClips || ClipPlays(clipIndex))
                ReapplyMarkedBones();
            else
                Array.Clear(boneFlags, 0, boneFlags.Length);
        }

        public void ReplaceTextureOnAllBones(string clipName, string fromAtlasName, string fromName, string toAtlasName,
                                             string toName, float pivotX, float pivotY, bool useDefaultPivot)
        {
            int clipIndex = ClipIndexOrLog(clipName);
            if (clipIndex != -1)
                ReplaceTextureOnAllBones(clipIndex, fromAtlasName, fromName, toAtlasName, toName, pivotX, pivotY,
                                         useDefaultPivot);
        }

        public void ReplaceTextureOnAllBones(int clipIndex, string fromAtlasName, string fromName, string toAtlasName,
                                             string toName)
        {
            ReplaceTextureOnAllBones(clipIndex, fromAtlasName, fromName, toAtlasName, toName, 0f, 0f, true);
        }

        public void ReplaceTextureOnAllBones(string clipName, string fromAtlasName, string fromName, string toAtlasName,
                                             string toName)
        {
            ReplaceTextureOnAllBones(clipName, fromAtlasName, fromName, toAtlasName, toName, 0f, 0f, true);
        }

        // By atlas objects and texture keys (or a swap record): shown at once whenever it matched.
        public bool ReplaceTexture(int clipIndex, string boneName, AtlasAsset fromAtlas, string fromTexture,
                                   AtlasAsset toAtlas, string toTexture, float pivotX, float pivotY, bool useDefaultPivot)
        {
            bool matched = ReplaceBoneTexture(clipIndex, boneName, fromAtlas, fromTexture, toAtlas, toTexture, pivotX,
                                              pivotY, useDefaultPivot);
            if (matched)
                Reapply(boneName);
            return matched;
        }

        public bool ReplaceTexture(int clipIndex, string boneName, AtlasAsset fromAtlas, string fromTexture,
                                   AtlasAsset toAtlas, string toTexture)
        {
            return ReplaceTexture(clipIndex, boneName, fromAtlas, fromTexture, toAtlas, toTexture, 0f, 0f, true);
        }

        public bool ReplaceTexture(string clipName, string boneName, AtlasAsset fromAtlas, string fromTexture,
                                   AtlasAsset toAtlas, string toTexture, float pivotX, float pivotY, bool useDefaultPivot)
        {
            int clipIndex = ClipIndexOrLog(clipName);
            return clipIndex != -1 && ReplaceTexture(clipIndex, boneName, fromAtlas, fromTexture, toAtlas, toTexture,
                                                     pivotX, pivotY, useDefaultPivot);
        }

        public bool ReplaceTexture(string clipName, string boneName, AtlasAsset fromAtlas, string fromTexture,
                                   AtlasAsset toAtlas, string toTexture)
        {
            return ReplaceTexture(clipName, boneName, fromAtlas, fromTexture, toAtlas, toTexture, 0f, 0f, true);
        }

        public bool ReplaceTexture(int clipIndex, string boneName, TextureSwap swap)
        {
            return ReplaceTexture(clipIndex, boneName, swap.fromAtlas, swap.fromTexture, swap.toAtlas, swap.toTexture,
                                  swap.pivotX, swap.pivotY, swap.useDefaultPivot);
        }

        public bool ReplaceTexture(string clipName, string boneName, TextureSwap swap)
        {
            int clipIndex = ClipIndexOrLog(clipName);
            return clipIndex != -1 && ReplaceTexture(clipIndex, boneName, swap);
        }

        // Restores one bone in one clip (AllClips: every clip).
        public void RestoreTexture(int clipIndex, string boneName)
        {
            if (RestoreBoneTexture(clipIndex, boneName) && (clipIndex == AllClips || ClipPlays(clipIndex)))
                Reapply(boneName);
        }

        public void RestoreTexture(string clipName, string boneName)
        {
            int clipIndex = ClipIndexOrLog(clipName);
            if (clipIndex != -1)
                RestoreTexture(clipIndex, boneName);
        }

        // Restores every bone in one clip (AllClips: every clip).
        public void RestoreAllTextures(int clipIndex)
        {
            Array.Clear(boneFlags, 0, boneFlags.Length);
            for (int i = 0; i < bones.Length; i++)
                boneFlags[i] = RestoreBoneTexture(clipIndex, bones[i].boneName);
            if (clipIndex == AllClips || ClipPlays(clipIndex))
                ReapplyMarkedBones();
            else
                Array.Clear(boneFlags, 0, boneFlags.Length);
        }

        public void RestoreAllTextures(string clipName)
        {
            int clipIndex = ClipIndexOrLog(clipName);
            if (clipIndex != -1)
                RestoreAllTextures(clipIndex);
        }

        public void ReplaceMaterial(Material authored, Material replacement)
        {
            int i = GetAuthoredMaterialIndex(authored);
            if (i == -1)
            {
                Debug.LogError("Material " + (authored != null ? authored.name : "null") + " is not a material of " + name);
                return;
            }
            materials[i] = replacement;
            RebuildSubmeshes();
        }

        public void RestoreMaterials()
        {
            for (int i = 0; i < authoredMaterials.Length && i < materials.Length; i++)
                materials[i] = authoredMaterials[i];
            RebuildSubmeshes();
        }

        private int ClipIndexOrLog(string clipName)
        {
            int index = GetClipIndex(clipName);
            if (index == -1)
                Debug.LogError("No clip named \"" + clipName + "\" on " + name);
            return index;
        }

        private bool ClipPlays(int clipIndex)
        {
            return animationComponent != null && animationComponent.IsPlaying(GetClipName(clipIndex));
        }
    }
}
