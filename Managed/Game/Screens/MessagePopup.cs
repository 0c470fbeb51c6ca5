using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // One message of the message box: its title, its text (which may take format arguments) and
    // its buttons, whether it can be closed and whether its last button closes it.
    [Serializable]
    public class MessageDefinition
    {
        public string key;
        public LocalizedText title;
        public LocalizedText text;
        public LocalizedText[] buttons;
        public bool closable = true;
        public bool closeOnLastButton = true;
    }

    // Every message the game shows, by key. One catalogue lives for the whole run; a second one
    // (the first scene loaded again) goes at once.
    public class MessageCatalog : MonoBehaviour
    {
        public static MessageCatalog instance;

        public MessageDefinition[] messages;

        public static MessageCatalog Instance
        {
            get { return instance; }
        }

        public void Awake()
        {
            if (instance != null && instance != this)
            {
                Object.DestroyImmediate(gameObject);
                return;
            }
            instance = this;
            Object.DontDestroyOnLoad(gameObject);
        }

        // The first definition with the key; null when none has it.
        public MessageDefinition Find(string key)
        {
            if (messages == null)
                return null;
            foreach (MessageDefinition definition in messages)
                if (definition != null && string.Equals(definition.key, key, StringComparison.Ordinal))
                    return definition;
            return null;
        }
    }

    public class MessageRequest
    {
        public MessageDefinition definition;
        public object[] arguments;
    }

    // What the message popup tells every root when one of its buttons is pressed.
    public class MessageButtonResult
    {
        public string key;
        public MessagePopup popup;
        public int index;
    }

    // The game's message box. A message is asked for by key; the request waits until the
    // message scene, loaded on top, starts its popup. The popup does not call back: a pressed
    // button is broadcast with its index and the message's key, and whoever asked reacts.
    public class MessagePopup : ScreenBase
    {
        public const string MessageButtonMessage = "OnMessageButton";

        private static List<MessageRequest> s_PendingRequests;

        public Object buttonPrefab;
        public UITextLabel titleLabel;
        public UITextLabel textLabel;
        public UICellGrid buttonGrid;
        public MessageDefinition definition;
        public object[] arguments;
        public GameObject[] buttonObjects;

        public static List<MessageRequest> pendingRequests
        {
            get { return s_PendingRequests ?? (s_PendingRequests = new List<MessageRequest>()); }
        }

        public GameObject[] Buttons
        {
            get { return buttonObjects; }
            set { buttonObjects = value; }
        }

        // Shows the catalogue's message of the key. A key the catalogue does not hold, or no
        // catalogue, shows nothing: it is logged and no scene loads.
        public static void Show(string key, object[] arguments)
        {
            MessageCatalog catalog = MessageCatalog.Instance;
            MessageDefinition found = catalog != null ? catalog.Find(key) : null;
            if (found == null)
            {
                Debug.LogError("No message " + (key ?? "(null)") + (catalog == null ? ": there is no message catalogue" : " in the message catalogue"));
                return;
            }
            ShowDefinition(found, arguments);
        }

        public static void ShowDefinition(MessageDefinition definition, object[] arguments)
        {
            if (definition == null)
            {
                Debug.LogError("No message to show");
                return;
            }
            string scene = AppBootstrap.Instance != null ? AppBootstrap.Instance.messageScene : null;
            if (string.IsNullOrEmpty(scene))
            {
                Debug.LogError("No message scene is set: the message " + definition.key + " is not shown");
                return;
            }
            pendingRequests.Add(new MessageRequest { definition = definition, arguments = arguments });
            Application.LoadLevelAdditive(scene);
        }

        void Start()
        {
            List<MessageRequest> pending = pendingRequests;
            if (pending.Count == 0)
            {
                // Loaded with nothing asked for (twice, or directly): nothing to show.
                Debug.LogWarning("A message popup started with no message pending: it closes");
                Close();
                return;
            }
            MessageRequest request = pending[0];
            definition = request.definition;
            arguments = request.arguments;
            ScreenRoot owner = FindOwnerInParents();
            UIPanel panel = owner != null ? (owner.panel != null ? owner.panel : owner.GetComponent<UIPanel>()) : null;
            if (panel != null)
                panel.sortingDepth = panel.sortingDepth + pending.Count - 1;
            pending.RemoveAt(0);
            Build();
        }

        public void Build()
        {
            SetCloseButtonsEnabled(definition.closable);
            if (!definition.closable && CloseButton != null)
                CloseButton.gameObject.SetActive(false);
            if (titleLabel != null)
                titleLabel.text = definition.title != null ? definition.title.Get() : "";
            if (textLabel != null)
            {
                if (definition.text == null)
                    textLabel.text = "";
                else if (arguments != null && arguments.Length > 0)
                    textLabel.text = definition.text.Format(arguments);
                else
                    textLabel.text = definition.text.Format();
            }
            RemoveButtons();
            LocalizedText[] labels = definition.buttons;
            if (labels != null && labels.Length > 0)
            {
                buttonObjects = new GameObject[labels.Length];
                for (int i = labels.Length - 1; i >= 0; i--)
                {
                    GameObject button = GameUtils.AsGameObject(Object.Instantiate(buttonPrefab));
                    if (button == null)
                    {
                        Debug.LogError("The message popup has no button prefab");
                        break;
                    }
                    // Under the grid before it wakes, so that its widgets find the popup's panel.
                    button.transform.parent = buttonGrid != null ? buttonGrid.transform : transform;
                    button.SetActive(true);
                    UITextLabel label = GameUtils.FirstInChildren<UITextLabel>(button);
                    if (label != null)
                        label.text = labels[i] != null ? labels[i].Get() : "";
                    UIEventForwarder.Get(button).onClick += OnButton;
                    if (buttonGrid != null)
                        buttonGrid.AdoptChild(button.transform);
                    button.transform.localScale = Vector3.one;
                    buttonObjects[i] = button;
                }
            }
            else if (buttonGrid != null)
            {
                // The text takes the room of the missing buttons: the grid's widget takes its first
                // anchor's reference for its second too, and both re-anchor.
                UIWidget gridWidget = buttonGrid.GetComponent<UIWidget>();
                if (gridWidget != null)
                {
                    gridWidget.rightAnchor.target = gridWidget.leftAnchor.target;
                    gridWidget.ResetAndUpdateAnchors();
                }
                if (textLabel != null)
                    textLabel.ResetAndUpdateAnchors();
            }
        }

        public void RemoveButtons()
        {
            if (buttonObjects == null)
                return;
            foreach (GameObject button in buttonObjects)
            {
                if (button == null)
                    continue;
                UIEventForwarder.Get(button).onClick -= OnButton;
                // Out of the grid now, so that the grid lays out without it; asleep first, so
                // that its widgets look for no panel on the way out.
                button.SetActive(false);
                button.transform.parent = null;
                Object.Destroy(button);
            }
            buttonObjects = null;
            if (buttonGrid != null)
                buttonGrid.LayOut();
        }

        public void OnButton(GameObject clicked)
        {
            int index = -1;
            if (buttonObjects != null)
                for (int i = 0; i < buttonObjects.Length; i++)
                    if (buttonObjects[i] != null && buttonObjects[i] == clicked)
                        index = i;
            MessageButtonResult result = new MessageButtonResult { key = definition != null ? definition.key : null, popup = this, index = index };
            GameUtils.BroadcastToChildren(MessageButtonMessage, result);
            if (buttonObjects != null && definition != null && definition.closeOnLastButton && index == buttonObjects.Length - 1)
                Close();
        }

        public override void Hide()
        {
            RemoveButtons();
            base.Hide();
        }
    }
}
