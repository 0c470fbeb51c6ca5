using System.Collections;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The title screen: once start-up has no blocking operation left it loads the map, on a tap
    // of its start button or by itself after a number of frames or seconds. On the first start
    // on an English device a notice is shown first and must be answered. Its root survives the
    // load, shows a loading indicator meanwhile and goes shortly after.
    public class StartScreen : MonoBehaviour
    {
        public const int EnglishSystemLanguage = 10;

        public GameObject hintMarker;
        public Component startButton;
        public Behaviour loadingIndicator;
        public float autoStartDelay = -1f;
        public int autoStartFrames = 4;
        public float destroyDelay = 0.3f;
        public float elapsed;
        public int frames;
        public bool started;
        // The notice is shown and not yet answered.
        public bool awaitingNotice;
        // Game data: the notice's message key.
        public string noticeKey = "notice";

        public void Start()
        {
            ScreenRoot root = GameUtils.FindInParents(transform);
            if (root != null)
                Object.DontDestroyOnLoad(root.gameObject);
            loadingIndicator = FindOtherBehaviour();
            if (loadingIndicator != null)
                loadingIndicator.enabled = false;
            if (startButton != null)
            {
                UIEventForwarder f = UIEventForwarder.Get(startButton.gameObject);
                f.onClick -= OnStartClicked;
                f.onClick += OnStartClicked;
            }
            StartCoroutine(ShowHintMarker());
        }

        // The loading indicator is the other behaviour on this object, not the start screen itself.
        private Behaviour FindOtherBehaviour()
        {
            foreach (Behaviour b in GetComponents<Behaviour>())
                if (b != this)
                    return b;
            return null;
        }

        public void OnDestroy()
        {
            StopAllCoroutines();
            if (startButton != null)
                UIEventForwarder.Get(startButton.gameObject).onClick -= OnStartClicked;
        }

        public void Update()
        {
            if (started)
                return;
            // -1 switches a condition off; with both off only a tap starts the game.
            bool anyOn = autoStartDelay != -1f || autoStartFrames != -1;
            if (anyOn && (autoStartDelay == -1f || autoStartDelay <= elapsed) && (autoStartFrames == -1 || frames >= autoStartFrames))
                StartGame();
            elapsed += Time.deltaTime;
            frames++;
        }

        private void OnStartClicked(GameObject clicked)
        {
            StartGame();
        }

        public void StartGame()
        {
            if (started || (AppBootstrap.Instance != null && AppBootstrap.Instance.HasBlockingOperations()))
                return;
            started = true;
            PlayerData data = LevelGateScreen.CurrentPlayerData();
            if (data != null && !data.walletFlag1 && (int)Application.systemLanguage == EnglishSystemLanguage)
            {
                // A notice that cannot be shown (no such message or no message scene, logged by
                // the popup) would leave the screen waiting for ever: the map loads without it.
                int before = MessagePopup.pendingRequests.Count;
                MessagePopup.Show(noticeKey, new object[0]);
                awaitingNotice = MessagePopup.pendingRequests.Count > before;
                if (!awaitingNotice)
                    Proceed();
            }
            else
                Proceed();
        }

        // The message popup broadcasts its pressed buttons rather than calling back: a button of
        // the notice answers it, once.
        public void OnMessageButton(MessageButtonResult result)
        {
            if (result != null && result.key == noticeKey)
                OnNoticeAnswered(result);
        }

        // Answers the shown notice; a second answer (by name and by the broadcast) does nothing.
        public void OnNoticeAnswered(object ignored)
        {
            if (!awaitingNotice)
                return;
            awaitingNotice = false;
            PlayerData data = LevelGateScreen.CurrentPlayerData();
            if (data != null)
            {
                data.walletFlag1 = true;
                Persons.Instance.saveManager.SavePlayerData();
            }
            Proceed();
        }

        public void Proceed()
        {
            started = true;
            StartCoroutine(LoadMapScene());
        }

        private IEnumerator ShowHintMarker()
        {
            yield return new WaitForEndOfFrame();
            HintCatalog catalog = HintCatalog.Instance;
            SaveManager save = Persons.Instance != null ? Persons.Instance.saveManager : null;
            if (hintMarker != null && catalog != null && save != null && catalog.hint1 != null && !save.HasPlayerEntry(catalog.hint1.id ?? ""))
                hintMarker.SetActive(true);
        }

        private IEnumerator LoadMapScene()
        {
            yield return new WaitForEndOfFrame();
            Application.LoadLevel(AppBootstrap.Instance != null ? AppBootstrap.Instance.mapScene : "");
            if (loadingIndicator != null)
                loadingIndicator.enabled = true;
            StartCoroutine(DestroyAfterLoad());
        }

        private IEnumerator DestroyAfterLoad()
        {
            yield return new WaitForEndOfFrame();
            yield return new WaitForEndOfFrame();
            yield return new WaitForSeconds(destroyDelay);
            ScreenRoot root = GameUtils.FindInParents(transform);
            Object.Destroy(root != null ? root.gameObject : gameObject);
        }
    }
}
