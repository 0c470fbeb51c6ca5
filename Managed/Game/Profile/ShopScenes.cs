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
}
