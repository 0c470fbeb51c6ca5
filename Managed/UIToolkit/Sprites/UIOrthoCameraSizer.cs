using VantuEngine;

// Keeps an orthographic camera at one world unit per screen pixel of its viewport, scaled by
// the object's lossy scale.
public class UIOrthoCameraSizer : MonoBehaviour
{
    [System.NonSerialized] public Camera sizedCamera;
    [System.NonSerialized] public Transform cachedTransform;

    public void Start()
    {
        sizedCamera = GetComponent<Camera>();
        cachedTransform = transform;
        if (sizedCamera != null)
            sizedCamera.orthographic = true;
    }

    public void Update()
    {
        if (sizedCamera == null)
            return;
        Rect v = sizedCamera.rect;
        float screenHeight = Screen.height;
        float pixelHeight = (v.y + v.height) * screenHeight - v.y * screenHeight;
        float size = pixelHeight * 0.5f * cachedTransform.lossyScale.y;
        if (!Mathf.Approximately(sizedCamera.orthographicSize, size))
            sizedCamera.orthographicSize = size;
    }
}
