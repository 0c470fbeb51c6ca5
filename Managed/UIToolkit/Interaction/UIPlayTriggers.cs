using System.Collections.Generic;
using VantuEngine;

// The interaction that starts a tween or animation trigger.
public enum UIPlayTrigger
{
    Click = 0,
    HoverBoth = 1,
    PressBoth = 2,
    HoverIn = 3,
    HoverOut = 4,
    PressDown = 5,
    PressUp = 6,
    SwitchBoth = 7,
    SwitchOn = 8,
    SwitchOff = 9,
    DoubleClick = 10,
    SelectBoth = 11,
    SelectIn = 12,
    SelectOut = 13,
}

// Plays the tweens of an object forward, backward or toggled when the player interacts with the
// trigger's own object, and tells its finished handlers once all of them have ended.
public class UITweenTrigger : MonoBehaviour
{
    public static UITweenTrigger Current;

    public GameObject TweenObject;
    public List<UIEventCallback> FinishedHandlers = new List<UIEventCallback>();
    public GameObject LegacyReceiver;
    public string LegacyFunctionName;
    [System.NonSerialized] public UITweenBase[] tweens;
    public int GroupId = 0;
    public UIPlayTrigger TriggerEvent = UIPlayTrigger.Click;
    public UIPlayDirection PlayMode = UIPlayDirection.Forward;
    public bool RestartOnPlay = false;
    public bool RestartIfStopped = false;
    public UIEnableCondition WhenInactive = UIEnableCondition.KeepInactive;
    public UIDisableCondition AfterFinish = UIDisableCondition.DoNotDisable;
    public bool SearchChildren = false;

    [System.NonSerialized] private bool started;
    [System.NonSerialized] private int runningCount;
    [System.NonSerialized] private bool activated;

    private void Awake()
    {
        if (LegacyReceiver != null && UIEventCallback.IsValidList(FinishedHandlers))
        {
            LegacyReceiver = null;
            LegacyFunctionName = null;
        }
    }

    private void Start()
    {
        started = true;
        if (TweenObject == null)
            TweenObject = gameObject;
    }

    private void OnEnable()
    {
        if (started)
            OnHover(UICamera.IsHighlighted(gameObject));
        UICamera.MouseOrTouch touch = UICamera.currentTouch;
        if (touch != null)
        {
            if (TriggerEvent == UIPlayTrigger.PressBoth || TriggerEvent == UIPlayTrigger.PressDown)
                activated = touch.pressed == gameObject;
            if (TriggerEvent == UIPlayTrigger.HoverBoth || TriggerEvent == UIPlayTrigger.HoverIn)
                activated = touch.current == gameObject;
        }
        UISwitch s = GetComponent<UISwitch>();
        if (s != null)
            UIEventCallback.Add(s.ChangeHandlers, OnSwitchChanged);
    }

    private void OnDisable()
    {
        UISwitch s = GetComponent<UISwitch>();
        if (s != null)
            UIEventCallback.Remove(s.ChangeHandlers, OnSwitchChanged);
    }

    private void OnHover(bool over)
    {
        if (!enabled)
            return;
        if (TriggerEvent == UIPlayTrigger.HoverBoth || (TriggerEvent == UIPlayTrigger.HoverIn && over) ||
            (TriggerEvent == UIPlayTrigger.HoverOut && !over))
        {
            activated = over && TriggerEvent == UIPlayTrigger.HoverBoth;
            Play(over);
        }
    }

    private void OnPress(bool pressed)
    {
        if (!enabled)
            return;
        if (TriggerEvent == UIPlayTrigger.PressBoth || (TriggerEvent == UIPlayTrigger.PressDown && pressed) ||
            (TriggerEvent == UIPlayTrigger.PressUp && !pressed))
        {
            activated = pressed && TriggerEvent == UIPlayTrigger.PressBoth;
            Play(pressed);
        }
    }

    private void OnDragOver()
    {
        if (enabled && TriggerEvent == UIPlayTrigger.HoverBoth)
            OnHover(true);
    }

    private void OnDragOut()
    {
        if (enabled && activated)
        {
            activated = false;
            Play(false);
        }
    }

    private void OnClick()
    {
        if (enabled && TriggerEvent == UIPlayTrigger.Click)
            Play(true);
    }

    private void OnDoubleClick()
    {
        if (enabled && TriggerEvent == UIPlayTrigger.DoubleClick)
            Play(true);
    }

    private void OnSelect(bool selected)
    {
        if (!enabled)
            return;
        if (TriggerEvent == UIPlayTrigger.SelectBoth || (TriggerEvent == UIPlayTrigger.SelectIn && selected) ||
            (TriggerEvent == UIPlayTrigger.SelectOut && !selected))
        {
            activated = selected && TriggerEvent == UIPlayTrigger.SelectBoth;
            Play(selected);
        }
    }

    public void OnSwitchChanged()
    {
        UISwitch s = UISwitch.Current;
        if (!enabled || s == null)
            return;
        bool v = s.Value;
        if (TriggerEvent == UIPlayTrigger.SwitchBoth || (TriggerEvent == UIPlayTrigger.SwitchOn && v) ||
            (TriggerEvent == UIPlayTrigger.SwitchOff && !v))
            Play(v);
    }

