using System;
using System.Collections;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // A screen root that a modal screen leaves alone.
    public class ModalExemption : MonoBehaviour
    {
    }

    // The common base of the game's screens and popups: a breadcrumb when shown and hidden, one
    // input lock while up, the opening and closing sounds, the close buttons, and the modal switch
    // that turns off the other screen roots' input, counted per root so that two modal screens
    // keep a root off until the last one closes.
    //
    // Derived screens keep their exit steps in their Hide override. However a shown screen ends
    // (Hide, Close from a close button, LoadSceneAndClose, a close callback, or being destroyed
    // with its scene or owner), Hide runs exactly once for that Show: Close goes through Hide when
    // Hide has not run yet, and a screen destroyed while shown runs Hide too, giving back its
    // input lock and modal counts without destroying anything further.
    public class ScreenBase : MonoBehaviour
    {
        public const string ShowPrefix = "Show screen ";
        public const string HidePrefix = "Hide screen ";
        public const string Separator = " (";
        public const string Suffix = ")";

        private static Dictionary<ScreenRoot, int> modalCounts = new Dictionary<ScreenRoot, int>();
        // Modal screens shown and not closed yet, wherever they are.
        private static int s_ModalShown;

        public SoundEffect OpenSound;
        public SoundEffect CloseSound;
        // Played by the screens themselves on their main action; the base never plays it.
        public SoundEffect actionSound;
        // A reference the screens may carry with their content; the base does not read it.
        public Object extraReference;
        public Component CloseButton;
        public Component Content;
        public Action CloseCallback;
        public bool closeButtonsEnabled = true;
        public bool DestroyOwnerOnClose = true;
        public bool Modal = true;
        public bool inputLocked;
        public bool closed;

        // Shown and its Hide not run yet; set while destruction closes the screen.
        private bool m_ExitPending;
        // Counted among the modal screens shown.
        private bool m_CountedModal;
        private bool m_Destroying;

        // A modal screen is up: controls outside the screen roots (the level's display) take no
        // taps meanwhile.
        public static bool ModalShown
        {
            get { return s_ModalShown > 0; }
        }

        // How many modal screens hold the root off; 0 for a root no modal screen counts.
        public static int ModalCount(ScreenRoot root)
        {
            int count;
            return root != null && modalCounts.TryGetValue(root, out count) ? count : 0;
        }

        public virtual void SetContentActive(bool active)
        {
            if (Content != null)
                Content.gameObject.SetActive(active);
        }

        public virtual void Close()
        {
            if (closed)
                return;
            if (m_ExitPending)
            {
                // The exit steps first; Hide comes back here once they ran.
                Hide();
                return;
            }
            SetCloseButtonsEnabled(false);
            if (inputLocked)
            {
                InputBlocker.UnlockFromCaller();
                inputLocked = false;
            }
            if (Modal)
                SetOthersInteractive(true);
            if (m_CountedModal)
            {
                m_CountedModal = false;
                s_ModalShown--;
            }
            if (m_Destroying)
            {
                closed = true;
                return;
            }
            Transform target = transform;
            ScreenRoot owner = FindOwnerInParents();
            if (DestroyOwnerOnClose && owner != null)
                target = owner.transform;
            if (CloseCallback != null)
            {
                CloseCallback();
                return;
            }
            closed = true;
            Object.Destroy(target.gameObject);
        }

        public virtual void PlayClickAndClose()
        {
            PlaySound(CloseSound);
            Close();
        }

        public virtual void Hide()
        {
            Breadcrumbs.Leave(HidePrefix + gameObject.name + Separator + GetType().Name + Suffix);
            m_ExitPending = false;
            StopAllCoroutines();
            Close();
        }

        public virtual void Show()
        {
            Breadcrumbs.Leave(ShowPrefix + gameObject.name + Separator + GetType().Name + Suffix);
            closed = false;
            m_ExitPending = true;
            if (!inputLocked)
            {
                InputBlocker.LockFromCaller();
                inputLocked = true;
            }
            if (Modal)
                SetOthersInteractive(false);
            if (Modal && !m_CountedModal)
            {
                m_CountedModal = true;
                s_ModalShown++;
            }
            SetCloseButtonsEnabled(closeButtonsEnabled);
            PlaySound(OpenSound);
        }

        protected virtual void OnDestroy()
        {
            if (!m_ExitPending)
                return;
            m_Destroying = true;
            Hide();
        }

        private static void PlaySound(SoundEffect sound)
        {
            if (AudioManager.Exists())
                AudioManager.Play(sound);
        }

        public void SetCloseButtonsEnabled(bool enabled)
        {
            closeButtonsEnabled = enabled;
            if (CloseButton == null)
                return;
            Collider secondary = Content != null ? Content.GetComponent<Collider>() : null;
            UIEventForwarder button = UIEventForwarder.Get(CloseButton.gameObject);
            UIEventForwarder content = secondary != null ? UIEventForwarder.Get(secondary.gameObject) : null;
            button.onClick -= OnCloseClicked;
            if (content != null)
                content.onClick -= OnCloseClicked;
            if (!enabled)
                return;
            button.onClick += OnCloseClicked;
            if (content != null)
                content.onClick += OnCloseClicked;
        }

        public void OnCloseClicked(GameObject clicked)
        {
            PlayClickAndClose();
        }

        public void LoadSceneAndClose(string sceneName)
        {
            Application.LoadLevelAdditive(sceneName);
            StartCoroutine(CloseNextFrame());
        }

        private IEnumerator CloseNextFrame()
        {
            yield return null;
            Close();
        }

        public ScreenRoot FindOwnerInParents()
        {
            return GameUtils.FindInParents(transform);
        }

        private void SetOthersInteractive(bool enable)
        {
            ScreenRoot owner = FindOwnerInParents();
            if (enable)
                DropDeadRoots();
            foreach (Object found in Object.FindObjectsOfType(typeof(ScreenRoot)))
            {
                ScreenRoot root = (ScreenRoot)found;
                if (root == owner || root.GetComponent<ModalExemption>() != null)
                    continue;
                int count;
                if (!modalCounts.TryGetValue(root, out count))
                {
                    if (enable)
                        continue;
                    count = 0;
                }
                count += enable ? -1 : 1;
                modalCounts[root] = count;
                if (enable ? count != 0 : count != 1)
                    continue;
                SetEnabled(root.firstInput, enable);
                if (enable)
                    SetEnabled(root.secondInput, true);
                else if (root.secondInput != null && !m_Destroying && gameObject.activeInHierarchy)
                    StartCoroutine(DisableSecondInputNextFrame(root));
                UIPanel panel = root.panel != null ? root.panel : root.GetComponent<UIPanel>();
                SetEnabled(panel, enable);
                if (enable)
                    modalCounts.Remove(root);
            }
        }

        // A root closed for good while it was counted (its scene went away) leaves the table.
        private static void DropDeadRoots()
        {
            List<ScreenRoot> dead = null;
            foreach (ScreenRoot root in modalCounts.Keys)
                if (root == null)
                    (dead = dead ?? new List<ScreenRoot>()).Add(root);
            if (dead != null)
                foreach (ScreenRoot root in dead)
                    modalCounts.Remove(root);
        }

        // The second input behaviour goes off a frame later, and only when a modal screen still
        // holds the root: a screen that closed within that frame has already switched it back on.
        private IEnumerator DisableSecondInputNextFrame(ScreenRoot root)
        {
            yield return null;
            if (root != null && ModalCount(root) > 0)
                SetEnabled(root.secondInput, false);
        }

        private static void SetEnabled(Behaviour behaviour, bool enabled)
        {
            if (behaviour != null)
                behaviour.enabled = enabled;
        }
    }

    // Opens a popup from its prefab, with no arguments: a copy of the prefab is made and its
    // screen shown. Answers the screen, or null when the prefab is missing or holds no screen.
    public static class PopupOpener
    {
        public static ScreenBase Open(Object popupPrefab)
        {
            if (popupPrefab == null)
            {
                Debug.LogError("No popup to open");
                return null;
            }
            GameObject popup = GameUtils.AsGameObject(Object.Instantiate(popupPrefab));
            ScreenBase screen = popup != null ? FindScreen(popup) : null;
            if (screen == null)
            {
                Debug.LogError("The popup " + popupPrefab.name + " has no screen to show");
                if (popup != null)
                    Object.Destroy(popup);
                return null;
            }
            if (!popup.activeSelf)
                popup.SetActive(true);
            screen.Show();
            return screen;
        }

        // A prefab kept inactive gives an inactive copy: its screen is looked for there too.
        private static ScreenBase FindScreen(GameObject popup)
        {
            ScreenBase screen = popup.GetComponent<ScreenBase>();
            if (screen != null)
                return screen;
            Component[] screens = popup.GetComponentsInChildren(typeof(ScreenBase), true);
            return screens.Length > 0 ? (ScreenBase)screens[0] : null;
        }
    }
}
