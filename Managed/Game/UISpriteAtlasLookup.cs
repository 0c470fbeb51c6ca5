using VantuEngine;

namespace Game
{
    // Answers an atlas quad from an interface sprite atlas: its material, that material's
    // texture and a record's pixel rectangle. Anything but a sprite atlas holds no sprites.
    public sealed class UISpriteAtlasLookup : IAtlasLookup
    {
        public Material SpriteMaterial(MonoBehaviour atlas)
        {
            UISpriteAtlas a = atlas as UISpriteAtlas;
            return a != null ? a.SpriteMaterial : null;
        }

        public Texture Texture(MonoBehaviour atlas)
        {
            UISpriteAtlas a = atlas as UISpriteAtlas;
            return a != null ? a.Texture : null;
        }

        public bool GetSprite(MonoBehaviour atlas, string name, out Rect pixels)
        {
            pixels = new Rect(0f, 0f, 0f, 0f);
            UISpriteAtlas a = atlas as UISpriteAtlas;
            UISpriteData data = a != null ? a.GetSprite(name) : null;
            if (data == null)
                return false;
            pixels = new Rect(data.x, data.y, data.width, data.height);
            return true;
        }
    }
}
