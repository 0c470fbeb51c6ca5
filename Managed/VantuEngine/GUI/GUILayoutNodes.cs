using System;
using System.Collections.Generic;
using System.Text;

namespace VantuEngine
{
    // One sizing request a script passes to an automatically laid out control.
    public class GUILayoutHint
    {
        public enum Kind
        {
            FixedWidth = 0,
            FixedHeight = 1,
            MinWidth = 2,
            MaxWidth = 3,
            MinHeight = 4,
            MaxHeight = 5,
            StretchWidth = 6,
            StretchHeight = 7,
            Spacing = 13,
        }

        public Kind kind;
        // A boxed float for the sizes, a boxed int for the stretch weights and the spacing.
        public object value;

        public GUILayoutHint(Kind kind, object value)
        {
            this.kind = kind;
            this.value = value;
        }
    }

    // A laid out control: its size limits, its stretch weights and the rectangle the solve gives it.
    public class GUILayoutNode
    {
        // The node's style, `nodeStyle`; named apart because C# cannot hold a field and a property of one name.
        GUIStyle m_NodeStyle;
        // A maximum of 0 means no maximum was given.
        public float widthMin, widthMax, heightMin, heightMax;
        public Rect placed;
        // 0 keeps the size within the limits; a stack sums its children's weights into its own.
        public int widthStretch, heightStretch;

        public static int dumpIndent;

        public GUILayoutNode(float widthMin, float widthMax, float heightMin, float heightMax, GUIStyle style)
        {
            placed = new Rect(0, 0, 0, 0);
            this.widthMin = widthMin;
            this.widthMax = widthMax;
            this.heightMin = heightMin;
            this.heightMax = heightMax;
            nodeStyle = style != null ? style : GUIStyle.blank;
        }

        public GUILayoutNode(float widthMin, float widthMax, float heightMin, float heightMax, GUIStyle style,
                             GUILayoutHint[] hints)
        {
            placed = new Rect(0, 0, 0, 0);
            this.widthMin = widthMin;
            this.widthMax = widthMax;
            this.heightMin = heightMin;
            this.heightMax = heightMax;
            nodeStyle = style != null ? style : GUIStyle.blank;
            ApplyHints(hints);
        }

        public GUIStyle nodeStyle
        {
            get { return m_NodeStyle; }
            set
            {
                m_NodeStyle = value;
                ApplyStyle(value);
            }
        }

        public override string ToString()
        {
            string styleName = m_NodeStyle != null ? m_NodeStyle.name : "NULL";
            return new string(' ', dumpIndent) + "{" + styleName + "} " + GetType().Name + " (" + placed.x + "," +
                   placed.y + ")-(" + (placed.x + placed.width) + "," + (placed.y + placed.height) + ") width " +
                   Limits(widthMin, widthMax, widthStretch) + " height " + Limits(heightMin, heightMax, heightStretch);
        }

        public virtual void ApplyHints(GUILayoutHint[] hints)
        {
            if (hints == null)
                return;
            foreach (GUILayoutHint hint in hints)
            {
                switch (hint.kind)
                {
                case GUILayoutHint.Kind.FixedWidth:
                    widthMin = widthMax = (float)hint.value;
                    widthStretch = 0;
                    break;
                case GUILayoutHint.Kind.FixedHeight:
                    heightMin = heightMax = (float)hint.value;
                    heightStretch = 0;
                    break;
                case GUILayoutHint.Kind.MinWidth:
                    widthMin = (float)hint.value;
                    if (widthMax < widthMin)
                        widthMax = widthMin;
                    break;
                case GUILayoutHint.Kind.MinHeight:
                    heightMin = (float)hint.value;
                    if (heightMax < heightMin)
                        heightMax = heightMin;
                    break;
                case GUILayoutHint.Kind.MaxWidth:
                    widthMax = (float)hint.value;
                    if (widthMin > widthMax)
                        widthMin = widthMax;
                    widthStretch = 0;
                    break;
                case GUILayoutHint.Kind.MaxHeight:
                    heightMax = (float)hint.value;
                    if (heightMin > heightMax)
                        heightMin = heightMax;
                    heightStretch = 0;
                    break;
                case GUILayoutHint.Kind.StretchWidth:
                    widthStretch = (int)hint.value;
                    break;
                case GUILayoutHint.Kind.StretchHeight:
                    heightStretch = (int)hint.value;
                    break;
                }
            }
            if (widthMax != 0 && widthMax < widthMin)
                widthMax = widthMin;
            if (heightMax != 0 && heightMax < heightMin)
                heightMax = heightMin;
        }

