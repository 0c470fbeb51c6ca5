using System.Collections;
using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // Quick straight strokes of a finger or of mouse button 0 or 1: a swipe starts with the
    // first movement and ends when the finger lifts or the stroke is no longer a swipe (off the
    // screen, too long, bent too far, too slow).
    public class SwipeRecognizer : MonoBehaviour
    {
        public List<int> activeTouches = new List<int>();
        public List<int> activeMouseButtons = new List<int>();
        public float maxSwipeTime = 0.25f;
        public float minSwipeSpeed = 150f;
        public float minSwipeLength = 15f;
        public float maxDirectionChange = 35f;
        public bool endOnRelease;

        void Update()
        {
            Touch[] touches = Input.touches;
            if (touches.Length > 0)
            {
                foreach (Touch touch in touches)
                    if (!activeTouches.Contains(touch.fingerId))
                        StartCoroutine(SwipeTouch(touch.fingerId));
                return;
            }
            for (int button = 0; button < 2; button++)
            {
                if (Input.GetMouseButtonDown(button) && !activeMouseButtons.Contains(button))
                    StartCoroutine(SwipeMouseButton(button));
                else if (Input.GetMouseButtonUp(button) && activeMouseButtons.Contains(button))
                    activeMouseButtons.Remove(button);
            }
        }

        public IEnumerator SwipeTouch(int fingerId)
        {
            return Follow(fingerId, false);
        }

        public IEnumerator SwipeMouseButton(int button)
        {
            return Follow(button, true);
        }

        private static Vector2 PositionOf(int id, bool isMouse)
        {
            if (isMouse)
            {
                Vector3 mouse = Input.mousePosition;
                return new Vector2(mouse.x, mouse.y);
            }
            return GestureManager.GetTouch(id).position;
        }

        private bool Gone(int id, bool isMouse)
        {
            if (isMouse)
                return !activeMouseButtons.Contains(id) || !Input.GetMouseButton(id);
            return Input.touchCount == 0 || GestureManager.GetTouch(id).position == Vector2.zero;
        }

        private IEnumerator Follow(int id, bool isMouse)
        {
            List<int> active = isMouse ? activeMouseButtons : activeTouches;
            active.Add(id);
            try
            {
                float startTime = Time.realtimeSinceStartup;
                bool swiping = false;
                Vector2 previous = PositionOf(id, isMouse);
                Vector2 swipeStart = previous;
                Vector2 firstDelta = Vector2.zero;
                yield return null;
                while (true)
                {
                    if (Gone(id, isMouse))
                    {
                        if (swiping)
                        {
                            swiping = false;
                            EndSwipe(swipeStart, previous, startTime, id, isMouse);
                        }
                        yield break;
                    }
                    Vector2 current = PositionOf(id, isMouse);
                    Vector2 move = current - previous;
                    if (!swiping && move != Vector2.zero)
                    {
                        startTime = Time.realtimeSinceStartup;
                        swipeStart = current;
                        swiping = true;
                        firstDelta = move;
                        ReportSwipeStart(swipeStart, current, startTime, id, isMouse);
                    }
                    else if (swiping && move != Vector2.zero)
                    {
                        ReportSwiping(swipeStart, current, startTime, id, isMouse);
                        float now = Time.realtimeSinceStartup;
                        if (current.x < 0f || current.x > Screen.width || current.y < 0f || current.y > Screen.height)
                        {
                            swiping = false;
                            EndSwipe(swipeStart, current, startTime, id, isMouse);
                        }
                        if (now - startTime > maxSwipeTime)
                        {
                            swiping = false;
                            EndSwipe(swipeStart, current, startTime, id, isMouse);
                        }
                        if (Vector2.Angle(firstDelta, move) > maxDirectionChange)
                        {
                            swiping = false;
                            EndSwipe(swipeStart, current, startTime, id, isMouse);
                        }
                        if ((current - swipeStart).magnitude / (now - startTime) < minSwipeSpeed)
                        {
                            swiping = false;
                            EndSwipe(swipeStart, current, startTime, id, isMouse);
                        }
                    }
                    previous = current;
                    yield return null;
                }
            }
            finally
            {
                // Also a button released in a frame with touches, which Update does not see.
                active.Remove(id);
            }
        }

        public void ReportSwipeStart(Vector2 start, Vector2 end, float startTime, int id, bool isMouse)
        {
            GestureManager.RaiseSwipeStart(new SwipeInfo(start, end, end - start, startTime, id, isMouse));
        }

        public void ReportSwiping(Vector2 start, Vector2 end, float startTime, int id, bool isMouse)
        {
            GestureManager.RaiseSwiping(new SwipeInfo(start, end, end - start, startTime, id, isMouse));
        }

        public void EndSwipe(Vector2 start, Vector2 end, float startTime, int id, bool isMouse)
        {
            if (endOnRelease)
            {
                if (!isMouse)
                {
                    Touch[] touches = Input.touches;
                    foreach (Touch touch in touches)
                        if (touch.fingerId == id)
                            return;
                }
                else if (activeMouseButtons.Contains(id) && Input.GetMouseButton(id) ||
                         Time.realtimeSinceStartup - startTime > maxSwipeTime)
                {
                    return;
                }
            }
            SwipeInfo info = new SwipeInfo(start, end, end - start, startTime, id, isMouse);
            GestureManager.RaiseSwipeEnd(info);
            if ((end - start).magnitude >= minSwipeLength)
                GestureManager.RaiseSwipe(info);
        }

        public void EndTouchSwipe(Vector2 start, Vector2 end, float startTime, int id)
        {
            EndSwipe(start, end, startTime, id, false);
        }
    }
}
