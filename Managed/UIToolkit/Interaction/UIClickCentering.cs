using VantuEngine;

// A click on the child centres it: through the child centrer above it, or without one with a
// spring of the clipping panel above it.
public class UIClickCentering : MonoBehaviour
{
    protected void OnClick()
    {
        UIChildCentrer centrer = UITools.FindComponentUpwards<UIChildCentrer>(gameObject);
        UIPanel panel = UITools.FindComponentUpwards<UIPanel>(gameObject);
        if (centrer != null)
        {
            if (centrer.enabled)
                centrer.FocusOn(transform);
            return;
        }
        if (panel == null || panel.Clipping == UIPanel.ClippingMode.None)
            return;
        // A clipping panel without a scroll area is taken to move on both axes.
        UIScrollArea area = panel.GetComponent<UIScrollArea>();
        Transform pt = panel.CachedTransform;
        Vector3 offset = -pt.InverseTransformPoint(transform.position);
        if (area != null && !area.ScrollsHorizontally)
            offset.x = pt.localPosition.x;
        if (area != null && !area.ScrollsVertically)
            offset.y = pt.localPosition.y;
        UIPanelSpringMover.Begin(panel.CachedGameObject, offset, 6f);
    }
}
