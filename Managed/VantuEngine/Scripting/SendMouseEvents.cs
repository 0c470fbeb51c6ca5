namespace VantuEngine
{
    // Turns the mouse (the first touch, which the input manager presents as button 0) into
    // messages to the game objects under it, found through every camera in three channels:
    // legacy GUI elements, 3D colliders and 2D colliders. The engine calls DoSendMouseEvents
    // by name once a frame, before the behaviours' update.
    public static class SendMouseEvents
    {
        private const int kChannelCount = 3;
        // Every layer a camera draws and takes events for, except bit 2.
        private const int kIgnoredLayers = ~4;

        public struct MouseHit
        {
            public GameObject target;
            public Camera camera;

            public void SendMessage(string name)
            {
                target.SendMessage(name, null, SendMessageOptions.DontRequireReceiver);
            }

            public static bool Compare(MouseHit lhs, MouseHit rhs)
            {
                return lhs.target == rhs.target && lhs.camera == rhs.camera;
            }

            public static implicit operator bool(MouseHit exists)
            {
                return exists.target != null && exists.camera != null;
            }
        }

        private static MouseHit[] m_PreviousHits;
        private static MouseHit[] m_PressedHits;
        private static MouseHit[] m_HoverHits;
        private static RaycastHit2D[] m_RayHits2D;
        private static Camera[] m_CameraBuffer;

        static SendMouseEvents()
        {
            m_PreviousHits = new MouseHit[kChannelCount];
            m_PressedHits = new MouseHit[kChannelCount];
            m_HoverHits = new MouseHit[kChannelCount];
            m_RayHits2D = new RaycastHit2D[1];
            m_CameraBuffer = null;
        }

        public static void DoSendMouseEvents(int mouseUsed, int skipTextureCameras)
        {
            Vector3 mousePosition = Input.mousePosition;
            int cameraCount = Camera.allCamerasCount;
            if (m_CameraBuffer == null || m_CameraBuffer.Length != cameraCount)
                m_CameraBuffer = new Camera[cameraCount];
            Camera.GetAllCameras(m_CameraBuffer);
            for (int i = 0; i < kChannelCount; ++i)
                m_HoverHits[i] = new MouseHit();

            if (mouseUsed == 0)
            {
                foreach (Camera camera in m_CameraBuffer)
                {
                    // The buffer may hold fewer cameras than its length when one went away.
                    if (camera == null)
                        continue;
                    if (skipTextureCameras != 0 && camera.targetTexture != null)
                        continue;
                    if (!camera.pixelRect.Contains(mousePosition))
                        continue;
                    FindGUIElement(camera, mousePosition);
                    if (camera.eventMask == 0)
                        continue;
                    FindColliders(camera, mousePosition);
                }
            }
            for (int i = 0; i < kChannelCount; ++i)
                SendEvents(i, m_HoverHits[i]);
        }

        private static void FindGUIElement(Camera camera, Vector3 mousePosition)
        {
            GUILayer layer = camera.GetComponent(typeof(GUILayer)) as GUILayer;
            if (!layer)
                return;
            GUIElement element = layer.HitTest(mousePosition);
            if (element)
            {
                m_HoverHits[0].target = element.gameObject;
                m_HoverHits[0].camera = camera;
            }
            else
                m_HoverHits[0] = new MouseHit();
        }

        private static void FindColliders(Camera camera, Vector3 mousePosition)
        {
            Ray ray = camera.ScreenPointToRay(mousePosition);
            float z = ray.direction.z;
            float distance = Mathf.Approximately(0.0f, z)
                                 ? float.PositiveInfinity
                                 : System.Math.Abs((camera.farClipPlane - camera.nearClipPlane) / z);
            int layerMask = camera.cullingMask & camera.eventMask & kIgnoredLayers;
            bool clears = camera.clearFlags == CameraClearFlags.Skybox || camera.clearFlags == CameraClearFlags.SolidColor;

            RaycastHit hit;
            if (Physics.Raycast(ray, out hit, distance + 1.0f, layerMask))
            {
                Rigidbody body = hit.rigidbody;
                m_HoverHits[1].target = body ? body.gameObject : hit.collider.gameObject;
                m_HoverHits[1].camera = camera;
            }
            else if (clears)
                m_HoverHits[1] = new MouseHit();

            if (Physics2D.GetRayIntersectionNonAlloc(ray, m_RayHits2D, distance, layerMask) == 1)
            {
                Rigidbody2D body = m_RayHits2D[0].rigidbody;
                m_HoverHits[2].target = body ? body.gameObject : m_RayHits2D[0].collider.gameObject;
                m_HoverHits[2].camera = camera;
            }
            else if (clears)
                m_HoverHits[2] = new MouseHit();
        }

        private static void SendEvents(int i, MouseHit hit)
        {
            bool down = Input.GetMouseButtonDown(0);
            bool held = Input.GetMouseButton(0);
            if (down)
            {
                if (hit)
                {
                    m_PressedHits[i] = hit;
                    m_PressedHits[i].SendMessage("OnMouseDown");
                }
            }
            else if (!held)
            {
                if (m_PressedHits[i])
                {
                    if (MouseHit.Compare(hit, m_PressedHits[i]))
                        m_PressedHits[i].SendMessage("OnMouseUpAsButton");
                    m_PressedHits[i].SendMessage("OnMouseUp");
                    m_PressedHits[i] = new MouseHit();
                }
            }
            else if (m_PressedHits[i])
                m_PressedHits[i].SendMessage("OnMouseDrag");

            if (MouseHit.Compare(hit, m_PreviousHits[i]))
            {
                if (hit)
                    hit.SendMessage("OnMouseOver");
            }
            else
            {
                if (m_PreviousHits[i])
                    m_PreviousHits[i].SendMessage("OnMouseExit");
                if (hit)
                {
                    hit.SendMessage("OnMouseEnter");
                    hit.SendMessage("OnMouseOver");
                }
            }
            m_PreviousHits[i] = hit;
        }
    }
}
