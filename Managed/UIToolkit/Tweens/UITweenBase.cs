using System;
using System.Collections.Generic;
using VantuEngine;

public enum UITweenEasing
{
    Linear = 0,
    EaseIn = 1,
    EaseOut = 2,
    EaseInOut = 3,
    BounceIn = 4,
    BounceOut = 5,
}

public enum UITweenStyle
{
    Once = 0,
    Loop = 1,
    PingPong = 2,
}

// Animates one value of its object from a start to an end value over time. The base owns the
// clock (real time by default, so that menus move while the game is paused), the direction, the
// delay, the play styles, the easing and the finishing; a concrete tween only reads, blends and
// writes its value.
public abstract class UITweenBase : MonoBehaviour
{
    // The tween whose finished notifications are running; a tween that finishes meanwhile
    // sends none of its own.
    public static UITweenBase finishingTween;

    public AnimationCurve easingCurve = DefaultCurve();
    public List<UIEventCallback> finishedCallbacks = new List<UIEventCallback>();
    public GameObject finishedMessageTarget;
    public string finishedMessageName;
    [NonSerialized] public List<UIEventCallback> callbacksInFlight;
    public UITweenEasing easing = UITweenEasing.Linear;
    public UITweenStyle playStyle = UITweenStyle.Once;
    public bool useRealTime = true;
    public float startDelay = 0f;
    public float duration = 1f;
    public bool steeperEasing = false;
    public int groupId = 0;
    [NonSerialized] public bool hasStarted = false;
    [NonSerialized] public float startTime = 0f;
    [NonSerialized] public float lastDuration = 0f;
    [NonSerialized] public float amountPerDelta = 1000f;
    [NonSerialized] public float factor = 0f;

    private static AnimationCurve DefaultCurve()
    {
        return new AnimationCurve(new Keyframe[] { new Keyframe(0f, 0f, 0f, 1f), new Keyframe(1f, 1f, 1f, 0f) });
    }

    public virtual void CaptureToValue()
    {
    }

    public virtual void CaptureFromValue()
    {
    }

    public abstract void OnSample(float value, bool finished);

    public float AmountPerDelta
    {
        get
        {
            if (duration != lastDuration)
            {
                lastDuration = duration;
                amountPerDelta = Mathf.Abs(duration > 0f ? 1f / duration : 1000f) * Mathf.Sign(amountPerDelta);
            }
            return amountPerDelta;
        }
    }

    public float Factor
    {
        get { return factor; }
        set { factor = Mathf.Clamp01(value); }
    }

    public int Direction
    {
        get { return AmountPerDelta < 0f ? -1 : 1; }
    }

    public void Reset()
    {
        if (!hasStarted)
        {
            CaptureFromValue();
            CaptureToValue();
        }
    }

    public virtual void Start()
    {
        Update();
    }

    // Bound to the disable message: a stopped tween applies its delay again when played.
    public void OnDisable()
    {
        ClearStartedFlag();
    }

    public void ClearStartedFlag()
    {
        hasStarted = false;
    }

    public void Update()
    {
        float delta = useRealTime ? UITime.RealDeltaTime : Time.deltaTime;
        float now = useRealTime ? UITime.RealTime : Time.time;
        if (!hasStarted)
        {
            hasStarted = true;
            startTime = now + startDelay;
        }
        if (now < startTime)
            return;
        factor += AmountPerDelta * delta;
        if (playStyle == UITweenStyle.Loop)
        {
            // Both ends wrap, so a loop played backwards keeps moving too.
            if (factor > 1f || factor < 0f)
                factor -= Mathf.Floor(factor);
        }
        else if (playStyle == UITweenStyle.PingPong)
        {
            if (factor > 1f)
            {
                factor = 1f - (factor - Mathf.Floor(factor));
                amountPerDelta = -amountPerDelta;
            }
            else if (factor < 0f)
            {
                factor = -factor;
                factor -= Mathf.Floor(factor);
                amountPerDelta = -amountPerDelta;
            }
        }
        if (playStyle == UITweenStyle.Once && (duration == 0f || factor > 1f || factor < 0f))
            Finish();
        else
            Sample(factor, false);
    }

    private void Finish()
    {
        factor = Mathf.Clamp01(factor);
        Sample(factor, true);
        if (duration == 0f || (factor == 1f && amountPerDelta > 0f) || (factor == 0f && amountPerDelta < 0f))
            enabled = false;
        if (finishingTween != null)
            return;
        finishingTween = this;
        try
        {
            if (finishedCallbacks != null)
            {
                callbacksInFlight = finishedCallbacks;
                finishedCallbacks = new List<UIEventCallback>();
                UIEventCallback.ExecuteList(callbacksInFlight);
                for (int i = 0; i < callbacksInFlight.Count; ++i)
                {
                    UIEventCallback entry = callbacksInFlight[i];
                    if (entry != null && !entry.runOnce)
                        UIEventCallback.AddEx(finishedCallbacks, entry, false);
                }
                callbacksInFlight = null;
            }
            if (finishedMessageTarget != null && !string.IsNullOrEmpty(finishedMessageName))
                finishedMessageTarget.SendMessage(finishedMessageName, this, SendMessageOptions.DontRequireReceiver);
        }
        finally
        {
            finishingTween = null;
        }
    }

