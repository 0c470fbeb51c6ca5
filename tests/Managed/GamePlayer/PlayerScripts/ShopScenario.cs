using VantuEngine;

namespace Game
{
    // The refill replay's screen, 256 x 256, one interface unit a pixel, the origin at the centre:
    // a capped-balance counter whose button (the content's "button" sprite) stands at (0, 100),
    // over a profile whose balance is set to 5 of 20 once it has loaded. A tap on it loads the
    // refill popup's scene ("Refill"), which the replay adds to the content. The scenario logs the
    // balance and, while the popup is up, the balance it shows and whether it closed.
    public class ShopScenario : MonoBehaviour
    {
        public const int Layer = 29;
        private bool m_Primed;
        private string m_Last = "";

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

            if (AppBootstrap.Instance != null)
                AppBootstrap.Instance.refillScene = "Refill";
            if (GameServices.Store != null && !GameServices.Store.PurchasingAvailable)
                GameServices.Store.Start("refill.full");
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
            }
            RefillPopup popup = (RefillPopup)Object.FindObjectOfType(typeof(RefillPopup));
            string state = "balance " + data.cappedBalance + " of " + data.cappedMaximum +
                           (popup != null ? " popup shows " + popup.displayedBalance + " fill " + (popup.balanceBar != null ? popup.balanceBar.fill : -1f).ToString("0.00") +
                                            " closed " + popup.closed : " no popup");
            if (state != m_Last)
                Debug.Log("ShopScenario: frame " + Time.frameCount + " " + state);
            m_Last = state;
        }
    }
}
