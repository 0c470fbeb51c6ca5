using System;
using System.Collections.Generic;
using VantuEngine;

namespace Glidebone
{
    // What one trigger frame does to one bone, with the texture it shows now and the one authored.
    [Serializable]
    public class TriggerFrameBone
    {
        public enum TRIGGER_EVENT_TYPE
        {
            UserTrigger = 0,
            Hide = 1,
            Material = 2,
            Depth = 3,
            QuadAndTexture = 4,
            QuadOnly = 5,
            Collider = 6,
        }

        public string tag = "";
        public List<TRIGGER_EVENT_TYPE> eventTypes = new List<TRIGGER_EVENT_TYPE>();
        public AtlasAsset atlas;
        public string textureKey = "";
        public KeyframeCollider colliderData;
        public AtlasAsset authoredAtlas;
        public string authoredTextureKey = "";
        public int boneIndex;
        public Vector2 pivotOffset;
        // Top-left, bottom-left, bottom-right, top-right; z = 0.
        public Vector3[] quadCorners = new Vector3[4];
        public float[] uvOrigin = new float[2];
        public float[] uvSize = new float[2];
        public int materialIndex;
        public int depth;
        public int authoredMaterialIndex;
        public float[] authoredUVRect = new float[4];
        public Vector2 authoredPivotOffset;

        public TriggerFrameBone()
        {
        }

        public TriggerFrameBone(int boneIndex)
        {
            this.boneIndex = boneIndex;
        }

        // A plain loop: the list's Contains goes through the runtime's default comparer of the
        // enum, several times the cost of the few comparisons, and a trigger frame asks this
        // several times for every bone it moves.
        public bool Has(TRIGGER_EVENT_TYPE type)
        {
            if (eventTypes == null)
                return false;
            for (int i = 0; i < eventTypes.Count; i++)
                if (eventTypes[i] == type)
                    return true;
            return false;
        }

        // The entry's event types as bits (1 << type), read from the list in one pass: a record's
        // pass asks an entry about several types.
        public int EventMask()
        {
            int mask = 0;
            if (eventTypes == null)
                return mask;
            for (int i = 0; i < eventTypes.Count; i++)
            {
                int type = (int)eventTypes[i];
                if (type >= 0 && type < 32)
                    mask |= 1 << type;
            }
            return mask;
        }

        public void AddEventType(TRIGGER_EVENT_TYPE type)
        {
            if (eventTypes == null)
                eventTypes = new List<TRIGGER_EVENT_TYPE>();
            if (!eventTypes.Contains(type))
                eventTypes.Add(type);
        }

        public void SetMaterial(int material)
        {
            AddEventType(TRIGGER_EVENT_TYPE.Material);
            materialIndex = material;
        }

        public void SetTextureAndMaterial(AtlasAsset toAtlas, string key, float pivotX, float pivotY, int material)
        {
            AddEventType(TRIGGER_EVENT_TYPE.QuadAndTexture);
            ApplyTexture(toAtlas, key, pivotX, pivotY);
            materialIndex = material;
        }

        public void SetTexture(AtlasAsset toAtlas, string key, float pivotX, float pivotY)
        {
            AddEventType(TRIGGER_EVENT_TYPE.QuadOnly);
            ApplyTexture(toAtlas, key, pivotX, pivotY);
        }

        // Corners in texture pixels around the bone origin, shifted by the pivot (in units of the
        // texture size); a key the atlas does not hold keeps the previous corners and rectangle.
        public void ApplyTexture(AtlasAsset toAtlas, string key, float pivotX, float pivotY)
        {
            atlas = toAtlas;
            textureKey = key;
            if (toAtlas == null)
                return;
            pivotOffset = new Vector2(pivotX, pivotY);
            int index = toAtlas.GetTextureIndex(key);
            if (index == -1)
                return;
            Rect rect;
            if (index >= toAtlas.textureSizes.Count || !toAtlas.TryGetUVRect(index, out rect))
            {
                Debug.LogError("Atlas " + toAtlas.name + " has no size or rectangle for texture " + key);
                return;
            }
            Vector2 size = toAtlas.textureSizes[index];
            float w = size.x, h = size.y, hx = 0.5f * w, hy = 0.5f * h;
            quadCorners = new Vector3[] {
                new Vector3(-pivotX * w - hx, -pivotY * h + hy, 0f), new Vector3(-pivotX * w - hx, -pivotY * h - hy, 0f),
                new Vector3(-pivotX * w + hx, -pivotY * h - hy, 0f), new Vector3(-pivotX * w + hx, -pivotY * h + hy, 0f) };
            uvOrigin = new float[] { rect.x, rect.y };
            uvSize = new float[] { rect.width, rect.height };
        }

        public void Restore()
        {
            atlas = authoredAtlas;
            textureKey = authoredTextureKey;
            materialIndex = authoredMaterialIndex;
            float[] r = authoredUVRect ?? new float[4];
            if (r.Length < 4)
            {
                Debug.LogError("A trigger frame of bone " + boneIndex + " has an authored texture rectangle of " + r.Length +
                               " values, not 4");
                float[] padded = new float[4];
                Array.Copy(r, padded, r.Length);
                r = padded;
            }
            uvOrigin = new float[] { r[0], r[1] };
            uvSize = new float[] { r[2], r[3] };
            pivotOffset = authoredPivotOffset;
            ApplyTexture(authoredAtlas, authoredTextureKey, authoredPivotOffset.x, authoredPivotOffset.y);
        }
    }

    // The bones one clip changes at one of its frames, in ascending bone order.
    [Serializable]
    public class TriggerFrameBoneSet
    {
        public List<TriggerFrameBone> entries = new List<TriggerFrameBone>();
        public int clipIndex;
        public int frame;

        private static readonly Comparison<TriggerFrameBone> s_ByBone =
            (a, b) => a.boneIndex > b.boneIndex ? 1 : (a.boneIndex < b.boneIndex ? -1 : 0);

        public TriggerFrameBone FindEntry(int boneIndex)
        {
            if (entries == null)
                return null;
            for (int i = 0; i < entries.Count; i++)
                if (entries[i].boneIndex == boneIndex)
                    return entries[i];
            return null;
        }

        public TriggerFrameBone GetOrAddEntry(int boneIndex)
        {
            TriggerFrameBone found = null;
            for (int i = 0; i < entries.Count; i++)
                if (entries[i].boneIndex == boneIndex)
                    found = entries[i];
            if (found != null)
                return found;
            found = new TriggerFrameBone(boneIndex);
            entries.Add(found);
            entries.Sort(s_ByBone);
            return found;
        }

        public void SetMaterial(int boneIndex, int material)
        {
            GetOrAddEntry(boneIndex).SetMaterial(material);
        }

        public void SetTextureAndMaterial(int boneIndex, AtlasAsset atlas, string key, float pivotX, float pivotY, int material)
        {
            GetOrAddEntry(boneIndex).SetTextureAndMaterial(atlas, key, pivotX, pivotY, material);
        }

        public void SetTexture(int boneIndex, AtlasAsset atlas, string key, float pivotX, float pivotY)
        {
            GetOrAddEntry(boneIndex).SetTexture(atlas, key, pivotX, pivotY);
        }

        public void RestoreEntry(int boneIndex)
        {
            TriggerFrameBone entry = FindEntry(boneIndex);
            if (entry != null)
                entry.Restore();
        }
    }
}
