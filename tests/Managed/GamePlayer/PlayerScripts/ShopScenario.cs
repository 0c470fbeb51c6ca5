using VantuEngine;

namespace Game
{
    // The refill replay's screen, 256 x 256, one interface unit a pixel, the origin at the centre:
    // a capped-balance counter whose button (the content's "button" sprite) stands at (0, 100),
    // over a profile whose balance is set to 5 of 20 once it has loaded. A tap on it loads the
    // refill popup's scene ("Refill"), which the replay adds to the content. Beside it at (80, 100)
    // a level button: a tap starts a level whose price is 10 through the profile's payment, which
    // opens the refill popup while the balance is short. The scenario logs the balance, the levels
    // started and, while the popup is up, the balance it shows and whether it closed. At (-80, 100)
    // a coin counter: a tap loads the coin shop's scene ("CoinShop", also added by the replay); the
    // scenario logs the coins, the coins the counter shows and whether the shop is up.
    public class ShopScenario : MonoBehaviour
    {
        public const int Layer = 29;
        private bool m_Primed;
        private string m_Last = "";
        private GameObject m_LevelButton;
        private int m_LevelsStarted;
        private SecondCurrencyCounter m_Coins;
        private string m_LastCoins = "";

        void Awake()
        {
            GameServices.Install();
        }

        void Start()
        {
            GameObject atlasObject = Resources.Load("interface/controls") as GameObject;
            UISpriteAtlas atlas = atlasObject != null ? atlasObject.GetComponent<UISpriteAtlas>() : null;

            GameObject eye = new GameObject("interface camera");
            eye.layer = Layer;
            eye.transform.position = new Vector3(0, 0, -5);
            Camera camera = eye.AddComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 1;
            camera.depth = 100;
            camera.cullingMask = 1 << Layer;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = Color.black;
            eye.AddComponent<UICamera>();

            GameObject rootObject = new GameObject("interface");
            rootObject.layer = Layer;
            UIRoot root = rootObject.AddComponent<UIRoot>();
            root.scaling = UIRoot.Scaling.Constrained;
            root.designWidth = 256;
            root.designHeight = 256;
            root.matchWidth = false;
            root.matchHeight = true;
            GameObject panel = new GameObject("panel");
            panel.layer = Layer;
            panel.transform.parent = rootObject.transform;
            panel.transform.localScale = Vector3.one;
            panel.AddComponent<UIPanel>();

            GameObject counterObject = new GameObject("balance counter");
            counterObject.layer = Layer;
            counterObject.transform.parent = panel.transform;
            counterObject.transform.localScale = Vector3.one;
            counterObject.transform.localPosition = new Vector3(0, 100, 0);
            UISprite sprite = counterObject.AddComponent<UISprite>();
            sprite.Atlas = atlas;
            sprite.SpriteName = "button";
            sprite.width = 48;
            sprite.height = 24;
            counterObject.AddComponent<BoxCollider>().size = new Vector3(48, 24, 1);
            UIClickButton button = counterObject.AddComponent<UIClickButton>();
            button.HoverColor = button.PressedColor = Color.white;
            counterObject.SetActive(false);
            BalanceCounter counter = counterObject.AddComponent<BalanceCounter>();
            counter.button = button;
            counterObject.SetActive(true);

            m_LevelButton = new GameObject("level button");
            m_LevelButton.layer = Layer;
            m_LevelButton.transform.parent = panel.transform;
            m_LevelButton.transform.localScale = Vector3.one;
            m_LevelButton.transform.localPosition = new Vector3(80, 100, 0);
            UISprite levelSprite = m_LevelButton.AddComponent<UISprite>();
            levelSprite.Atlas = atlas;
            levelSprite.SpriteName = "button";
            levelSprite.width = 40;
            levelSprite.height = 24;
            m_LevelButton.AddComponent<BoxCollider>().size = new Vector3(40, 24, 1);
            UIClickButton levelButton = m_LevelButton.AddComponent<UIClickButton>();
            levelButton.HoverColor = levelButton.PressedColor = Color.white;
            UIEventForwarder.Get(m_LevelButton).onClick += OnLevelClicked;

            GameObject coinObject = new GameObject("coin counter");
            coinObject.layer = Layer;
            coinObject.transform.parent = panel.transform;
            coinObject.transform.localScale = Vector3.one;
            coinObject.transform.localPosition = new Vector3(-80, 100, 0);
            UISprite coinSprite = coinObject.AddComponent<UISprite>();
            coinSprite.Atlas = atlas;
            coinSprite.SpriteName = "button";
            coinSprite.width = 40;
            coinSprite.height = 24;
            coinObject.AddComponent<BoxCollider>().size = new Vector3(40, 24, 1);
            UIClickButton coinButton = coinObject.AddComponent<UIClickButton>();
            coinButton.HoverColor = coinButton.PressedColor = Color.white;
            coinObject.SetActive(false);
            m_Coins = coinObject.AddComponent<SecondCurrencyCounter>();
            m_Coins.button = coinButton;
            coinObject.SetActive(true);

            if (AppBootstrap.Instance != null)
            {
                AppBootstrap.Instance.refillScene = "Refill";
                AppBootstrap.Instance.currencyShopScene = "CoinShop";
            }
            if (GameServices.Store != null && !GameServices.Store.PurchasingAvailable)
                GameServices.Store.Start("refill.full", "coins.small", "coins.medium", "coins.large", "coins.huge");
            Debug.Log("ShopScenario: built" + (atlas != null ? " with the control sprites" : " without sprites"));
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
                LevelContext.currentLevelDef = ScriptableObject.CreateInstance<LevelDefinition>();
                LevelContext.currentLevelIndex = 0;
                Debug.Log("ShopScenario: a level costs " + LevelContext.GetScaledCost());
            }
            RefillPopup popup = (RefillPopup)Object.FindObjectOfType(typeof(RefillPopup));
            string state = "balance " + data.cappedBalance + " of " + data.cappedMaximum + " started " + m_LevelsStarted +
                           (popup != null ? " popup shows " + popup.displayedBalance + " fill " + (popup.balanceBar != null ? popup.balanceBar.fill : -1f).ToString("0.00") +
                                            " closed " + popup.closed : " no popup");
            if (state != m_Last)
                Debug.Log("ShopScenario: frame " + Time.frameCount + " " + state);
            m_Last = state;
            CurrencyShopPopup shop = (CurrencyShopPopup)Object.FindObjectOfType(typeof(CurrencyShopPopup));
            string coins = "coins " + data.coins + " shows " + m_Coins.shownValue.ToString("0") +
                           (shop != null ? " shop closed " + shop.closed : " no shop");
            if (coins != m_LastCoins)
                Debug.Log("ShopScenario: coin frame " + Time.frameCount + " " + coins);
            m_LastCoins = coins;
        }

        void OnLevelClicked(GameObject clicked)
        {
            PlayerData data = BalanceSource.Data;
            if (clicked == m_LevelButton && data != null && data.TrySpendCurrency())
                m_LevelsStarted++;
        }
    }
}
