using VantuEngine;

// Finding the object under a screen position: the UI cameras are tried from the highest depth
// down; in the interface modes every collider on the ray is a candidate, ranked by widget depth
// and kept only where every panel above it shows the point.
public partial class UICamera
{
    // One raycast candidate.
    public struct DepthEntry
    {
        public int depth;
        public RaycastHit hit;
        public Vector3 point;
        public GameObject go;
    }

    private static BetterList<DepthEntry> hitList = new BetterList<DepthEntry>();
    private static DepthEntry scratchHit = new DepthEntry();
    private static Plane hitPlane2D = new Plane(new Vector3(0f, 0f, -1f), 0f);

    public static UICamera EventHandler
    {
        get
        {
            for (int i = 0; i < cameras.count; ++i)
            {
                UICamera camera = cameras.items[i];
                if (camera != null && camera.enabled && UITools.GetActive(camera.gameObject))
                    return camera;
            }
            return null;
        }
    }

    public static Camera MainCamera
    {
        get
        {
            UICamera handler = EventHandler;
            return handler != null ? handler.CachedCamera : null;
        }
    }

    public static UICamera FindCameraForLayer(int layer)
    {
        int bit = 1 << (layer & 31);
        for (int i = 0; i < cameras.count; ++i)
        {
            UICamera camera = cameras.items[i];
            Camera engineCamera = camera != null ? camera.CachedCamera : null;
            if (engineCamera != null && (engineCamera.cullingMask & bit) != 0)
                return camera;
        }
        return null;
    }

    public static int CompareByDepth(UICamera a, UICamera b)
    {
        float da = a.CachedCamera != null ? a.CachedCamera.depth : 0f;
        float db = b.CachedCamera != null ? b.CachedCamera.depth : 0f;
        if (da < db)
            return 1;
        if (da > db)
            return -1;
        return 0;
    }

    public static int CompareHitDepth(DepthEntry a, DepthEntry b)
    {
        if (a.depth == b.depth)
            return 0;
        return b.depth > a.depth ? 1 : -1;
    }

    public static bool Raycast(Vector3 screenPos)
    {
        for (int i = 0; i < cameras.count; ++i)
        {
            UICamera camera = cameras.items[i];
            if (camera == null || !camera.enabled || !UITools.GetActive(camera.gameObject))
                continue;
            Camera engineCamera = camera.CachedCamera;
            if (engineCamera == null)
                continue;
            currentCamera = engineCamera;
            Vector3 v = engineCamera.ScreenToViewportPoint(screenPos);
            if (float.IsNaN(v.x) || float.IsNaN(v.y) || v.x < 0f || v.x > 1f || v.y < 0f || v.y > 1f)
                continue;
            Ray ray = engineCamera.ScreenPointToRay(screenPos);
            int mask = engineCamera.cullingMask & camera.eventReceiverMask;
            float distance = camera.rangeDistance > 0f ? camera.rangeDistance
                                                        : engineCamera.farClipPlane - engineCamera.nearClipPlane;
            if (camera.RaycastThrough(ray, mask, distance))
                return true;
        }
        return false;
    }

    private bool RaycastThrough(Ray ray, int mask, float distance)
    {
        switch (eventType)
        {
        case EventType.World3D:
            if (!Physics.Raycast(ray, out lastHit, distance, mask))
                return false;
            lastWorldPosition = lastHit.point;
            rayHitObject = lastHit.collider.gameObject;
            if (!eventsGoToColliders)
            {
                Rigidbody body = FindRigidbody(rayHitObject.transform);
                if (body != null)
                    rayHitObject = body.gameObject;
            }
            return true;
        case EventType.UI3D:
            return RaycastUI3D(ray, mask, distance);
        case EventType.World2D:
        {
            float enter;
            if (!hitPlane2D.Raycast(ray, out enter))
                return false;
            Vector3 point = ray.GetPoint(enter);
            Collider2D c = Physics2D.OverlapPoint(new Vector2(point.x, point.y), mask);
            if (c == null)
                return false;
            lastWorldPosition = point;
            rayHitObject = c.gameObject;
            if (!eventsGoToColliders)
            {
                Rigidbody2D body = FindRigidbody2D(rayHitObject.transform);
                if (body != null)
                    rayHitObject = body.gameObject;
            }
            return true;
        }
        default:
            return RaycastUI2D(ray, mask);
        }
    }

