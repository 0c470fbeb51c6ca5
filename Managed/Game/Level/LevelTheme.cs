using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // An atlas and the name of one of its sprites: how the game's data names an icon.
    [Serializable]
    public class IconRef
    {
        public UISpriteAtlas atlas;
        public string spriteName = "";
    }

    // One piece of art of a theme: the frame of a material's texture its quad shows.
    public class SpriteArt : ScriptableObject
    {
        public SpriteFrame definition;
    }

    // A full-width layer of the backdrop above the board, stretched over the area and optionally
    // scrolling its texture.
    [Serializable]
    public class BackdropLayer
    {
        public SpriteFrame definition;
        public string layerName = "";
        // Fractions of the backdrop area added to the layer's size; the extra height also raises it.
        public float extraWidth;
        public float extraHeight;
        // (0, 0): the layer stands still.
        public Vector2 scrollSpeed;
    }

    // Where the layout puts the quad of the backdrop layer of the same index.
    [Serializable]
    public class LayerPlacement
    {
        public Transform parent;
        public int depth;
    }

    [Serializable]
    public class FogSettings
    {
        public bool enabled;
        public Color color;
        public float startDistance;
        public float endDistance;
    }

    // A scene piece of the floating effects above the board, with its rig clip and fog.
    [Serializable]
    public class EffectsSegment
    {
        public GameObject prefab;
        public AnimationClip clip;
        public FogSettings fog;
        // True: the segment brings its own fog; false: the theme's default fog holds.
        public bool overrideFog;
        // The segment closes a run: no segment follows it.
        public bool endsRun;
    }

    // How a level's scene looks around its board: the camera colour, the board, middle and top
    // art, the stacked backdrop layers, the decorations strewn around the board, the music, the
    // fog and the floating effects above the board. Data only: the screen layout and the level
    // flow read it and never change it.
    public class LevelTheme : ScriptableObject
    {
        public ScreenLayout layoutPrefab;
        public BackdropLayer[] backdropLayers;
        public string effectsLayerName = "";
        public Texture introTexture;
        public GameObject effectsBackdropPrefab;
        public FogSettings defaultFog;
        // The floating effects' prefab; the level flow hands it to the effects factory.
        public FloatingEffects effectsPrefab;
        public EffectsSegment[] effectsSegments;
        public SpriteArt boardArt;
        public string boardArtLayerName = "";
        public SpriteArt middleArt;
        public string middleArtLayerName = "";
        public SpriteArt topArt;
        public string topArtLayerName = "";
        public GameObject[] decorationPrefabs;
        public SoundEffect music;
        public Color backgroundColor;
        public float itemScale = 0.015f;
        public float topArtOverlap;
        public float topArtHeightFactor = 1f;
        public Rect referenceRect;
        public float boardScaleFactor = 1f;
        public bool fogEnabled;
        public Color fogColor;
    }
}
