using System;

namespace VantuEngine
{
    // How a texture fills a rectangle of another shape.
    public enum TextureFit
    {
        StretchFill = 0,
        CropFill = 1,
        FitInside = 2,
    }

    // Toolbars and selection grids (rows of buttons of which one is selected) and texture drawing.
    public partial class GUI
    {
        // The names of a toolbar style's end and middle buttons in a skin: the style's name with these after it.
        const string kFirstSuffix = "left";
        const string kMidSuffix = "mid";
        const string kLastSuffix = "right";

        public static int Toolbar(Rect position, int selected, string[] texts)
        {
            return Toolbar(position, selected, GUIContent.Scratch(texts), SkinStyle(s => s.buttonStyle));
        }

        public static int Toolbar(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            GUIStyle first, mid, last;
            PickGridStyles(ref style, out first, out mid, out last, kFirstSuffix, kMidSuffix, kLastSuffix);
            return DoGrid(position, selected, contents, contents.Length, style, first, mid, last);
        }

        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount)
        {
            return SelectionGrid(position, selected, GUIContent.Scratch(texts), xCount, null);
        }

        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style)
        {
            if (style == null)
                style = SkinStyle(s => s.buttonStyle);
            return DoGrid(position, selected, contents, xCount, style, style, style, style);
        }

        public static void PickGridStyles(ref GUIStyle style, out GUIStyle first, out GUIStyle mid, out GUIStyle last,
                                   string firstSuffix, string midSuffix, string lastSuffix)
        {
            GUISkin current = skin;
            if (style == null)
                style = SkinStyle(s => s.buttonStyle);
            // Without a skin there are no end or middle variants.
            if (!current)
            {
                first = mid = last = style;
                return;
            }
            string name = style.name;
            mid = current.LookUpStyle(name + midSuffix);
            if (mid == null)
                mid = style;
            first = current.LookUpStyle(name + firstSuffix);
            if (first == null)
                first = mid;
            last = current.LookUpStyle(name + lastSuffix);
            if (last == null)
                last = mid;
        }

        public static int RowMarginTotal(int xCount, GUIStyle style, GUIStyle first, GUIStyle mid, GUIStyle last)
        {
            if (xCount < 2)
                return 0;
            if (xCount == 2)
                return Math.Max(first.marginOffsets.right, last.marginOffsets.left);
            int inner = Math.Max(mid.marginOffsets.left, mid.marginOffsets.right);
            return Math.Max(first.marginOffsets.right, mid.marginOffsets.left) +
                   Math.Max(mid.marginOffsets.right, last.marginOffsets.left) + (xCount - 3) * inner;
        }

        static GUIStyle GridStyle(int i, int count, GUIStyle style, GUIStyle first, GUIStyle mid, GUIStyle last)
        {
            if (count == 1)
                return style;
            if (i == 0)
                return first;
            if (i == count - 1)
                return last;
            return mid;
        }

        public static int DoGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style,
                                   GUIStyle first, GUIStyle mid, GUIStyle last)
        {
            GUIUtility.RequireGUIScope();
            int count = contents.Length;
            if (count == 0)
                return selected;
            if (xCount <= 0)
            {
                Debug.LogWarning("You are trying to create a SelectionGrid with zero or less elements to be displayed in the horizontal direction. Set xCount to a positive value.");
                return selected;
            }
            int id = GUIUtility.GetControlID(gridHint, FocusType.Clickable, position);
            int rows = count / xCount + (count % xCount != 0 ? 1 : 0);
            float totalH = RowMarginTotal(xCount, style, first, mid, last);
            float totalV = (rows - 1) * Math.Max(style.marginOffsets.top, style.marginOffsets.bottom);
            float elemWidth = (position.width - totalH) / xCount;
            float elemHeight = (position.height - totalV) / rows;
            if (style.fixedWidth != 0)
                elemWidth = style.fixedWidth;
            if (style.fixedHeight != 0)
                elemHeight = style.fixedHeight;
            Event evt = Event.current;
            switch (evt.GetTypeForControl(id))
            {
            case EventType.MouseDown:
                if (position.Contains(evt.mousePosition))
                {
                    Rect[] rects = GridButtonRects(position, count, xCount, elemWidth, elemHeight, style, first, mid, last, false);
                    if (GridIndexAt(rects, evt.mousePosition, true) != -1)
                    {
                        GUIUtility.hotControl = id;
                        evt.Use();
                    }
                }
                return selected;
            case EventType.MouseDrag:
                if (GUIUtility.hotControl == id)
                    evt.Use();
                return selected;
            case EventType.MouseUp:
                if (GUIUtility.hotControl != id)
                    return selected;
                GUIUtility.hotControl = 0;
                evt.Use();
                changed = true;
                return GridIndexAt(GridButtonRects(position, count, xCount, elemWidth, elemHeight, style, first, mid, last, false),
                                   evt.mousePosition, true);
            case EventType.Repaint:
                RepaintGrid(position, selected, contents, xCount, elemWidth, elemHeight, style, first, mid, last, id);
                return selected;
            }
            return selected;
        }

        static void RepaintGrid(Rect position, int selected, GUIContent[] contents, int xCount, float elemWidth,
                                float elemHeight, GUIStyle style, GUIStyle first, GUIStyle mid, GUIStyle last, int id)
        {
            int count = contents.Length;
            GUIClip.Push(position, Vector2.zero, Vector2.zero, false);
            Rect local = new Rect(0, 0, position.width, position.height);
            Vector2 mouse = Event.current.mousePosition;
            Rect[] rects = GridButtonRects(local, count, xCount, elemWidth, elemHeight, style, first, mid, last, false);
            int hot = GUIUtility.hotControl;
            int hover = GridIndexAt(rects, mouse, id == hot);
            if (local.Contains(mouse))
                GUIUtility.mouseUsed = true;
            bool isEnabled = enabled;
            for (int i = 0; i < count; i++)
            {
                if (i == selected)
                    continue;
                bool isHover = i == hover && (isEnabled || hot == id) && (hot == id || hot == 0);
                GridStyle(i, count, style, first, mid, last).Draw(rects[i], contents[i], isHover, hot == id && isEnabled, false, false);
            }
            if (selected >= 0 && selected < count)
            {
                bool isHover = selected == hover && (isEnabled || hot == id) && (hot == id || hot == 0);
                GridStyle(selected, count, style, first, mid, last).Draw(rects[selected], contents[selected], isHover, hot == id, true, false);
            }
            if (hover >= 0)
                tooltip = contents[hover].tooltip;
            GUIClip.Pop();
        }

        public static Rect[] GridButtonRects(Rect position, int count, int xCount, float elemWidth, float elemHeight, GUIStyle style,
                                      GUIStyle first, GUIStyle mid, GUIStyle last, bool addBorders)
        {
            Rect[] rects = new Rect[count];
            float x = position.x, y = position.y;
            int column = 0;
            GUIStyle current = count == 1 ? style : first;
            for (int i = 0; i < count; i++)
            {
                Rect rect = new Rect(x, y, elemWidth, elemHeight);
                if (addBorders)
                    rect = current.marginOffsets.Add(rect);
                rect.width = Mathf.Round(rect.x + rect.width) - Mathf.Round(rect.x);
                rect.x = Mathf.Round(rect.x);
                rects[i] = rect;
                GUIStyle next = i == count - 2 ? last : mid;
                x += elemWidth + Math.Max(current.marginOffsets.right, next.marginOffsets.left);
                current = next;
                column++;
                if (column >= xCount)
                {
                    column = 0;
                    y += elemHeight + Math.Max(style.marginOffsets.top, style.marginOffsets.bottom);
                    x = position.x;
                }
            }
            return rects;
        }

        // The button under the mouse; with findNearest, the nearest one when none is.
        public static int GridIndexAt(Rect[] rects, Vector2 mouse, bool findNearest)
        {
            for (int i = 0; i < rects.Length; i++)
            {
                if (rects[i].Contains(mouse))
                    return i;
            }
            if (!findNearest)
                return -1;
            float best = 10000000;
            int nearest = -1;
            for (int i = 0; i < rects.Length; i++)
            {
                Rect r = rects[i];
                Vector2 clamped = new Vector2(Mathf.Clamp(mouse.x, r.xMin, r.xMax), Mathf.Clamp(mouse.y, r.yMin, r.yMax));
                float distance = (clamped - mouse).sqrMagnitude;
                if (distance < best)
                {
                    best = distance;
                    nearest = i;
                }
            }
            return nearest;
        }

        public static void DrawTexture(Rect position, Texture image) { DrawTexture(position, image, TextureFit.StretchFill, true, 0); }

        public static void DrawTexture(Rect position, Texture image, TextureFit scaleMode, bool alphaBlend, float imageAspect)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            if (!image)
            {
                Debug.LogWarning("no texture passed to GUI.DrawTexture");
                return;
            }
            if (imageAspect == 0)
                imageAspect = (float)image.width / (float)image.height;
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            arguments.texture = image;
            arguments.color = color;
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            if (!FitTextureRects(position, scaleMode, imageAspect, ref arguments.screenRect, ref arguments.sourceRect))
                return;
            Graphics.DrawTexture(ref arguments);
        }

        public static void DrawTextureRegion(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            arguments.screenRect = position;
            arguments.texture = image;
            arguments.sourceRect = texCoords;
            arguments.color = color;
            arguments.mat = alphaBlend ? blendMaterial : blitMaterial;
            Graphics.DrawTexture(ref arguments);
        }

        public static bool FitTextureRects(Rect position, TextureFit scaleMode, float imageAspect, ref Rect outScreenRect,
                                             ref Rect outSourceRect)
        {
            float destAspect = position.width / position.height;
            switch (scaleMode)
            {
            case TextureFit.StretchFill:
                outScreenRect = position;
                outSourceRect = new Rect(0, 0, 1, 1);
                return true;
            case TextureFit.CropFill:
                outScreenRect = position;
                if (imageAspect >= destAspect)
                {
                    float t = destAspect / imageAspect;
                    outSourceRect = new Rect(0.5f - t * 0.5f, 0, t, 1);
                }
                else
                {
                    float t = imageAspect / destAspect;
                    outSourceRect = new Rect(0, (1 - t) * 0.5f, 1, t);
                }
                return true;
            case TextureFit.FitInside:
                outSourceRect = new Rect(0, 0, 1, 1);
                if (imageAspect >= destAspect)
                {
                    float t = destAspect / imageAspect;
                    outScreenRect = new Rect(position.x, position.y + position.height * (1 - t) * 0.5f, position.width,
                                             t * position.height);
                }
                else
                {
                    float t = imageAspect / destAspect;
                    outScreenRect = new Rect(position.x + position.width * (1 - t) * 0.5f, position.y, t * position.width,
                                             position.height);
                }
                return true;
            }
            return false;
        }
    }
}
