using VantuEngine;

// A character sequence of text (an emoticon or an icon) drawn as an atlas sprite in its
// place. The placement values come from the sprite and stay until Invalidate.
[System.Serializable]
public class UIFontSymbol
{
    public string sequence;
    public string spriteName;

    [System.NonSerialized] public UISpriteData sprite;
    [System.NonSerialized] public bool isValid;
    // The derived values keep their own names: a C# class cannot hold a field beside the
    // getter of the same name (length, offsetX, ...), which callers read them through.
    [System.NonSerialized] protected int cachedLength;
    [System.NonSerialized] protected int offsetXValue;
    [System.NonSerialized] protected int offsetYValue;
    [System.NonSerialized] protected int widthValue;
    [System.NonSerialized] protected int heightValue;
    [System.NonSerialized] protected int advanceValue;
    [System.NonSerialized] protected Rect uvRectValue;

    public int length
    {
        get
        {
            if (cachedLength == 0)
                cachedLength = sequence != null ? sequence.Length : 0;
            return cachedLength;
        }
    }

    public int offsetX
    {
        get { return offsetXValue; }
    }

    public int offsetY
    {
        get { return offsetYValue; }
    }

    public int width
    {
        get { return widthValue; }
    }

    public int height
    {
        get { return heightValue; }
    }

    public int advance
    {
        get { return advanceValue; }
    }

    public Rect uvRect
    {
        get { return uvRectValue; }
    }

    public void Invalidate()
    {
        isValid = false;
    }

    // Derives the placement values from the atlas's sprite of this symbol's name; true when the
    // symbol has a sprite to draw.
    public bool Validate(UISpriteAtlas atlas)
    {
        if (atlas == null)
            return false;
        if (!isValid)
        {
            if (string.IsNullOrEmpty(spriteName))
                return false;
            sprite = atlas.GetSprite(spriteName);
            if (sprite != null)
            {
                Texture tex = atlas.Texture;
                if (tex == null)
                {
                    sprite = null;
                }
                else
                {
                    uvRectValue = UIMath.ConvertToTexCoords(new Rect(sprite.x, sprite.y, sprite.width, sprite.height),
                                                            tex.width, tex.height);
                    offsetXValue = sprite.paddingLeft;
                    offsetYValue = sprite.paddingTop;
                    widthValue = sprite.width;
                    heightValue = sprite.height;
                    advanceValue = sprite.paddingLeft + sprite.width + sprite.paddingRight;
                    isValid = true;
                }
            }
        }
        return sprite != null;
    }
}
