using System;
using System.Collections;
using VantuEngine;

namespace Game
{
    // The one place through which the gesture recognizers report what the fingers and the mouse
    // do, and through which scripts hear it: static events, the raise operations that decide
    // which events a gesture record goes to, and the holding back of a tap until it is clear that
    // no second tap follows.
    public class GestureManager : MonoBehaviour
    {
        public bool multiTapEnabled;
        public int tapCounter;
        public int multiFingerTapCounter;
        public int maxTapCount = 2;
        public float multiTapInterval = 0.35f;

        public static GestureManager instance;

        // The newest tap each resolution received: only its wait may report it.
        private int m_TapSerial;
        private int m_MultiFingerTapSerial;

        public static event Action<Tap> OnTap;
        public static event Action<Tap> OnLongTap;
        public static event Action<ChargedInfo> OnChargeStart;
        public static event Action<ChargedInfo> OnCharging;
        public static event Action<ChargedInfo> OnChargeEnd;
        public static event Action<Tap> OnMultiFingerTap;
        public static event Action<Tap> OnMultiFingerLongTap;
        public static event Action<ChargedInfo> OnMultiFingerChargeStart;
        public static event Action<ChargedInfo> OnMultiFingerCharging;
        public static event Action<ChargedInfo> OnMultiFingerChargeEnd;
        public static event Action<DragInfo> OnDragStart;
        public static event Action<DragInfo> OnDrag;
        public static event Action<DragInfo> OnDragEnd;
        public static event Action<DragInfo> OnMultiFingerDragStart;
        public static event Action<DragInfo> OnMultiFingerDrag;
        public static event Action<DragInfo> OnMultiFingerDragEnd;
        public static event Action<SwipeInfo> OnSwipeStart;
        public static event Action<SwipeInfo> OnSwiping;
        public static event Action<SwipeInfo> OnSwipeEnd;
        public static event Action<SwipeInfo> OnSwipe;
        public static event Action<PinchInfo> OnPinch;
        public static event Action<RotateInfo> OnRotate;
        public static event Action<Vector2> OnTouchDown;
        public static event Action<Vector2> OnTouchUp;
        public static event Action<Vector2> OnTouchMove;
        public static event Action<Vector2> OnTapPosition;
        public static event Action<Vector2> OnDoubleTapPosition;
        public static event Action<Vector2> OnTwoFingerTapPosition;
        public static event Action<Vector2> OnTwoFingerLongTapPosition;
        public static event Action<Vector2> OnTwoFingerDoubleTapPosition;
        public static event Action<ChargedInfo> OnTwoFingerCharging;
        public static event Action<ChargedInfo> OnTwoFingerChargeEnd;
        public static event Action<DragInfo> OnTwoFingerDrag;
        public static event Action<DragInfo> OnTwoFingerDragEnd;

        private static bool HasHub
        {
            get { return instance != null; }
        }

        public static void SetMultiTapEnabled(bool enabled)
        {
            if (HasHub)
                instance.multiTapEnabled = enabled;
        }

        public static void SetMaxTapCount(int count)
        {
            if (HasHub)
                instance.maxTapCount = count;
        }

        public static void SetMultiTapInterval(float interval)
        {
            if (HasHub)
                instance.multiTapInterval = interval;
        }

        void Awake()
        {
            instance = this;
        }

        // Every handler hears the event: one that throws is logged and the others still run, so
        // a faulty handler cannot end the recognizer coroutine that raised the event.
        private static void Raise<T>(Action<T> handlers, T value)
        {
            if (handlers == null)
                return;
            foreach (Delegate handler in handlers.GetInvocationList())
            {
                try
                {
                    ((Action<T>)handler)(value);
                }
                catch (Exception e)
                {
                    Debug.LogError("A gesture handler failed: " + e);
                }
            }
        }

        public static void RaiseTap(Tap tap)
        {
            bool resolve = HasHub && instance.multiTapEnabled;
            if (tap.fingerCount == 1)
            {
                if (tap.tapCount == 1)
                    Raise(OnTapPosition, tap.position);
                else if (tap.tapCount == 2)
                    Raise(OnDoubleTapPosition, tap.position);
                if (resolve)
                    instance.ResolveTap(tap);
                else
                    Raise(OnTap, tap);
                return;
            }
            if (tap.fingerCount == 2)
            {
                if (tap.tapCount == 1)
                    Raise(OnTwoFingerTapPosition, tap.position);
                else if (tap.tapCount == 2)
                    Raise(OnTwoFingerDoubleTapPosition, tap.position);
            }
            if (resolve)
                instance.ResolveMultiFingerTap(tap);
            else
                Raise(OnMultiFingerTap, tap);
        }

        public static void RaiseLongTap(Tap tap)
        {
            if (tap.fingerCount > 1)
            {
                if (tap.fingerCount == 2)
                    Raise(OnTwoFingerLongTapPosition, tap.position);
                Raise(OnMultiFingerLongTap, tap);
            }
            else
            {
                Raise(OnLongTap, tap);
            }
        }

        public static void RaiseChargeStart(ChargedInfo info)
        {
            Raise(info.fingerCount > 1 ? OnMultiFingerChargeStart : OnChargeStart, info);
        }

