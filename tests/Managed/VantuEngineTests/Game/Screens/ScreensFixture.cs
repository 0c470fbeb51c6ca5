using System;
using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameStartup;
using Object = VantuEngine.Object;

namespace VantuTests.GameScreens
{
    // Hears the popups' broadcasts: the message buttons, the closed hints and hidden popups.
    public class PopupBroadcastListener : MonoBehaviour
    {
        public static readonly List<string> heard = new List<string>();

        public void OnMessageButton(MessageButtonResult result)
        {
            heard.Add("button " + result.key + " " + result.index + (result.popup.closed ? " closed" : " open"));
        }

        public void OnHintClosed(HintEntry entry)
        {
            heard.Add("hint " + (entry != null ? entry.id : "null"));
        }
    }

    // Texts by key (the key itself when missing), "%1" and on replaced by the arguments.
    public sealed class TableLookup : ITextLookup
    {
        public readonly Dictionary<string, string> table = new Dictionary<string, string>();

        public string Text(string key)
        {
            string text;
            return table.TryGetValue(key, out text) ? text : key;
        }

        public string Format(string key, object[] arguments)
        {
            string text = Text(key);
            for (int i = 0; arguments != null && i < arguments.Length; i++)
                text = text.Replace("%" + (i + 1), arguments[i] != null ? arguments[i].ToString() : "");
            return text;
        }
    }

    // Screen roots with panels, labels and buttons under them, the popups' class-level lists and
    // the bootstrap's instance put back as they were.
    public sealed class ScreensFixture : IDisposable
    {
        public readonly StartupFixture f = new StartupFixture();
        public readonly AppBootstrap bootstrap;
        public readonly TableLookup texts = new TableLookup();
        private readonly ITextLookup m_Lookup = LocalizedText.Lookup;
        private readonly AppBootstrap m_Bootstrap = AppBootstrap.Instance;
        private readonly MessageCatalog m_Messages = MessageCatalog.instance;
        private readonly HintCatalog m_Hints = HintCatalog.Instance;

        public ScreensFixture()
        {
            f.Blocker(null);
            LocalizedText.Lookup = texts;
            // A bootstrap that never wakes: only its settings are read.
            GameObject settings = f.Prefab("Bootstrap settings");
            bootstrap = settings.AddComponent<AppBootstrap>();
            bootstrap.hintScene = "no hint scene";
            bootstrap.messageScene = "no message scene";
            AppBootstrap.Instance = bootstrap;
            MessagePopup.pendingRequests.Clear();
            HintPopup.pendingHints.Clear();
            PopupBroadcastListener.heard.Clear();
            f.Object("Listener").AddComponent<PopupBroadcastListener>();
        }

        public ScreenRoot Root(string name, int depth)
        {
            GameObject go = f.Object(name);
            ScreenRoot root = go.AddComponent<ScreenRoot>();
            root.panel = go.AddComponent<UIPanel>();
            root.panel.sortingDepth = depth;
            return root;
        }

        public GameObject Child(string name, Component parent)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent.transform;
            return go;
        }

        public UITextLabel Label(string name, Component parent)
        {
            return Child(name, parent).AddComponent<UITextLabel>();
        }

        public UIClickButton Button(string name, Component parent)
        {
            GameObject go = Child(name, parent);
            go.AddComponent<BoxCollider>();
            return go.AddComponent<UIClickButton>();
        }

        // A screen on an object that is woken after set-up, under the root.
        public T Screen<T>(ScreenRoot root, Action<T> setUp) where T : ScreenBase
        {
            GameObject go = Child(typeof(T).Name, root);
            go.SetActive(false);
            T screen = go.AddComponent<T>();
            screen.Modal = false;
            if (setUp != null)
                setUp(screen);
            go.SetActive(true);
            return screen;
        }

        public static string Heard()
        {
            string text = string.Join(",", PopupBroadcastListener.heard.ToArray());
            PopupBroadcastListener.heard.Clear();
            return text;
        }

        public void Dispose()
        {
            f.Dispose();
            LocalizedText.Lookup = m_Lookup;
            AppBootstrap.Instance = m_Bootstrap;
            MessageCatalog.instance = m_Messages;
            HintCatalog.Instance = m_Hints;
            MessagePopup.pendingRequests.Clear();
            HintPopup.pendingHints.Clear();
            PopupBroadcastListener.heard.Clear();
        }
    }
}
