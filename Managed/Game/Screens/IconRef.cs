using System;

namespace Game
{
    // An atlas and the name of one of its sprites, as the screens' data gives a picture.
    [Serializable]
    public class IconRef
    {
        public UISpriteAtlas atlas;
        public string spriteName = "";
    }
}