        public virtual void ApplyStyle(GUIStyle style)
        {
            widthStretch = style.fixedWidth == 0 && style.stretchWidth ? 1 : 0;
            heightStretch = style.fixedHeight == 0 && style.stretchHeight ? 1 : 0;
            m_NodeStyle = style;
        }

        public virtual void PlaceVertically(float y, float height)
        {
            placed.y = y;
            placed.height = height;
        }

        public virtual void PlaceHorizontally(float x, float width)
        {
            placed.x = x;
            placed.width = width;
        }

        public virtual void MeasureHeight() { }
        public virtual void MeasureWidth() { }

        public virtual RectOffset outerMargin { get { return m_NodeStyle.marginOffsets; } }

        internal static string Limits(float min, float max, int stretch)
        {
            return min + "-" + max + (stretch != 0 ? "+" : "");
        }
    }

    // A row or a column of laid out children.
    public class GUILayoutStack : GUILayoutNode
    {
        public List<GUILayoutNode> children = new List<GUILayoutNode>();
        // The stack's own outer margin: its style's, or the children's when the stack has no style.
        public RectOffset marginBox = new RectOffset();
        public bool vertical = true;
        public bool originAtZero;
        public float gap;
        public bool windowRoot;
        public int windowIndex = -1;
        public int cursorIndex;
        public int widthStretchSum = 100, heightStretchSum = 100;
        public bool heightHintGiven, widthHintGiven;
        public float childWidthMin = 100, childWidthMax = 100, childHeightMin = 100, childHeightMax = 100;

        public GUILayoutStack() : base(0, 0, 0, 0, GUIStyle.blank) { }

        public void AppendChild(GUILayoutNode child) { children.Add(child); }
        public void RewindCursor() { cursorIndex = 0; }

        // Replays the children in the order the layout pass recorded them.
        public GUILayoutNode NextChild()
        {
            if (cursorIndex < children.Count)
                return children[cursorIndex++];
            Event current = Event.current;
            throw new ArgumentException("Getting control " + cursorIndex + "'s position in a group with only " +
                                        children.Count + " controls when doing " +
                                        (current != null ? current.rawType.ToString() : "no event") +
                                        ": the layout pass recorded fewer controls than this pass asks for.");
        }

        public override RectOffset outerMargin { get { return marginBox; } }

        public override void ApplyHints(GUILayoutHint[] hints)
        {
            if (hints == null)
                return;
            base.ApplyHints(hints);
            foreach (GUILayoutHint hint in hints)
            {
                switch (hint.kind)
                {
                case GUILayoutHint.Kind.FixedWidth:
                case GUILayoutHint.Kind.MinWidth:
                case GUILayoutHint.Kind.MaxWidth:
                    widthHintGiven = true;
                    break;
                case GUILayoutHint.Kind.FixedHeight:
                case GUILayoutHint.Kind.MinHeight:
                case GUILayoutHint.Kind.MaxHeight:
                    heightHintGiven = true;
                    break;
                case GUILayoutHint.Kind.Spacing:
                    gap = (int)hint.value;
                    break;
                }
            }
        }

        public override void ApplyStyle(GUIStyle style)
        {
            base.ApplyStyle(style);
            RectOffset margin = style.marginOffsets;
            marginBox.left = margin.left;
            marginBox.right = margin.right;
            marginBox.top = margin.top;
            marginBox.bottom = margin.bottom;
        }

