using System.Collections;
using System.Collections.Generic;
using VantuEngine;
using EngineObject = VantuEngine.Object;

public enum UIDropdownSide
{
    ByScreenHalf = 0,
    AboveControl = 1,
    BelowControl = 2,
}

public enum UIDropdownOpenTrigger
{
    OnTap = 0,
    OnRightClick = 1,
    OnDoubleClick = 2,
    ByCodeOnly = 3,
}

// A control that opens a list of text entries next to itself, built at run time from a frame
// sprite, a marker sprite and one label per entry; the entry picked by touch, mouse or keys
// becomes its value and is announced to the change handlers.
public class UIDropdownList : UIControlBase
{
    public delegate void LegacyChangeCallback(string value);

    public const string ListObjectName = "Dropdown List";
    public const float OpenDuration = 0.15f;
    public const float MarkerDuration = 0.1f;

    // The list whose change is being announced; none at other times.
    public static UIDropdownList Current;

    public UISpriteAtlas SpriteAtlas;
    public UIBitmapFont LabelBitmapFont;
    public Font LabelDynamicFont;
    public string FrameSprite;
    public string MarkerSprite;
    public List<string> Entries = new List<string>();
    public List<EngineObject> EntryData = new List<EngineObject>();
    public List<UIEventCallback> ChangeHandlers = new List<UIEventCallback>();
    [SerializeField] private string value;
    [System.NonSerialized] private UIPanel panel;
    [System.NonSerialized] private GameObject listObject;
    [System.NonSerialized] private UISprite frame;
    [System.NonSerialized] private UISprite marker;
    [System.NonSerialized] private UITextLabel markedLabel;
    [System.NonSerialized] private List<UITextLabel> labels = new List<UITextLabel>();
    public GameObject LegacyReceiver;
    public string LegacyFunctionName = "OnSelectionChange";
    public UIBitmapFont LegacyFont;
    public UITextLabel LegacyLabel;
    [System.NonSerialized] public LegacyChangeCallback LegacyCallback;
    public int LabelFontSize = 16;
    public FontStyle LabelFontStyle = FontStyle.Normal;
    public UIDropdownSide OpenSide = UIDropdownSide.ByScreenHalf;
    public int LabelAlignment = 1;
    public Vector2 Spacing = new Vector2(4f, 4f);
    public Color LabelColor = Color.white;
    public Color FrameColor = Color.white;
    public Color MarkerColor = new Color(225f / 255f, 200f / 255f, 150f / 255f, 1f);
    public bool Animated = true;
    public bool TranslateEntries = false;
    public UIDropdownOpenTrigger OpenTrigger = UIDropdownOpenTrigger.OnTap;
    [System.NonSerialized] private float frameBottomBorder = 0f;
    public float LegacyTextScale = 0f;
    public bool UseDynamicFont = false;
    [System.NonSerialized] private bool markerTracking = false;
    // The entry text of each label, in the order of labels.
    [System.NonSerialized] private List<string> labelEntries = new List<string>();

    public string Value
    {
        get { return value; }
        set
        {
            this.value = value;
            if (value != null)
                AnnounceChange();
        }
    }

    public string LegacySelection
    {
        get { return Value; }
        set { Value = value; }
    }

    public EngineObject ChosenData
    {
        get
        {
            int i = value != null ? Entries.IndexOf(value) : -1;
            return i >= 0 && i < EntryData.Count ? EntryData[i] : null;
        }
    }

    public bool IsShown
    {
        get { return listObject != null; }
    }

    public EngineObject EntryFont
    {
        get
        {
            if (LabelDynamicFont != null)
                return LabelDynamicFont;
            if (LabelBitmapFont != null)
                return LabelBitmapFont;
            return LegacyFont;
        }
        set
        {
            Font dynamic = value as Font;
            if (dynamic != null)
            {
                LabelDynamicFont = dynamic;
                LabelBitmapFont = null;
                LegacyFont = null;
                return;
            }
            UIBitmapFont bitmap = value as UIBitmapFont;
            if (bitmap != null)
            {
                LabelBitmapFont = bitmap;
                LabelDynamicFont = null;
                LegacyFont = null;
            }
        }
    }

