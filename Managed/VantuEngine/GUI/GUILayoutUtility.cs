using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // Records the layout tree of each GUI owner on its layout pass, solves it, and hands the
    // rectangles back, in the same order, on the owner's other passes.
    public static class GUILayoutUtility
    {
        // The tree of one owner (a script's GUI or a window).
        public sealed class LayoutCache
        {
            internal GUILayoutStack currentStack = new GUILayoutStack();
            internal GenericStack stackChain = new GenericStack();
            // Stacks solved on their own, outside the flow.
            internal GUILayoutStack freeStacks = new GUILayoutStack();

            internal LayoutCache() { stackChain.Push(currentStack); }

            internal void CopyFrom(LayoutCache other)
            {
                currentStack = other.currentStack;
                stackChain = other.stackChain;
                freeStacks = other.freeStacks;
            }
        }

        internal static Dictionary<int, LayoutCache> screenCaches = new Dictionary<int, LayoutCache>();
        internal static Dictionary<int, LayoutCache> windowCaches = new Dictionary<int, LayoutCache>();
        // The pass in progress works on this object; selecting a cache copies its references here.
        internal static LayoutCache activeCache = new LayoutCache();
        // What controls get while their nodes are being recorded.
        internal static Rect placeholderRect = new Rect(0, 0, 1, 1);
        static GUIStyle s_GapStyle;

        // The style that marks space nodes; it never stretches in width.
        public static GUIStyle gapStyle
        {
            get
            {
                if (s_GapStyle == null)
                    s_GapStyle = new GUIStyle();
                s_GapStyle.stretchWidth = false;
                return s_GapStyle;
            }
        }

        static EventType CurrentType() { return Event.current.type; }

        public static LayoutCache SelectCache(int id, bool forWindow)
        {
            Dictionary<int, LayoutCache> caches = forWindow ? windowCaches : screenCaches;
            LayoutCache cache;
            if (!caches.TryGetValue(id, out cache))
            {
                cache = new LayoutCache();
                caches[id] = cache;
            }
            activeCache.CopyFrom(cache);
            return cache;
        }

        static void StartTree(LayoutCache cache, GUILayoutStack top)
        {
            cache.currentStack = top;
            cache.stackChain.Clear();
            cache.stackChain.Push(top);
            cache.freeStacks = new GUILayoutStack();
            activeCache.CopyFrom(cache);
        }

        public static void BeginScreen(int ownerID)
        {
            LayoutCache cache = SelectCache(ownerID, false);
            if (CurrentType() == EventType.Layout)
                StartTree(cache, new GUILayoutStack());
            else
                activeCache.CopyFrom(cache);
        }

        public static void BeginWindowLayout(int windowID, GUIStyle style, GUILayoutHint[] hints)
        {
            LayoutCache cache = SelectCache(windowID, true);
            if (CurrentType() != EventType.Layout)
            {
                activeCache.CopyFrom(cache);
                return;
            }
            GUILayoutStack top = new GUILayoutStack();
            top.nodeStyle = style;
            top.windowIndex = windowID;
            if (hints != null)
                top.ApplyHints(hints);
            StartTree(cache, top);
        }

        static void SolveScreen(GUILayoutStack top, bool capped)
        {
            float screenWidth = Screen.width, screenHeight = Screen.height;
            top.MeasureWidth();
            top.PlaceHorizontally(0, capped ? Math.Min(screenWidth, top.widthMax) : screenWidth);
            top.MeasureHeight();
            top.PlaceVertically(0, capped ? Math.Min(screenHeight, top.heightMax) : screenHeight);
        }

        public static void SolveLayout()
        {
            GUILayoutStack top = activeCache.currentStack;
            if (top.windowIndex == -1)
                SolveScreen(top, true);
            else
                SolveStack(top);
            SolveFreeStacks(activeCache.freeStacks);
        }

        public static void SolveFullScreen()
        {
            SolveScreen(activeCache.currentStack, false);
            SolveFreeStacks(activeCache.freeStacks);
        }

        public static void SolveFreeStacks(GUILayoutStack holder)
        {
            foreach (GUILayoutNode child in holder.children)
                SolveStack((GUILayoutStack)child);
            holder.RewindCursor();
        }

        public static void SolveStack(GUILayoutStack stack)
        {
            if (!stack.windowRoot)
            {
                float keptMin = stack.widthMin, keptMax = stack.widthMax;
                stack.MeasureWidth();
                stack.PlaceHorizontally(stack.placed.x, Mathf.Clamp(stack.widthMax, keptMin, keptMax));
                keptMin = stack.heightMin;
                keptMax = stack.heightMax;
                stack.MeasureHeight();
                stack.PlaceVertically(stack.placed.y, Mathf.Clamp(stack.heightMax, keptMin, keptMax));
                return;
            }
            stack.MeasureWidth();
            Rect window = Internal_GetWindowRect(stack.windowIndex);
            stack.PlaceHorizontally(window.x, Mathf.Clamp(window.width, stack.widthMin, stack.widthMax));
            stack.MeasureHeight();
            stack.PlaceVertically(window.y, Mathf.Clamp(window.height, stack.heightMin, stack.heightMax));
            Internal_MoveWindow(stack.windowIndex, stack.placed);
        }

        public static GUILayoutStack NewStackOfType(Type type)
        {
            if (type == null || !typeof(GUILayoutStack).IsAssignableFrom(type))
                throw new ArgumentException("A layout group must derive from GUILayoutStack, not " + type + ".");
            return (GUILayoutStack)Activator.CreateInstance(type);
        }

        public static GUILayoutStack OpenStack(GUIStyle style, GUILayoutHint[] hints, Type type)
        {
            EventType current = CurrentType();
            GUILayoutStack stack;
            if (current == EventType.Layout || current == EventType.Used)
            {
                stack = NewStackOfType(type);
                stack.nodeStyle = style;
                if (hints != null)
                    stack.ApplyHints(hints);
                activeCache.currentStack.AppendChild(stack);
            }
            else
            {
                stack = activeCache.currentStack.NextChild() as GUILayoutStack;
                if (stack == null)
                    throw new ArgumentException("GUILayout: the control at this place was not a group in the layout pass " +
                                                "(event " + current + ").");
                stack.RewindCursor();
            }
            activeCache.stackChain.Push(stack);
            activeCache.currentStack = stack;
            return stack;
        }

        public static void CloseStack(string callerName)
        {
            CurrentType();
            activeCache.stackChain.Pop();
            activeCache.currentStack = (GUILayoutStack)activeCache.stackChain.Peek();
        }

        public static Rect ReserveRect(GUIContent content, GUIStyle style) { return ReserveRectCore(content, style, null); }
        public static Rect ReserveRect(GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            return ReserveRectCore(content, style, hints);
        }
        public static Rect ReserveRect(float width, float height, GUIStyle style, GUILayoutHint[] hints)
        {
            return ReserveRectCore(width, width, height, height, style, hints);
        }

        public static Rect ReserveRectCore(GUIContent content, GUIStyle style, GUILayoutHint[] hints)
        {
            GUIUtility.RequireGUIScope();
            EventType current = CurrentType();
            if (current == EventType.Layout)
            {
                if (style.heightFollowsWidth)
                {
                    activeCache.currentStack.AppendChild(new GUIWrapTextNode(style, content, hints));
                }
                else
                {
                    Vector2 size = style.CalcSize(content);
                    activeCache.currentStack.AppendChild(new GUILayoutNode(size.x, size.x, size.y, size.y, style, hints));
                }
                return placeholderRect;
            }
            if (current == EventType.Used)
                return placeholderRect;
            return activeCache.currentStack.NextChild().placed;
        }

        public static Rect ReserveRectCore(float widthMin, float widthMax, float heightMin, float heightMax,
                                             GUIStyle style, GUILayoutHint[] hints)
        {
            EventType current = CurrentType();
            if (current == EventType.Layout)
            {
                activeCache.currentStack.AppendChild(new GUILayoutNode(widthMin, widthMax, heightMin, heightMax, style, hints));
                return placeholderRect;
            }
            if (current == EventType.Used)
                return placeholderRect;
            return activeCache.currentStack.NextChild().placed;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Rect Internal_GetWindowRect(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
        public static void Internal_MoveWindow(int windowID, Rect r) { INTERNAL_CALL_Internal_MoveWindow(windowID, ref r); }
    }
}