    private static bool RaycastUI3D(Ray ray, int mask, float distance)
    {
        RaycastHit[] hits = Physics.RaycastAll(ray, distance, mask);
        if (hits.Length > 1)
        {
            for (int i = 0; i < hits.Length; ++i)
            {
                GameObject go = hits[i].collider.gameObject;
                if (!IsCandidate(go, hits[i].point))
                    continue;
                scratchHit.depth = UITools.MinEventDepth(go);
                if (scratchHit.depth == int.MaxValue)
                    continue;
                scratchHit.hit = hits[i];
                scratchHit.point = hits[i].point;
                scratchHit.go = go;
                hitList.Add(scratchHit);
            }
            return PickVisible(true);
        }
        if (hits.Length == 1)
        {
            GameObject go = hits[0].collider.gameObject;
            if (!IsCandidate(go, hits[0].point) || !IsVisible(hits[0].point, go))
                return false;
            lastHit = hits[0];
            lastWorldPosition = hits[0].point;
            rayHitObject = go;
            return true;
        }
        return false;
    }

    private static bool RaycastUI2D(Ray ray, int mask)
    {
        float enter;
        if (!hitPlane2D.Raycast(ray, out enter))
            return false;
        lastWorldPosition = ray.GetPoint(enter);
        Collider2D[] hits = Physics2D.OverlapPointAll(new Vector2(lastWorldPosition.x, lastWorldPosition.y), mask);
        if (hits.Length > 1)
        {
            for (int i = 0; i < hits.Length; ++i)
            {
                GameObject go = hits[i].gameObject;
                if (!IsCandidate(go, lastWorldPosition))
                    continue;
                scratchHit.depth = UITools.MinEventDepth(go);
                if (scratchHit.depth == int.MaxValue)
                    continue;
                scratchHit.hit = new RaycastHit();
                scratchHit.point = lastWorldPosition;
                scratchHit.go = go;
                hitList.Add(scratchHit);
            }
            return PickVisible(false);
        }
        if (hits.Length == 1)
        {
            GameObject go = hits[0].gameObject;
            if (!IsCandidate(go, lastWorldPosition) || !IsVisible(lastWorldPosition, go))
                return false;
            rayHitObject = go;
            return true;
        }
        return false;
    }

    private static bool PickVisible(bool storeHit)
    {
        hitList.Sort(CompareHitDepth);
        for (int i = 0; i < hitList.count; ++i)
        {
            DepthEntry entry = hitList.items[i];
            if (!IsVisible(entry))
                continue;
            if (storeHit)
            {
                lastHit = entry.hit;
                lastWorldPosition = entry.point;
            }
            rayHitObject = entry.go;
            hitList.Clear();
            return true;
        }
        hitList.Clear();
        return false;
    }

    // A widget must be visible; an object inside a faded-out
    // rectangle is not hit.
    private static bool IsCandidate(GameObject go, Vector3 worldPoint)
    {
        UIWidget widget = go.GetComponent<UIWidget>();
        if (widget != null)
            return widget.IsVisible;
        UIRectBase rect = UITools.FindComponentUpwards<UIRectBase>(go);
        return rect == null || rect.finalAlpha >= 0.001f;
    }

    public static bool IsVisible(Vector3 worldPoint, GameObject go)
    {
        UIPanel panel = UITools.FindComponentUpwards<UIPanel>(go);
        while (panel != null)
        {
            if (!panel.IsVisible(worldPoint))
                return false;
            panel = panel.parentPanel;
        }
        return true;
    }

    public static bool IsVisible(DepthEntry entry)
    {
        return IsVisible(entry.point, entry.go);
    }

    public static Rigidbody FindRigidbody(Transform t)
    {
        while (t != null)
        {
            if (t.GetComponent<UIPanel>() != null)
                return null;
            Rigidbody body = t.GetComponent<Rigidbody>();
            if (body != null)
                return body;
            t = t.parent;
        }
        return null;
    }

    public static Rigidbody2D FindRigidbody2D(Transform t)
    {
        while (t != null)
        {
            if (t.GetComponent<UIPanel>() != null)
                return null;
            Rigidbody2D body = t.GetComponent<Rigidbody2D>();
            if (body != null)
                return body;
            t = t.parent;
        }
        return null;
    }
}
