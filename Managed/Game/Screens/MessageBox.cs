using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // A modal message window drawn with the immediate-mode GUI: a title bar, a centred message, an
    // optional confirm button and an optional close button in the top-right corner. Pressing
    // either destroys the box and tells the callback which one it was (true for confirm). While
    // the box is enabled it holds the game's input lock, taken and given back in pairs. Measures
    // scale with the bootstrap's interface scale and against the box's own world scale.
    public class MessageBox : MonoBehaviour
    {
        public const string DefaultOkText = "OK";
        public const string CloseStyleName = "button";

        // Shared by every box: the window, the message label, the confirm and the close button.
        public static Rect windowRect;
        public static Rect labelRect;
        public static Rect okRect;
        public static Rect closeRect;

        public string Title;
        public string Message;
        public string OkText = DefaultOkText;
        public Action<bool> Callback;
        public GUI.WindowFunction windowFunction;
        public bool LockInput = true;
        public bool ShowClose;
        public bool okPressed;
        public bool closePressed;

        private bool m_Locked;

        private void OnEnable()
        {
            if (windowFunction == null)
                windowFunction = DrawWindow;
            if (LockInput && !m_Locked)
            {
                InputBlocker.LockFromCaller();
                m_Locked = true;
            }
        }

        private void OnDisable()
        {
            if (!m_Locked)
                return;
            InputBlocker.UnlockFromCaller();
            m_Locked = false;
        }

        // The rectangles for the current screen, interface scale and world scale. A zero scale
        // component counts as 1, so that no measure becomes infinite.
        private void UpdateRects()
        {
            float s = AppBootstrap.Instance != null ? AppBootstrap.Instance.UiScale : 1f;
            Vector3 l = transform.lossyScale;
            float lx = l.x != 0f ? l.x : 1f, ly = l.y != 0f ? l.y : 1f;
            float w = Screen.width, h = Screen.height;
            windowRect = new Rect(50f * s / lx, 100f * s / ly, w - 100f * s / lx, h - 200f * s / ly);
            labelRect = new Rect(5f * s / lx, 30f * s / ly, windowRect.width - 10f * s / lx, 250f * s * ly);
            okRect = new Rect(windowRect.width / 2f - 100f * s / 2f, windowRect.height - 50f * s, 100f * s, 30f * s);
            closeRect = new Rect(windowRect.width - 30f * s, 0f, 30f * s, 30f * s);
        }

        private void OnGUI()
        {
            UpdateRects();
            GUI.Window(0, windowRect, windowFunction, Title);
        }

        private void DrawWindow(int id)
        {
            GUIStyle label = GUI.skin.labelStyle;
            TextAnchor kept = label.alignment;
            label.alignment = TextAnchor.MiddleCenter;
            GUI.Label(labelRect, Message, label);
            label.alignment = kept;
            if (!string.IsNullOrEmpty(OkText) && GUI.Button(okRect, OkText))
                okPressed = true;
            if (ShowClose && GUI.Button(closeRect, "", GUI.skin.StyleNamed(CloseStyleName)))
                closePressed = true;
        }

        private void Update()
        {
            if (!okPressed && !closePressed)
                return;
            bool confirmed = okPressed;
            okPressed = closePressed = false;
            Object.Destroy(gameObject);
            if (Callback != null)
                Callback(confirmed);
        }
    }
}