    public bool HandlesKeys
    {
        get
        {
            UIDirectionalFocus focus = GetComponent<UIDirectionalFocus>();
            return focus == null || !focus.enabled;
        }
        set
        {
            UIDirectionalFocus focus = GetComponent<UIDirectionalFocus>();
            if (focus != null)
                focus.enabled = !value;
        }
    }

    public bool HasFont
    {
        get { return LabelBitmapFont != null || LabelDynamicFont != null; }
    }

    public int EntryFontSize
    {
        get
        {
            if (LabelDynamicFont != null || LabelBitmapFont == null)
                return LabelFontSize;
            return LabelBitmapFont.DefaultSize;
        }
    }

    // A real quotient: whole numbers would truncate (20 / 16 to 1, 12 / 16 to 0), and a font
    // without a default size scales by 1 rather than dividing by zero.
    public float EntryFontScale
    {
        get
        {
            if (LabelDynamicFont != null || LabelBitmapFont == null)
                return 1f;
            int size = LabelBitmapFont.DefaultSize;
            return size > 0 ? (float)LabelFontSize / size : 1f;
        }
    }

    public void ClearEntries()
    {
        Entries.Clear();
        EntryData.Clear();
    }

    public void AddEntry(string text)
    {
        AddEntry(text, null);
    }

    public void AddEntry(string text, EngineObject data)
    {
        Entries.Add(text);
        EntryData.Add(data);
    }

    public void AnnounceChange()
    {
        if (Current == this)
            return;
        UIDropdownList previous = Current;
        Current = this;
        try
        {
            if (LegacyCallback != null)
                LegacyCallback(value);
            if (UIEventCallback.IsValidList(ChangeHandlers))
                UIEventCallback.ExecuteList(ChangeHandlers);
            else if (LegacyReceiver != null && !string.IsNullOrEmpty(LegacyFunctionName))
                LegacyReceiver.SendMessage(LegacyFunctionName, value, SendMessageOptions.DontRequireReceiver);
        }
        finally
        {
            Current = previous;
        }
    }

    private void Awake()
    {
        if (UIEventCallback.IsValidList(ChangeHandlers))
        {
            LegacyReceiver = null;
            LegacyFunctionName = null;
        }
        if (LegacyFont != null)
        {
            if (LegacyFont.IsDynamic)
            {
                LabelDynamicFont = LegacyFont.DynamicFont;
                LabelFontStyle = LegacyFont.DynamicFontStyle;
                UseDynamicFont = true;
            }
            else if (LabelBitmapFont == null)
            {
                LabelBitmapFont = LegacyFont;
                UseDynamicFont = false;
            }
            LegacyFont = null;
        }
        if (LegacyTextScale != 0f)
        {
            LabelFontSize = LabelBitmapFont != null
                ? Mathf.RoundToInt(LabelBitmapFont.DefaultSize * LegacyTextScale) : 16;
            LegacyTextScale = 0f;
        }
        if (LabelDynamicFont == null && LabelBitmapFont != null && LabelBitmapFont.IsDynamic)
        {
            LabelDynamicFont = LabelBitmapFont.DynamicFont;
            LabelBitmapFont = null;
        }
    }

    private void Start()
    {
        if (LegacyLabel != null)
        {
            UIEventCallback.Add(ChangeHandlers, new UIEventCallback(LegacyLabel, "ShowChoice"));
            LegacyLabel = null;
        }
        if (!Application.isPlaying)
            return;
        if (string.IsNullOrEmpty(value))
        {
            if (Entries.Count > 0)
                Value = Entries[0];
        }
        else
        {
            Value = value;
        }
    }

    private void OnDisable()
    {
        CloseList();
    }

    // While editing, the two label fonts stay exclusive: the one assigned last wins, and
    // UseDynamicFont remembers which of the two was the choice before.
    private void OnValidate()
    {
        UIBitmapFont bitmap = LabelBitmapFont;
        Font dynamic = LabelDynamicFont;
        LabelBitmapFont = null;
        LabelDynamicFont = null;
        if (dynamic != null && (bitmap == null || !UseDynamicFont))
        {
            LabelDynamicFont = dynamic;
            UseDynamicFont = true;
        }
        else if (bitmap != null)
        {
            if (bitmap.IsDynamic)
            {
                LabelDynamicFont = bitmap.DynamicFont;
                LabelFontStyle = bitmap.DynamicFontStyle;
                LabelFontSize = bitmap.DefaultSize;
                UseDynamicFont = true;
            }
            else
            {
                LabelBitmapFont = bitmap;
                UseDynamicFont = false;
            }
        }
        else
        {
            UseDynamicFont = true;
        }
    }

