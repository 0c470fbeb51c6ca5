using System.Collections;
using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // Drags of one finger, of mouse buttons 0 to 3 and of several fingers moving together: a
    // drag starts once the finger (or the centre of the fingers) has moved more than the
    // threshold from where it went down, reports every movement, and ends with the whole
    // movement and whether it was a quick flick.
    public class DragRecognizer : MonoBehaviour
    {
        public List<int> activeTouchDrags = new List<int>();
        public List<int> activeMouseDrags = new List<int>();
        public int dragThreshold = 15;
        public bool allowSimultaneousDrags;
        public bool reportStationaryDrag;
        public int lastFingerCount;

        private const float FlickTime = 0.5f;

        void Update()
        {
            int count = Input.touchCount;
            if (count < 2)
                lastFingerCount = 1;
            if (count > 0)
            {
                Touch[] touches = Input.touches;
                if (!allowSimultaneousDrags)
                {
                    if (count == 1 && activeTouchDrags.Count == 0)
                        StartCoroutine(DragTouch(touches[0].fingerId));
                }
                else
                {
                    foreach (Touch touch in touches)
                        if (!activeTouchDrags.Contains(touch.fingerId))
                            StartCoroutine(DragTouch(touch.fingerId));
                }
                if (count > 1 && count != lastFingerCount)
                {
                    lastFingerCount = count;
                    StartCoroutine(DragFingers(count));
                }
                return;
            }
            for (int button = 0; button < 4; button++)
            {
                if (Input.GetMouseButtonDown(button) && !activeMouseDrags.Contains(button))
                    StartCoroutine(DragMouseButton(button));
                else if (Input.GetMouseButtonUp(button) && activeMouseDrags.Contains(button))
                    activeMouseDrags.Remove(button);
            }
        }

        private static bool IsFlick(float dragStartTime)
        {
            return Time.realtimeSinceStartup - dragStartTime < FlickTime;
        }

        public IEnumerator DragTouch(int fingerId)
        {
            activeTouchDrags.Add(fingerId);
            try
            {
                Vector2 start = GestureManager.GetTouch(fingerId).position;
                Vector2 last = start;
                bool dragging = false;
                float dragStartTime = float.PositiveInfinity;
                while (allowSimultaneousDrags ? Input.touchCount >= 1 : Input.touchCount == 1)
                {
                    Touch touch = GestureManager.GetTouch(fingerId);
                    if (touch.position == Vector2.zero)
                        break;
                    Vector2 current = touch.position;
                    if (touch.phase == TouchPhase.Moved)
                    {
                        if (!dragging && Vector2.Distance(start, current) > dragThreshold)
                        {
                            dragging = true;
                            GestureManager.RaiseDragStart(new DragInfo(current, current - start, 1, fingerId, false));
                            dragStartTime = Time.realtimeSinceStartup;
                        }
                        else if (dragging && current != last)
                        {
                            GestureManager.RaiseDrag(new DragInfo(current, current - last, 1, fingerId, false));
                        }
                        last = current;
                    }
                    else if (dragging && reportStationaryDrag)
                    {
                        GestureManager.RaiseDrag(new DragInfo(current, Vector2.zero, 1, fingerId, false));
                    }
                    yield return null;
                }
                if (dragging)
                    GestureManager.RaiseDragEnd(new DragInfo(last, last - start, 1, fingerId, IsFlick(dragStartTime), false));
            }
            finally
            {
                activeTouchDrags.Remove(fingerId);
            }
        }

        private static Vector2 MousePosition()
        {
            Vector3 mouse = Input.mousePosition;
            return new Vector2(mouse.x, mouse.y);
        }

        // Ends when Update takes the button off the list, or when the button is no longer held
        // (a release in a frame with touches, which Update does not look at).
        public IEnumerator DragMouseButton(int button)
        {
            activeMouseDrags.Add(button);
            try
            {
                Vector2 start = MousePosition();
                Vector2 last = start;
                bool dragging = false;
                float dragStartTime = float.PositiveInfinity;
                while (activeMouseDrags.Contains(button) && Input.GetMouseButton(button))
                {
                    Vector2 current = MousePosition();
                    if (!dragging)
                    {
                        if (Vector2.Distance(start, current) > dragThreshold)
                        {
                            dragging = true;
                            GestureManager.RaiseDragStart(new DragInfo(current, current - start, 1, button, true));
                            dragStartTime = Time.realtimeSinceStartup;
                        }
                    }
                    else if (current != last)
                    {
                        GestureManager.RaiseDrag(new DragInfo(current, current - last, 1, button, true));
                    }
                    else if (reportStationaryDrag)
                    {
                        GestureManager.RaiseDrag(new DragInfo(current, Vector2.zero, 1, button, true));
                    }
                    last = current;
                    yield return null;
                }
                if (dragging)
                    GestureManager.RaiseDragEnd(new DragInfo(last, last - start, 1, button, IsFlick(dragStartTime), true));
            }
            finally
            {
                activeMouseDrags.Remove(button);
            }
        }

        private static Vector2 Centre(Touch[] touches, int n)
        {
            Vector2 sum = Vector2.zero;
            for (int i = 0; i < n; i++)
                sum += touches[i].position;
            return sum / n;
        }

        public IEnumerator DragFingers(int fingerCount)
        {
            if (fingerCount <= 1)
                yield break;
            Touch[] touches = Input.touches;
            Vector2 start = Centre(touches, touches.Length);
            Vector2 last = start;
            bool dragging = false;
            float dragStartTime = float.PositiveInfinity;
            while (Input.touchCount == fingerCount)
            {
                touches = Input.touches;
                Vector2 centre = Centre(touches, fingerCount);
                bool allMoved = true;
                for (int i = 0; i < fingerCount; i++)
                    if (touches[i].phase != TouchPhase.Moved)
                        allMoved = false;
                bool sameDirection = true;
                if (allMoved)
                    for (int i = 0; i + 1 < fingerCount; i++)
                        if (Vector2.Dot(touches[i].deltaPosition.normalized, touches[i + 1].deltaPosition.normalized) < 0.85f)
                            sameDirection = false;
                if (!(allMoved && sameDirection))
                {
                    if (dragging && reportStationaryDrag)
                        GestureManager.RaiseDrag(new DragInfo(centre, Vector2.zero, fingerCount));
                }
                else if (!dragging)
                {
                    if (Vector2.Distance(start, centre) > dragThreshold)
                    {
                        dragging = true;
                        GestureManager.RaiseDragStart(new DragInfo(centre, centre - start, fingerCount));
                        dragStartTime = Time.realtimeSinceStartup;
                    }
                }
                else if (centre != last)
                {
                    GestureManager.RaiseDrag(new DragInfo(centre, centre - last, fingerCount));
                }
                last = centre;
                yield return null;
            }
            if (dragging)
                GestureManager.RaiseDragEnd(new DragInfo(last, last - start, fingerCount, IsFlick(dragStartTime)));
        }
    }
}