        static bool IsSpace(GUILayoutNode child) { return ReferenceEquals(child.nodeStyle, GUILayoutUtility.gapStyle); }

        public override void MeasureWidth()
        {
            GUIStyle style = nodeStyle;
            RectOffset padding = style.paddingOffsets;
            if (children.Count == 0)
            {
                widthMin = widthMax = padding.horizontal;
                return;
            }
            childWidthMin = childWidthMax = 0;
            widthStretchSum = 0;
            int left = 0, right = 0;
            bool first = true;
            if (vertical)
            {
                foreach (GUILayoutNode child in children)
                {
                    child.MeasureWidth();
                    RectOffset margin = child.outerMargin;
                    if (!IsSpace(child))
                    {
                        if (first)
                        {
                            left = margin.left;
                            right = margin.right;
                            first = false;
                        }
                        else
                        {
                            left = Math.Min(left, margin.left);
                            right = Math.Min(right, margin.right);
                        }
                        childWidthMin = Math.Max(child.widthMin + margin.horizontal, childWidthMin);
                        childWidthMax = Math.Max(child.widthMax + margin.horizontal, childWidthMax);
                    }
                    widthStretchSum += child.widthStretch;
                }
                childWidthMin -= left + right;
                childWidthMax -= left + right;
            }
            else
            {
                int lastMargin = 0;
                foreach (GUILayoutNode child in children)
                {
                    child.MeasureWidth();
                    RectOffset margin = child.outerMargin;
                    if (!IsSpace(child))
                    {
                        int between = first ? 0 : Math.Max(lastMargin, margin.left);
                        first = false;
                        childWidthMin += child.widthMin + gap + between;
                        childWidthMax += child.widthMax + gap + between;
                        lastMargin = margin.right;
                    }
                    else
                    {
                        childWidthMin += child.widthMin;
                        childWidthMax += child.widthMax;
                    }
                    widthStretchSum += child.widthStretch;
                }
                childWidthMin -= gap;
                childWidthMax -= gap;
                left = children[0].outerMargin.left;
                right = lastMargin;
            }
            float padLeft = 0, padRight = 0;
            if (style != GUIStyle.blank || heightHintGiven)
            {
                padLeft = Math.Max(padding.left, left);
                padRight = Math.Max(padding.right, right);
            }
            else
            {
                marginBox.left = left;
                marginBox.right = right;
            }
            widthMin = Math.Max(widthMin, childWidthMin + padLeft + padRight);
            if (widthMax == 0)
            {
                widthStretch += widthStretchSum + (style.stretchWidth ? 1 : 0);
                widthMax = childWidthMax + padLeft + padRight;
            }
            else
            {
                widthStretch = 0;
            }
            widthMax = Math.Max(widthMax, widthMin);
            if (style.fixedWidth != 0)
            {
                widthMin = widthMax = style.fixedWidth;
                widthStretch = 0;
            }
        }

