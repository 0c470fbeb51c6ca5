using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The settings replay's recorder, on a root object of its own that lives through the scene
    // loads (the replay opens the settings by the map overlay's button). Every frame whose state
    // differs from the last it
    // logs the frame, whether input is locked, the current language, the audio manager's two mute
    // states, the texts the settings screen shows while it is shown (the switches' labels among
    // them), and the texts of the language, cloud-save and page popups while they are up, with the
    // language rows whose check mark shows.
    public class SettingsScenario : MonoBehaviour
    {
        public const string Prefix = "SettingsScenario: ";
        private static readonly string[] Popups = { "Language", "CloudSave", "PageReward" };

        private string m_Last = "";

        void Awake()
        {
            Object.DontDestroyOnLoad(gameObject);
        }

        void Update()
        {
            AppBootstrap boot = AppBootstrap.Instance;
            if (boot == null)
                return;
            string state = Describe();
            if (state == m_Last)
                return;
            m_Last = state;
            Debug.Log(Prefix + "frame " + Time.frameCount + " " + state);
        }

        private static string Describe()
        {
            string audio = AudioManager.Exists()
                ? "music muted " + AudioManager.IsMuted(true) + " sound muted " + AudioManager.IsMuted(false)
                : "no audio";
            string shown = "input locked " + InputBlocker.IsLocked() + " language " + Localization.Language + " " + audio;
            SettingsScreen settings = SettingsScreen.Instance;
            shown += settings != null ? " settings [" + Texts(settings.gameObject) + "]" : " no settings";
            foreach (string popup in Popups)
            {
                GameObject root = GameObject.Find(popup + " Popup Root");
                if (root != null)
                    shown += " " + popup + " [" + Texts(root) + "]" + Checked(root);
            }
            return shown;
        }

        private static string Texts(GameObject root)
        {
            List<string> texts = new List<string>();
            foreach (Component c in root.GetComponentsInChildren(typeof(UITextLabel), false))
            {
                string text = ((UITextLabel)c).Text;
                if (!string.IsNullOrEmpty(text))
                    texts.Add(text);
            }
            return string.Join(" | ", texts.ToArray());
        }

        private static string Checked(GameObject root)
        {
            LanguagePopup popup = (LanguagePopup)root.GetComponentInChildren(typeof(LanguagePopup));
            if (popup == null)
                return "";
            List<string> marked = new List<string>();
            foreach (LanguageEntry e in popup.entries)
                if (e != null && e.checkmark != null && e.checkmark.enabled)
                    marked.Add(e.language);
            return " checked " + string.Join(",", marked.ToArray());
        }
    }
}
