using System.Collections.Generic;
using VantuEngine;

// Which way a play goes; Toggle is the opposite of the last play (Reverse after Forward, else
// Forward).
public enum UIPlayDirection
{
    Reverse = -1,
    Toggle = 0,
    Forward = 1,
}

// What a play does to an inactive object; IgnoreInactive only matters to animators.
public enum UIEnableCondition
{
    KeepInactive = 0,
    ActivateThenPlay = 1,
    IgnoreInactive = 2,
}

// Whether the object is deactivated when a play ends in that direction.
public enum UIDisableCondition
{
    DisableAfterReverse = -1,
    DoNotDisable = 0,
    DisableAfterForward = 1,
}

// Plays the clips of a legacy animation, or the states of an animator, forward or backward on
// real time, so that interface animations run while the game is paused. It advances the
// animation by hand and switches itself off at the end, so idle players cost nothing.
public class UIAnimationPlayer : MonoBehaviour
{
    // The player whose finished handlers are running.
    public static UIAnimationPlayer current;

    public List<UIEventCallback> FinishedHandlers = new List<UIEventCallback>();
    public GameObject NotifyObject;
    public string NotifyMethodName;
    public Animation anim;
    public Animator animator;
    public string ClipToPlay = "";
    public int CurrentDirection = 0;
    public int DisableAfter = 0;
    public bool notify = false;

    private float AnimatorPosition
    {
        get { return Mathf.Clamp01(animator.GetCurrentAnimatorStateInfo(0).normalizedTime); }
    }

    public bool IsRunning
    {
        get
        {
            if (anim != null)
            {
                foreach (AnimationState state in anim)
                {
                    if (!anim.IsPlaying(state.name))
                        continue;
                    if (CurrentDirection == (int)UIPlayDirection.Forward)
                    {
                        if (state.time < state.length)
                            return true;
                    }
                    else if (CurrentDirection == (int)UIPlayDirection.Reverse)
                    {
                        if (state.time > 0f)
                            return true;
                    }
                    else
                    {
                        return true;
                    }
                }
                return false;
            }
            if (animator != null)
            {
                float p = AnimatorPosition;
                return CurrentDirection == (int)UIPlayDirection.Reverse ? p != 0f : p != 1f;
            }
            return false;
        }
    }

    public static UIAnimationPlayer Play(Animation anim, UIPlayDirection direction)
    {
        return Play(anim, null, direction, UIEnableCondition.KeepInactive, UIDisableCondition.DoNotDisable);
    }

    public static UIAnimationPlayer Play(Animation anim, string clipName, UIPlayDirection direction)
    {
        return Play(anim, clipName, direction, UIEnableCondition.KeepInactive, UIDisableCondition.DoNotDisable);
    }

    public static UIAnimationPlayer Play(Animation anim, string clipName, UIPlayDirection direction,
                                         UIEnableCondition whenInactive, UIDisableCondition afterFinish)
    {
        if (anim == null)
            return null;
        if (!ActivateForPlay(anim.gameObject, whenInactive))
            return null;
        UIAnimationPlayer player = PlayerOf(anim.gameObject);
        player.anim = anim;
        player.DisableAfter = (int)afterFinish;
        player.FinishedHandlers.Clear();
        player.Play(clipName, direction);
        anim.Sample();
        return player;
    }

    public static UIAnimationPlayer Play(Animator animator, string clipName, UIPlayDirection direction,
                                         UIEnableCondition whenInactive, UIDisableCondition afterFinish)
    {
        if (animator == null)
            return null;
        if (whenInactive != UIEnableCondition.IgnoreInactive && !ActivateForPlay(animator.gameObject, whenInactive))
            return null;
        UIAnimationPlayer player = PlayerOf(animator.gameObject);
        player.animator = animator;
        player.DisableAfter = (int)afterFinish;
        player.FinishedHandlers.Clear();
        player.Play(clipName, direction);
        animator.Update(0f);
        return player;
    }

    private static bool ActivateForPlay(GameObject go, UIEnableCondition whenInactive)
    {
        if (UITools.GetActive(go))
            return true;
        if (whenInactive != UIEnableCondition.ActivateThenPlay)
            return false;
        UITools.SetActive(go, true);
        UIPanel[] panels = go.GetComponentsInChildren<UIPanel>();
        for (int i = 0; i < panels.Length; ++i)
            panels[i].RequestRebuild();
        return true;
    }