        public override void MeasureHeight()
        {
            GUIStyle style = nodeStyle;
            RectOffset padding = style.paddingOffsets;
            if (children.Count == 0)
            {
                heightMin = heightMax = padding.vertical;
                return;
            }
            childHeightMin = childHeightMax = 0;
            heightStretchSum = 0;
            int top = 0, bottom = 0;
            bool first = true;
            if (!vertical)
            {
                foreach (GUILayoutNode child in children)
                {
                    child.MeasureHeight();
                    RectOffset margin = child.outerMargin;
                    if (!IsSpace(child))
                    {
                        if (first)
                        {
                            top = margin.top;
                            bottom = margin.bottom;
                            first = false;
                        }
                        else
                        {
                            top = Math.Min(top, margin.top);
                            bottom = Math.Min(bottom, margin.bottom);
                        }
                        childHeightMin = Math.Max(child.heightMin, childHeightMin);
                        childHeightMax = Math.Max(child.heightMax, childHeightMax);
                    }
                    heightStretchSum += child.heightStretch;
                }
            }
            else
            {
                int lastMargin = 0;
                foreach (GUILayoutNode child in children)
                {
                    child.MeasureHeight();
                    RectOffset margin = child.outerMargin;
                    if (!IsSpace(child))
                    {
                        int between = first ? 0 : Math.Max(lastMargin, margin.top);
                        first = false;
                        childHeightMin += child.heightMin + gap + between;
                        childHeightMax += child.heightMax + gap + between;
                        lastMargin = margin.bottom;
                    }
                    else
                    {
                        childHeightMin += child.heightMin;
                        childHeightMax += child.heightMax;
                    }
                    heightStretchSum += child.heightStretch;
                }
                childHeightMin -= gap;
                childHeightMax -= gap;
                top = children[0].outerMargin.top;
                bottom = lastMargin;
            }
            float padTop = 0, padBottom = 0;
            if (style != GUIStyle.blank || widthHintGiven)
            {
                padTop = Math.Max(padding.top, top);
                padBottom = Math.Max(padding.bottom, bottom);
            }
            else
            {
                marginBox.top = top;
                marginBox.bottom = bottom;
            }
            heightMin = Math.Max(heightMin, childHeightMin + padTop + padBottom);
            if (heightMax == 0)
            {
                heightStretch += heightStretchSum + (style.stretchHeight ? 1 : 0);
                heightMax = childHeightMax + padTop + padBottom;
            }
            else
            {
                heightStretch = 0;
            }
            heightMax = Math.Max(heightMax, heightMin);
            if (style.fixedHeight != 0)
            {
                heightMin = heightMax = style.fixedHeight;
                heightStretch = 0;
            }
        }

        // Across the stack's axis every child takes the full size, less the larger of its margin
        // and the padding (or, without a style, the stack's own margin given back).
        void PlaceAcross(bool horizontal, float start, float size)
        {
            GUIStyle style = nodeStyle;
            RectOffset padding = style.paddingOffsets;
            bool blank = style == GUIStyle.blank;
            RectOffset own = outerMargin;
            float start0 = start - (horizontal ? own.left : own.top);
            float size0 = size + (horizontal ? own.horizontal : own.vertical);
            foreach (GUILayoutNode child in children)
            {
                RectOffset margin = child.outerMargin;
                float lead = horizontal ? margin.left : margin.top;
                float trail = horizontal ? margin.right : margin.bottom;
                float at, given;
                if (!blank)
                {
                    lead = Math.Max(lead, horizontal ? padding.left : padding.top);
                    trail = Math.Max(trail, horizontal ? padding.right : padding.bottom);
                    at = start + lead;
                    given = size - trail - lead;
                }
                else
                {
                    at = start0 + lead;
                    given = size0 - lead - trail;
                }
                if (horizontal)
                {
                    if (child.widthStretch == 0)
                        given = Mathf.Clamp(given, child.widthMin, child.widthMax);
                    child.PlaceHorizontally(at, given);
                }
                else
                {
                    if (child.heightStretch == 0)
                        given = Mathf.Clamp(given, child.heightMin, child.heightMax);
                    child.PlaceVertically(at, given);
                }
            }
        }

