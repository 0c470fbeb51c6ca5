using System;
using System.Collections;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // One tip: its text and picture, what it points at and when it may show.
    [Serializable]
    public class TipRecord
    {
        public string id = "";
        public string prerequisiteId = "";
        // The localized text; an empty key is no text.
        public LocalizedText text = new LocalizedText();
        public Object picture;
        public Component target;
        public Object screen;
        // The value the screen must report for the tip to show. A field of type object would be
        // the general form, but the engine's serializer stores no field of type System.Object
        // (only numbers, strings, engine values, engine object references and serializable
        // classes), so a value set in the scene would be lost on load: the value is kept as
        // the screen's current value in text, and the screens report theirs as text.
        public string screenValue = "";
        public bool saveWhenSeen;
        public bool pointAtTarget = true;
        public bool lockInput;
        public int level;
    }

    // The player's profile as the tips use it: tips off, and the ids of the tips already seen.
    public interface ITipProfile
    {
        bool LegacyProfile { get; }
        bool HasEntry(string id);
        // Saves the profile too when save is set.
        void AddUnlockedId(string id, bool save);
    }

    // Blocks every input but the tip's while a tip that asks for it is shown.
    public interface IInputLock
    {
        void Lock(object caller);
        void Unlock(object caller);
    }

    // A target that can say whether it is ready to be pointed at.
    public interface ITipTarget
    {
        bool IsReadyForTip();
    }

    // A screen object whose current value a tip waits for, as text: the form a tip record can
    // store its awaited value in (see TipRecord.screenValue).
    public interface ITipScreen
    {
        string CurrentValue();
    }

    // No profile yet: the seen tips are kept for the run.
    public class SessionTipProfile : ITipProfile
    {
        public readonly System.Collections.Generic.List<string> ids = new System.Collections.Generic.List<string>();
        public bool legacy;

        public bool LegacyProfile { get { return legacy; } }

        public bool HasEntry(string id)
        {
            return ids.Contains(id);
        }

        public void AddUnlockedId(string id, bool save)
        {
            if (!ids.Contains(id))
                ids.Add(id);
        }
    }

    public class NoInputLock : IInputLock
    {
        public virtual void Lock(object caller) {}
        public virtual void Unlock(object caller) {}
    }

    public static class TipServices
    {
        public static ITipProfile Profile = new SessionTipProfile();
        public static IInputLock InputLock = new BlockerInputLock();

        public static void Reset()
        {
            Profile = new SessionTipProfile();
            InputLock = new BlockerInputLock();
        }
    }

    // Shows one tip at a time over the game, and remembers the tips dismissed.
    public class TipsOverlay : MonoBehaviour
    {
        public const string DismissedMessage = "OnTipDismissed";
        public const int ResultNotNow = 0;
        public const int ResultRefused = 1;
        public const int ResultPrerequisiteUnseen = 2;
        public const int ResultBusy = 3;
        public const int ResultSeen = 4;
        public const int ResultShown = 5;

        public static TipsOverlay instance;
        public static TipRecord current;

        public GameObject pointer;
        // The cut-out frame: four rectangles anchored around the framed target.
        public UIRectBase frameTop;
        public UIRectBase frameBottom;
        public UIRectBase frameLeft;
        public UIRectBase frameRight;
        public GameObject continueButton;
        public UITextLabel textLabel;
        public UITextureWidget pictureWidget;
        private TipRecord m_Dismissing;

        private void Awake()
        {
            if (instance != null && instance != this)
            {
                Object.DestroyImmediate(gameObject);
                return;
            }
            instance = this;
            Object.DontDestroyOnLoad(gameObject);
        }

        private void OnDestroy()
        {
            if (instance == this)
            {
                instance = null;
                current = null;
            }
        }

        public int TryShow(TipRecord tip)
        {
            ITipProfile profile = TipServices.Profile;
            if (tip == null || profile.LegacyProfile)
                return ResultRefused;
            if (profile.HasEntry(tip.id))
                return ResultSeen;
            if (!string.IsNullOrEmpty(tip.prerequisiteId) && !profile.HasEntry(tip.prerequisiteId))
                return ResultPrerequisiteUnseen;
            if (current != null)
                return ResultBusy;
            if (tip.screen != null)
            {
                ITipScreen screen = tip.screen as ITipScreen;
                if (screen == null || screen.CurrentValue() != tip.screenValue)
                    return ResultRefused;
            }
            if (LevelContext.currentLevelIndex + 1 != tip.level)
                return ResultRefused;
            if (tip.target != null)
            {
                ITipTarget ready = tip.target as ITipTarget;
                Behaviour behaviour = tip.target as Behaviour;
                if ((ready != null && !ready.IsReadyForTip()) || (behaviour != null && !behaviour.enabled) ||
                    !tip.target.gameObject.activeInHierarchy)
                    return ResultNotNow;
            }
            Show(tip);
            return ResultShown;
        }

        public void Show(TipRecord tip)
        {
            LoggingBoardView.Write("tip " + tip.id + " shown");
            if (tip.lockInput)
                TipServices.InputLock.Lock(this);
            current = tip;
            gameObject.SetActive(true);
            if (tip.target != null && tip.pointAtTarget)
            {
                UIEventForwarder.Get(tip.target.gameObject).onClick += OnTargetClicked;
                FrameTarget(tip.target.transform);
            }
            else if (continueButton != null)
            {
                continueButton.SetActive(true);
                Collider collider = continueButton.GetComponentInChildren<Collider>();
                UIEventForwarder.Get(collider != null ? collider.gameObject : continueButton).onClick += OnContinueClicked;
            }
            if (textLabel != null)
            {
                textLabel.Text = tip.text != null ? tip.text.ToString() : "";
                textLabel.gameObject.SetActive(tip.text != null && !string.IsNullOrEmpty(tip.text.key));
            }
            if (pictureWidget != null)
            {
                pictureWidget.MainTexture = tip.picture as Texture;
                pictureWidget.gameObject.SetActive(tip.picture != null);
            }
        }

        public void FrameTarget(Transform t)
        {
            if (t != null)
            {
                if (pointer != null)
                {
                    pointer.SetActive(true);
                    UIRectBase placed = pointer.GetComponent<UIRectBase>();
                    if (placed != null)
                        placed.ResetAndUpdateAnchors();
                }
                foreach (UIRectBase frame in new[] { frameTop, frameBottom, frameLeft, frameRight })
                {
                    if (frame == null)
                        continue;
                    frame.leftAnchor.target = frame.rightAnchor.target = t;
                    frame.bottomAnchor.target = frame.topAnchor.target = t;
                    frame.ResetAndUpdateAnchors();
                }
                return;
            }
            StartCoroutine(AfterAFrame(pointer));
        }

        private static IEnumerator AfterAFrame(GameObject hidden)
        {
            yield return null;
            if (hidden != null)
                hidden.SetActive(false);
        }

        // The handlers leave the forwarder at their first event, so that one touch dismisses once.
        private void OnTargetClicked(GameObject touched)
        {
            UIEventForwarder.Get(touched).onClick -= OnTargetClicked;
            OnTargetTouched();
        }

        private void OnContinueClicked(GameObject touched)
        {
            UIEventForwarder.Get(touched).onClick -= OnContinueClicked;
            OnContinue();
        }

        // However the tip goes, no handler of it is left on a forwarder to dismiss a later tip.
        private void DetachHandlers(TipRecord tip)
        {
            if (tip.target != null)
            {
                UIEventForwarder forwarder = tip.target.GetComponent<UIEventForwarder>();
                if (forwarder != null)
                    forwarder.onClick -= OnTargetClicked;
            }
            if (continueButton != null)
                foreach (UIEventForwarder forwarder in continueButton.GetComponentsInChildren<UIEventForwarder>(true))
                    forwarder.onClick -= OnContinueClicked;
        }

        // The touch on the framed target.
        public void OnTargetTouched()
        {
            FrameTarget(null);
            Dismiss();
        }

        // The touch on the continue button.
        public void OnContinue()
        {
            StartCoroutine(AfterAFrame(continueButton));
            Dismiss();
        }

        // A tip is dismissed once: a second dismissal before the first has run (two touches in
        // one frame) would unlock the input a second time.
        public void Dismiss()
        {
            if (current == null || m_Dismissing == current)
                return;
            m_Dismissing = current;
            DetachHandlers(current);
            LoggingBoardView.Write("tip " + current.id + " dismissed");
            StartCoroutine(DismissAfterAFrame(current));
        }

        private IEnumerator DismissAfterAFrame(TipRecord tip)
        {
            yield return null;
            m_Dismissing = null;
            if (tip.lockInput)
                TipServices.InputLock.Unlock(this);
            gameObject.SetActive(false);
            TipServices.Profile.AddUnlockedId(tip.id, tip.saveWhenSeen);
            current = null;
            // Every trigger of the scene hears it, wherever it stands.
            GameUtils.BroadcastToChildren(DismissedMessage, tip);
        }

        public void Hide()
        {
            if (pointer != null)
                pointer.SetActive(false);
            if (continueButton != null)
                continueButton.SetActive(false);
            gameObject.SetActive(false);
        }
    }

    // Asks the overlay to show its tip when it starts and, while it waits for its target, every
    // frame; a tip refused for another reason disables the trigger.
    public class TipTrigger : MonoBehaviour
    {
        public TipRecord tip;
        public bool retryWhileBlocked;

        private void Start()
        {
            Refresh();
        }

        private void Update()
        {
            Refresh();
        }

        public void Refresh()
        {
            TipsOverlay overlay = TipsOverlay.instance;
            int code = overlay != null ? overlay.TryShow(tip) : TipsOverlay.ResultRefused;
            enabled = retryWhileBlocked && code == TipsOverlay.ResultNotNow;
        }

        private void OnTipDismissed(TipRecord record)
        {
            if (record != null && tip != null && record.id == tip.prerequisiteId)
                Refresh();
        }
    }
}
