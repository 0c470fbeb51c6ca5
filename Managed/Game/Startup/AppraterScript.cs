using System;
using System.Collections;
using System.Runtime.InteropServices;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The rating prompt's settings and texts, as the scene sets them.
    [Serializable]
    public class RatePromptSettings
    {
        public string AppId = "";
        public LocalizedText Title = new LocalizedText();
        public LocalizedText Message = new LocalizedText();
        public LocalizedText RateNowLabel = new LocalizedText();
        public LocalizedText LaterLabel = new LocalizedText();
        public LocalizedText NeverLabel = new LocalizedText();
        // 0 means yes.
        public int ShowEachTimeChoice = 1;
        public bool UseNeverButton = true;
        // 0 means yes.
        public int AutoShowChoice;
        // The number of days, and of game plays, before the prompt is the choice (0 to 9) + 1.
        public int DaysChoice = 2;
        public int PlaysChoice = 4;

        public int DaysValue { get { return ChoiceValue(DaysChoice); } }
        public int PlaysValue { get { return ChoiceValue(PlaysChoice); } }

        private static int ChoiceValue(int choice)
        {
            return choice >= 0 && choice <= 9 ? choice + 1 : 0;
        }
    }

    // The game's side of the rating prompt: it hands the settings and texts to the native
    // controller, which decides when to ask, and hears the player's answer by name. Once the
    // player rated (kept in the preferences) or declined (for this run), the entry points do
    // nothing. Only the phone's player reaches the native side.
    public class AppraterScript : MonoBehaviour
    {
        public static AppraterScript Instance;
        public static string RatedPrefsKey = "AppRated";

        [SerializeField]
        private RatePromptSettings m_Settings = new RatePromptSettings();
        public bool suppressed;

        public RatePromptSettings Settings
        {
            get { return m_Settings; }
            set { m_Settings = value; }
        }

        [DllImport("__Internal")]
        private static extern void setupQorvAppRater(string appId, string title, string message, string rateNow,
                                                     string later, string never,
                                                     [MarshalAs(UnmanagedType.I1)] bool showEachTime, int days,
                                                     int plays, [MarshalAs(UnmanagedType.I1)] bool autoShow,
                                                     string objectName);

        [DllImport("__Internal")]
        private static extern void presentRateAlert();

        [DllImport("__Internal")]
        private static extern void openURL();

        [DllImport("__Internal")]
        private static extern void setTexts(string title, string message, string rateNow, string later, string never);

        private static bool OnPhone
        {
            get { return Application.platform == RuntimePlatform.IPhonePlayer; }
        }

        private void Awake()
        {
            if (Instance == null)
            {
                Instance = this;
                Object.DontDestroyOnLoad(gameObject);
            }
            else
                Object.Destroy(gameObject);
        }

        private void Start()
        {
            if (!OnPhone)
                return;
            suppressed = PlayerPrefs.GetInt(RatedPrefsKey, 0) != 0;
            StartCoroutine(SetUpAfterAMoment());
        }

        private IEnumerator SetUpAfterAMoment()
        {
            yield return new WaitForSeconds(0.3f);
            RatePromptSettings s = Settings ?? new RatePromptSettings();
            // The native side needs a text for each of these; only the never text may be absent.
            string never = s.UseNeverButton ? Text(s.NeverLabel) : null;
            setupQorvAppRater(s.AppId ?? "", Text(s.Title), Text(s.Message), Text(s.RateNowLabel), Text(s.LaterLabel),
                              never, s.ShowEachTimeChoice == 0, s.DaysValue, s.PlaysValue, s.AutoShowChoice == 0,
                              gameObject.name);
        }

        private static string Text(LocalizedText text)
        {
            return text != null ? text.Get() : "";
        }

        // A live prompt that the player has not answered yet.
        private static bool Open
        {
            get { return OnPhone && Instance != null && !Instance.suppressed; }
        }

        public static void PresentRateAlert()
        {
            if (Open)
                presentRateAlert();
        }

        public static void ShowRatePrompt()
        {
            PresentRateAlert();
        }

        public static void OpenStorePage()
        {
            if (Open)
                openURL();
        }

        public static void OpenRatePage()
        {
            OpenStorePage();
        }

        public static void SetTexts(string title, string message, string rateNow, string later, string never)
        {
            if (OnPhone)
                setTexts(title ?? "", message ?? "", rateNow, later, never);
        }

        public static void SetTitleAndMessage(string title, string message)
        {
            SetTexts(title, message, null, null, null);
        }

        public static void ApplyLocalizedTexts()
        {
            if (Instance == null)
                return;
            RatePromptSettings s = Instance.Settings ?? new RatePromptSettings();
            string never = s.UseNeverButton ? Text(s.NeverLabel) : null;
            SetTexts(Text(s.Title), Text(s.Message), Text(s.RateNowLabel), Text(s.LaterLabel), never);
        }

        public void ReviewNowPressed(string unused)
        {
            Debug.Log("The player chose to rate the game");
            suppressed = true;
            PlayerPrefs.SetInt(RatedPrefsKey, 1);
        }

        public void ReviewLaterPressed(string unused)
        {
            Debug.Log("The player will rate the game later");
        }

        public void NeverRemindPressed(string unused)
        {
            Debug.Log("The player does not want to rate the game");
            suppressed = true;
        }
    }
}
