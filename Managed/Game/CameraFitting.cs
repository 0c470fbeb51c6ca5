using VantuEngine;

namespace Game
{
    // Confines the camera on its object to the screen rectangle between two markers seen through
    // a reference camera, and scales its orthographic size with that rectangle's height. A still
    // layout writes nothing to the camera.
    public class ViewportFitCamera : MonoBehaviour
    {
        public Camera referenceCamera;
        public Transform lowerCorner;
        public Transform upperCorner;
        [System.NonSerialized]
        public Camera fittedCamera;
        public float sizeFactor = 1f;

        void Start()
        {
            Init();
        }

        void LateUpdate()
        {
            Fit();
        }

        public void Init()
        {
            fittedCamera = GetComponent<Camera>();
            if (referenceCamera == null)
                referenceCamera = Camera.main;
        }

        public void Fit()
        {
            if (lowerCorner == null || upperCorner == null)
                return;
            // Without a camera to project through or a screen to divide by there is nothing to fit.
            if (referenceCamera == null || fittedCamera == null || Screen.width == 0 || Screen.height == 0)
                return;
            Vector3 a = referenceCamera.WorldToScreenPoint(lowerCorner.position);
            Vector3 b = referenceCamera.WorldToScreenPoint(upperCorner.position);
            float w = Screen.width, h = Screen.height;
            Rect r = new Rect(a.x / w, a.y / h, (b.x - a.x) / w, (b.y - a.y) / h);
            float size = sizeFactor * r.height;
            if (fittedCamera.rect != r)
                fittedCamera.rect = r;
            if (fittedCamera.orthographicSize != size)
                fittedCamera.orthographicSize = size;
        }
    }

    // One world unit per screen pixel.
    public class PixelOrthoCamera : MonoBehaviour
    {
        void Start()
        {
            Init();
        }

        public void Init()
        {
            Camera camera = GetComponent<Camera>();
            if (camera == null)
                return;
            camera.orthographic = true;
            camera.orthographicSize = Screen.height * 0.5f;
        }
    }
}
