using VantuEngine;

// A slider whose foreground is a movable section: its length is the bar size (the visible
// share of a scrolled content) and its position the value.
public class UIScrollTrack : UIDragSlider
{
    public float barSize = 1f;
    public float legacyScrollValue = 0f;
    public int LegacyScrollDirection = 2;

    public float BarSize
    {
        get { return barSize; }
        set
        {
            float v = Mathf.Clamp01(value);
            if (v == barSize)
                return;
            barSize = v;
            isDirty = true;
            if (!UITools.IsBehaviourActive(this))
                return;
            if (Current == null && ChangeHandlers != null)
            {
                Current = this;
                try
                {
                    UIEventCallback.ExecuteList(ChangeHandlers);
                }
                finally
                {
                    Current = null;
                }
            }
            Refresh();
        }
    }

    public float LegacyScrollValue
    {
        get { return Value; }
        set { Value = value; }
    }

    // A vertical track runs top to bottom unless inverted, unlike a vertical slider.
    public override void ConvertOldSettings()
    {
        if (LegacyScrollDirection == 2)
            return;
        rawValue = legacyScrollValue;
        if (LegacyScrollDirection == 0)
            fillDirection = legacyInverted ? UIFillDirection.RightToLeft : UIFillDirection.LeftToRight;
        else
            fillDirection = legacyInverted ? UIFillDirection.BottomToTop : UIFillDirection.TopToBottom;
        LegacyScrollDirection = 2;
    }

    public override void StartHook()
    {
        base.StartHook();
        if (foreground != null && foreground.gameObject != gameObject && HasCollider(foreground.gameObject))
        {
            UIEventForwarder forwarder = UIEventForwarder.Get(foreground.gameObject);
            forwarder.onPress += OnPressThumb;
            forwarder.onDrag += OnDragThumb;
            foreground.autoResizeBoxCollider = true;
        }
    }

    // The section's centre moves between half its length from either end; a section as long as
    // the track cannot move.
    public override float PointToValue(Vector2 localPoint)
    {
        if (foreground == null)
            return base.PointToValue(localPoint);
        float h = Mathf.Clamp01(barSize) * 0.5f;
        Vector3[] c = foreground.LocalCorners;
        float lo, hi, point;
        if (RunsHorizontally)
        {
            lo = Mathf.Lerp(c[0].x, c[2].x, h);
            hi = Mathf.Lerp(c[0].x, c[2].x, 1f - h);
            point = localPoint.x;
        }
        else
        {
            lo = Mathf.Lerp(c[0].y, c[1].y, h);
            hi = Mathf.Lerp(c[3].y, c[2].y, 1f - h);
            point = localPoint.y;
        }
        float span = hi - lo;
        if (span == 0f)
            return Value;
        return RunsBackwards ? (hi - point) / span : (point - lo) / span;
    }

    public override void Refresh()
    {
        if (foreground == null)
        {
            base.Refresh();
            return;
        }
        isDirty = false;
        float h = Mathf.Clamp01(barSize) * 0.5f;
        float centre = Mathf.Lerp(h, 1f - h, Value);
        float lo = centre - h, hi = centre + h;
        bool backwards = RunsBackwards;
        if (RunsHorizontally)
            foreground.DrawRegion = backwards ? new Vector4(1f - hi, 0f, 1f - lo, 1f) : new Vector4(lo, 0f, hi, 1f);
        else
            foreground.DrawRegion = backwards ? new Vector4(0f, 1f - hi, 1f, 1f - lo) : new Vector4(0f, lo, 1f, hi);
        if (Thumb != null)
        {
            Vector4 d = foreground.DrawingDimensions;
            Vector3 p = new Vector3(Mathf.Lerp(d.x, d.z, 0.5f), Mathf.Lerp(d.y, d.w, 0.5f), 0f);
            PlaceThumb(foreground.CachedTransform.TransformPoint(p));
        }
    }
}
