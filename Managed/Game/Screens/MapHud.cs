using System;
using System.Collections;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The interface over the level map: the settings button, the characters button with the
    // count of upgradeable characters, the card button with the key count (both from configured
    // progress levels on), the first visit's introduction and the progress hints.
    public class MapHud : MonoBehaviour
    {
        public const string SecondInstanceMessage = "The map overlay exists already";

        private static MapHud s_Instance;

        public UIPanel buttonsPanel;
        public Component charactersButton;
        public Component keysBadge;
        public Component cardsButton;
        public Component menuButton;
        public Component upgradeBadge;
        public UITextLabel upgradeCountLabel;
        public UIPanel introOverlay;
        public SoundEffect introSound;
        public UITweenBase introScrollTween;
        public float introHoldSeconds = 10.0f;
        public float introDelaySeconds = 0.75f;

        // The introduction's one input lock, held from its start until it is given back, once.
        private bool m_IntroLocked;
        // Where the introduction's turn ends: the map's angle before it jumped to its end.
        private float m_IntroReturnAngle = 0.001f;

        public static MapHud Instance { get { return s_Instance; } }

        private void Awake()
        {
            if (s_Instance != null)
                throw new InvalidOperationException(SecondInstanceMessage);
            s_Instance = this;
        }

        private static int Completed()
        {
            Persons p = Persons.Instance;
            return p != null && p.saveManager != null ? p.saveManager.GetOwnStage() : 0;
        }

        private void Start()
        {
            Forward(menuButton, OnMenuClicked, true);
            Forward(charactersButton, OnCharactersClicked, true);
            Forward(cardsButton, OnCardsClicked, true);
            if (introScrollTween != null)
                introScrollTween.enabled = false;
            HintCatalog catalog = HintCatalog.Instance;
            SaveManager save = Persons.Instance != null ? Persons.Instance.saveManager : null;
            bool seen = catalog == null || save == null || save.HasPlayerEntry(IdOf(catalog.hint1));
            if (Completed() == 0 && !seen)
            {
                SetAlpha(introOverlay, 0f);
                SetFade(introOverlay, false);
                SetAlpha(buttonsPanel, 0f);
                SetFade(buttonsPanel, false);
                if (SceneViewController.Instance != null)
                {
                    m_IntroReturnAngle = SceneViewController.Instance.Angle;
                    SceneViewController.Instance.ScrollToEnd();
                }
                StartCoroutine(IntroSequence());
            }
            else
            {
                if (introOverlay != null)
                    introOverlay.gameObject.SetActive(false);
                SetAlpha(buttonsPanel, 1f);
                SetFade(buttonsPanel, false);
            }
            Refresh();
        }

        private void OnDestroy()
        {
            StopAllCoroutines();
            // Leaving the map during the introduction: its lock must not outlive the scene.
            ReleaseIntroLock();
            Forward(menuButton, OnMenuClicked, false);
            Forward(charactersButton, OnCharactersClicked, false);
            Forward(cardsButton, OnCardsClicked, false);
            if (s_Instance == this || ReferenceEquals(s_Instance, this))
                s_Instance = null;
        }

        private void ReleaseIntroLock()
        {
            if (!m_IntroLocked)
                return;
            m_IntroLocked = false;
            InputBlocker.UnlockFromCaller();
        }

        public IEnumerator IntroSequence()
        {
            InputBlocker.LockFromCaller();
            m_IntroLocked = true;
            SetAlpha(introOverlay, 1f);
            SetFade(introOverlay, true);
            SetAlpha(buttonsPanel, 0.0039f);
            yield return new WaitForSeconds(introDelaySeconds);
            BeginIntroScroll();
        }

        private void BeginIntroScroll()
        {
            StartCoroutine(IntroHold());
            if (introSound != null && AudioManager.Exists())
                AudioManager.Play(introSound);
            SceneViewController map = SceneViewController.Instance;
            // Back to where the map stood before it jumped to its end: the new player's level on
            // the first page. Counting the pages shown beyond the end off the whole turn would stop
            // it that many pages short, away from that level.
            if (map != null)
                map.ScrollBy(m_IntroReturnAngle - map.Angle, introScrollTween);
        }

        public IEnumerator IntroHold()
        {
            yield return new WaitForSeconds(introHoldSeconds);
            HintCatalog catalog = HintCatalog.Instance;
            SaveManager save = Persons.Instance != null ? Persons.Instance.saveManager : null;
            if (catalog != null && save != null)
                save.ApplyAndSaveDefault(IdOf(catalog.hint1));
            SetFade(buttonsPanel, true);
            ReleaseIntroLock();
        }

        public void OnHintClosed(HintEntry hint)
        {
            HintCatalog catalog = HintCatalog.Instance;
            if (catalog == null || hint == null || hint != catalog.hint1)
                return;
            SetFade(buttonsPanel, true);
            ReleaseIntroLock();
        }

        public void Refresh()
        {
            AppBootstrap boot = AppBootstrap.Instance;
            if (boot == null)
                return;
            int completed = Completed();
            PlayerData data = LevelGateScreen.CurrentPlayerData();
            if (completed > boot.charactersFromLevel - 1)
            {
                SetActive(charactersButton, true);
                int count = data != null ? data.CountUpgradeable(null) : 0;
                SetActive(upgradeBadge, count > 0);
                if (upgradeCountLabel != null)
                    upgradeCountLabel.Text = count.ToString();
            }
            else
                SetActive(charactersButton, false);
            if (completed > boot.cardsFromLevel - 1)
            {
                SetActive(cardsButton, true);
                int keys = data != null ? data.secondBalance : 0;
                SetActive(keysBadge, keys > 0);
                if (keys > 0 && keysBadge != null)
                {
                    UITextLabel label = keysBadge.GetComponentInChildren<UITextLabel>();
                    if (label != null)
                        label.Text = keys.ToString();
                }
            }
            else
                SetActive(cardsButton, false);
            HintCatalog catalog = HintCatalog.Instance;
            if (catalog == null)
                return;
            bool shown = false;
            if (completed == boot.charactersFromLevel)
                shown = HintPopup.TryShow(catalog.hint7, true);
            if (!shown && completed == boot.mapHintLevelA)
                shown = HintPopup.TryShow(catalog.hint11, true);
            if (!shown && completed == boot.mapHintLevelB)
                shown = HintPopup.TryShow(catalog.hint12, true);
            if (!shown && completed == boot.mapHintLevelC)
                HintPopup.TryShow(catalog.hint13, true);
        }

        public void OnMenuClicked(GameObject clicked)
        {
            SettingsScreen open = SettingsScreen.Instance;
            if (open == null)
            {
                if (!InputBlocker.IsLocked() && AppBootstrap.Instance != null)
                    Open(AppBootstrap.Instance.settingsScene, "settings", true);
            }
            else
                open.Close();
        }

        public void OnCharactersClicked(GameObject clicked)
        {
            if (!InputBlocker.IsLocked() && AppBootstrap.Instance != null)
                Open(AppBootstrap.Instance.charactersScene, "characters", true);
        }

        public void OnCardsClicked(GameObject clicked)
        {
            if (!InputBlocker.IsLocked() && AppBootstrap.Instance != null)
                Open(AppBootstrap.Instance.cardsScene, "cards", false);
        }

        // A button whose scene the bootstrap does not name opens nothing and says so.
        private static void Open(string scene, string what, bool additive)
        {
            if (string.IsNullOrEmpty(scene))
                Debug.Log("No " + what + " scene is set: the map's " + what + " button opens nothing");
            else if (additive)
                Application.LoadLevelAdditive(scene);
            else
                Application.LoadLevel(scene);
        }

        private static string IdOf(HintEntry hint)
        {
            return hint != null && hint.id != null ? hint.id : "";
        }

        // The panels' fades are alpha tweens on their objects, played by enabling them.
        private static void SetFade(UIPanel panel, bool on)
        {
            UIAlphaTween fade = panel != null ? panel.GetComponent<UIAlphaTween>() : null;
            if (fade != null)
                fade.enabled = on;
        }

        private static void SetAlpha(UIPanel panel, float alpha)
        {
            if (panel != null)
                panel.Alpha = alpha;
        }

        private static void SetActive(Component c, bool active)
        {
            if (c != null)
                c.gameObject.SetActive(active);
        }

        private static void Forward(Component control, UIEventForwarder.ObjectCallback handler, bool add)
        {
            if (control == null)
                return;
            UIEventForwarder f = UIEventForwarder.Get(control.gameObject);
            f.onClick -= handler;
            if (add)
                f.onClick += handler;
        }
    }
}
