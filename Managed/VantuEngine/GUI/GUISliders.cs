using System;

namespace VantuEngine
{
    // The GUI's shared control state, boxes, repeat buttons, sliders and scrollbars.
    public partial class GUI
    {
        // Control-ID hints, one per kind of control, so that IDs stay apart across kinds.
        public static int boxHint = "Box".GetHashCode();
        public static int repeatButtonHint = "repeatButton".GetHashCode();
        public static int toggleHint = "Toggle".GetHashCode();
        public static int gridHint = "ButtonGrid".GetHashCode();
        public static int sliderHint = "Slider".GetHashCode();
        public static int groupHint = "BeginGroup".GetHashCode();
        public static int scrollViewHint = "scrollView".GetHashCode();

        // Value change per click of a scrollbar arrow button.
        public static float arrowStepSize = 10;
        // The scrollbar whose arrow button is held; 0 for none.
        public static int heldArrowScrollbar;
        public static int lastPressedTextField = -1;
        public static GenericStack openScrollViews = new GenericStack();
        static Rect s_TooltipArea;
        static DateTime s_NextRepeatTime = DateTime.Now;
        static int s_HeldTroughSide;

        public static Rect tooltipArea { get { return s_TooltipArea; } set { s_TooltipArea = value; } }
        // The earliest time of the next automatic repeat of a held arrow or trough.
        public static DateTime nextRepeatTime { get { return s_NextRepeatTime; } set { s_NextRepeatTime = value; } }
        // The side of the slider trough being held: -1, 0 or 1.
        public static int heldTroughSide { get { return s_HeldTroughSide; } set { s_HeldTroughSide = value; } }

        public static GUISkin currentSkin;

        // The skin the controls given no style draw with; setting none restores the default.
        public static GUISkin skin
        {
            get
            {
                GUIUtility.RequireGUIScope();
                return currentSkin;
            }
            set
            {
                GUIUtility.RequireGUIScope();
                if (!value)
                    value = GUIUtility.GetDefaultSkin();
                currentSkin = value;
                if (value)
                    value.Activate();
            }
        }

        const int kFirstRepeatMilliseconds = 250;
        const int kRepeatMilliseconds = 30;

        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIScope();
            int id = GUIUtility.GetControlID(boxHint, FocusType.Inert);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        // True while the button is held down with the pointer over it.
        public static bool DoRepeatButton(Rect position, GUIContent content, GUIStyle style, FocusType focusType)
        {
            GUIUtility.RequireGUIScope();
            int id = GUIUtility.GetControlID(repeatButtonHint, focusType, position);
            Event evt = Event.current;
            switch (evt.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(evt.mousePosition))
                {
                    GUIUtility.hotControl = id;
                    evt.Use();
                }
                return false;
            case EventType.MouseUp:
                if (GUIUtility.hotControl != id)
                    return false;
                GUIUtility.hotControl = 0;
                evt.Use();
                return position.Contains(evt.mousePosition);
            case EventType.Repaint:
                style.Draw(position, content, id);
                return id == GUIUtility.hotControl && position.Contains(evt.mousePosition);
            }
            return false;
        }