    // ---- Opening and closing ----

    public void OpenList()
    {
        if (!enabled || !gameObject.activeInHierarchy || listObject != null || SpriteAtlas == null ||
            !HasFont || Entries.Count == 0)
        {
            CloseList();
            return;
        }
        labels.Clear();
        labelEntries.Clear();
        if (panel == null)
            panel = UIPanel.Find(transform);
        if (panel == null)
            return;
        HandlesKeys = true;
        Transform parent = transform.parent;

        Bounds b = UIMath.CalculateRelativeBounds(parent, transform);
        listObject = new GameObject(ListObjectName);
        listObject.layer = gameObject.layer;
        Transform lt = listObject.transform;
        lt.parent = parent;
        lt.localPosition = b.min;
        lt.localRotation = Quaternion.identity;
        lt.localScale = Vector3.one;

        frame = UITools.AddChildSprite(listObject, SpriteAtlas, FrameSprite);
        frame.RawPivot = UIWidget.Pivot.TopLeft;
        frame.Depth = UITools.NextFreeDepth(panel.gameObject);
        frame.Color = FrameColor;
        Vector4 border = frame.Border;
        float borderLeft = border.x;
        frameBottomBorder = border.y;
        frame.transform.localPosition = new Vector3(0f, frameBottomBorder, 0f);

        marker = UITools.AddChildSprite(listObject, SpriteAtlas, MarkerSprite);
        marker.RawPivot = UIWidget.Pivot.TopLeft;
        marker.Color = MarkerColor;
        UISpriteData m = marker.GetSpriteData();
        if (m == null)
            return;

        int size = EntryFontSize;
        float scale = EntryFontScale;
        float lineHeight = size * scale;
        float x = 0f;
        float y = -Spacing.y;
        if (value != null && !Entries.Contains(value))
            value = null;

        for (int i = 0; i < Entries.Count; ++i)
        {
            string s = Entries[i];
            UITextLabel label = UITools.AddChildWidget<UITextLabel>(listObject);
            label.name = i.ToString();
            label.RawPivot = UIWidget.Pivot.TopLeft;
            if (LabelBitmapFont != null)
                label.BitmapFont = LabelBitmapFont;
            if (LabelDynamicFont != null)
                label.DynamicFont = LabelDynamicFont;
            label.FontSize = LabelFontSize;
            label.FontStyle = LabelFontStyle;
            label.Text = TranslateEntries ? Localization.Lookup(s) : s;
            label.Color = LabelColor;
            label.transform.localPosition = new Vector3(borderLeft + Spacing.x - label.GetPivotOffset().x, y, -1f);
            label.Overflow = UITextLabel.OverflowRule.GrowBoth;
            label.Alignment = LabelAlignment;
            y -= lineHeight;
            y -= Spacing.y;
            x = Mathf.Max(x, label.PrintedSize.x);

            UIEventForwarder forwarder = UIEventForwarder.Get(label.gameObject);
            forwarder.onHover = OnEntryHover;
            forwarder.onPress = OnEntryPress;
            forwarder.onClick = OnEntryClick;
            labels.Add(label);
            labelEntries.Add(s);
            if (s == value || (i == 0 && string.IsNullOrEmpty(value)))
                MoveMarker(label, true);
        }

        float inset = (borderLeft + Spacing.x) * 2f;
        x = Mathf.Max(x, b.size.x * scale - inset);
        for (int i = 0; i < labels.Count; ++i)
        {
            GameObject go = labels[i].gameObject;
            UITools.AttachWidgetCollider(go);
            labels[i].autoResizeBoxCollider = false;
            BoxCollider box = go.GetComponent<BoxCollider>();
            if (box != null)
            {
                box.center = new Vector3(x * 0.5f, -size * 0.5f, box.center.z);
                box.size = new Vector3(x, lineHeight + Spacing.y, 1f);
            }
            else
            {
                BoxCollider2D box2D = go.GetComponent<BoxCollider2D>();
                if (box2D != null)
                {
                    box2D.center = new Vector2(x * 0.5f, -size * 0.5f);
                    box2D.size = new Vector2(x, lineHeight + Spacing.y);
                }
            }
        }

        int labelWidth = Mathf.RoundToInt(x);
        x += inset;
        y -= frameBottomBorder;
        frame.Width = Mathf.RoundToInt(x);
        frame.Height = Mathf.RoundToInt(frameBottomBorder - y);
        for (int i = 0; i < labels.Count; ++i)
        {
            labels[i].Overflow = UITextLabel.OverflowRule.Shrink;
            labels[i].Width = labelWidth;
        }

        float p = 2f * SpriteAtlas.PixelSize;
        marker.Width = Mathf.RoundToInt(x - inset + m.borderLeft * p);
        marker.Height = Mathf.RoundToInt(lineHeight + m.borderTop * p);

        bool above = OpenSide == UIDropdownSide.AboveControl;
        if (OpenSide == UIDropdownSide.ByScreenHalf)
        {
            UICamera ui = UICamera.FindCameraForLayer(gameObject.layer);
            if (ui != null && ui.CachedCamera != null)
                above = ui.CachedCamera.WorldToViewportPoint(transform.position).y < 0.5f;
        }

        if (Animated)
        {
            float bottom = y + lineHeight;
            FadeAndSlideIn(marker, above, bottom);
            for (int i = 0; i < labels.Count; ++i)
                FadeAndSlideIn(labels[i], above, bottom);
            FadeIn(frame);
            StretchIn(frame, above, bottom);
        }

        if (above)
            lt.localPosition = new Vector3(b.min.x, b.max.y - y - frameBottomBorder, b.min.z);
    }

