using VantuEngine;

// Moves, turns or scales a target a little while its control is hovered or pressed, always
// tweening from where the target is now towards a goal derived from its resting value. The three
// members differ only in the property, how a setting combines with the rest value and the tween.
public abstract class UIStateTransformBase : MonoBehaviour
{
    protected enum Goal
    {
        Rest,
        Hover,
        Pressed,
    }

    public Transform EffectTarget;

    [System.NonSerialized] protected bool started;

    // Each member declares its duration after its two values, so the serialized fields keep the
    // order target, hover value, pressed value, duration.
    protected abstract float TweenDuration { get; }
    protected abstract void ReadRest();
    protected abstract UITweenBase BeginTween(Goal goal);
    protected abstract void SnapToRest();

    protected void Start()
    {
        if (started)
            return;
        started = true;
        if (EffectTarget == null)
            EffectTarget = transform;
        ReadRest();
    }

    protected void OnEnable()
    {
        if (started)
            OnHover(UICamera.IsHighlighted(gameObject));
    }

    protected void OnDisable()
    {
        if (started && EffectTarget != null)
            SnapToRest();
    }

    protected void OnHover(bool over)
    {
        if (!enabled)
            return;
        Start();
        Play(over ? Goal.Hover : Goal.Rest);
    }

    protected void OnPress(bool pressed)
    {
        if (!enabled)
            return;
        Start();
        if (pressed)
            Play(Goal.Pressed);
        else
            Play(UICamera.IsHighlighted(gameObject) ? Goal.Hover : Goal.Rest);
    }

    protected void OnSelect(bool selected)
    {
        if (enabled && (!selected || UICamera.currentScheme == UICamera.ControlScheme.Controller))
            OnHover(selected);
    }

    private void Play(Goal goal)
    {
        if (EffectTarget == null)
            return;
        UITweenBase tween = BeginTween(goal);
        if (tween != null)
            tween.easing = UITweenEasing.EaseInOut;
    }
}

public class UIStateOffset : UIStateTransformBase
{
    public Vector3 HoverOffset = Vector3.zero;
    public Vector3 PressedOffset = new Vector3(2f, -2f, 0f);
    public float Duration = 0.2f;

    [System.NonSerialized] private Vector3 restPosition;

    protected override float TweenDuration
    {
        get { return Duration; }
    }

    protected override void ReadRest()
    {
        restPosition = EffectTarget.localPosition;
    }

    protected override UITweenBase BeginTween(Goal goal)
    {
        Vector3 to = restPosition;
        if (goal == Goal.Hover)
            to += HoverOffset;
        else if (goal == Goal.Pressed)
            to += PressedOffset;
        return UIPositionTween.Begin(EffectTarget.gameObject, TweenDuration, to);
    }

    protected override void SnapToRest()
    {
        UIPositionTween tween = EffectTarget.GetComponent<UIPositionTween>();
        if (tween == null)
            return;
        tween.Value = restPosition;
        tween.enabled = false;
    }
}

public class UIStateRotation : UIStateTransformBase
{
    public Vector3 HoverRotation = Vector3.zero;
    public Vector3 PressedRotation = Vector3.zero;
    public float Duration = 0.2f;

    [System.NonSerialized] private Quaternion restRotation;

    protected override float TweenDuration
    {
        get { return Duration; }
    }

    protected override void ReadRest()
    {
        restRotation = EffectTarget.localRotation;
    }

    protected override UITweenBase BeginTween(Goal goal)
    {
        Quaternion to = restRotation;
        if (goal == Goal.Hover)
            to = restRotation * Quaternion.Euler(HoverRotation);
        else if (goal == Goal.Pressed)
            to = restRotation * Quaternion.Euler(PressedRotation);
        return UIRotationTween.Begin(EffectTarget.gameObject, TweenDuration, to);
    }

    protected override void SnapToRest()
    {
        UIRotationTween tween = EffectTarget.GetComponent<UIRotationTween>();
        if (tween == null)
            return;
        tween.Value = restRotation;
        tween.enabled = false;
    }
}

public class UIStateScale : UIStateTransformBase
{
    public Vector3 HoverScale = new Vector3(1.1f, 1.1f, 1.1f);
    public Vector3 PressedScale = new Vector3(1.05f, 1.05f, 1.05f);
    public float Duration = 0.2f;

    [System.NonSerialized] private Vector3 restScale;

    protected override float TweenDuration
    {
        get { return Duration; }
    }

    protected override void ReadRest()
    {
        restScale = EffectTarget.localScale;
    }

    protected override UITweenBase BeginTween(Goal goal)
    {
        Vector3 to = restScale;
        if (goal == Goal.Hover)
            to = Vector3.Scale(restScale, HoverScale);
        else if (goal == Goal.Pressed)
            to = Vector3.Scale(restScale, PressedScale);
        return UIScaleTween.Begin(EffectTarget.gameObject, TweenDuration, to);
    }

    protected override void SnapToRest()
    {
        UIScaleTween tween = EffectTarget.GetComponent<UIScaleTween>();
        if (tween == null)
            return;
        tween.Value = restScale;
        tween.enabled = false;
    }
}
