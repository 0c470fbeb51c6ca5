using VantuEngine;

// Three small components that move, turn or scale a target a little while their control is
// hovered or pressed, always tweening from where the target is now towards a goal derived from
// its resting value. They differ only in the property, how a setting combines with the resting
// value and the tween they start; each is a behaviour of its own.

public class UIStateOffset : MonoBehaviour
{
    public Transform EffectTarget;
    public Vector3 HoverOffset = Vector3.zero;
    public Vector3 PressedOffset = new Vector3(2f, -2f, 0f);
    public float Duration = 0.2f;

    [System.NonSerialized] private Vector3 restPosition;
    [System.NonSerialized] private bool started;

    public void Start()
    {
        if (started)
            return;
        started = true;
        if (EffectTarget == null)
            EffectTarget = transform;
        restPosition = EffectTarget.localPosition;
    }

    public void OnEnable()
    {
        if (started)
            OnHover(UICamera.IsHighlighted(gameObject));
    }

    public void OnDisable()
    {
        if (!started || EffectTarget == null)
            return;
        UIPositionTween tween = EffectTarget.GetComponent<UIPositionTween>();
        if (tween == null)
            return;
        tween.Value = restPosition;
        tween.enabled = false;
    }

    public void OnHover(bool over)
    {
        if (!enabled)
            return;
        Start();
        Play(over ? restPosition + HoverOffset : restPosition);
    }

    public void OnPress(bool pressed)
    {
        if (!enabled)
            return;
        Start();
        if (pressed)
            Play(restPosition + PressedOffset);
        else
            Play(UICamera.IsHighlighted(gameObject) ? restPosition + HoverOffset : restPosition);
    }

    public void OnSelect(bool selected)
    {
        if (enabled && (!selected || UICamera.currentScheme == UICamera.ControlScheme.Controller))
            OnHover(selected);
    }

    // A target gone since start gets no tween: the starter needs an object to put it on.
    private void Play(Vector3 goal)
    {
        if (EffectTarget == null)
            return;
        UIPositionTween tween = UIPositionTween.Begin(EffectTarget.gameObject, Duration, goal);
        if (tween != null)
            tween.easing = UITweenEasing.EaseInOut;
    }
}

public class UIStateRotation : MonoBehaviour
{
    public Transform EffectTarget;
    public Vector3 HoverRotation = Vector3.zero;
    public Vector3 PressedRotation = Vector3.zero;
    public float Duration = 0.2f;

    [System.NonSerialized] private Quaternion restRotation;
    [System.NonSerialized] private bool started;

    public void Start()
    {
        if (started)
            return;
        started = true;
        if (EffectTarget == null)
            EffectTarget = transform;
        restRotation = EffectTarget.localRotation;
    }

    public void OnEnable()
    {
        if (started)
            OnHover(UICamera.IsHighlighted(gameObject));
    }

    public void OnDisable()
    {
        if (!started || EffectTarget == null)
            return;
        UIRotationTween tween = EffectTarget.GetComponent<UIRotationTween>();
        if (tween == null)
            return;
        tween.Value = restRotation;
        tween.enabled = false;
    }

    public void OnHover(bool over)
    {
        if (!enabled)
            return;
        Start();
        Play(over ? restRotation * Quaternion.Euler(HoverRotation) : restRotation);
    }

    public void OnPress(bool pressed)
    {
        if (!enabled)
            return;
        Start();
        if (pressed)
            Play(restRotation * Quaternion.Euler(PressedRotation));
        else
            Play(UICamera.IsHighlighted(gameObject) ? restRotation * Quaternion.Euler(HoverRotation) : restRotation);
    }

    public void OnSelect(bool selected)
    {
        if (enabled && (!selected || UICamera.currentScheme == UICamera.ControlScheme.Controller))
            OnHover(selected);
    }

    // A target gone since start gets no tween: the starter needs an object to put it on.
    private void Play(Quaternion goal)
    {
        if (EffectTarget == null)
            return;
        UIRotationTween tween = UIRotationTween.Begin(EffectTarget.gameObject, Duration, goal);
        if (tween != null)
            tween.easing = UITweenEasing.EaseInOut;
    }
}

public class UIStateScale : MonoBehaviour
{
    public Transform EffectTarget;
    public Vector3 HoverScale = new Vector3(1.1f, 1.1f, 1.1f);
    public Vector3 PressedScale = new Vector3(1.05f, 1.05f, 1.05f);
    public float Duration = 0.2f;

    [System.NonSerialized] private Vector3 restScale;
    [System.NonSerialized] private bool started;

    public void Start()
    {
        if (started)
            return;
        started = true;
        if (EffectTarget == null)
            EffectTarget = transform;
        restScale = EffectTarget.localScale;
    }

    public void OnEnable()
    {
        if (started)
            OnHover(UICamera.IsHighlighted(gameObject));
    }

    public void OnDisable()
    {
        if (!started || EffectTarget == null)
            return;
        UIScaleTween tween = EffectTarget.GetComponent<UIScaleTween>();
        if (tween == null)
            return;
        tween.Value = restScale;
        tween.enabled = false;
    }

    public void OnHover(bool over)
    {
        if (!enabled)
            return;
        Start();
        Play(over ? Vector3.Scale(restScale, HoverScale) : restScale);
    }

    public void OnPress(bool pressed)
    {
        if (!enabled)
            return;
        Start();
        if (pressed)
            Play(Vector3.Scale(restScale, PressedScale));
        else
            Play(UICamera.IsHighlighted(gameObject) ? Vector3.Scale(restScale, HoverScale) : restScale);
    }

    public void OnSelect(bool selected)
    {
        if (enabled && (!selected || UICamera.currentScheme == UICamera.ControlScheme.Controller))
            OnHover(selected);
    }

    // A target gone since start gets no tween: the starter needs an object to put it on.
    private void Play(Vector3 goal)
    {
        if (EffectTarget == null)
            return;
        UIScaleTween tween = UIScaleTween.Begin(EffectTarget.gameObject, Duration, goal);
        if (tween != null)
            tween.easing = UITweenEasing.EaseInOut;
    }
}
