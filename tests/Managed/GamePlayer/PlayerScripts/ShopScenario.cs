using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // The shop replay's scenario, on the bootstrap's object so that it lives through every scene
    // load. Once the profile has loaded it sets the capped balance to 5 of 20 and makes a level cost
    // 10 and marks the map overlay's introduction seen; once the board's start-up lock is gone it
    // loads the map. On the map it finds the overlay's two counters: the capped-balance counter,
    // whose tap opens the content's refill scene, and the coin counter, whose tap opens the coin
    // shop and which carries the reward target tag, so that a gift flies into it. The scenario logs
    // the balance, whether a level was started (the board loaded after the map), and, while a popup
    // is up, the balance it shows and whether it closed; and the coins, the coins the counter shows
    // and the shop's state. With SHOP_SCENARIO_SCENES=1 in the environment it opens the content's
    // other popup scenes on the map one after another, logs the texts each shows and closes it
    // through its screen (the page reward through its visit button, the cloud-save panel just after
    // it was asked to connect), then shows four messages of the catalogue; ten frames after each it
    // logs whether input is locked.
    public class ShopScenario : MonoBehaviour
    {
        // The popup scenes, then four messages of the catalogue (shown through the message popup).
        private static readonly string[] OtherScenes = { "GiftNotice", "GiftReward", "CloudSave", "MissingItems", "PageReward",
                                                         "Message:shop.limit", "Message:cloud.overwrite.confirm",
                                                         "Message:cloud.restore.confirm", "Message:cloud.existing", "Check:PageReward" };
        private bool m_WalkScenes;
        private int m_SceneStep = -1;
        private int m_NextSceneFrame;
        private string m_OpenScene;
        public const string MapScene = "Map";
        private bool m_Primed;
        private bool m_MapLoading;
        private bool m_OnMap;
        private int m_LevelsStarted;
        private string m_Last = "";
        private string m_LastCoins = "";
        private SecondCurrencyCounter m_Coins;
        private BalanceCounter m_Balance;

        void Awake()
        {
            GameServices.Install();
            m_WalkScenes = System.Environment.GetEnvironmentVariable("SHOP_SCENARIO_SCENES") == "1";
        }

        void Update()
        {
            PlayerData data = BalanceSource.Data;
            if (data == null)
                return;
            if (!m_Primed)
            {
                m_Primed = true;
                data.cappedMaximum = 20;
                data.cappedBalance = 5;
                // The first level costs 10, whatever the content's table says.
                if (GameConfig.Instance != null)
                {
                    GameConfig.Instance.priceTable.Clear();
                    GameConfig.Instance.priceTable.Add(new LevelEntry { level = 1, value = 10 });
                }
                // The map overlay's first-visit introduction holds the input: seen already.
                HintCatalog catalog = HintCatalog.Instance;
                if (catalog != null && catalog.hint1 != null && !string.IsNullOrEmpty(catalog.hint1.id))
                    Persons.Instance.saveManager.ApplyAndSaveDefault(catalog.hint1.id);
                if (GameServices.Store != null && !GameServices.Store.PurchasingAvailable)
                    GameServices.Store.Start("refill.full", "coins.small", "coins.medium", "coins.large", "coins.huge");
            }
            string scene = Application.loadedLevelName;
            // The board's level ends the start-up lock once it takes input; the map waits for that.
            if (!m_MapLoading)
            {
                if (InputBlocker.IsLocked())
                    return;
                m_MapLoading = true;
                Debug.Log("ShopScenario: frame " + Time.frameCount + " the map loads");
                Application.LoadLevel(MapScene);
                return;
            }
            if (scene == MapScene && !m_OnMap && LevelMapData.Instance != null)
            {
                m_OnMap = true;
                PriceFirstLevel();
                FindCounters();
            }
            else if (scene != MapScene && m_OnMap)
            {
                m_OnMap = false;
                m_LevelsStarted++;
                Debug.Log("ShopScenario: frame " + Time.frameCount + " level started from the map (" + scene + ")");
            }
            if (m_WalkScenes && m_OnMap)
                WalkScenes();
            Report(data);
        }

        // Each scene is up for 20 frames, then closed, with 10 frames before the next.
        private void WalkScenes()
        {
            if (Time.frameCount < m_NextSceneFrame)
                return;
            if (m_OpenScene != null)
            {
                ReportScene(m_OpenScene);
                m_OpenScene = null;
                m_NextSceneFrame = Time.frameCount + 10;
                return;
            }
            if (m_SceneStep >= OtherScenes.Length)
                return;
            // Ten frames after a popup closed: whether anything still holds the input.
            if (m_SceneStep >= 0)
                Debug.Log("ShopScenario: after " + OtherScenes[m_SceneStep] + " input locked " + InputBlocker.IsLocked());
            if (++m_SceneStep >= OtherScenes.Length)
                return;
            string next = OtherScenes[m_SceneStep];
            m_NextSceneFrame = Time.frameCount + 20;
            int colon = next.IndexOf(':');
            if (colon < 0)
            {
                m_OpenScene = next;
                Application.LoadLevelAdditive(next);
                return;
            }
            if (next.StartsWith("Check:"))
            {
                m_OpenScene = next.Substring(colon + 1);
                return;
            }
            m_OpenScene = next.Substring(0, colon);
            Debug.Log("ShopScenario: message " + next.Substring(colon + 1));
            MessagePopup.Show(next.Substring(colon + 1), new object[] { "2026-01-02 03:04", 3, 1 });
        }

        private static void ReportScene(string scene)
        {
            GameObject root = GameObject.Find(scene + " Popup Root");
            if (root == null)
            {
                Debug.Log("ShopScenario: scene " + scene + " is not up");
                return;
            }
            List<string> texts = new List<string>();
            foreach (Component c in root.GetComponentsInChildren(typeof(UITextLabel), false))
            {
                string text = ((UITextLabel)c).Text;
                if (!string.IsNullOrEmpty(text))
                    texts.Add(text);
            }
            Debug.Log("ShopScenario: scene " + scene + " shows " + string.Join(" | ", texts.ToArray()));
            // The page reward is taken through its visit button: its coins fly into the popup's
            // target and a second later the page opens and the popup closes itself.
            ScreenBase screen = (ScreenBase)root.GetComponentInChildren(typeof(ScreenBase));
            CloudSavePanel panel = (CloudSavePanel)root.GetComponentInChildren(typeof(CloudSavePanel));
            if (panel != null)
            {
                // A connection asked for just before the panel closes: its fetch holds the input
                // lock until the answer, which comes with no cloud save.
                panel.Connect();
                Debug.Log("ShopScenario: connecting, input locked " + InputBlocker.IsLocked());
            }
            if (screen is PageRewardPopup)
                ((PageRewardPopup)screen).OnLikeClicked();
            else if (screen != null)
                screen.Close();
        }

        private static T InPopup<T>(string scene) where T : Component
        {
            GameObject root = GameObject.Find(scene + " Popup Root");
            return root != null ? (T)root.GetComponentInChildren(typeof(T)) : null;
        }

        private void Report(PlayerData data)
        {
            // Found under their popups' roots: a search of every object each frame would cost the
            // replay most of its time.
            RefillPopup popup = InPopup<RefillPopup>("Refill");
            string state = "balance " + data.cappedBalance + " of " + data.cappedMaximum + " started " + m_LevelsStarted +
                           (popup != null ? " popup shows " + popup.displayedBalance + " fill " + (popup.balanceBar != null ? popup.balanceBar.fill : -1f).ToString("0.00") +
                                            " closed " + popup.closed + " says " + (popup.balanceLabel != null ? popup.balanceLabel.Text : "-") : " no popup");
            if (state != m_Last)
                Debug.Log("ShopScenario: frame " + Time.frameCount + " " + state);
            m_Last = state;
            CurrencyShopPopup shop = InPopup<CurrencyShopPopup>("CoinShop");
            string coins = "coins " + data.coins + " shows " + (m_Coins != null ? m_Coins.shownValue.ToString("0") : "-1") +
                           (shop != null ? " shop closed " + shop.closed : " no shop");
            if (coins != m_LastCoins)
                Debug.Log("ShopScenario: coin frame " + Time.frameCount + " " + coins);
            m_LastCoins = coins;
        }

        // The first node gets a definition of its own (one that describes no board, so the board
        // plays its listed source), at the price table's 10.
        private static void PriceFirstLevel()
        {
            LevelMapData map = LevelMapData.Instance;
            if (map.segments.Length == 0 || map.segments[0].nodes.Length == 0)
            {
                Debug.Log("ShopScenario: the map has no first node");
                return;
            }
            map.segments[0].nodes[0].level = ScriptableObject.CreateInstance<LevelDefinition>();
            LevelContext.currentLevelDef = map.segments[0].nodes[0].level as LevelDefinition;
            LevelContext.currentLevelIndex = 0;
            Debug.Log("ShopScenario: a level costs " + LevelContext.GetScaledCost());
        }

        // The map overlay's own counters: the capped balance's, whose tap opens the refill scene,
        // and the coins', whose tap opens the coin shop and where gifts fly.
        private void FindCounters()
        {
            m_Balance = (BalanceCounter)Object.FindObjectOfType(typeof(BalanceCounter));
            m_Coins = (SecondCurrencyCounter)Object.FindObjectOfType(typeof(SecondCurrencyCounter));
            GameObject target = GameObject.FindGameObjectWithTag(GiftRewardPopup.RewardTargetTag);
            Debug.Log("ShopScenario: the overlay's counters on the map: " + (m_Balance != null ? "balance" : "no balance") +
                      ", " + (m_Coins != null ? "coins" : "no coins") +
                      (m_Coins != null && target == m_Coins.gameObject ? " (the reward target)" : " (not the reward target)") +
                      ", refill scene " + (AppBootstrap.Instance != null ? AppBootstrap.Instance.refillScene : "-") +
                      ", coin shop scene " + (AppBootstrap.Instance != null ? AppBootstrap.Instance.currencyShopScene : "-"));
        }
    }
}
