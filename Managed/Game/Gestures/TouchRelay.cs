using System.Collections;
using VantuEngine;

namespace Game
{
    // Passes every raw touch of every frame to the hub's touch events, in the engine's touch
    // order: a touch that begins is a touch-down, one that ends a touch-up, any other a move (so
    // a cancelled touch never raises a touch-up).
    public class TouchRelay : MonoBehaviour
    {
        void Update()
        {
            int count = Input.touchCount;
            for (int i = 0; i < count; i++)
            {
                Touch touch = Input.GetTouch(i);
                if (touch.phase == TouchPhase.Began)
                    GestureManager.RaiseTouchDown(touch.position);
                else if (touch.phase == TouchPhase.Ended)
                    GestureManager.RaiseTouchUp(touch.position);
                else
                    GestureManager.RaiseTouchMove(touch.position);
            }
        }
    }

    // A developer's on-screen log at the lower right, cleared 3 s after its last line, and a
    // status line (a text the scene provides) cleared 2 s after its last change.
    public class DebugOverlay : MonoBehaviour
    {
        public GUIText logText;
        public GUIText statusText;
        public GameObject root;
        public bool logClearing;
        public float lastLogTime;
        public bool statusClearing;
        public float lastStatusTime;

        public static DebugOverlay instance;
        public static bool created;

        private const string OverlayName = "DebugOverlay";
        private const string LogName = "DebugOverlayLog";
        private const float LogSeconds = 3.0f;
        private const float StatusSeconds = 2.0f;
        private bool m_WarnedNoStatus;

        void Awake()
        {
            instance = this;
            root = gameObject;
            Setup();
        }

        void OnDestroy()
        {
            created = false;
        }

        public static void Setup()
        {
            if (instance == null)
            {
                // The new component's wake runs inside AddComponent and sets itself up.
                GameObject holder = new GameObject(OverlayName);
                DebugOverlay overlay = holder.AddComponent<DebugOverlay>();
                instance = overlay;
                overlay.root = holder;
            }
            created = true;
            if (instance.logText == null)
            {
                GameObject log = new GameObject(LogName);
                log.transform.parent = instance.root.transform;
                float width = Screen.width > 0 ? Screen.width : 1;
                log.transform.position = new Vector3(1f - 10f / width, 0f, 1f);
                GUIText text = log.AddComponent<GUIText>();
                text.alignment = TextAlignment.Right;
                text.anchor = TextAnchor.LowerRight;
                instance.logText = text;
            }
        }

        public static void Log(string line)
        {
            if (!created || instance == null)
                Setup();
            DebugOverlay overlay = instance;
            overlay.lastLogTime = Time.realtimeSinceStartup;
            overlay.logText.text = overlay.logText.text + line + "\n";
            if (!overlay.logClearing)
            {
                overlay.logClearing = true;
                overlay.StartCoroutine(overlay.ClearLogLater());
            }
        }

        // A status needs the scene's status text; without one it is skipped, with one warning.
        public static void Status(string text)
        {
            if (!created || instance == null)
                Setup();
            DebugOverlay overlay = instance;
            if (overlay.statusText == null)
            {
                if (!overlay.m_WarnedNoStatus)
                    Debug.LogWarning("The debug overlay has no status text: status lines are not shown.");
                overlay.m_WarnedNoStatus = true;
                return;
            }
            overlay.lastStatusTime = Time.realtimeSinceStartup;
            overlay.statusText.text = text;
            if (!overlay.statusClearing)
            {
                overlay.statusClearing = true;
                overlay.StartCoroutine(overlay.ClearStatusLater());
            }
        }

        private IEnumerator ClearLogLater()
        {
            while (Time.realtimeSinceStartup - lastLogTime < LogSeconds)
                yield return null;
            logClearing = false;
            if (logText != null)
                logText.text = "";
        }

        private IEnumerator ClearStatusLater()
        {
            while (Time.realtimeSinceStartup - lastStatusTime < StatusSeconds)
                yield return null;
            statusClearing = false;
            if (statusText != null)
                statusText.text = "";
        }
    }

    // An empty base for gesture components.
    public class GestureComponentBase : MonoBehaviour
    {
        public virtual void OnGestureBegin()
        {
        }

        public virtual void OnGestureEnd()
        {
        }
    }
}