        // Along the stack's axis the children share the size: between their minimum and maximum
        // by one common fraction, then what is left by their stretch weights.
        void PlaceAlong(bool horizontal, float start, float size)
        {
            GUIStyle style = nodeStyle;
            if (style != GUIStyle.blank)
            {
                RectOffset padding = style.paddingOffsets;
                float padLead = horizontal ? padding.left : padding.top;
                float padTrail = horizontal ? padding.right : padding.bottom;
                if (children.Count != 0)
                {
                    RectOffset firstMargin = children[0].outerMargin;
                    RectOffset lastMargin = children[children.Count - 1].outerMargin;
                    padLead = Math.Max(padLead, horizontal ? firstMargin.left : firstMargin.top);
                    padTrail = Math.Max(padTrail, horizontal ? lastMargin.right : lastMargin.bottom);
                }
                start += padLead;
                size -= padLead + padTrail;
            }
            float childMin = horizontal ? childWidthMin : childHeightMin;
            float childMax = horizontal ? childWidthMax : childHeightMax;
            int stretchSum = horizontal ? widthStretchSum : heightStretchSum;
            float avail = size - gap * (children.Count - 1);
            float t = 0;
            if (childMin != childMax)
                t = Mathf.Clamp((avail - childMin) / (childMax - childMin), 0, 1);
            float perStretch = 0;
            if (avail > childMax && stretchSum > 0)
                perStretch = (avail - childMax) / stretchSum;
            float at = start;
            int previousMargin = 0;
            bool first = true;
            foreach (GUILayoutNode child in children)
            {
                float given = horizontal ? Mathf.Lerp(child.widthMin, child.widthMax, t) + perStretch * child.widthStretch
                                         : Mathf.Lerp(child.heightMin, child.heightMax, t) + perStretch * child.heightStretch;
                if (!IsSpace(child))
                {
                    RectOffset margin = child.outerMargin;
                    int lead = first ? 0 : (horizontal ? margin.left : margin.top);
                    first = false;
                    at += Math.Max(lead, previousMargin);
                    previousMargin = horizontal ? margin.right : margin.bottom;
                }
                if (horizontal)
                    child.PlaceHorizontally(Mathf.Round(at), Mathf.Round(given));
                else
                    child.PlaceVertically(Mathf.Round(at), Mathf.Round(given));
                at += given + gap;
            }
        }

        public override void PlaceHorizontally(float x, float width)
        {
            base.PlaceHorizontally(x, width);
            if (originAtZero)
                x = 0;
            if (vertical)
                PlaceAcross(true, x, width);
            else
                PlaceAlong(true, x, width);
        }

        public override void PlaceVertically(float y, float height)
        {
            base.PlaceVertically(y, height);
            if (children.Count == 0)
                return;
            if (originAtZero)
                y = 0;
            if (vertical)
                PlaceAlong(false, y, height);
            else
                PlaceAcross(false, y, height);
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.Append(base.ToString());
            text.Append(" children height ").Append(childHeightMin).Append(" {\n");
            dumpIndent += 4;
            foreach (GUILayoutNode child in children)
                text.Append(child.ToString()).Append('\n');
            dumpIndent -= 4;
            text.Append(new string(' ', dumpIndent)).Append('}');
            return text.ToString();
        }
    }

    // A stack whose content may be larger than the room it gets: it measures small and remembers
    // the content's own size and whether scrollbars are needed.
    public class GUIScrollStack : GUILayoutStack
    {
        public GUIStyle horizontalBarStyle, verticalBarStyle;
        public float calcWidthMin, calcWidthMax, calcHeightMin, calcHeightMax;
        public float clientWidth, clientHeight;
        public bool allowHorizontalScroll, allowVerticalScroll, needsHorizontalBar, needsVerticalBar;

        // The smallest size a scrolling stack asks for when its content may scroll.
        const float kScrolledMinimum = 32;

        public GUIScrollStack()
        {
            allowHorizontalScroll = true;
            allowVerticalScroll = true;
        }

        // A bar the caller gave no style takes no room.
        static float BarWidth(GUIStyle bar) { return bar != null ? bar.fixedWidth + bar.marginOffsets.left : 0; }
        static float BarHeight(GUIStyle bar) { return bar != null ? bar.fixedHeight + bar.marginOffsets.top : 0; }

        public override void MeasureWidth()
        {
            float keptMin = widthMin, keptMax = widthMax;
            if (allowHorizontalScroll)
                widthMin = widthMax = 0;
            base.MeasureWidth();
            calcWidthMin = widthMin;
            calcWidthMax = widthMax;
            if (allowHorizontalScroll)
            {
                if (widthMin > kScrolledMinimum)
                    widthMin = kScrolledMinimum;
                if (keptMin != 0)
                    widthMin = keptMin;
                if (keptMax != 0)
                {
                    widthMax = keptMax;
                    widthStretch = 0;
                }
            }
        }

