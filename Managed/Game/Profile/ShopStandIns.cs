using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // The three shops a spend opens when the player lacks what it costs (the refill popup, the
    // coin shop and the missing-items popup) are loaded by their scene names on top of the open
    // scenes, when a name is set.
    public static class ShopScenes
    {
        // Every shop opened, by scene name ("" when no scene is set), for the logs and the tests.
        public static readonly List<string> opened = new List<string>();

        public static void Open(string sceneName)
        {
            opened.Add(sceneName ?? "");
            if (string.IsNullOrEmpty(sceneName))
            {
                Debug.Log("No shop scene is set: nothing opens");
                return;
            }
            Application.LoadLevelAdditive(sceneName);
        }

        public static void Reset()
        {
            opened.Clear();
            RefillPopup.closeAfterPurchase = false;
            CurrencyShopPopup.missingAmount = 0;
            MissingItemsPopup.context = null;
        }
    }

    // The legacy item catalogue a profile of an earlier save format is converted with. Until the
    // hint popup brings the full catalogue this keeps the entries' ids only.
    [System.Serializable]
    public class HintEntry
    {
        public string id = "";
    }

    public class HintCatalog : MonoBehaviour
    {
        public static HintCatalog Instance;
        public HintEntry[] hints = new HintEntry[0];
        // The hints the map and the start screen offer or look for.
        public HintEntry hint1 = new HintEntry();
        public HintEntry hint7 = new HintEntry();
        public HintEntry hint11 = new HintEntry();
        public HintEntry hint12 = new HintEntry();
        public HintEntry hint13 = new HintEntry();

        public HintEntry[] AllHints
        {
            get { return hints ?? new HintEntry[0]; }
        }

        void Awake()
        {
            if (Instance != null && Instance != this)
            {
                Object.DestroyImmediate(gameObject);
                return;
            }
            Instance = this;
            Object.DontDestroyOnLoad(gameObject);
        }

        void OnDestroy()
        {
            if (Instance == this)
                Instance = null;
        }
    }
}
