using System.Text;
using VantuEngine;

// A growing list of paragraphs (a chat or a message log) shown in one label, as many lines as
// fit its height, scrolled by lines through a value between 0 and 1 that follows a bar, the
// wheel or dragging. In the chat style new text shows at the bottom.
public class UIScrollingTextList : MonoBehaviour
{
    public enum Style
    {
        Text = 0,
        Chat = 1,
    }

    public class Paragraph
    {
        public string text;
        public string[] lines = new string[0];
    }

    // Shown lines are joined by line feeds, the character they were split at.
    public const string LineSeparator = "\n";

    public UITextLabel label;
    public UIValueBar scrollBar;
    [System.NonSerialized] public BetterList<Paragraph> paragraphs = new BetterList<Paragraph>();
    public Style style = Style.Text;
    public int paragraphHistory = 50;
    [System.NonSerialized] public float scroll = 0f;
    [System.NonSerialized] public int totalLines = 0;
    [System.NonSerialized] public int lastWidth = 0;
    [System.NonSerialized] public int lastHeight = 0;

    public bool IsValid
    {
        get { return label != null && label.AnyFont != null; }
    }

    public BetterList<Paragraph> Paragraphs
    {
        get { return paragraphs; }
    }

    public int TotalLines
    {
        get { return totalLines; }
    }

    public float ScrollValue
    {
        get { return scroll; }
        set
        {
            value = Mathf.Clamp01(value);
            if (!IsValid || scroll == value)
                return;
            if (scrollBar != null)
            {
                scrollBar.Value = value;
            }
            else
            {
                scroll = value;
                UpdateVisibleText();
            }
        }
    }

    // A label without size or spacing still has rows one unit high: the scrolling divides by it.
    public float RowHeight
    {
        get { return label != null ? Mathf.Max(1f, label.fontSize + label.lineSpacing) : 20f; }
    }

    public int ScrollHeight
    {
        get
        {
            if (!IsValid)
                return 0;
            int shown = Mathf.FloorToInt(label.height / RowHeight);
            return Mathf.Max(0, totalLines - shown);
        }
    }

    public void Clear()
    {
        paragraphs.Clear();
        UpdateVisibleText();
    }

    public void Start()
    {
        if (label == null)
            label = GetComponentInChildren<UITextLabel>();
        if (scrollBar != null)
            UIEventCallback.Add(scrollBar.ChangeHandlers, OnScrollBar);
        if (label == null)
            return;
        label.Overflow = UITextLabel.OverflowRule.Clamp;
        if (style == Style.Chat)
        {
            label.PivotPoint = UIWidget.Pivot.BottomLeft;
            ScrollValue = 1f;
        }
        else
        {
            label.PivotPoint = UIWidget.Pivot.TopLeft;
            ScrollValue = 0f;
        }
    }

    public void Update()
    {
        if (IsValid && (label.width != lastWidth || label.height != lastHeight))
        {
            lastWidth = label.width;
            lastHeight = label.height;
            Rebuild();
        }
    }

    public void OnScroll(float delta)
    {
        int h = ScrollHeight;
        if (h != 0)
            ScrollValue = scroll - delta * RowHeight / h;
    }

    public void OnDrag(Vector2 delta)
    {
        int h = ScrollHeight;
        if (h != 0)
            ScrollValue = scroll + delta.y / RowHeight / h;
    }

    public void OnScrollBar()
    {
        if (UIValueBar.Current == null)
            return;
        scroll = UIValueBar.Current.Value;
        UpdateVisibleText();
    }

    // The history keeps at least one paragraph: the newest.
    public void Add(string text)
    {
        Paragraph p;
        if (paragraphs.count < Mathf.Max(1, paragraphHistory))
        {
            p = new Paragraph();
        }
        else
        {
            p = paragraphs.items[0];
            paragraphs.RemoveAt(0);
        }
        p.text = text;
        paragraphs.Add(p);
        Rebuild();
    }

    protected void Rebuild()
    {
        if (!IsValid)
            return;
        label.ApplyLayoutSettings();
        // Both heights: the box for the layout's callers and the wrap region it breaks into.
        UITextLayout.BoxHeight = UITextLabel.Unbounded;
        UITextLayout.WrapHeight = UITextLabel.Unbounded;
        totalLines = 0;
        for (int i = 0; i < paragraphs.count; ++i)
        {
            Paragraph p = paragraphs.items[i];
            string wrapped;
            UITextLayout.BreakIntoLines(p.text, out wrapped);
            p.lines = (wrapped ?? "").Split('\n');
            totalLines += p.lines.Length;
        }
        UITextLayout.ActiveBitmapFont = null;
        UITextLayout.ActiveEngineFont = null;
        UIScrollTrack track = scrollBar as UIScrollTrack;
        if (track != null)
            track.BarSize = totalLines == 0 ? 1f : 1f - (float)ScrollHeight / totalLines;
        UpdateVisibleText();
    }

    protected void UpdateVisibleText()
    {
        if (!IsValid)
            return;
        if (totalLines == 0)
        {
            label.Text = "";
            return;
        }
        int max = Mathf.FloorToInt(label.height / RowHeight);
        int h = Mathf.Max(0, totalLines - max);
        int skip = Mathf.Max(0, Mathf.RoundToInt(scroll * h));
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < paragraphs.count && max > 0; ++i)
        {
            string[] lines = paragraphs.items[i].lines;
            for (int j = 0; j < lines.Length && max > 0; ++j)
            {
                if (skip > 0)
                {
                    --skip;
                    continue;
                }
                if (sb.Length > 0)
                    sb.Append(LineSeparator);
                sb.Append(lines[j]);
                --max;
            }
        }
        label.Text = sb.ToString();
    }
}
