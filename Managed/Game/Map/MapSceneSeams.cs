using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The level theme and its backdrop layout as the map reads them, until the level flow's own
    // classes arrive: a theme names its layout prefab, reference rectangle and intro picture; a
    // layout is cloned from the theme with its sizes set before it starts.
    public class LevelTheme : ScriptableObject
    {
        public Object layoutPrefab;
        public Rect referenceRect;
        public Texture introTexture;
    }

    public class ScreenLayout : MonoBehaviour
    {
        public Vector2 boardSize;
        public Vector2 sizeFactor = new Vector2(1f, 1f);
        public Vector2 offset;

        public LevelTheme Theme { get; set; }

        public static ScreenLayout Instantiate(LevelTheme theme)
        {
            ScreenLayout clone = (ScreenLayout)Object.Instantiate(theme.layoutPrefab);
            clone.Theme = theme;
            return clone;
        }
    }
}

namespace Game
{
    // An atlas and a sprite name: how the screens name an icon.
    [System.Serializable]
    public class IconRef
    {
        public UISpriteAtlas atlas;
        public string spriteName = "";
    }
}

namespace Game
{
    // A level's goals as the level start screen shows them: element counts, and whether every
    // enemy must be defeated.
    [System.Serializable]
    public class LevelGoalEntry
    {
        public ElementType element;
        public int required;
    }

    [System.Serializable]
    public class LevelGoals
    {
        public LevelGoalEntry[] entries = new LevelGoalEntry[0];
        public bool defeatAllEnemies;
    }
}

namespace Game
{
    // The hint and message popups as the map and the start screen call them, until the popups
    // arrive: a hint offered is recorded (and shown by nobody); a message shown is recorded.
    public static class HintPopup
    {
        public static readonly System.Collections.Generic.List<HintEntry> offered = new System.Collections.Generic.List<HintEntry>();

        public static bool TryShow(HintEntry hint, bool onlyOnce)
        {
            if (hint == null || string.IsNullOrEmpty(hint.id))
                return false;
            offered.Add(hint);
            Debug.Log("Hint offered: " + hint.id);
            return true;
        }
    }

    public static class MessagePopup
    {
        public static readonly System.Collections.Generic.List<string> shown = new System.Collections.Generic.List<string>();

        public static void Show(string key, object[] arguments)
        {
            shown.Add(key);
            Debug.Log("Message shown: " + key);
        }
    }
}
