using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // The three shops a spend opens when the player lacks what it costs. Until the shop popups
    // exist these keep what the spend hands them (the flag, the missing amount, the record being
    // paid for) and load the named shop scene on top of the open ones when a name is set.
    public static class RefillPopup
    {
        public static bool closeAfterPurchase;
    }

    public static class CurrencyShopPopup
    {
        public static int missingAmount;
    }

    public static class MissingItemsPopup
    {
        public static ItemRecord context;
    }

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