    public void SetOnFinished(UIEventCallback.Callback callback)
    {
        UIEventCallback.Set(finishedCallbacks, callback);
    }

    public void SetOnFinishedEntry(UIEventCallback entry)
    {
        UIEventCallback.Set(finishedCallbacks, entry);
    }

    public void AddOnFinished(UIEventCallback.Callback callback)
    {
        UIEventCallback.Add(finishedCallbacks, callback);
    }

    public void AddOnFinishedEntry(UIEventCallback entry)
    {
        UIEventCallback.Add(finishedCallbacks, entry);
    }

    public void RemoveOnFinished(UIEventCallback entry)
    {
        UIEventCallback.Remove(finishedCallbacks, entry);
        UIEventCallback.Remove(callbacksInFlight, entry);
    }

    public void Sample(float factor, bool finished)
    {
        OnSample(EasedValue(factor), finished);
    }

    // The value a factor samples as: the easing, then the curve. Others that follow a tween's
    // progress (the map's scroll) read it here, so that they ease exactly as the tween does.
    internal float EasedValue(float factor)
    {
        float v = Mathf.Clamp01(factor);
        const float HalfPi = 1.57079637f;
        const float TwoPi = 6.28318548f;
        switch (easing)
        {
        case UITweenEasing.EaseIn:
            v = 1f - Mathf.Sin(HalfPi * (1f - v));
            if (steeperEasing)
                v *= v;
            break;
        case UITweenEasing.EaseOut:
            v = Mathf.Sin(HalfPi * v);
            if (steeperEasing)
            {
                v = 1f - v;
                v = 1f - v * v;
            }
            break;
        case UITweenEasing.EaseInOut:
            v = v - Mathf.Sin(TwoPi * v) / TwoPi;
            if (steeperEasing)
            {
                v = v * 2f - 1f;
                float s = Mathf.Sign(v);
                v = 1f - Mathf.Abs(v);
                v = 1f - v * v;
                v = s * v * 0.5f + 0.5f;
            }
            break;
        case UITweenEasing.BounceIn:
            v = Bounce(v);
            break;
        case UITweenEasing.BounceOut:
            v = 1f - Bounce(1f - v);
            break;
        }
        return easingCurve != null ? easingCurve.Evaluate(v) : v;
    }

    public static float Bounce(float v)
    {
        if (v < 0.363636f)
            return 7.5625f * v * v;
        if (v < 0.727272f)
        {
            v -= 0.545454f;
            return 7.5625f * v * v + 0.75f;
        }
        if (v < 0.90909f)
        {
            v -= 0.818181f;
            return 7.5625f * v * v + 0.9375f;
        }
        v -= 0.9545454f;
        return 7.5625f * v * v + 0.984375f;
    }

    public void Play()
    {
        Play(true);
    }

    public void PlayForward()
    {
        Play(true);
    }

    public void PlayReverse()
    {
        Play(false);
    }

    public void Play(bool forward)
    {
        amountPerDelta = Mathf.Abs(AmountPerDelta);
        if (!forward)
            amountPerDelta = -amountPerDelta;
        enabled = true;
        Update();
    }

    public void Toggle()
    {
        if (factor > 0f)
            amountPerDelta = -AmountPerDelta;
        else
            amountPerDelta = Mathf.Abs(AmountPerDelta);
        enabled = true;
    }

    public void ResetToStart()
    {
        hasStarted = false;
        factor = AmountPerDelta < 0f ? 1f : 0f;
        Sample(factor, false);
    }

    // The first tween of the type on the object that belongs to no group, or a new one; its
    // timing and direction start again, its easing, delay, clock, group and callbacks stay.
    // A tween begun with no duration is at its end at once and stays there.
    protected static T FinishIfInstant<T>(T tween, float duration) where T : UITweenBase
    {
        if (duration <= 0f)
        {
            tween.Sample(1f, true);
            tween.enabled = false;
        }
        return tween;
    }

    public static T Begin<T>(GameObject go, float duration) where T : UITweenBase
    {
        T tween = go.GetComponent<T>();
        if (tween != null && tween.groupId != 0)
        {
            tween = null;
            T[] all = go.GetComponents<T>();
            for (int i = 0; i < all.Length; ++i)
            {
                if (all[i] != null && all[i].groupId == 0)
                {
                    tween = all[i];
                    break;
                }
            }
        }
        if (tween == null)
        {
            tween = go.AddComponent<T>();
            if (tween == null)
            {
                Debug.LogError("Could not add a " + typeof(T).Name + " tween to " + UITools.GetHierarchyPath(go), go);
                return null;
            }
        }
        tween.hasStarted = false;
        tween.duration = duration;
        tween.factor = 0f;
        tween.amountPerDelta = Mathf.Abs(tween.AmountPerDelta);
        tween.playStyle = UITweenStyle.Once;
        tween.easingCurve = DefaultCurve();
        tween.finishedMessageTarget = null;
        tween.finishedMessageName = null;
        tween.enabled = true;
        return tween;
    }
}
