using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameProfile;
using Object = VantuEngine.Object;

namespace VantuTests.GameScreens
{
    // The balance screens' tests: a profile (its fixture puts every global back), one panel that
    // every widget goes under, and helpers that make labels, buttons and components set before
    // they wake.
    // A store catalogue that offers every product, priced "price of <id>".
    public sealed class AnyProducts : IStoreProducts
    {
        public string PriceText(string productId) { return "price of " + productId; }
        public StoreProduct Product(string productId) { return new StoreProduct { identifier = productId ?? "", currencyCode = "EUR", price = 1m }; }
    }

    public sealed class ScreenFixture : IDisposable
    {
        public readonly ProfileFixture profile = new ProfileFixture();
        public readonly GameObject panel;
        public Persons persons;
        private readonly InputBlocker m_Blocker = InputBlocker.Instance;
        private readonly AppBootstrap m_Bootstrap = AppBootstrap.Instance;
        private readonly MessageCatalog m_Messages = MessageCatalog.instance;

        public ScreenFixture(bool withProfile)
        {
            InputBlocker.Instance = null;
            panel = profile.Object("Panel");
            panel.AddComponent<UIPanel>();
            if (withProfile)
                persons = profile.Profile(null);
        }

        public PlayerData Data
        {
            get { return persons.saveManager.playerData; }
        }

        public GameObject Child(string name)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = panel.transform;
            return go;
        }

        public UITextLabel Label(string name)
        {
            return Child(name).AddComponent<UITextLabel>();
        }

        public UIClickButton Button(string name)
        {
            GameObject go = Child(name);
            go.AddComponent<BoxCollider>();
            go.AddComponent<UISprite>();
            return go.AddComponent<UIClickButton>();
        }

        // A component under the panel whose fields are set before it wakes.
        public T Woken<T>(string name, Action<T> setUp) where T : Component
        {
            GameObject go = Child(name);
            go.SetActive(false);
            T component = go.AddComponent<T>();
            if (setUp != null)
                setUp(component);
            go.SetActive(true);
            return component;
        }

        // A message catalogue with the keys and a bootstrap whose message scene does not exist:
        // asked messages wait in the message popup's requests.
        public void Messages(params string[] keys)
        {
            GameObject settings = profile.Object("Bootstrap settings");
            settings.SetActive(false);
            AppBootstrap bootstrap = settings.AddComponent<AppBootstrap>();
            bootstrap.messageScene = "no message scene";
            AppBootstrap.Instance = bootstrap;
            MessageCatalog.instance = null;
            MessageDefinition[] definitions = new MessageDefinition[keys.Length];
            for (int i = 0; i < keys.Length; i++)
                definitions[i] = new MessageDefinition { key = keys[i] };
            GameObject go = profile.Object("Messages");
            go.SetActive(false);
            go.AddComponent<MessageCatalog>().messages = definitions;
            go.SetActive(true);
            MessagePopup.pendingRequests.Clear();
        }

        public static string AskedKey(int index)
        {
            return MessagePopup.pendingRequests.Count > index ? MessagePopup.pendingRequests[index].definition.key : "";
        }

        // The game config of the test, destroyed with the rest.
        public GameConfig Config(Action<GameConfig> setUp)
        {
            GameObject go = profile.Object("Config");
            go.SetActive(false);
            GameConfig config = go.AddComponent<GameConfig>();
            if (setUp != null)
                setUp(config);
            go.SetActive(true);
            Assert.IsTrue(GameConfig.Instance == config, "the test's config is the instance");
            return config;
        }

        // A screen that is not modal, set up before it wakes; shown when show is set.
        public T Screen<T>(string name, Action<T> setUp, bool show) where T : ScreenBase
        {
            T screen = Woken<T>(name, s =>
            {
                s.Modal = false;
                if (setUp != null)
                    setUp(s);
            });
            if (show)
                screen.Show();
            return screen;
        }

        // A widget under parent (the panel when none) that flies on a short position tween.
        public UIWidget FlyingItem(string name, GameObject parent, Vector3 end)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = (parent ?? panel).transform;
            UIWidget widget = go.AddComponent<UITextureWidget>();
            UIPositionTween tween = go.AddComponent<UIPositionTween>();
            tween.enabled = false;
            tween.useRealTime = false;
            tween.duration = 0.1f;
            tween.to = end;
            return widget;
        }

        // A purchase service over a store that answers when the test says; put back at the end.
        public GameStartup.ScriptedPackage Store()
        {
            GameStartup.ScriptedPackage package = new GameStartup.ScriptedPackage();
            m_Purchases = PurchaseService.Instance;
            m_Package = PurchaseService.Package;
            m_Products = GameConfig.Store;
            m_StoreSet = true;
            PurchaseService.Instance = null;
            PurchaseService.Package = package;
            GameConfig.Store = new AnyProducts();
            GameObject go = profile.Object("Purchases");
            go.AddComponent<PurchaseService>();
            Step(1);
            return package;
        }

        // The purchase service over the services' store client, which asks the loopback service
        // the test started (its products first); the store's prices go to the config too.
        public StoreClient OnlineStore(params string[] productIds)
        {
            StoreClient client = new StoreClient();
            m_Purchases = PurchaseService.Instance;
            m_Package = PurchaseService.Package;
            m_Products = GameConfig.Store;
            m_StoreSet = true;
            PurchaseService.Instance = null;
            PurchaseService.Package = client;
            GameConfig.Store = client;
            Woken<PurchaseService>("Purchases", s => s.ProductIds = productIds);
            return client;
        }

        private IStoreProducts m_Products;
        private bool m_StoreSet;
        private PurchaseService m_Purchases;
        private IPurchasePackage m_Package;

        public static void Step(int frames)
        {
            ProfileFixture.Step(frames);
        }

        public void Dispose()
        {
            profile.Dispose();
            if (m_StoreSet)
            {
                PurchaseService.Instance = m_Purchases;
                PurchaseService.Package = m_Package;
                GameConfig.Store = m_Products;
            }
            MessagePopup.pendingRequests.Clear();
            MessageCatalog.instance = m_Messages;
            InputBlocker.Instance = m_Blocker;
            AppBootstrap.Instance = m_Bootstrap;
        }
    }
}
