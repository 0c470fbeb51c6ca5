using System.Collections;
using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // What happens when a charge reaches 1.
    public enum ChargeMode
    {
        Once = 0,
        Hold = 1,
        Repeat = 2,
        PingPong = 3,
    }

    // Recent taps of one finger, mouse button or finger group, to count double taps.
    public class TapSlot
    {
        public int index;
        public int count;
        public float lastTime = -1f;
        public Vector2 lastPosition;
        public int fingerCount = 1;

        public TapSlot(int index)
        {
            this.index = index;
        }

        public bool IsFree
        {
            get { return count == 0 && lastPosition == Vector2.zero; }
        }
    }

    // Fingers that came down together, followed as one gesture.
    public class FingerGroup
    {
        public List<int> fingerIds = new List<int>();
        public List<Vector2> positions = new List<Vector2>();
        public int[] fingerIdArray;
        public Vector2[] positionArray;
        public TapChargeRecognizer recognizer;
        public Vector2 centre;
        public float startTime;
        public bool finished;
        public int fingerCount;
        public bool longTapFired;
        public int chargeState;
        public int chargeDirection;
        public int chargeBase;
        public float chargeStartTime;

        public FingerGroup(int fingerId, Vector2 position)
        {
            fingerIds.Add(fingerId);
            positions.Add(position);
            chargeDirection = 1;
            chargeBase = 0;
            chargeStartTime = Time.realtimeSinceStartup;
        }

        public IEnumerator Track(TapChargeRecognizer owner)
        {
            recognizer = owner;
            startTime = Time.realtimeSinceStartup;
            chargeStartTime = startTime;
            try
            {
                yield return new WaitForSeconds(0.075f);
                if (fingerIds.Count < 2)
                    yield break;
                fingerCount = fingerIds.Count;
                centre = GestureManager.Mean(positions.ToArray());
                positionArray = positions.ToArray();
                fingerIdArray = fingerIds.ToArray();
                float firstLift = -1f;
                while (true)
                {
                    float now = Time.realtimeSinceStartup;
                    bool moved = false;
                    foreach (int id in fingerIds.ToArray())
                    {
                        Touch touch = GestureManager.GetTouch(id);
                        if (touch.phase == TouchPhase.Moved)
                            moved = true;
                        if (touch.position == Vector2.zero)
                        {
                            if (firstLift < 0f)
                                firstLift = now;
                            fingerIds.Remove(id);
                        }
                    }
                    StepCharge(now);
                    if (!longTapFired && now - startTime > recognizer.longTapTime && firstLift < 0f)
                    {
                        GestureManager.RaiseLongTap(new Tap(1, fingerCount, (Vector2[])positionArray.Clone(), fingerIdArray));
                        longTapFired = true;
                    }
                    if (!moved)
                    {
                        if (firstLift < 0f)
                        {
                            yield return null;
                            continue;
                        }
                        if (fingerIds.Count > 0 && now - firstLift <= 0.075f)
                        {
                            yield return null;
                            continue;
                        }
                    }
                    if (fingerIds.Count == 0 && firstLift >= 0f && firstLift - startTime < recognizer.tapTime + 0.1f)
                        recognizer.HandleMultiFingerTap(fingerCount, (Vector2[])positionArray.Clone(), fingerIdArray);
                    break;
                }
                if (chargeState == 1 || (chargeState == 2 && recognizer.chargeMode != ChargeMode.Once))
                    GestureManager.RaiseChargeEnd(Record(Time.realtimeSinceStartup));
            }
            finally
            {
                finished = true;
            }
        }

        private ChargedInfo Record(float now)
        {
            return new ChargedInfo(centre, positionArray,
                                   TapChargeRecognizer.ChargeLevel(chargeBase, chargeDirection, chargeStartTime, now,
                                                                   recognizer.chargeTime),
                                   fingerIdArray);
        }

        private void StepCharge(float now)
        {
            if (now - chargeStartTime > recognizer.chargeDelay && chargeState == 0)
            {
                chargeState = 1;
                GestureManager.RaiseChargeStart(Record(now));
            }
            if (chargeState != 1)
                return;
            ChargedInfo info = Record(now);
            recognizer.AdvanceCharge(info, now, ref chargeState, ref chargeDirection, ref chargeBase, ref chargeStartTime);
        }
    }

    // Taps (with a count for double taps), long taps and press-and-hold charges of every finger,
    // of mouse buttons 0 and 1 and of fingers that come down together.
    public class TapChargeRecognizer : MonoBehaviour
    {
        public List<int> activeTouches = new List<int>();
        public List<int> activeMouseButtons = new List<int>();
        public TapSlot[] multiFingerSlots = new TapSlot[5];
        public TapSlot[] touchTapSlots = new TapSlot[5];
        public TapSlot[] mouseTapSlots = new TapSlot[2];
        public List<FingerGroup> fingerGroups = new List<FingerGroup>();
        public bool useMultiTap;
        public int tapMoveTolerance = 5;
        public float tapTime = 0.2f;
        public float longTapTime = 0.8f;
        public float multiTapInterval = 0.35f;
        public float multiTapDistance = 20f;
        public int maxTapCount = 2;
        public ChargeMode chargeMode = ChargeMode.Once;
        public float chargeDelay = 0.15f;
        public float chargeTime = 2.0f;
        public float groupRadius = 200f;

        public static float chargeCancelDistance;

        static TapChargeRecognizer()
        {
            chargeCancelDistance = 10.0f;
        }

        public void SetChargeMode(int mode)
        {
            chargeMode = (ChargeMode)mode;
        }

        public static float ChargeLevel(int chargeBase, int direction, float startTime, float now, float chargeTime)
        {
            return Mathf.Clamp(chargeBase + direction * (now - startTime) / chargeTime, 0f, 1f);
        }

        void Start()
        {
            if (useMultiTap)
            {
                GestureManager.SetMultiTapEnabled(true);
                GestureManager.SetMaxTapCount(maxTapCount);
                GestureManager.SetMultiTapInterval(multiTapInterval);
            }
            Fill(multiFingerSlots);
            Fill(touchTapSlots);
            Fill(mouseTapSlots);
            StartCoroutine(ExpireTapSlots());
            StartCoroutine(PruneFingerGroups());
        }

        private static void Fill(TapSlot[] slots)
        {
            for (int i = 0; i < slots.Length; i++)
                slots[i] = new TapSlot(i);
        }

        void Update()
        {
            Touch[] touches = Input.touches;
            if (touches.Length > 0)
            {
                foreach (Touch touch in touches)
                    if (!activeTouches.Contains(touch.fingerId))
                        GroupNewTouch(touch);
                foreach (Touch touch in touches)
                    if (!activeTouches.Contains(touch.fingerId))
                        StartCoroutine(TrackTouch(touch.fingerId));
                return;
            }
            for (int button = 0; button < 2; button++)
            {
                if (Input.GetMouseButtonDown(button) && !activeMouseButtons.Contains(button))
                    StartCoroutine(TrackMouseButton(button));
                else if (Input.GetMouseButtonUp(button) && activeMouseButtons.Contains(button))
                    activeMouseButtons.Remove(button);
            }
        }

        // One step of a running charge: the record is raised as charging, or ends the charge at
        // the top, as the mode says.
        internal void AdvanceCharge(ChargedInfo info, float now, ref int state, ref int direction, ref int chargeBase,
                                    ref float startTime)
        {
            if (chargeMode == ChargeMode.PingPong)
            {
                if (info.chargeAmount == 1f || info.chargeAmount == 0f)
                {
                    direction = -direction;
                    chargeBase = direction == 1 ? 0 : 1;
                    startTime = now;
                }
                GestureManager.RaiseCharging(info);
                return;
            }
            if (info.chargeAmount < 1f)
            {
                GestureManager.RaiseCharging(info);
                return;
            }
            info.chargeAmount = 1f;
            switch (chargeMode)
            {
            case ChargeMode.Once:
                state = 2;
                GestureManager.RaiseChargeEnd(info);
                startTime = float.PositiveInfinity;
                break;
            case ChargeMode.Hold:
                state = 2;
                GestureManager.RaiseCharging(info);
                break;
            default:
                state = 0;
                GestureManager.RaiseChargeEnd(info);
                startTime = now;
                break;
            }
        }

        // One finger's or mouse button's press; a finger is gone when its touch reads (0, 0), a
        // button when the list no longer holds it or it is no longer held.
        private IEnumerator TrackPress(int id, bool isMouse)
        {
            List<int> active = isMouse ? activeMouseButtons : activeTouches;
            active.Add(id);
            try
            {
                float startTime = Time.realtimeSinceStartup;
                Vector2 start = PositionOf(id, isMouse);
                Vector2 last = start;
                bool longTapFired = false;
                int chargeState = 0, chargeDirection = 1, chargeBase = 0;
                float chargeStartTime = startTime;
                Vector2 chargeAnchor = start;
                while (true)
                {
                    if (isMouse ? !activeMouseButtons.Contains(id) || !Input.GetMouseButton(id)
                                : GestureManager.GetTouch(id).position == Vector2.zero)
                        break;
                    float now = Time.realtimeSinceStartup;
                    Vector2 current = PositionOf(id, isMouse);
                    if (now - chargeStartTime > chargeDelay && chargeState == 0)
                    {
                        chargeState = 1;
                        GestureManager.RaiseChargeStart(
                            new ChargedInfo(current, ChargeLevel(chargeBase, chargeDirection, chargeStartTime, now, chargeTime),
                                            id, isMouse));
                        chargeAnchor = current;
                    }
                    if (chargeState == 1)
                    {
                        float level = ChargeLevel(chargeBase, chargeDirection, chargeStartTime, now, chargeTime);
                        if (Vector2.Distance(chargeAnchor, current) > chargeCancelDistance)
                        {
                            chargeState = 0;
                            GestureManager.RaiseChargeEnd(new ChargedInfo(last, level, id, isMouse));
                        }
                        else
                        {
                            AdvanceCharge(new ChargedInfo(current, level, id, isMouse), now, ref chargeState,
                                          ref chargeDirection, ref chargeBase, ref chargeStartTime);
                        }
                    }
                    if (!longTapFired && now - startTime > longTapTime && Vector2.Distance(start, last) < tapMoveTolerance)
                    {
                        GestureManager.RaiseLongTap(new Tap(current, 1, id, isMouse));
                        longTapFired = true;
                    }
                    last = current;
                    yield return null;
                }
                float end = Time.realtimeSinceStartup;
                if (end - startTime <= tapTime && Vector2.Distance(start, last) < tapMoveTolerance)
                {
                    if (isMouse)
                        HandleMouseTap(id, start, last);
                    else
                        HandleTouchTap(id, start, last);
                }
                if (chargeState == 1 || (chargeState == 2 && chargeMode != ChargeMode.Once))
                    GestureManager.RaiseChargeEnd(
                        new ChargedInfo(last, ChargeLevel(chargeBase, chargeDirection, chargeStartTime, end, chargeTime), id,
                                        isMouse));
            }
            finally
            {
                // A button released in a frame with touches is not taken off the list by Update:
                // the press that ends here takes it off, or the button would never be followed
                // again.
                active.Remove(id);
            }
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

        public IEnumerator TrackTouch(int fingerId)
        {
            return TrackPress(fingerId, false);
        }

        public IEnumerator TrackMouseButton(int button)
        {
            return TrackPress(button, true);
        }

        public void HandleTouchTap(int fingerId, Vector2 start, Vector2 end)
        {
            if (fingerId < 0 || fingerId >= touchTapSlots.Length)
                return;
            CountTap(touchTapSlots[fingerId], start, end, fingerId, false);
        }

        public void HandleMouseTap(int button, Vector2 start, Vector2 end)
        {
            if (button < 0 || button >= mouseTapSlots.Length)
                return;
            CountTap(mouseTapSlots[button], start, end, button, true);
        }

        private void CountTap(TapSlot slot, Vector2 start, Vector2 end, int id, bool isMouse)
        {
            if (slot == null)
                return;
            float now = Time.realtimeSinceStartup;
            if (slot.lastTime <= now - multiTapInterval || Vector2.Distance(start, slot.lastPosition) >= multiTapDistance)
            {
                slot.count = 1;
                slot.lastPosition = start;
                slot.lastTime = now;
                GestureManager.RaiseTap(new Tap(start, end, 1, id, isMouse));
                return;
            }
            slot.count += 1;
            slot.lastPosition = start;
            slot.lastTime = now;
            GestureManager.RaiseTap(new Tap(start, end, slot.count, id, isMouse));
            if (slot.count >= maxTapCount)
                slot.count = 0;
        }

        // A group's slot: one of its finger count near its centre, else a free one, else (five
        // sequences at once) the one whose last tap is oldest.
        public void HandleMultiFingerTap(int fingerCount, Vector2[] positions, int[] fingerIds)
        {
            Vector2 centre = GestureManager.Mean(positions);
            TapSlot slot = null;
            foreach (TapSlot s in multiFingerSlots)
                if (s != null && s.fingerCount == fingerCount && Vector2.Distance(s.lastPosition, centre) < multiTapDistance)
                {
                    slot = s;
                    break;
                }
            if (slot == null)
                foreach (TapSlot s in multiFingerSlots)
                    if (s != null && s.IsFree)
                    {
                        slot = s;
                        break;
                    }
            if (slot == null)
                foreach (TapSlot s in multiFingerSlots)
                    if (s != null && (slot == null || s.lastTime < slot.lastTime))
                        slot = s;
            if (slot == null)
                return;
            float now = Time.realtimeSinceStartup;
            if (slot.lastTime <= now - multiTapInterval)
                slot.count = 1;
            else
                slot.count += 1;
            slot.lastPosition = centre;
            slot.lastTime = now;
            slot.fingerCount = fingerCount;
            GestureManager.RaiseTap(new Tap(slot.count, fingerCount, positions, fingerIds));
            if (slot.count >= maxTapCount)
                slot.count = 0;
        }

        public void GroupNewTouch(Touch touch)
        {
            float now = Time.realtimeSinceStartup;
            foreach (FingerGroup group in fingerGroups)
            {
                if (now - group.startTime >= tapTime / 2f)
                    continue;
                bool near = true;
                foreach (int id in group.fingerIds)
                    if (Vector2.Distance(GestureManager.GetTouch(id).position, touch.position) > groupRadius)
                        near = false;
                if (near)
                {
                    group.fingerIds.Add(touch.fingerId);
                    group.positions.Add(touch.position);
                    return;
                }
            }
            FingerGroup opened = new FingerGroup(touch.fingerId, touch.position);
            fingerGroups.Add(opened);
            StartCoroutine(opened.Track(this));
        }

        private IEnumerator ExpireTapSlots()
        {
            while (true)
            {
                float now = Time.realtimeSinceStartup;
                Expire(mouseTapSlots, now, false);
                Expire(touchTapSlots, now, false);
                Expire(multiFingerSlots, now, true);
                yield return null;
            }
        }

        private void Expire(TapSlot[] slots, float now, bool groups)
        {
            foreach (TapSlot slot in slots)
            {
                if (slot == null || slot.count <= 0 || slot.lastTime + multiTapInterval >= now)
                    continue;
                slot.count = 0;
                slot.lastPosition = Vector2.zero;
                if (groups)
                    slot.fingerCount = 1;
            }
        }

        private IEnumerator PruneFingerGroups()
        {
            while (true)
            {
                fingerGroups.RemoveAll(g => g.finished);
                yield return null;
            }
        }
    }
}
