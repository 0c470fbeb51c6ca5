using VantuEngine;

// Tweens of a single number: alpha, camera field of view and orthographic size, audio volume.

public class UIAlphaTween : UITweenBase
{
    public float from = 1f;
    public float to = 1f;
    [System.NonSerialized] public UIRectBase targetRect;
    [System.NonSerialized] public Material targetMaterial;
    [System.NonSerialized] public SpriteRenderer targetSpriteRenderer;
    [System.NonSerialized] public bool targetFound;

    // Looked up once: a target added later is not seen.
    public void FindTarget()
    {
        targetFound = true;
        targetRect = GetComponent<UIRectBase>();
        targetSpriteRenderer = GetComponent<SpriteRenderer>();
        if (targetRect == null && targetSpriteRenderer == null)
        {
            Renderer renderer = GetComponent<Renderer>();
            if (renderer != null)
                targetMaterial = renderer.material;
            if (targetMaterial == null)
                targetRect = GetComponentInChildren<UIRectBase>();
        }
    }

    public float Value
    {
        get
        {
            if (!targetFound)
                FindTarget();
            if (targetRect != null)
                return targetRect.Alpha;
            if (targetSpriteRenderer != null)
                return targetSpriteRenderer.color.a;
            return targetMaterial != null ? targetMaterial.color.a : 1f;
        }
        set
        {
            if (!targetFound)
                FindTarget();
            if (targetRect != null)
            {
                targetRect.Alpha = value;
            }
            else if (targetSpriteRenderer != null)
            {
                Color c = targetSpriteRenderer.color;
                c.a = value;
                targetSpriteRenderer.color = c;
            }
            else if (targetMaterial != null)
            {
                Color c = targetMaterial.color;
                c.a = value;
                targetMaterial.color = c;
            }
        }
    }

    public float Alpha
    {
        get { return Value; }
        set { Value = value; }
    }

    public override void CaptureFromValue()
    {
        from = Value;
    }

    public override void CaptureToValue()
    {
        to = Value;
    }

    public override void OnSample(float v, bool finished)
    {
        Value = Mathf.Lerp(from, to, v);
    }

    public static UIAlphaTween Begin(GameObject go, float duration, float alpha)
    {
        UIAlphaTween tween = Begin<UIAlphaTween>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.Value;
        tween.to = alpha;
        return FinishIfInstant(tween, duration);
    }
}

public class UIFieldOfViewTween : UITweenBase
{
    public float from = 45f;
    public float to = 45f;
    [System.NonSerialized] public Camera targetCamera;

    public Camera CachedCamera
    {
        get
        {
            if (targetCamera == null)
                targetCamera = GetComponent<Camera>();
            return targetCamera;
        }
    }

    public float Value
    {
        get { return CachedCamera.fieldOfView; }
        set { CachedCamera.fieldOfView = value; }
    }

    public float FieldOfView
    {
        get { return Value; }
        set { Value = value; }
    }

    public override void CaptureFromValue()
    {
        from = Value;
    }

    public override void CaptureToValue()
    {
        to = Value;
    }

    public void ApplyFromValue()
    {
        Value = from;
    }

    public void ApplyToValue()
    {
        Value = to;
    }

    public override void OnSample(float v, bool finished)
    {
        Value = from * (1f - v) + to * v;
    }

    public static UIFieldOfViewTween Begin(GameObject go, float duration, float fieldOfView)
    {
        UIFieldOfViewTween tween = Begin<UIFieldOfViewTween>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.Value;
        tween.to = fieldOfView;
        return FinishIfInstant(tween, duration);
    }
}

public class UIOrthoSizeTween : UITweenBase
{
    public float from = 1f;
    public float to = 1f;
    [System.NonSerialized] public Camera targetCamera;

    public Camera CachedCamera
    {
        get
        {
            if (targetCamera == null)
                targetCamera = GetComponent<Camera>();
            return targetCamera;
        }
    }

    public float Value
    {
        get { return CachedCamera.orthographicSize; }
        set { CachedCamera.orthographicSize = value; }
    }

    public float OrthoSize
    {
        get { return Value; }
        set { Value = value; }
    }

    public override void CaptureFromValue()
    {
        from = Value;
    }

    public override void CaptureToValue()
    {
        to = Value;
    }

    public override void OnSample(float v, bool finished)
    {
        Value = from * (1f - v) + to * v;
    }

    public static UIOrthoSizeTween Begin(GameObject go, float duration, float size)
    {
        UIOrthoSizeTween tween = Begin<UIOrthoSizeTween>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.Value;
        tween.to = size;
        return FinishIfInstant(tween, duration);
    }
}

public class UIVolumeTween : UITweenBase
{
    public float from = 1f;
    public float to = 1f;
    [System.NonSerialized] public AudioSource targetSource;

    // Without a source on the object or below it the tween logs and stops.
    public AudioSource Source
    {
        get
        {
            if (targetSource == null)
            {
                targetSource = GetComponent<AudioSource>();
                if (targetSource == null)
                    targetSource = GetComponentInChildren<AudioSource>();
                if (targetSource == null)
                {
                    Debug.LogError("A volume tween needs an audio source on its object or below it", this);
                    enabled = false;
                }
            }
            return targetSource;
        }
    }

    public float Value
    {
        get
        {
            AudioSource source = Source;
            return source != null ? source.volume : 0f;
        }
        set
        {
            AudioSource source = Source;
            if (source != null)
                source.volume = value;
        }
    }

    public float Volume
    {
        get { return Value; }
        set { Value = value; }
    }

    public override void CaptureFromValue()
    {
        from = Value;
    }

    public override void CaptureToValue()
    {
        to = Value;
    }

    public override void OnSample(float v, bool finished)
    {
        Value = from * (1f - v) + to * v;
        AudioSource source = targetSource;
        if (source != null)
            source.enabled = source.volume > 0.01f;
    }

    // A duration of 0 completes in the next update, not at once.
    public static UIVolumeTween Begin(GameObject go, float duration, float volume)
    {
        UIVolumeTween tween = Begin<UIVolumeTween>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.Value;
        tween.to = volume;
        return tween;
    }
}