        public static void RaiseCharging(ChargedInfo info)
        {
            if (info.fingerCount > 1)
            {
                if (info.fingerCount == 2)
                    Raise(OnTwoFingerCharging, info);
                Raise(OnMultiFingerCharging, info);
            }
            else
            {
                Raise(OnCharging, info);
            }
        }

        public static void RaiseChargeEnd(ChargedInfo info)
        {
            if (info.fingerCount > 1)
            {
                if (info.fingerCount == 2)
                    Raise(OnTwoFingerChargeEnd, info);
                Raise(OnMultiFingerChargeEnd, info);
            }
            else
            {
                Raise(OnChargeEnd, info);
            }
        }

        public static void RaiseDragStart(DragInfo info)
        {
            Raise(info.fingerCount > 1 ? OnMultiFingerDragStart : OnDragStart, info);
        }

        public static void RaiseDrag(DragInfo info)
        {
            if (info.fingerCount > 1)
            {
                if (info.fingerCount == 2)
                    Raise(OnTwoFingerDrag, info);
                Raise(OnMultiFingerDrag, info);
            }
            else
            {
                Raise(OnDrag, info);
            }
        }

        public static void RaiseDragEnd(DragInfo info)
        {
            if (info.fingerCount > 1)
            {
                if (info.fingerCount == 2)
                    Raise(OnTwoFingerDragEnd, info);
                Raise(OnMultiFingerDragEnd, info);
            }
            else
            {
                Raise(OnDragEnd, info);
            }
        }

        public static void RaiseSwipeStart(SwipeInfo info) { Raise(OnSwipeStart, info); }
        public static void RaiseSwiping(SwipeInfo info) { Raise(OnSwiping, info); }
        public static void RaiseSwipeEnd(SwipeInfo info) { Raise(OnSwipeEnd, info); }
        public static void RaiseSwipe(SwipeInfo info) { Raise(OnSwipe, info); }
        public static void RaisePinch(PinchInfo info) { Raise(OnPinch, info); }
        public static void RaiseRotate(RotateInfo info) { Raise(OnRotate, info); }
        public static void RaiseTouchDown(Vector2 position) { Raise(OnTouchDown, position); }
        public static void RaiseTouchUp(Vector2 position) { Raise(OnTouchUp, position); }
        public static void RaiseTouchMove(Vector2 position) { Raise(OnTouchMove, position); }

        // A tap of the full count is reported at once; any other waits to see whether it is the
        // newest tap when its wait ends. An older tap is swallowed; the newest is reported with
        // its own count, and the counter starts again, so two taps that do not make a double tap
        // never keep later lone taps from being reported.
        public void ResolveTap(Tap tap)
        {
            tapCounter += 1;
            int serial = ++m_TapSerial;
            if (tap.tapCount == maxTapCount)
            {
                tapCounter = 0;
                Raise(OnTap, tap);
                return;
            }
            StartCoroutine(ConfirmTap(tap, serial));
        }

        private IEnumerator ConfirmTap(Tap tap, int serial)
        {
            yield return new WaitForSeconds(maxTapCount * multiTapInterval);
            if (serial != m_TapSerial || tapCounter == 0)
                yield break;
            tapCounter = 0;
            Raise(OnTap, tap);
        }

        public void ResolveMultiFingerTap(Tap tap)
        {
            multiFingerTapCounter += 1;
            int serial = ++m_MultiFingerTapSerial;
            if (tap.tapCount == maxTapCount)
            {
                multiFingerTapCounter = 0;
                Raise(OnMultiFingerTap, tap);
                return;
            }
            StartCoroutine(ConfirmMultiFingerTap(tap, serial));
        }

        private IEnumerator ConfirmMultiFingerTap(Tap tap, int serial)
        {
            yield return new WaitForSeconds(maxTapCount * multiTapInterval);
            if (serial != m_MultiFingerTapSerial || multiFingerTapCounter == 0)
                yield break;
            multiFingerTapCounter = 0;
            Raise(OnMultiFingerTap, tap);
        }

        // Degrees counter-clockwise from the positive x axis, in [0, 360).
        public static float VectorToAngle(Vector2 v)
        {
            if (v.x == 0f)
                return v.y > 0f ? 90f : v.y < 0f ? 270f : 0f;
            if (v.y == 0f)
                return v.x > 0f ? 0f : 180f;
            float a = Mathf.Asin(v.y / Mathf.Sqrt(v.x * v.x + v.y * v.y)) * 57.29578f;
            if (v.x > 0f && v.y > 0f)
                return a;
            if (v.x < 0f)
                return 180f - a;
            return 360f + a;
        }

        // The current touch of that finger, or an all-zero touch when the finger is not down.
        public static Touch GetTouch(int fingerId)
        {
            int count = Input.touchCount;
            for (int i = 0; i < count; i++)
            {
                Touch touch = Input.GetTouch(i);
                if (touch.fingerId == fingerId)
                    return touch;
            }
            return default(Touch);
        }

        internal static Vector2 Mean(Vector2[] positions)
        {
            Vector2 sum = Vector2.zero;
            if (positions == null || positions.Length == 0)
                return sum;
            foreach (Vector2 p in positions)
                sum += p;
            return sum / positions.Length;
        }
    }
}
