using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // The text-editing look of a skin: caret and selection colours, caret blinking. The three
    // fields read through properties carry an "m_" prefix, since C# cannot hold a field beside a
    // property of the same name; the two flags have no accessor and keep their plain names.
    // Content may also name the prefixed fields without the prefix.
    [Serializable]
    public sealed class GUISettings
    {
        [SerializeField] bool selectWordOnDoubleClick = true;
        [SerializeField] bool selectLineOnTripleClick = true;
        [SerializeField] Color m_CaretColor = Color.white;
        // Below 0: the platform's speed.
        [SerializeField] float m_CaretFlashSpeed = -1;
        [SerializeField] Color m_SelectionTint = new Color(0.5f, 0.5f, 1f, 1f);

        public Color caretColor { get { return m_CaretColor; } }
        public Color selectionTint { get { return m_SelectionTint; } }
        public float caretFlashSpeed { get { return m_CaretFlashSpeed >= 0 ? m_CaretFlashSpeed : Internal_GetCursorFlashSpeed(); } }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern float Internal_GetCursorFlashSpeed();
    }

    // The styles of all controls, custom styles found by name (ignoring case), and the settings.
    // Skin assets store every field but the table. The font, the twenty style slots and the
    // settings are read and set through properties of their own names (skinFont, boxStyle ...
    // skinSettings), so their fields carry that name with an "m_" prefix: C# cannot hold a field
    // beside a property of the same name. Content that names a field as its property is named (or
    // the custom styles by their older name, customStyles) is read into that field.
    [Serializable]
    public sealed class GUISkin : ScriptableObject
    {
        public delegate void SkinActivatedCallback();

        [SerializeField] Font m_SkinFont;
        [SerializeField] GUIStyle m_BoxStyle, m_ButtonStyle, m_ToggleStyle, m_LabelStyle, m_TextFieldStyle, m_TextAreaStyle, m_WindowStyle;
        [SerializeField] GUIStyle m_HSliderStyle, m_HSliderThumbStyle, m_VSliderStyle, m_VSliderThumbStyle;
        [SerializeField] GUIStyle m_HScrollbarStyle, m_HScrollbarThumbStyle, m_HScrollbarLeftStyle, m_HScrollbarRightStyle;
        [SerializeField] GUIStyle m_VScrollbarStyle, m_VScrollbarThumbStyle, m_VScrollbarUpStyle, m_VScrollbarDownStyle, m_ScrollViewStyle;
        [SerializeField] GUIStyle[] m_CustomStyles = new GUIStyle[1];
        [SerializeField] GUISettings m_SkinSettings = new GUISettings();
        Dictionary<string, GUIStyle> styleTable;

        internal static GUISkin activeSkin;
        static GUIStyle s_MissingStyle;
        internal static SkinActivatedCallback skinActivated;

        public GUISkin() { }

        public void OnEnable() { Refresh(); }

        public Font skinFont
        {
            get { return m_SkinFont; }
            set
            {
                m_SkinFont = value;
                if (activeSkin == this)
                    GUIStyle.SetDefaultFont(m_SkinFont);
                Refresh();
            }
        }

        public GUIStyle boxStyle { get { return m_BoxStyle; } set { m_BoxStyle = value; Refresh(); } }
        public GUIStyle buttonStyle { get { return m_ButtonStyle; } set { m_ButtonStyle = value; Refresh(); } }
        public GUIStyle toggleStyle { get { return m_ToggleStyle; } set { m_ToggleStyle = value; Refresh(); } }
        public GUIStyle labelStyle { get { return m_LabelStyle; } set { m_LabelStyle = value; Refresh(); } }
        public GUIStyle textFieldStyle { get { return m_TextFieldStyle; } set { m_TextFieldStyle = value; Refresh(); } }
        public GUIStyle textAreaStyle { get { return m_TextAreaStyle; } set { m_TextAreaStyle = value; Refresh(); } }
        public GUIStyle windowStyle { get { return m_WindowStyle; } set { m_WindowStyle = value; Refresh(); } }
        public GUIStyle hSliderStyle { get { return m_HSliderStyle; } set { m_HSliderStyle = value; Refresh(); } }
        public GUIStyle hSliderThumbStyle { get { return m_HSliderThumbStyle; } set { m_HSliderThumbStyle = value; Refresh(); } }
        public GUIStyle vSliderStyle { get { return m_VSliderStyle; } set { m_VSliderStyle = value; Refresh(); } }
        public GUIStyle vSliderThumbStyle { get { return m_VSliderThumbStyle; } set { m_VSliderThumbStyle = value; Refresh(); } }
        public GUIStyle hScrollbarStyle { get { return m_HScrollbarStyle; } set { m_HScrollbarStyle = value; Refresh(); } }
        public GUIStyle hScrollbarThumbStyle { get { return m_HScrollbarThumbStyle; } set { m_HScrollbarThumbStyle = value; Refresh(); } }
        public GUIStyle hScrollbarLeftStyle { get { return m_HScrollbarLeftStyle; } set { m_HScrollbarLeftStyle = value; Refresh(); } }
        public GUIStyle hScrollbarRightStyle { get { return m_HScrollbarRightStyle; } set { m_HScrollbarRightStyle = value; Refresh(); } }
        public GUIStyle vScrollbarStyle { get { return m_VScrollbarStyle; } set { m_VScrollbarStyle = value; Refresh(); } }
        public GUIStyle vScrollbarThumbStyle { get { return m_VScrollbarThumbStyle; } set { m_VScrollbarThumbStyle = value; Refresh(); } }
        public GUIStyle vScrollbarUpStyle { get { return m_VScrollbarUpStyle; } set { m_VScrollbarUpStyle = value; Refresh(); } }
        public GUIStyle vScrollbarDownStyle { get { return m_VScrollbarDownStyle; } set { m_VScrollbarDownStyle = value; Refresh(); } }
        public GUIStyle scrollViewStyle { get { return m_ScrollViewStyle; } set { m_ScrollViewStyle = value; Refresh(); } }
        public GUIStyle[] customStyles { get { return m_CustomStyles; } set { m_CustomStyles = value; Refresh(); } }
        public GUISettings skinSettings { get { return m_SkinSettings; } }

        // What a missing style name gives: red text, so that the mistake shows.
        public static GUIStyle missingStyle
        {
            get
            {
                if (s_MissingStyle == null)
                    s_MissingStyle = new GUIStyle();
                return s_MissingStyle;
            }
        }

        public void Refresh()
        {
            if (m_CustomStyles == null)
                Debug.Log("SKIN: " + name + " has no custom styles");
            RebuildStyleTable();
        }

        // The names under which the controls' styles are found, also written into the styles.
        static readonly string[] kRoleNames = {
            "box", "button", "toggle", "label", "textfield", "textarea", "window",
            "horizontalslider", "horizontalsliderthumb", "verticalslider", "verticalsliderthumb",
            "horizontalscrollbar", "horizontalscrollbarthumb", "horizontalscrollbarleftbutton", "horizontalscrollbarrightbutton",
            "verticalscrollbar", "verticalscrollbarthumb", "verticalscrollbarupbutton", "verticalscrollbardownbutton",
            "scrollview",
        };

        GUIStyle[] RoleStyles()
        {
            return new[] { m_BoxStyle, m_ButtonStyle, m_ToggleStyle, m_LabelStyle, m_TextFieldStyle, m_TextAreaStyle, m_WindowStyle,
                           m_HSliderStyle, m_HSliderThumbStyle, m_VSliderStyle, m_VSliderThumbStyle,
                           m_HScrollbarStyle, m_HScrollbarThumbStyle, m_HScrollbarLeftStyle, m_HScrollbarRightStyle,
                           m_VScrollbarStyle, m_VScrollbarThumbStyle, m_VScrollbarUpStyle, m_VScrollbarDownStyle, m_ScrollViewStyle };
        }

        void FillEmptyRoles()
        {
            if (m_BoxStyle == null) m_BoxStyle = new GUIStyle();
            if (m_ButtonStyle == null) m_ButtonStyle = new GUIStyle();
            if (m_ToggleStyle == null) m_ToggleStyle = new GUIStyle();
            if (m_LabelStyle == null) m_LabelStyle = new GUIStyle();
            if (m_TextFieldStyle == null) m_TextFieldStyle = new GUIStyle();
            if (m_TextAreaStyle == null) m_TextAreaStyle = new GUIStyle();
            if (m_WindowStyle == null) m_WindowStyle = new GUIStyle();
            if (m_HSliderStyle == null) m_HSliderStyle = new GUIStyle();
            if (m_HSliderThumbStyle == null) m_HSliderThumbStyle = new GUIStyle();
            if (m_VSliderStyle == null) m_VSliderStyle = new GUIStyle();
            if (m_VSliderThumbStyle == null) m_VSliderThumbStyle = new GUIStyle();
            if (m_HScrollbarStyle == null) m_HScrollbarStyle = new GUIStyle();
            if (m_HScrollbarThumbStyle == null) m_HScrollbarThumbStyle = new GUIStyle();
            if (m_HScrollbarLeftStyle == null) m_HScrollbarLeftStyle = new GUIStyle();
            if (m_HScrollbarRightStyle == null) m_HScrollbarRightStyle = new GUIStyle();
            if (m_VScrollbarStyle == null) m_VScrollbarStyle = new GUIStyle();
            if (m_VScrollbarThumbStyle == null) m_VScrollbarThumbStyle = new GUIStyle();
            if (m_VScrollbarUpStyle == null) m_VScrollbarUpStyle = new GUIStyle();
            if (m_VScrollbarDownStyle == null) m_VScrollbarDownStyle = new GUIStyle();
            if (m_ScrollViewStyle == null) m_ScrollViewStyle = new GUIStyle();
        }

        public void RebuildStyleTable()
        {
            FillEmptyRoles();
            // A later style under a name the table holds (ignoring case) replaces the earlier one.
            styleTable = new Dictionary<string, GUIStyle>(StringComparer.OrdinalIgnoreCase);
            GUIStyle[] roles = RoleStyles();
            for (int i = 0; i < roles.Length; i++)
            {
                roles[i].name = kRoleNames[i];
                styleTable[kRoleNames[i]] = roles[i];
            }
            if (m_CustomStyles != null)
            {
                foreach (GUIStyle custom in m_CustomStyles)
                {
                    if (custom != null)
                        styleTable[custom.name] = custom;
                }
            }
            missingStyle.stretchHeight = true;
            missingStyle.normalState.textColor = Color.red;
        }

        // The style of the name, ignoring case; null when there is none.
        public GUIStyle LookUpStyle(string styleName)
        {
            if (this == null)
            {
                Debug.LogError("GUISkin is NULL");
                return null;
            }
            if (styleTable == null)
                RebuildStyleTable();
            // No style is stored under a null name (the table's look-up would raise for one).
            GUIStyle style;
            return styleName != null && styleTable.TryGetValue(styleName, out style) ? style : null;
        }

        // The style of the name, or the missing style with a warning.
        public GUIStyle StyleNamed(string styleName)
        {
            GUIStyle style = LookUpStyle(styleName);
            if (style != null)
                return style;
            Event current = Event.current;
            Debug.LogWarning("Unable to find style '" + styleName + "' in skin '" + name + "' " +
                             (current != null ? current.type.ToString() : "no event"));
            return missingStyle;
        }

        public void Activate()
        {
            activeSkin = this;
            GUIStyle.SetDefaultFont(m_SkinFont);
            if (skinActivated != null)
                skinActivated();
        }

        public IEnumerator GetEnumerator()
        {
            if (styleTable == null)
                RebuildStyleTable();
            return styleTable.Values.GetEnumerator();
        }
    }
}
