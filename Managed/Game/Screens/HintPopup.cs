using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    [Serializable]
    public class HintPage
    {
        public LocalizedText title;
        public LocalizedText text;
        public Texture picture;
    }

    // A short illustrated explanation, shown once per player. An empty id means no hint.
    [Serializable]
    public class HintEntry
    {
        public string id = "";
        public HintPage[] pages;
        public bool useNativeAlert;
    }

    // The game's hints, kept for the whole run. Older profiles are converted with its list.
    public class HintCatalog : MonoBehaviour
    {
        public static HintCatalog Instance;

        public HintEntry hint0;
        public HintEntry hint1;
        public HintEntry firstLevelHint;
        public HintEntry hintA;
        public HintEntry hintB;
        public HintEntry hintC;
        public HintEntry hint6;
        public HintEntry hint7;
        public HintEntry hint8;
        public HintEntry hint9;
        public HintEntry hint10;
        public HintEntry hint11;
        public HintEntry hint12;
        public HintEntry hint13;

        // The fourteen entries in the order older profiles numbered them.
        public HintEntry[] AllHints
        {
            get
            {
                return new[] { hint1, firstLevelHint, hintA, hintB, hintC, hint6, hint7, hint8, hint9, hint10,
                               hint0, hint11, hint12, hint13 };
            }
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

    // The popup of the hint scene: pages through one hint. TryShow decides whether a hint shows
    // and how; a popup hint waits in the pending list until its scene's popup starts. Marking the
    // hint seen and telling the scene are exit steps, so they run once however the popup ends.
    public class HintPopup : ScreenBase
    {
        public const string HintClosedMessage = "OnHintClosed";

        private static List<HintEntry> s_PendingHints;
        private static readonly HashSet<HintEntry> s_CheckWhenStarted = new HashSet<HintEntry>();

        public Component persistentRoot;
        public UITextLabel titleLabel;
        public UITextLabel textLabel;
        public UITextureWidget pictureWidget;
        public UIClickButton nextButton;
        public UIClickButton previousButton;
        public HintEntry entry;
        public int pageIndex;

        public static List<HintEntry> pendingHints
        {
            get { return s_PendingHints ?? (s_PendingHints = new List<HintEntry>()); }
        }

        public static bool TryShow(HintEntry hint, bool onlyOnce)
        {
            if (hint == null || string.IsNullOrEmpty(hint.id))
                return false;
            SaveManager saves = Persons.Instance != null ? Persons.Instance.saveManager : null;
            if (onlyOnce && saves != null && saves.HasPlayerEntry(hint.id))
                return false;
            bool hasPage = hint.pages != null && hint.pages.Length > 0 && hint.pages[0] != null;
            if (hint.useNativeAlert)
            {
                if (saves != null)
                    saves.ApplyAndSaveDefault(hint.id);
                if (hasPage)
                    AppraterScript.SetTitleAndMessage(TextOf(hint.pages[0].title), TextOf(hint.pages[0].text));
                AppraterScript.PresentRateAlert();
                if (hasPage)
                    AppraterScript.ApplyLocalizedTexts();
                return true;
            }
            if (!hasPage)
                return false;
            string scene = AppBootstrap.Instance != null ? AppBootstrap.Instance.hintScene : null;
            if (string.IsNullOrEmpty(scene))
            {
                Debug.LogError("No hint scene is set: the hint " + hint.id + " is not shown");
                return false;
            }
            pendingHints.Add(hint);
            // Offered before the profile was loaded (the first scene's start): whether it was
            // seen is known only when its popup starts.
            if (onlyOnce && saves == null)
                s_CheckWhenStarted.Add(hint);
            Application.LoadLevelAdditive(scene);
            return true;
        }

        private static string TextOf(LocalizedText text)
        {
            return text != null ? text.Get() : "";
        }

        void Start()
        {
            List<HintEntry> pending = pendingHints;
            if (pending.Count == 0)
            {
                Debug.LogWarning("A hint popup started with no hint pending: it closes");
                Close();
                return;
            }
            entry = pending[0];
            ScreenRoot owner = FindOwnerInParents();
            UIPanel panel = owner != null ? (owner.panel != null ? owner.panel : owner.GetComponent<UIPanel>()) : null;
            if (panel != null)
                panel.sortingDepth = panel.sortingDepth + pending.Count - 1;
            pending.RemoveAt(0);
            SaveManager saves = Persons.Instance != null ? Persons.Instance.saveManager : null;
            if (s_CheckWhenStarted.Remove(entry) && saves != null && saves.HasPlayerEntry(entry.id))
            {
                Debug.Log("The hint " + entry.id + " was seen before: its popup closes");
                entry = null;
                Close();
                return;
            }
            if (persistentRoot != null)
                Object.DontDestroyOnLoad(persistentRoot.gameObject);
            int pages = entry.pages != null ? entry.pages.Length : 0;
            if (pages > 1)
            {
                if (nextButton != null)
                    UIEventForwarder.Get(nextButton.gameObject).onClick += OnPageButton;
                if (previousButton != null)
                    UIEventForwarder.Get(previousButton.gameObject).onClick += OnPageButton;
            }
            else
            {
                if (nextButton != null)
                    nextButton.gameObject.SetActive(false);
                if (previousButton != null)
                    previousButton.gameObject.SetActive(false);
            }
            ShowPage(0);
        }

        public void ShowPage(int index)
        {
            int pages = entry != null && entry.pages != null ? entry.pages.Length : 0;
            if (index < 0 || index >= pages)
                return;
            pageIndex = index;
            HintPage page = entry.pages[index];
            if (page == null)
                return;
            if (titleLabel != null)
                titleLabel.text = TextOf(page.title);
            if (textLabel != null)
                textLabel.text = TextOf(page.text);
            if (pictureWidget != null)
                pictureWidget.MainTexture = page.picture;
            if (pages >= 2)
            {
                if (nextButton != null)
                    nextButton.IsEnabled = index < pages - 1;
                if (previousButton != null)
                    previousButton.IsEnabled = index > 0;
            }
        }

        public void OnPageButton(GameObject clicked)
        {
            if (nextButton != null && clicked == nextButton.gameObject)
                ShowPage(pageIndex + 1);
            else if (previousButton != null && clicked == previousButton.gameObject)
                ShowPage(pageIndex - 1);
        }

        public override void Hide()
        {
            if (nextButton != null)
                UIEventForwarder.Get(nextButton.gameObject).onClick -= OnPageButton;
            if (previousButton != null)
                UIEventForwarder.Get(previousButton.gameObject).onClick -= OnPageButton;
            SaveManager saves = Persons.Instance != null ? Persons.Instance.saveManager : null;
            if (entry != null && saves != null)
                saves.ApplyAndSaveDefault(entry.id);
            base.Hide();
            if (entry != null)
                GameUtils.BroadcastToChildren(HintClosedMessage, entry);
        }
    }

    // The level start's hints from the hint catalogue, each shown once per player: 0 the first
    // level's hint, 1 to 3 the hints of the three hint levels. No catalogue, or no such entry,
    // shows nothing.
    public sealed class CatalogLevelStartHints : ILevelStartHints
    {
        public bool TryShow(int hint)
        {
            HintCatalog catalog = HintCatalog.Instance;
            if (catalog == null)
                return false;
            HintEntry entry = hint == 0 ? catalog.firstLevelHint : hint == 1 ? catalog.hintA : hint == 2 ? catalog.hintB : hint == 3 ? catalog.hintC : null;
            return HintPopup.TryShow(entry, true);
        }
    }
}