    public void CloseList()
    {
        if (listObject == null)
            return;
        labels.Clear();
        labelEntries.Clear();
        HandlesKeys = false;
        if (Animated)
        {
            UIWidget[] widgets = listObject.GetComponentsInChildren<UIWidget>();
            for (int i = 0; i < widgets.Length; ++i)
            {
                Color c = widgets[i].Color;
                c.a = 0f;
                UIColorTween.Begin(widgets[i].gameObject, OpenDuration, c).easing = UITweenEasing.EaseOut;
            }
            Collider[] colliders = listObject.GetComponentsInChildren<Collider>();
            for (int i = 0; i < colliders.Length; ++i)
                colliders[i].enabled = false;
            Collider2D[] colliders2D = listObject.GetComponentsInChildren<Collider2D>();
            for (int i = 0; i < colliders2D.Length; ++i)
                colliders2D[i].enabled = false;
            EngineObject.Destroy(listObject, OpenDuration);
        }
        else
        {
            EngineObject.Destroy(listObject);
        }
        frame = null;
        marker = null;
        listObject = null;
    }

    // ---- Opening tweens ----

    public void FadeIn(UIWidget w)
    {
        Color c = w.Color;
        Color clear = c;
        clear.a = 0f;
        w.Color = clear;
        UIColorTween.Begin(w.gameObject, OpenDuration, c).easing = UITweenEasing.EaseOut;
    }

    public void SlideIn(UIWidget w, bool above, float bottom)
    {
        Transform t = w.transform;
        Vector3 target = t.localPosition;
        t.localPosition = new Vector3(target.x, above ? bottom : 0f, target.z);
        UIPositionTween.Begin(w.gameObject, OpenDuration, target).easing = UITweenEasing.EaseOut;
    }

    public void FadeAndSlideIn(UIWidget w, bool above, float bottom)
    {
        FadeIn(w);
        SlideIn(w, above, bottom);
    }

    public void StretchIn(UIWidget w, bool above, float bottom)
    {
        float h = EntryFontSize * EntryFontScale + frameBottomBorder * 2f;
        Transform t = w.transform;
        t.localScale = new Vector3(1f, h / w.Height, 1f);
        UIScaleTween.Begin(w.gameObject, OpenDuration, Vector3.one).easing = UITweenEasing.EaseOut;
        if (above)
        {
            Vector3 before = t.localPosition;
            t.localPosition = before - new Vector3(0f, w.Height - h, 0f);
            UIPositionTween.Begin(w.gameObject, OpenDuration, before).easing = UITweenEasing.EaseOut;
        }
    }

