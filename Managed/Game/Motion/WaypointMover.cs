using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // Lists a path object's nodes explicitly, in order.
    public class WaypointNodeList : MonoBehaviour
    {
        public Transform[] nodes;
    }

    // Makes its game object travel along a path of node transforms on the spline driver of the
    // same object, once or in a loop, and sends a message by name when a once-motion ends.
    public class WaypointMover : MonoBehaviour
    {
        public GameObject pathObject;
        public string endMessage = "";
        public GameObject endMessageTarget;
        public SplineDriver driver;
        public Transform[] nodes;
        public float duration = 10.0f;
        public int orientationMode;
        public int wrapMode;
        public bool applyRotation = true;
        public bool applyScale;
        public bool autoStart = true;
        public bool closed = true;
        public bool hidePathObject;
        public bool destroyPathObject = true;

        private static Comparison<Transform> s_ByName;
        private bool m_WarnedNoDriver;

        void Start()
        {
            driver = GetComponent<SplineDriver>();
            if (pathObject != null)
                ApplyPath();
        }

        public void SetPathObject(GameObject path)
        {
            pathObject = path;
            ApplyPath();
        }

        public void ApplyPath()
        {
            nodes = GetNodes();
            if (destroyPathObject)
                DestroyPathObject();
            else if (hidePathObject)
                HidePathObject();
            if (autoStart)
                StartMoving(applyRotation, applyScale);
        }

        public void StartMoving(bool applyRotation, bool applyScale)
        {
            if (nodes == null || nodes.Length == 0)
                return;
            // A path handed over in the frame the mover was added comes before its start.
            if (driver == null)
                driver = GetComponent<SplineDriver>();
            if (driver == null)
            {
                if (!m_WarnedNoDriver)
                    Debug.LogWarning("The waypoint mover of " + name + " has no spline driver on its object: it does not move.");
                m_WarnedNoDriver = true;
                return;
            }
            Action callback = null;
            if (!string.IsNullOrEmpty(endMessage))
                callback = OnPathEnd;
            SetupDriver(driver, nodes);
            driver.StartInterpolation(callback, applyRotation, applyScale, wrapMode);
        }

        public void SetupDriver(SplineDriver target, Transform[] path)
        {
            target.Reset();
            int n = path.Length;
            // One node has no segment: it gives the driver no point, and the start fails as too
            // few points instead of timing the node with a division by zero.
            if (n < 2 && !closed)
                return;
            float step = closed ? duration / n : duration / (n - 1);
            for (int c = 0; c < n; c++)
            {
                Transform node = path[c];
                if (node == null)
                    continue;
                Vector3 p = node.position;
                Quaternion rotation;
                if (orientationMode == 0)
                {
                    rotation = node.rotation;
                }
                else if (orientationMode == 1)
                {
                    Transform next = c + 1 < n ? path[c + 1] : closed ? path[0] : null;
                    rotation = next != null ? Quaternion.LookRotation(next.position - p, node.up) : node.rotation;
                }
                else
                {
                    continue;
                }
                target.AddPoint(p, rotation, node.lossyScale, step * c, new Vector2(0f, 1f));
            }
            if (closed && target.nodes.Count >= 1)
                target.SetAutoClose(step * n);
        }

        public Transform[] GetNodes()
        {
            if (pathObject == null)
                return null;
            WaypointNodeList list = pathObject.GetComponent<WaypointNodeList>();
            if (list != null)
                return list.nodes;
            Transform parent = pathObject.transform;
            Transform[] children = new Transform[parent.childCount];
            for (int i = 0; i < children.Length; i++)
                children[i] = parent.GetChild(i);
            if (s_ByName == null)
                s_ByName = CompareNodesByName;
            Array.Sort(children, s_ByName);
            return children;
        }

        private static int CompareNodesByName(Transform a, Transform b)
        {
            return string.CompareOrdinal(a.name, b.name);
        }

        public void HidePathObject()
        {
            if (pathObject != null)
                pathObject.SetActive(false);
        }

        public void DestroyPathObject()
        {
            if (pathObject != null)
                Object.Destroy(pathObject);
            pathObject = null;
        }

        public void OnPathEnd()
        {
            GameObject target = endMessageTarget != null ? endMessageTarget : gameObject;
            target.SendMessage(endMessage, this);
        }

        void OnDrawGizmos()
        {
            if (Application.isPlaying)
                return;
            Transform[] preview = GetNodes();
            SplineDriver target = GetComponent<SplineDriver>();
            if (preview == null || preview.Length < 2 || target == null)
                return;
            SetupDriver(target, preview);
            target.StartInterpolation(null, false, false, wrapMode);
            Vector3 prev = preview[0].position;
            for (int c = 1; c <= 100; c++)
            {
                Vector3 curr = target.GetHermiteAtTime(c * duration / 100f);
                Gizmos.color = new Color(2f * (curr - prev).magnitude, 0f, 0f, 1f);
                Gizmos.DrawLine(prev, curr);
                prev = curr;
            }
        }
    }
}