    private void Update()
    {
        if (AfterFinish == UIDisableCondition.DoNotDisable || tweens == null)
            return;
        bool allInDirection = true;
        for (int i = 0; i < tweens.Length; ++i)
        {
            UITweenBase t = tweens[i];
            if (t == null || t.groupId != GroupId)
                continue;
            if (t.enabled)
                return;
            if (t.Direction != (int)AfterFinish)
                allInDirection = false;
        }
        if (allInDirection)
            UITools.SetActive(TweenObject, false);
        tweens = null;
    }

    public void Play(bool forward)
    {
        runningCount = 0;
        GameObject go = TweenObject != null ? TweenObject : gameObject;
        if (!UITools.GetActive(go))
        {
            if (WhenInactive != UIEnableCondition.ActivateThenPlay)
                return;
            UITools.SetActive(go, true);
        }
        tweens = SearchChildren ? go.GetComponentsInChildren<UITweenBase>() : go.GetComponents<UITweenBase>();
        if (tweens.Length == 0)
        {
            if (AfterFinish != UIDisableCondition.DoNotDisable)
                UITools.SetActive(TweenObject, false);
            return;
        }
        // Every tween of the group is counted before any starts: one that finishes at once (no
        // duration, or already at its end) would otherwise bring the count back to 0 and run the
        // finished handlers before the next had started.
        for (int i = 0; i < tweens.Length; ++i)
            if (tweens[i].groupId == GroupId)
                ++runningCount;
        bool activatedHere = false;
        for (int i = 0; i < tweens.Length; ++i)
        {
            UITweenBase tween = tweens[i];
            if (tween.groupId != GroupId)
                continue;
            if (!activatedHere && !UITools.GetActive(go))
            {
                activatedHere = true;
                UITools.SetActive(go, true);
            }
            if (PlayMode == UIPlayDirection.Toggle)
            {
                UIEventCallback.AddEx(tween.finishedCallbacks, FinishedCallback, true);
                tween.Toggle();
            }
            else
            {
                bool d = PlayMode == UIPlayDirection.Reverse ? !forward : forward;
                if (RestartOnPlay || (RestartIfStopped && !tween.enabled))
                {
                    tween.Play(d);
                    tween.ResetToStart();
                }
                UIEventCallback.AddEx(tween.finishedCallbacks, FinishedCallback, true);
                tween.Play(d);
            }
        }
    }

    public void FinishedCallback()
    {
        if (--runningCount != 0 || Current != null)
            return;
        Current = this;
        try
        {
            UIEventCallback.ExecuteList(FinishedHandlers);
            if (LegacyReceiver != null && !string.IsNullOrEmpty(LegacyFunctionName))
                LegacyReceiver.SendMessage(LegacyFunctionName, SendMessageOptions.DontRequireReceiver);
            LegacyReceiver = null;
        }
        finally
        {
            Current = null;
        }
    }
}

// Plays a legacy animation clip or an animator state through the animation player when the
// player interacts with the trigger's own object.
public class UIAnimationTrigger : MonoBehaviour
{
    public static UIAnimationTrigger Current;

    public Animation TargetAnimation;
    public Animator TargetAnimator;
    public string AnimationName;
    public List<UIEventCallback> FinishedHandlers = new List<UIEventCallback>();
    public GameObject LegacyReceiver;
    public string LegacyFunctionName;
    public UIPlayTrigger TriggerEvent = UIPlayTrigger.Click;
    public UIPlayDirection PlayMode = UIPlayDirection.Forward;
    public bool RestartOnPlay = false;
    public bool DropSelection = false;
    public UIEnableCondition WhenInactive = UIEnableCondition.KeepInactive;
    public UIDisableCondition AfterFinish = UIDisableCondition.DoNotDisable;

    [System.NonSerialized] private bool started;
    [System.NonSerialized] private bool activated;
    [System.NonSerialized] private bool dragHighlight;

    private bool TwoWay
    {
        get { return TriggerEvent == UIPlayTrigger.HoverBoth || TriggerEvent == UIPlayTrigger.PressBoth; }
    }

    private void Awake()
    {
        UIClickButton button = GetComponent<UIClickButton>();
        if (button != null)
            dragHighlight = button.DragHighlight;
        if (LegacyReceiver != null && UIEventCallback.IsValidList(FinishedHandlers))
        {
            LegacyReceiver = null;
            LegacyFunctionName = null;
        }
    }

    private void Start()
    {
        started = true;
        if (TargetAnimator == null && TargetAnimation == null)
        {
            TargetAnimator = GetComponentInChildren<Animator>();
            if (TargetAnimator == null)
                TargetAnimation = GetComponentInChildren<Animation>();
        }
        if (TargetAnimator != null)
        {
            if (TargetAnimator.enabled)
                TargetAnimator.enabled = false;
        }
        else if (TargetAnimation != null && TargetAnimation.enabled)
        {
            TargetAnimation.enabled = false;
        }
    }

