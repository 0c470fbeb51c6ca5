using System;
using System.Collections.Generic;
using VantuEngine;

namespace Glidebone
{
    // A packed texture atlas: its material and, per packed texture (parallel lists, a texture's index
    // is its position in textureKeys), a key, a name, a UV rectangle, a pixel size and a default
    // pivot. Lookups check the bound of each list they read, so a stored atlas whose lists disagree
    // in length answers "none" rather than failing.
    public class AtlasAsset : ScriptableObject
    {
        public Material material;
        public List<Rect> uvRects = new List<Rect>();
        public List<string> textureKeys = new List<string>();
        public List<Vector2> textureSizes = new List<Vector2>();
        public List<Vector2> defaultPivots = new List<Vector2>();
        public List<string> textureNames = new List<string>();
        public List<string> textureStrings = new List<string>();
        public int dataVersion;
        public int packingSize;
        public int packingMargin;
        public bool packingOption;

        // Preferences the packing settings are upgraded from.
        public const string PackingSizeKey = "AtlasPackingSize";
        public const string PackingMarginKey = "AtlasPackingMargin";
        public const string PackingOptionKey = "AtlasPackingOption";

        public int GetTextureIndex(string key)
        {
            if (textureKeys == null)
                return -1;
            return textureKeys.IndexOf(key);
        }

        public string NameToKey(string name)
        {
            return Translate(textureNames, textureKeys, name);
        }

        public string KeyToName(string key)
        {
            return Translate(textureKeys, textureNames, key);
        }

        private static string Translate(List<string> from, List<string> to, string value)
        {
            if (from == null || to == null)
                return "";
            int at = from.IndexOf(value);
            return at >= 0 && at < to.Count ? to[at] : "";
        }

        public Vector2 GetTextureSize(int index)
        {
            return textureSizes != null && index >= 0 && index < textureSizes.Count ? textureSizes[index] : new Vector2(0f, 0f);
        }

        public Vector2 GetDefaultPivot(int index)
        {
            return defaultPivots != null && index >= 0 && index < defaultPivots.Count ? defaultPivots[index] : new Vector2(0f, 0f);
        }

        public Vector2 GetDefaultPivotOfKey(string key)
        {
            return GetDefaultPivot(GetTextureIndex(key));
        }

        // The UV rectangle of a texture index, when the rectangle list reaches it.
        internal bool TryGetUVRect(int index, out Rect rect)
        {
            if (uvRects != null && index >= 0 && index < uvRects.Count)
            {
                rect = uvRects[index];
                return true;
            }
            rect = new Rect(0f, 0f, 0f, 0f);
            return false;
        }

        public bool Upgrade()
        {
            int start = dataVersion;
            if (dataVersion < 2)
                dataVersion = 2;
            if (dataVersion == 2)
                dataVersion = 3;
            if (dataVersion == 3)
            {
                packingSize = PlayerPrefs.GetInt(PackingSizeKey, 1024);
                packingMargin = PlayerPrefs.GetInt(PackingMarginKey, 1);
                packingOption = PlayerPrefs.GetInt(PackingOptionKey, 0) == 1;
                dataVersion = 4;
            }
            return dataVersion != start;
        }
    }
}