        // The names a scrollbar style's parts have in a skin: the style's name with these after it.
        const string kThumbSuffix = "thumb";
        const string kLeftButtonSuffix = "leftbutton";
        const string kRightButtonSuffix = "rightbutton";
        const string kUpButtonSuffix = "upbutton";
        const string kDownButtonSuffix = "downbutton";

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return HorizontalSlider(position, value, leftValue, rightValue, skin.hSliderStyle, skin.hSliderThumbStyle);
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return VerticalSlider(position, value, topValue, bottomValue, skin.vSliderStyle, skin.vSliderThumbStyle);
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue)
        {
            GUISkin current = skin;
            return ScrollbarCore(position, value, size, leftValue, rightValue, current.hScrollbarStyle,
                                 current.hScrollbarThumbStyle, current.hScrollbarLeftStyle, current.hScrollbarRightStyle, true);
        }

        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                                                GUIStyle style)
        {
            GUISkin current = skin;
            return ScrollbarCore(position, value, size, leftValue, rightValue, style, current.StyleNamed(style.name + kThumbSuffix),
                                 current.StyleNamed(style.name + kLeftButtonSuffix),
                                 current.StyleNamed(style.name + kRightButtonSuffix), true);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
        {
            GUISkin current = skin;
            return ScrollbarCore(position, value, size, topValue, bottomValue, current.vScrollbarStyle,
                                 current.vScrollbarThumbStyle, current.vScrollbarUpStyle, current.vScrollbarDownStyle, false);
        }

        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                                              GUIStyle style)
        {
            GUISkin current = skin;
            return ScrollbarCore(position, value, size, topValue, bottomValue, style, current.StyleNamed(style.name + kThumbSuffix),
                                 current.StyleNamed(style.name + kUpButtonSuffix),
                                 current.StyleNamed(style.name + kDownButtonSuffix), false);
        }

        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue, GUIStyle slider,
                                             GUIStyle thumb)
        {
            return Slider(position, value, 0, leftValue, rightValue, slider, thumb, true,
                          GUIUtility.GetControlID(sliderHint, FocusType.Clickable, position));
        }

        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue, GUIStyle slider,
                                           GUIStyle thumb)
        {
            return Slider(position, value, 0, topValue, bottomValue, slider, thumb, false,
                          GUIUtility.GetControlID(sliderHint, FocusType.Clickable, position));
        }

        public static float Slider(Rect position, float value, float size, float start, float end, GUIStyle slider,
                                   GUIStyle thumb, bool horiz, int id)
        {
            GUIUtility.RequireGUIScope();
            return new SliderHandler(position, value, size, start, end, slider, thumb, horiz, id).Handle();
        }

        // A trough and thumb between two arrow buttons that step the value and repeat while held.
        public static float ScrollbarCore(Rect position, float value, float size, float leftValue, float rightValue,
                                            GUIStyle slider, GUIStyle thumb, GUIStyle leftButton, GUIStyle rightButton,
                                            bool horiz)
        {
            GUIUtility.RequireGUIScope();
            int id = GUIUtility.GetControlID(sliderHint, FocusType.Inert, position);
            // A skin that holds no arrow style gives that arrow no room; its button still takes
            // its ID so that later controls keep theirs.
            if (leftButton == null)
                leftButton = GUIStyle.blank;
            if (rightButton == null)
                rightButton = GUIStyle.blank;
            Rect trough, minButton, maxButton;
            if (horiz)
            {
                trough = new Rect(position.x + leftButton.fixedWidth, position.y,
                                  position.width - leftButton.fixedWidth - rightButton.fixedWidth, position.height);
                minButton = new Rect(position.x, position.y, leftButton.fixedWidth, position.height);
                maxButton = new Rect(position.xMax - rightButton.fixedWidth, position.y, rightButton.fixedWidth, position.height);
            }
            else
            {
                trough = new Rect(position.x, position.y + leftButton.fixedHeight, position.width,
                                  position.height - leftButton.fixedHeight - rightButton.fixedHeight);
                minButton = new Rect(position.x, position.y, position.width, leftButton.fixedHeight);
                maxButton = new Rect(position.x, position.yMax - rightButton.fixedHeight, position.width, rightButton.fixedHeight);
            }
            value = Slider(trough, value, size, leftValue, rightValue, slider, thumb, horiz, id);
            bool wasMouseUp = Event.current.type == EventType.MouseUp;
            float step = arrowStepSize * (rightValue > leftValue ? 1 : -1);
            if (ArrowRepeat(id, minButton, leftButton))
                value -= step;
            if (ArrowRepeat(id, maxButton, rightButton))
                value += step;
            if (wasMouseUp && Event.current.type == EventType.Used)
                heldArrowScrollbar = 0;
            if (leftValue < rightValue)
                return Mathf.Clamp(value, leftValue, rightValue - size);
            return Mathf.Clamp(value, rightValue, leftValue - size);
        }

        public static bool ArrowRepeat(int scrollbarID, Rect rect, GUIStyle style)
        {
            bool changed = false;
            if (DoRepeatButton(rect, GUIContent.none, style, FocusType.Inert))
            {
                bool firstClick = heldArrowScrollbar != scrollbarID;
                heldArrowScrollbar = scrollbarID;
                DateTime now = DateTime.Now;
                if (firstClick)
                {
                    changed = true;
                    nextRepeatTime = now.AddMilliseconds(kFirstRepeatMilliseconds);
                }
                else if (now >= nextRepeatTime)
                {
                    changed = true;
                    nextRepeatTime = now.AddMilliseconds(kRepeatMilliseconds);
                }
                if (Event.current.type == EventType.Repaint)
                    InternalRepaintEditorWindow();
            }
            return changed;
        }
    }
}