    private void OnEnable()
    {
        if (started)
            OnHover(UICamera.IsHighlighted(gameObject));
        UICamera.MouseOrTouch touch = UICamera.currentTouch;
        if (touch != null)
        {
            if (TriggerEvent == UIPlayTrigger.PressBoth || TriggerEvent == UIPlayTrigger.PressDown)
                activated = touch.pressed == gameObject;
            if (TriggerEvent == UIPlayTrigger.HoverBoth || TriggerEvent == UIPlayTrigger.HoverIn)
                activated = touch.current == gameObject;
        }
        UISwitch s = GetComponent<UISwitch>();
        if (s != null)
            UIEventCallback.Add(s.ChangeHandlers, OnSwitchChanged);
    }

    private void OnDisable()
    {
        UISwitch s = GetComponent<UISwitch>();
        if (s != null)
            UIEventCallback.Remove(s.ChangeHandlers, OnSwitchChanged);
    }

    private void OnHover(bool over)
    {
        if (!enabled)
            return;
        if (TriggerEvent == UIPlayTrigger.HoverBoth || (TriggerEvent == UIPlayTrigger.HoverIn && over) ||
            (TriggerEvent == UIPlayTrigger.HoverOut && !over))
            Play(over, TwoWay);
    }

    // The right and middle mouse buttons (touch ids below -1) play nothing.
    private void OnPress(bool pressed)
    {
        if (!enabled || UICamera.currentTouchId < -1)
            return;
        if (TriggerEvent == UIPlayTrigger.PressBoth || (TriggerEvent == UIPlayTrigger.PressDown && pressed) ||
            (TriggerEvent == UIPlayTrigger.PressUp && !pressed))
            Play(pressed, TwoWay);
    }

    private void OnClick()
    {
        if (enabled && UICamera.currentTouchId >= -1 && TriggerEvent == UIPlayTrigger.Click)
            Play(true, false);
    }

    private void OnDoubleClick()
    {
        if (enabled && UICamera.currentTouchId >= -1 && TriggerEvent == UIPlayTrigger.DoubleClick)
            Play(true, false);
    }

    private void OnSelect(bool selected)
    {
        if (!enabled)
            return;
        if (TriggerEvent == UIPlayTrigger.SelectBoth || (TriggerEvent == UIPlayTrigger.SelectIn && selected) ||
            (TriggerEvent == UIPlayTrigger.SelectOut && !selected))
            Play(selected, false);
    }

    public void OnSwitchChanged()
    {
        UISwitch s = UISwitch.Current;
        if (!enabled || s == null)
            return;
        bool v = s.Value;
        if (TriggerEvent == UIPlayTrigger.SwitchBoth || (TriggerEvent == UIPlayTrigger.SwitchOn && v) ||
            (TriggerEvent == UIPlayTrigger.SwitchOff && !v))
            Play(v, false);
    }

    private void OnDragOver()
    {
        if (!enabled || !TwoWay)
            return;
        UICamera.MouseOrTouch touch = UICamera.currentTouch;
        if ((touch != null && touch.dragged == gameObject) || (dragHighlight && TriggerEvent == UIPlayTrigger.PressBoth))
            Play(true, true);
    }

    private void OnDragOut()
    {
        if (enabled && TwoWay && UICamera.hoveredObject != gameObject)
            Play(false, true);
    }

    private void OnDrop(GameObject dropped)
    {
        if (!enabled || TriggerEvent != UIPlayTrigger.PressBoth)
            return;
        UICamera.MouseOrTouch touch = UICamera.currentTouch;
        if (touch == null || touch.dragged != gameObject)
            Play(false, true);
    }

    public void Play(bool forward)
    {
        Play(forward, true);
    }

    public void Play(bool forward, bool onlyIfDifferent)
    {
        if (TargetAnimation == null && TargetAnimator == null)
            return;
        if (onlyIfDifferent)
        {
            if (activated == forward)
                return;
            activated = forward;
        }
        if (DropSelection && UICamera.selectedObject == gameObject)
            UICamera.SelectedObject = null;
        UIPlayDirection d = forward ? PlayMode : (UIPlayDirection)(-(int)PlayMode);
        UIAnimationPlayer player = TargetAnimation != null
                                       ? UIAnimationPlayer.Play(TargetAnimation, AnimationName, d, WhenInactive, AfterFinish)
                                       : UIAnimationPlayer.Play(TargetAnimator, AnimationName, d, WhenInactive, AfterFinish);
        if (player == null)
            return;
        if (RestartOnPlay)
            player.Reset();
        if (FinishedHandlers.Count > 0)
            UIEventCallback.AddEx(player.FinishedHandlers, FinishedCallback, true);
    }

    public void FinishedCallback()
    {
        if (Current != null)
            return;
        Current = this;
        try
        {
            UIEventCallback.ExecuteList(FinishedHandlers);
            if (LegacyReceiver != null && !string.IsNullOrEmpty(LegacyFunctionName))
                LegacyReceiver.SendMessage(LegacyFunctionName, SendMessageOptions.DontRequireReceiver);
            LegacyReceiver = null;
        }
        finally
        {
            Current = null;
        }
    }
}