        public override void MeasureHeight()
        {
            float keptMin = heightMin, keptMax = heightMax;
            if (allowVerticalScroll)
                heightMin = heightMax = 0;
            base.MeasureHeight();
            calcHeightMin = heightMin;
            calcHeightMax = heightMax;
            if (needsHorizontalBar)
            {
                heightMin += BarHeight(horizontalBarStyle);
                heightMax += BarHeight(horizontalBarStyle);
            }
            if (allowVerticalScroll)
            {
                if (heightMin > kScrolledMinimum)
                    heightMin = kScrolledMinimum;
                if (keptMin != 0)
                    heightMin = keptMin;
                if (keptMax != 0)
                {
                    heightMax = keptMax;
                    heightStretch = 0;
                }
            }
        }

        public override void PlaceHorizontally(float x, float width)
        {
            float client = width;
            if (needsVerticalBar)
                client -= BarWidth(verticalBarStyle);
            if (allowHorizontalScroll && client < calcWidthMin)
            {
                needsHorizontalBar = true;
                widthMin = calcWidthMin;
                widthMax = calcWidthMax;
                base.PlaceHorizontally(x, calcWidthMin);
                placed.width = width;
                clientWidth = calcWidthMin;
            }
            else
            {
                needsHorizontalBar = false;
                if (allowHorizontalScroll)
                {
                    widthMin = calcWidthMin;
                    widthMax = calcWidthMax;
                }
                base.PlaceHorizontally(x, client);
                placed.width = width;
                clientWidth = client;
            }
        }

        public override void PlaceVertically(float y, float height)
        {
            float client = height;
            if (needsHorizontalBar)
                client -= BarHeight(horizontalBarStyle);
            if (allowVerticalScroll && client < calcHeightMin)
            {
                if (!needsHorizontalBar && !needsVerticalBar)
                {
                    // The vertical bar takes width from the content: lay the width out again for
                    // what is left, and measure the heights that follow from it.
                    clientWidth = Math.Max(placed.width - BarWidth(verticalBarStyle), calcWidthMin);
                    float keptWidth = placed.width;
                    PlaceHorizontally(placed.x, clientWidth);
                    MeasureHeight();
                    placed.width = keptWidth;
                }
                float keptMin = heightMin, keptMax = heightMax;
                heightMin = calcHeightMin;
                heightMax = calcHeightMax;
                base.PlaceVertically(y, calcHeightMin);
                heightMin = keptMin;
                heightMax = keptMax;
                placed.height = height;
                clientHeight = calcHeightMin;
            }
            else
            {
                if (allowVerticalScroll)
                {
                    heightMin = calcHeightMin;
                    heightMax = calcHeightMax;
                }
                base.PlaceVertically(y, client);
                placed.height = height;
                clientHeight = client;
            }
        }
    }

    // A control whose height depends on the width it gets (word-wrapped text).
    public class GUIWrapTextNode : GUILayoutNode
    {
        public GUIContent wrapContent;
        public float hintHeightMin, hintHeightMax;

        public GUIWrapTextNode(GUIStyle style, GUIContent content, GUILayoutHint[] hints) : base(0, 0, 0, 0, style)
        {
            wrapContent = new GUIContent(content);
            base.ApplyHints(hints);
            hintHeightMin = heightMin;
            hintHeightMax = heightMax;
        }

        public override void MeasureWidth()
        {
            if (widthMin != 0 && widthMax != 0)
                return;
            float min, max;
            nodeStyle.CalcMinMaxWidth(wrapContent, out min, out max);
            if (widthMin == 0)
                widthMin = min;
            if (widthMax == 0)
                widthMax = max;
        }

        public override void MeasureHeight()
        {
            if (hintHeightMin != 0 && hintHeightMax != 0)
                return;
            float height = nodeStyle.CalcHeight(wrapContent, placed.width);
            heightMin = hintHeightMin != 0 ? hintHeightMin : height;
            heightMax = hintHeightMax != 0 ? hintHeightMax : height;
        }
    }
}
