using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // One row of the language popup: its tap area, label, check mark and language name.
    [Serializable]
    public class LanguageEntry
    {
        public Component button;
        public UITextLabel label;
        public Behaviour checkmark;
        public string language = "";
    }

    // The language choice: a row per offered language, the current one marked; a tap switches at
    // once and refreshes the settings screen behind. On the first start the language comes from
    // the device's.
    public class LanguagePopup : ScreenBase
    {
        public const string FirstRunKey = "LanguageChosen";
        public const string DefaultLanguage = "English";
        public const string FrenchLanguage = "French";
        public const string GermanLanguage = "German";
        public const string ItalianLanguage = "Italian";
        public const string PortugueseLanguage = "Portuguese";
        public const string SpanishLanguage = "Spanish";

        public LanguageEntry[] entries = new LanguageEntry[0];
        public Color selectedColor;
        public Color normalColor;

        public LanguagePopup()
        {
            selectedColor = new Color(1f, 0f, 0f, 1f);
            normalColor = new Color(0f, 1f, 0f, 1f);
        }

        public override void Show()
        {
            base.Show();
            Forward(true);
            Refresh();
        }

        public override void Hide()
        {
            base.Hide();
            Forward(false);
        }

        private void Forward(bool add)
        {
            if (entries == null)
                return;
            foreach (LanguageEntry e in entries)
            {
                if (e == null || e.button == null)
                    continue;
                UIEventForwarder f = UIEventForwarder.Get(e.button.gameObject);
                f.onClick -= OnLanguageClicked;
                if (add)
                    f.onClick += OnLanguageClicked;
            }
        }

        public void Refresh()
        {
            string current = Localization.Language;
            foreach (LanguageEntry e in entries ?? new LanguageEntry[0])
            {
                if (e == null)
                    continue;
                bool selected = current != null && string.Equals(e.language, current, StringComparison.OrdinalIgnoreCase);
                if (e.label != null)
                    e.label.Color = selected ? selectedColor : normalColor;
                if (e.checkmark != null)
                    e.checkmark.enabled = selected;
            }
            if (SettingsScreen.Instance != null)
                SettingsScreen.Instance.RefreshAudioLabels();
        }

        public void OnLanguageClicked(GameObject clicked)
        {
            string chosen = null;
            foreach (LanguageEntry e in entries ?? new LanguageEntry[0])
            {
                if (e == null)
                    continue;
                bool hit = e.button != null && e.button.gameObject == clicked;
                if (hit)
                    chosen = e.language;
                if (e.label != null)
                    e.label.UseGradient = hit;
            }
            SelectLanguage(chosen);
        }

        public void SelectLanguage(string language)
        {
            if (language != null)
                Localization.Language = language;
            Refresh();
            if (AudioManager.Exists())
                AudioManager.Play(actionSound);
        }

        // The language of the first start, from the device's; later starts keep the player's.
        public static void ChooseInitialLanguage()
        {
            if (PlayerPrefs.GetInt(FirstRunKey, 0) != 0)
                return;
            SystemLanguage system = Application.systemLanguage;
            Debug.Log("The device's language is " + system);
            string name = InitialLanguageFor(system);
            Debug.Log("The first language is " + name);
            Localization.Language = name;
            PlayerPrefs.SetInt(FirstRunKey, 1);
        }

        // The offered language of a device language; the default one for every other.
        public static string InitialLanguageFor(SystemLanguage system)
        {
            switch ((int)system)
            {
            case 10: return DefaultLanguage;
            case 14: return FrenchLanguage;
            case 15: return GermanLanguage;
            case 21: return ItalianLanguage;
            case 28: return PortugueseLanguage;
            case 34: return SpanishLanguage;
            }
            Debug.Log("The device's language " + system + " is not offered: the default language is taken");
            return DefaultLanguage;
        }

        public static void ResetInitialLanguageChoice()
        {
            PlayerPrefs.SetInt(FirstRunKey, 0);
        }
    }
}
