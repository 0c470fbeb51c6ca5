using System;

namespace VantuEngine
{
    // What a slider remembers between events while its thumb is dragged.
    public class SliderDragState
    {
        // Mouse position along the axis, relative to the control, when the drag began.
        public float dragStartPos;
        public float dragStartValue;
        public bool isDragging;
    }

    // The value logic of a slider or a scroll bar's trough and thumb for one call: capture on a
    // press, drag, paging with repeat while held, release, and drawing.
    public struct SliderHandler
    {
        readonly Rect position;
        readonly float currentValue;
        // The thumb's extent in value units.
        readonly float size;
        // The values at the two ends; start may exceed end (a reversed control).
        readonly float start;
        readonly float end;
        readonly GUIStyle slider;
        readonly GUIStyle thumb;
        readonly bool horiz;
        readonly int id;

        // The thumb is hit within at least this many pixels each way, however thin it is drawn.
        const float kMinimumThumbHit = 12;
        const float kPageStep = 0.9f;
        const int kFirstRepeatMilliseconds = 250;
        const int kRepeatMilliseconds = 30;

        public SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle slider,
                             GUIStyle thumb, bool horiz, int id)
        {
            this.position = position;
            this.currentValue = currentValue;
            this.size = size;
            this.start = start;
            this.end = end;
            this.slider = slider;
            this.thumb = thumb;
            this.horiz = horiz;
            this.id = id;
        }

        public float Handle()
        {
            if (slider == null || thumb == null)
                return currentValue;
            switch (CurrentEventType())
            {
            case EventType.MouseDown:
                return OnMouseDown();
            case EventType.MouseDrag:
                return OnMouseDrag();
            case EventType.MouseUp:
                return OnMouseUp();
            case EventType.Repaint:
                return OnRepaint();
            }
            return currentValue;
        }

        public float OnMouseDown()
        {
            if (!position.Contains(CurrentEvent().mousePosition) || IsEmptySlider())
                return currentValue;
            GUIUtility.hotControl = id;
            CurrentEvent().Use();
            if (ThumbSelectionRect().Contains(CurrentEvent().mousePosition))
            {
                StartDraggingWithValue(ClampedCurrentValue());
                return currentValue;
            }
            GUI.changed = true;
            if (SupportsPageMovements())
            {
                SliderState().isDragging = false;
                GUI.nextRepeatTime = DateTime.Now.AddMilliseconds(kFirstRepeatMilliseconds);
                GUI.heldTroughSide = CurrentScrollTroughSide();
                return PageMovementValue();
            }
            float value = ValueForCurrentMousePosition();
            StartDraggingWithValue(value);
            return Clamp(value);
        }

        public float OnMouseDrag()
        {
            if (GUIUtility.hotControl != id)
                return currentValue;
            SliderDragState state = SliderState();
            if (!state.isDragging)
                return currentValue;
            GUI.changed = true;
            CurrentEvent().Use();
            return Clamp(state.dragStartValue + (MousePosition() - state.dragStartPos) / PixelsPerValue());
        }

        public float OnMouseUp()
        {
            if (GUIUtility.hotControl == id)
            {
                CurrentEvent().Use();
                GUIUtility.hotControl = 0;
            }
            return currentValue;
        }

        public float OnRepaint()
        {
            slider.Draw(position, GUIContent.none, id);
            thumb.Draw(ThumbRect(), GUIContent.none, id);
            if (GUIUtility.hotControl != id || !position.Contains(CurrentEvent().mousePosition) || IsEmptySlider())
                return currentValue;
            if (ThumbRect().Contains(CurrentEvent().mousePosition))
            {
                // Paging has reached the mouse.
                if (GUI.heldTroughSide != 0)
                    GUIUtility.hotControl = 0;
                return currentValue;
            }
            GUI.InternalRepaintEditorWindow();
            DateTime now = DateTime.Now;
            if (now < GUI.nextRepeatTime)
                return currentValue;
            if (CurrentScrollTroughSide() != GUI.heldTroughSide)
                return currentValue;
            GUI.nextRepeatTime = now.AddMilliseconds(kRepeatMilliseconds);
            if (SupportsPageMovements())
            {
                SliderState().isDragging = false;
                GUI.changed = true;
                return PageMovementValue();
            }
            return ClampedCurrentValue();
        }