    // ---- The marker ----

    public void MoveMarker(UITextLabel label, bool instant)
    {
        if (marker == null)
            return;
        markedLabel = label;
        if (marker.GetSpriteData() == null)
            return;
        Vector3 pos = GetMarkerPosition();
        if (instant || !Animated)
        {
            marker.transform.localPosition = pos;
            return;
        }
        UIPositionTween.Begin(marker.gameObject, MarkerDuration, pos).easing = UITweenEasing.EaseOut;
        if (!markerTracking)
        {
            markerTracking = true;
            StartCoroutine(TrackMarker());
        }
    }

    // Keeps the marker's tween aimed at its label while the label itself may still be sliding in.
    private IEnumerator TrackMarker()
    {
        while (marker != null && markedLabel != null)
        {
            UIPositionTween tween = marker.GetComponent<UIPositionTween>();
            if (tween == null || !tween.enabled)
                break;
            tween.to = GetMarkerPosition();
            yield return null;
        }
        markerTracking = false;
    }

    public Vector3 GetMarkerPosition()
    {
        if (markedLabel == null || marker == null)
            return Vector3.zero;
        UISpriteData m = marker.GetSpriteData();
        if (m == null)
            return Vector3.zero;
        float ps = SpriteAtlas != null ? SpriteAtlas.PixelSize : 1f;
        return markedLabel.transform.localPosition + new Vector3(-m.borderLeft * ps, m.borderTop * ps, 1f);
    }

    // ---- Choosing ----

    public void ChooseEntry(UITextLabel label, bool instant)
    {
        MoveMarker(label, instant);
        int i = label != null ? labels.IndexOf(label) : -1;
        if (i >= 0)
            Value = labelEntries[i];
        else
            value = null;
        UISoundTrigger[] triggers = GetComponents<UISoundTrigger>();
        for (int t = 0; t < triggers.Length; ++t)
        {
            if (triggers[t].TriggerEvent == UISoundTrigger.Event.Click)
                UITools.PlayUISound(triggers[t].Clip, 1f, 1f);
        }
    }

    public void OnEntryHover(GameObject go, bool over)
    {
        if (over && go != null)
            MoveMarker(go.GetComponent<UITextLabel>(), false);
    }

    public void OnEntryPress(GameObject go, bool pressed)
    {
        if (pressed && go != null)
            ChooseEntry(go.GetComponent<UITextLabel>(), true);
    }

    public void OnEntryClick(GameObject go)
    {
        CloseList();
    }

    // ---- Events from the UI camera ----

    private void OnKey(KeyCode key)
    {
        if (!enabled || !gameObject.activeInHierarchy || !HandlesKeys)
            return;
        int i = markedLabel != null ? labels.IndexOf(markedLabel) : -1;
        if (i < 0)
            i = 0;
        if (key == KeyCode.UpArrow)
        {
            if (i > 0)
                ChooseEntry(labels[i - 1], false);
        }
        else if (key == KeyCode.DownArrow)
        {
            if (i + 1 < labels.Count)
                ChooseEntry(labels[i + 1], false);
        }
        else if (key == KeyCode.Escape)
        {
            OnSelect(false);
        }
    }

    private void OnClick()
    {
        if (OpenTrigger == UIDropdownOpenTrigger.OnDoubleClick || OpenTrigger == UIDropdownOpenTrigger.ByCodeOnly)
            return;
        if (OpenTrigger == UIDropdownOpenTrigger.OnRightClick && UICamera.currentTouchId != -2)
            return;
        OpenList();
    }

    private void OnDoubleClick()
    {
        if (OpenTrigger == UIDropdownOpenTrigger.OnDoubleClick)
            OpenList();
    }

    private void OnSelect(bool selected)
    {
        if (!selected)
            CloseList();
    }

    private void OnLanguageChanged()
    {
        if (TranslateEntries)
            AnnounceChange();
    }
}