    private static UIAnimationPlayer PlayerOf(GameObject go)
    {
        UIAnimationPlayer player = go.GetComponent<UIAnimationPlayer>();
        if (player == null)
            player = go.AddComponent<UIAnimationPlayer>();
        return player;
    }

    public void Play(string clipName, UIPlayDirection direction)
    {
        if (direction == UIPlayDirection.Toggle)
            direction = CurrentDirection == (int)UIPlayDirection.Forward ? UIPlayDirection.Reverse
                                                                         : UIPlayDirection.Forward;
        if (anim != null)
        {
            enabled = true;
            anim.enabled = false;
            if (string.IsNullOrEmpty(clipName))
            {
                if (!anim.isPlaying)
                    anim.Play();
            }
            else if (!anim.IsPlaying(clipName))
            {
                anim.Play(clipName);
            }
            float sign = (float)(int)direction;
            foreach (AnimationState state in anim)
            {
                if (!string.IsNullOrEmpty(clipName) && state.name != clipName)
                    continue;
                state.speed = Mathf.Abs(state.speed) * sign;
                if (sign < 0f && state.time == 0f)
                    state.time = state.length;
                else if (sign > 0f && state.time == state.length)
                    state.time = 0f;
            }
            CurrentDirection = (int)direction;
            notify = true;
            anim.Sample();
        }
        else if (animator != null)
        {
            if (enabled && IsRunning && ClipToPlay == clipName)
            {
                CurrentDirection = (int)direction;
                return;
            }
            enabled = true;
            notify = true;
            CurrentDirection = (int)direction;
            ClipToPlay = clipName;
            animator.Play(clipName, 0, direction == UIPlayDirection.Forward ? 0f : 1f);
        }
    }

    public void Finish()
    {
        if (anim != null)
        {
            foreach (AnimationState state in anim)
            {
                if (CurrentDirection == (int)UIPlayDirection.Forward)
                    state.time = state.length;
                else if (CurrentDirection == (int)UIPlayDirection.Reverse)
                    state.time = 0f;
            }
            anim.Sample();
        }
        else if (animator != null)
        {
            animator.Play(ClipToPlay, 0, CurrentDirection == (int)UIPlayDirection.Forward ? 1f : 0f);
        }
    }

    public void Reset()
    {
        if (anim != null)
        {
            foreach (AnimationState state in anim)
            {
                if (CurrentDirection == (int)UIPlayDirection.Reverse)
                    state.time = state.length;
                else if (CurrentDirection == (int)UIPlayDirection.Forward)
                    state.time = 0f;
            }
            anim.Sample();
        }
        else if (animator != null)
        {
            animator.Play(ClipToPlay, 0, CurrentDirection == (int)UIPlayDirection.Reverse ? 1f : 0f);
        }
    }

    private void Start()
    {
        if (NotifyObject != null && UIEventCallback.IsValidList(FinishedHandlers))
        {
            NotifyObject = null;
            NotifyMethodName = null;
        }
    }

    private void Update()
    {
        float delta = UITime.RealDeltaTime;
        if (delta == 0f)
            return;
        if (animator != null)
        {
            animator.Update(CurrentDirection == (int)UIPlayDirection.Reverse ? -delta : delta);
            if (IsRunning)
                return;
            animator.enabled = false;
            enabled = false;
        }
        else if (anim != null)
        {
            bool playing = false;
            foreach (AnimationState state in anim)
            {
                if (!anim.IsPlaying(state.name))
                    continue;
                float move = state.speed * delta;
                state.time += move;
                if (move < 0f)
                {
                    if (state.time > 0f)
                        playing = true;
                    else
                        state.time = 0f;
                }
                else
                {
                    if (state.time < state.length)
                        playing = true;
                    else
                        state.time = state.length;
                }
            }
            anim.Sample();
            if (playing)
                return;
            enabled = false;
        }
        else
        {
            enabled = false;
            return;
        }
        RunFinished();
    }

    private void RunFinished()
    {
        if (!notify)
            return;
        notify = false;
        if (current == null)
        {
            current = this;
            try
            {
                UIEventCallback.ExecuteList(FinishedHandlers);
                if (NotifyObject != null && !string.IsNullOrEmpty(NotifyMethodName))
                    NotifyObject.SendMessage(NotifyMethodName, SendMessageOptions.DontRequireReceiver);
            }
            finally
            {
                current = null;
            }
        }
        if (DisableAfter != 0 && DisableAfter == CurrentDirection)
            UITools.SetActive(gameObject, false);
    }
}
