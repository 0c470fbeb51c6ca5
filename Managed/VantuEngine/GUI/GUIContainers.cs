using System;

namespace VantuEngine
{
    // Groups, scroll views and windows: clipped areas with their own origin, viewports onto larger
    // content, and movable areas whose contents a script function draws.
    public partial class GUI
    {
        // What a scroll view keeps between events, under its control ID.
        public class ScrollViewFrame
        {
            // The view's rectangle in the enclosing clip's coordinates.
            public Rect frameRect;
            // The visible part of the content before scrolling.
            public Rect shownRect;
            public Rect contentRect;
            // The latest offset this view asked for (wheel or reveal).
            public Vector2 pendingOffset;
            // The pending offset replaces the caller's at the next begin.
            public bool offsetPending;

            // A scroll request shorter than this (squared) is none.
            const float kNoScroll = 0.0001f;

            public void RevealRect(Rect position) { StepToward(position, float.PositiveInfinity); }

            public bool StepToward(Rect position, float maxDelta)
            {
                Vector2 v = OffsetToReveal(position);
                if (v.sqrMagnitude < kNoScroll)
                    return false;
                if (maxDelta == 0)
                    return true;
                if (v.magnitude > maxDelta)
                    v = v.normalized * maxDelta;
                pendingOffset += v;
                offsetPending = true;
                return true;
            }

            // The smallest scroll that brings the rectangle into view.
            public Vector2 OffsetToReveal(Rect position)
            {
                Rect visible = new Rect(shownRect.x + pendingOffset.x, shownRect.y + pendingOffset.y, shownRect.width,
                                        shownRect.height);
                float wider = position.width - shownRect.width;
                if (wider > 0)
                {
                    position.width -= wider;
                    position.x += wider * 0.5f;
                }
                float taller = position.height - shownRect.height;
                if (taller > 0)
                {
                    position.height -= taller;
                    position.y += taller * 0.5f;
                }
                Vector2 scroll = Vector2.zero;
                if (position.xMax > visible.xMax)
                    scroll.x = position.xMax - visible.xMax;
                else if (position.x < visible.x)
                    scroll.x = -(visible.x - position.x);
                if (position.yMax > visible.yMax)
                    scroll.y = position.yMax - visible.yMax;
                else if (position.y < visible.y)
                    scroll.y = -(visible.y - position.y);
                Rect content = new Rect(contentRect.x, contentRect.y, Mathf.Max(contentRect.width, shownRect.width),
                                        Mathf.Max(contentRect.height, shownRect.height));
                scroll.x = Mathf.Clamp(scroll.x, content.x - pendingOffset.x,
                                       content.xMax - shownRect.width - pendingOffset.x);
                scroll.y = Mathf.Clamp(scroll.y, content.y - pendingOffset.y,
                                       content.yMax - shownRect.height - pendingOffset.y);
                return scroll;
            }
        }

        // Wheel steps are this many pixels.
        const float kWheelScroll = 20;

        public static void BeginGroup(Rect position) { BeginGroup(position, GUIContent.none, GUIStyle.blank); }
        public static void BeginGroup(Rect position, string text) { BeginGroup(position, GUIContent.Scratch(text), GUIStyle.blank); }
        public static void BeginGroup(Rect position, Texture image) { BeginGroup(position, GUIContent.Scratch(image), GUIStyle.blank); }
        public static void BeginGroup(Rect position, GUIContent content) { BeginGroup(position, content, GUIStyle.blank); }
        public static void BeginGroup(Rect position, GUIStyle style) { BeginGroup(position, GUIContent.none, style); }
        public static void BeginGroup(Rect position, string text, GUIStyle style) { BeginGroup(position, GUIContent.Scratch(text), style); }
        public static void BeginGroup(Rect position, Texture image, GUIStyle style) { BeginGroup(position, GUIContent.Scratch(image), style); }