        public EventType CurrentEventType() { return CurrentEvent().GetTypeForControl(id); }
        public Event CurrentEvent() { return Event.current; }

        public int CurrentScrollTroughSide()
        {
            Vector2 mouse = CurrentEvent().mousePosition;
            Rect thumbRect = ThumbRect();
            float along = horiz ? mouse.x : mouse.y;
            float thumbAt = horiz ? thumbRect.x : thumbRect.y;
            return along > thumbAt ? 1 : -1;
        }

        public bool IsEmptySlider() { return start == end; }
        public bool SupportsPageMovements() { return size != 0 && GUI.usePageScrollbars; }

        public float PageMovementValue()
        {
            float sign = start > end ? -1 : 1;
            float value = MousePosition() > PageUpMovementBound() ? currentValue + size * sign * kPageStep
                                                                  : currentValue - size * sign * kPageStep;
            return Clamp(value);
        }

        public float PageUpMovementBound()
        {
            Rect thumbRect = ThumbRect();
            return horiz ? thumbRect.xMax - position.x : thumbRect.yMax - position.y;
        }

        public float ValueForCurrentMousePosition()
        {
            Rect thumbRect = ThumbRect();
            float thumbExtent = horiz ? thumbRect.width : thumbRect.height;
            return (MousePosition() - thumbExtent * 0.5f) / PixelsPerValue() + start - size * 0.5f;
        }

        public float Clamp(float value) { return Mathf.Clamp(value, MinValue(), MaxValue()); }
        public float ClampedCurrentValue() { return Clamp(currentValue); }
        public float MinValue() { return Mathf.Min(start, end); }
        public float MaxValue() { return Mathf.Max(start, end) - size; }

        public Rect ThumbSelectionRect()
        {
            Rect rect = ThumbRect();
            if (rect.width < kMinimumThumbHit)
            {
                rect.x -= (kMinimumThumbHit - rect.width) / 2;
                rect.width = kMinimumThumbHit;
            }
            if (rect.height < kMinimumThumbHit)
            {
                rect.y -= (kMinimumThumbHit - rect.height) / 2;
                rect.height = kMinimumThumbHit;
            }
            return rect;
        }

        public void StartDraggingWithValue(float value)
        {
            SliderDragState state = SliderState();
            state.dragStartPos = MousePosition();
            state.dragStartValue = value;
            state.isDragging = true;
        }

        public SliderDragState SliderState() { return (SliderDragState)GUIUtility.StateObjectFor(typeof(SliderDragState), id); }

        public Rect ThumbRect() { return horiz ? HorizontalThumbRect() : VerticalThumbRect(); }

        Rect VerticalThumbRect()
        {
            float vpp = PixelsPerValue();
            RectOffset pad = slider.paddingOffsets;
            if (start < end)
                return new Rect(position.x + pad.left, (ClampedCurrentValue() - start) * vpp + position.y + pad.top,
                                position.width - pad.horizontal, size * vpp + ThumbSize());
            return new Rect(position.x + pad.left, (ClampedCurrentValue() + size - start) * vpp + position.y + pad.top,
                            position.width - pad.horizontal, size * -vpp + ThumbSize());
        }

        Rect HorizontalThumbRect()
        {
            float vpp = PixelsPerValue();
            RectOffset pad = slider.paddingOffsets;
            if (start < end)
                return new Rect((ClampedCurrentValue() - start) * vpp + position.x + pad.left, position.y + pad.top,
                                size * vpp + ThumbSize(), position.height - pad.vertical);
            return new Rect((ClampedCurrentValue() + size - start) * vpp + position.x + pad.left, position.y,
                            size * -vpp + ThumbSize(), position.height);
        }

        public float MousePosition()
        {
            Vector2 mouse = CurrentEvent().mousePosition;
            return horiz ? mouse.x - position.x : mouse.y - position.y;
        }

        public float PixelsPerValue()
        {
            if (horiz)
                return (position.width - slider.paddingOffsets.horizontal - ThumbSize()) / (end - start);
            return (position.height - slider.paddingOffsets.vertical - ThumbSize()) / (end - start);
        }

        public float ThumbSize()
        {
            if (horiz)
                return thumb.fixedWidth != 0 ? thumb.fixedWidth : thumb.paddingOffsets.horizontal;
            return thumb.fixedHeight != 0 ? thumb.fixedHeight : thumb.paddingOffsets.vertical;
        }
    }
}
