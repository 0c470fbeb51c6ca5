using VantuEngine;

// Recolours a widget, a sprite renderer, a renderer's material or a light (which is switched
// off while its colour is black).
public class UIColorTween : UITweenBase
{
    public Color from = Color.white;
    public Color to = Color.white;
    [System.NonSerialized] public UIWidget targetWidget;
    [System.NonSerialized] public Material targetMaterial;
    [System.NonSerialized] public Light targetLight;
    [System.NonSerialized] public SpriteRenderer targetSpriteRenderer;
    [System.NonSerialized] public bool targetFound;

    // Looked up once: a target added later is not seen.
    public void FindTarget()
    {
        targetFound = true;
        targetWidget = GetComponent<UIWidget>();
        if (targetWidget != null)
            return;
        targetSpriteRenderer = GetComponent<SpriteRenderer>();
        if (targetSpriteRenderer != null)
            return;
        Renderer renderer = GetComponent<Renderer>();
        if (renderer != null)
        {
            targetMaterial = renderer.material;
            return;
        }
        targetLight = GetComponent<Light>();
        if (targetLight == null)
            targetWidget = GetComponentInChildren<UIWidget>();
    }

    public Color Value
    {
        get
        {
            if (!targetFound)
                FindTarget();
            if (targetWidget != null)
                return targetWidget.Color;
            if (targetMaterial != null)
                return targetMaterial.color;
            if (targetSpriteRenderer != null)
                return targetSpriteRenderer.color;
            if (targetLight != null)
                return targetLight.color;
            return Color.black;
        }
        set
        {
            if (!targetFound)
                FindTarget();
            if (targetWidget != null)
            {
                targetWidget.Color = value;
            }
            else if (targetMaterial != null)
            {
                targetMaterial.color = value;
            }
            else if (targetSpriteRenderer != null)
            {
                targetSpriteRenderer.color = value;
            }
            else if (targetLight != null)
            {
                targetLight.color = value;
                targetLight.enabled = value.r + value.g + value.b > 0.01f;
            }
        }
    }

    public Color Color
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
        Value = Color.Lerp(from, to, v);
    }

    public static UIColorTween Begin(GameObject go, float duration, Color color)
    {
        UIColorTween tween = Begin<UIColorTween>(go, duration);
        if (tween == null)
            return null;
        tween.from = tween.Value;
        tween.to = color;
        return FinishIfInstant(tween, duration);
    }
}