        public static void BeginGroup(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.RequireGUIScope();
            int id = GUIUtility.GetControlID(groupHint, FocusType.Inert);
            if (content != GUIContent.none || style != GUIStyle.blank)
            {
                if (Event.current.type == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (position.Contains(Event.current.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
        }

        public static void EndGroup() { GUIClip.Pop(); }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            GUISkin current = skin;
            return DoScrollView(position, scrollPosition, viewRect, false, false, current.hScrollbarStyle,
                                current.vScrollbarStyle, current.scrollViewStyle);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                              bool alwaysShowVertical)
        {
            GUISkin current = skin;
            return DoScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                current.hScrollbarStyle, current.vScrollbarStyle, current.scrollViewStyle);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, GUIStyle horizontalScrollbar,
                                              GUIStyle verticalScrollbar)
        {
            return DoScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar, verticalScrollbar,
                                skin.scrollViewStyle);
        }

        // No background is drawn behind the content.
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                              bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return DoScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                horizontalScrollbar, verticalScrollbar, null);
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                              bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                              GUIStyle background)
        {
            return DoScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                horizontalScrollbar, verticalScrollbar, background);
        }

        static void ReserveScrollbarIDs()
        {
            GUIUtility.GetControlID(sliderHint, FocusType.Inert);
            GUIUtility.GetControlID(repeatButtonHint, FocusType.Inert);
            GUIUtility.GetControlID(repeatButtonHint, FocusType.Inert);
        }

        internal static Vector2 DoScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                             bool alwaysShowVertical, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
                                             GUIStyle background)
        {
            GUIUtility.RequireGUIScope();
            int id = GUIUtility.GetControlID(scrollViewHint, FocusType.Inert);
            ScrollViewFrame state = (ScrollViewFrame)GUIUtility.StateObjectFor(typeof(ScrollViewFrame), id);
            if (state.offsetPending)
            {
                scrollPosition = state.pendingOffset;
                state.offsetPending = false;
            }
            state.frameRect = position;
            state.pendingOffset = scrollPosition;
            state.contentRect = viewRect;
            state.shownRect = new Rect(viewRect.x, viewRect.y, position.width, position.height);
            openScrollViews.Push(state);
            Rect clip = position;
            Event evt = Event.current;
            EventType type = evt.type;
            if (type == EventType.Layout)
            {
                // The IDs the two scrollbars take on other events, so that later IDs do not shift.
                ReserveScrollbarIDs();
                ReserveScrollbarIDs();
            }
            else if (type != EventType.Used)
            {
                bool needH = alwaysShowHorizontal, needV = alwaysShowVertical;
                float barHeight = horizontalScrollbar.fixedHeight + horizontalScrollbar.marginOffsets.top;
                if (needH || viewRect.width > clip.width)
                {
                    state.shownRect.height = position.height - horizontalScrollbar.fixedHeight + horizontalScrollbar.marginOffsets.top;
                    clip.height -= barHeight;
                    needH = true;
                }
                if (needV || viewRect.height > clip.height)
                {
                    state.shownRect.width = position.width - verticalScrollbar.fixedWidth + verticalScrollbar.marginOffsets.left;
                    clip.width -= verticalScrollbar.fixedWidth + verticalScrollbar.marginOffsets.left;
                    needV = true;
                    if (!needH && viewRect.width > clip.width)
                    {
                        state.shownRect.height = position.height - horizontalScrollbar.fixedHeight + horizontalScrollbar.marginOffsets.top;
                        clip.height -= barHeight;
                        needH = true;
                    }
                }
                if (type == EventType.Repaint && background != null && background != GUIStyle.blank)
                    background.Draw(position, position.Contains(evt.mousePosition), false, needH && needV, false);
                if (needH && horizontalScrollbar != GUIStyle.blank)
                {
                    scrollPosition.x = HorizontalScrollbar(new Rect(position.x, position.yMax - horizontalScrollbar.fixedHeight,
                                                                    clip.width, horizontalScrollbar.fixedHeight),
                                                           scrollPosition.x, clip.width, 0, viewRect.width, horizontalScrollbar);
                }
                else
                {
                    ReserveScrollbarIDs();
                    scrollPosition.x = horizontalScrollbar != GUIStyle.blank
                                           ? 0
                                           : Mathf.Clamp(scrollPosition.x, 0, Mathf.Max(viewRect.width - position.width, 0));
                }
                if (needV && verticalScrollbar != GUIStyle.blank)
                {
                    scrollPosition.y = VerticalScrollbar(new Rect(clip.xMax + verticalScrollbar.marginOffsets.left, clip.y,
                                                                  verticalScrollbar.fixedWidth, clip.height),
                                                         scrollPosition.y, clip.height, 0, viewRect.height, verticalScrollbar);
                }
                else
                {
                    ReserveScrollbarIDs();
                    scrollPosition.y = verticalScrollbar != GUIStyle.blank
                                           ? 0
                                           : Mathf.Clamp(scrollPosition.y, 0, Mathf.Max(viewRect.height - position.height, 0));
                }
            }
            GUIClip.Push(clip, new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x), Mathf.Round(-scrollPosition.y - viewRect.y)),
                         Vector2.zero, false);
            return scrollPosition;
        }

        public static void EndScrollView() { EndScrollView(true); }

        public static void EndScrollView(bool handleScrollWheel)
        {
            // A close without an open view is the caller's fault whether or not a GUI pass runs.
            ScrollViewFrame state = (ScrollViewFrame)openScrollViews.Peek();
            GUIUtility.RequireGUIScope();
            GUIClip.Pop();
            openScrollViews.Pop();
            Event evt = Event.current;
            if (handleScrollWheel && evt.type == EventType.ScrollWheel && state.frameRect.Contains(evt.mousePosition))
            {
                Vector2 delta = evt.delta;
                state.pendingOffset.x = Mathf.Clamp(state.pendingOffset.x + delta.x * kWheelScroll, 0,
                                                    state.contentRect.width - state.shownRect.width);
                state.pendingOffset.y = Mathf.Clamp(state.pendingOffset.y + delta.y * kWheelScroll, 0,
                                                    state.contentRect.height - state.shownRect.height);
                state.offsetPending = true;
                evt.Use();
            }
        }

        public static ScrollViewFrame InnermostScrollView()
        {
            return openScrollViews.Count > 0 ? (ScrollViewFrame)openScrollViews.Peek() : null;
        }

        public static void RevealRect(Rect position)
        {
            ScrollViewFrame top = InnermostScrollView();
            if (top != null)
                top.RevealRect(position);
        }

        public static bool StepToward(Rect position, float maxDelta)
        {
            ScrollViewFrame top = InnermostScrollView();
            return top != null && top.StepToward(position, maxDelta);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text)
        {
            return DoWindow(id, clientRect, func, GUIContent.Scratch(text), skin.windowStyle, skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image)
        {
            return DoWindow(id, clientRect, func, GUIContent.Scratch(image), skin.windowStyle, skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent content)
        {
            return DoWindow(id, clientRect, func, content, skin.windowStyle, skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, title, style, skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, GUIContent.Scratch(text), style, skin, true);
        }

        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, GUIContent.Scratch(image), style, skin, true);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text)
        {
            return DoModalWindow(id, clientRect, func, GUIContent.Scratch(text), skin.windowStyle, skin);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, Texture image)
        {
            return DoModalWindow(id, clientRect, func, GUIContent.Scratch(image), skin.windowStyle, skin);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content)
        {
            return DoModalWindow(id, clientRect, func, content, skin.windowStyle, skin);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style)
        {
            return DoModalWindow(id, clientRect, func, GUIContent.Scratch(text), style, skin);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style)
        {
            return DoModalWindow(id, clientRect, func, GUIContent.Scratch(image), style, skin);
        }

        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style)
        {
            return DoModalWindow(id, clientRect, func, content, style, skin);
        }

        public static Rect DoWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style,
                                      GUISkin skin, bool forceRectOnLayout)
        {
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, forceRectOnLayout);
        }

        public static Rect DoModalWindow(int id, Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style,
                                           GUISkin skin)
        {
            return INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, content, style, skin);
        }

        // Runs a window's function for the window runtime: the window's own layout tree and the
        // skin it was declared with.
        public static void CallWindowDelegate(WindowFunction func, int id, GUISkin _skin, int forceRect, float width,
                                                float height, GUIStyle style)
        {
            GUILayoutUtility.SelectCache(id, true);
            GUISkin kept = skin;
            if (Event.current.type == EventType.Layout)
            {
                GUILayoutHint[] hints = forceRect != 0 ? new[] { GUILayout.Width(width), GUILayout.Height(height) } : null;
                // A window declared without a style lays out as a blank one.
                GUILayoutUtility.BeginWindowLayout(id, style != null ? style : GUIStyle.blank, hints);
            }
            skin = _skin;
            func(id);
            if (Event.current.type == EventType.Layout)
                GUILayoutUtility.SolveLayout();
            skin = kept;
        }

        public static void DragWindow(Rect position) { INTERNAL_CALL_DragWindow(ref position); }
        public static void DragWindow() { DragWindow(new Rect(0, 0, 10000, 10000)); }

        public static void BeginWindows()
        {
            GUILayoutUtility.LayoutCache kept = new GUILayoutUtility.LayoutCache();
            kept.CopyFrom(GUILayoutUtility.activeCache);
            Matrix4x4 matrix = GUI.matrix;
            Internal_BeginWindows();
            GUI.matrix = matrix;
            GUILayoutUtility.activeCache.CopyFrom(kept);
        }

        public static void EndWindows()
        {
            GUILayoutUtility.LayoutCache kept = new GUILayoutUtility.LayoutCache();
            kept.CopyFrom(GUILayoutUtility.activeCache);
            Internal_EndWindows();
            GUILayoutUtility.activeCache.CopyFrom(kept);
        }
    }
}
