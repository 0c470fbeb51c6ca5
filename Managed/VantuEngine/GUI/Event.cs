using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    public enum EventType
    {
        MouseDown = 0,
        MouseUp = 1,
        MouseMove = 2,
        MouseDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        Repaint = 7,
        Layout = 8,
        DragUpdated = 9,
        DragPerform = 10,
        Ignore = 11,
        Used = 12,
        ValidateCommand = 13,
        ExecuteCommand = 14,
        DragExited = 15,
        ContextClick = 16,
    }

    [Flags]
    public enum EventModifiers
    {
        None = 0,
        Shift = 1,
        Control = 2,
        Alt = 4,
        Command = 8,
        Numeric = 16,
        CapsLock = 32,
        FunctionKey = 64,
    }

    // The immediate-mode GUI's view of one input event: a handle on a native event record.
    public sealed class Event
    {
        // Internal, not public: the engine reads and writes the record at this address, so a
        // script that could set it would make the engine read and write any memory it named.
        internal IntPtr m_NativeRecord;
        // A record handed in by address belongs to the code that made it.
        readonly bool m_OwnsRecord = true;

        static Event currentEvent;
        static Event masterEvent;

        public Event() { Init(); }
        public Event(Event other)
        {
            if (other == null)
                throw new ArgumentException("Event to copy from is null.");
            InitCopy(other);
        }
        public Event(IntPtr ptr) { m_OwnsRecord = false; InitPtr(ptr); }
        ~Event() { if (m_OwnsRecord) Cleanup(); }

        public static Event current
        {
            get { return currentEvent; }
            set
            {
                // Before the host's first GUI pass (a script's Awake or Start) there is no master
                // event yet: it is made here as the host would make it, instead of failing on null.
                if (value == null && masterEvent == null)
                    masterEvent = new Event();
                currentEvent = value != null ? value : masterEvent;
                Internal_SetNativeEvent(currentEvent.m_NativeRecord);
            }
        }

        // The engine's own event, made current before the GUI code of every event runs.
        public static void Internal_MakeMasterEventCurrent()
        {
            if (masterEvent == null)
                masterEvent = new Event();
            currentEvent = masterEvent;
            Internal_SetNativeEvent(masterEvent.m_NativeRecord);
        }

        public Vector2 mousePosition
        {
            get { Vector2 value; Internal_GetMousePosition(out value); return value; }
            set { INTERNAL_CALL_Internal_SetMousePosition(this, ref value); }
        }

        public Vector2 delta
        {
            get { Vector2 value; Internal_GetMouseDelta(out value); return value; }
            set { INTERNAL_CALL_Internal_SetMouseDelta(this, ref value); }
        }

        public Ray ray
        {
            get { return new Ray(Vector3.up, Vector3.up); }
            set { }
        }

        bool HasModifier(EventModifiers flag) { return (modifiers & flag) != 0; }
        void SetModifier(EventModifiers flag, bool on)
        {
            if (on)
                modifiers |= flag;
            else
                modifiers &= ~flag;
        }

        public bool shift { get { return HasModifier(EventModifiers.Shift); } set { SetModifier(EventModifiers.Shift, value); } }
        public bool control { get { return HasModifier(EventModifiers.Control); } set { SetModifier(EventModifiers.Control, value); } }
        public bool alt { get { return HasModifier(EventModifiers.Alt); } set { SetModifier(EventModifiers.Alt, value); } }
        public bool command { get { return HasModifier(EventModifiers.Command); } set { SetModifier(EventModifiers.Command, value); } }
        public bool capsLock { get { return HasModifier(EventModifiers.CapsLock); } set { SetModifier(EventModifiers.CapsLock, value); } }
        public bool numeric { get { return HasModifier(EventModifiers.Numeric); } set { SetModifier(EventModifiers.Numeric, value); } }
        public bool functionKey { get { return HasModifier(EventModifiers.FunctionKey); } }
        public bool isKey { get { EventType t = type; return t == EventType.KeyDown || t == EventType.KeyUp; } }
        public bool isMouse
        {
            get { EventType t = type; return t == EventType.MouseMove || t == EventType.MouseDown || t == EventType.MouseUp || t == EventType.MouseDrag; }
        }

        // The key words of named keys: key code, the character typed (0 for none) and whether the
        // key counts as a function key.
        struct NamedKey
        {
            public KeyCode code;
            public char character;
            public bool functionKey;
            public NamedKey(int code, char character, bool functionKey)
            {
                this.code = (KeyCode)code;
                this.character = character;
                this.functionKey = functionKey;
            }
        }

        static System.Collections.Generic.Dictionary<string, NamedKey> s_NamedKeys;

        static System.Collections.Generic.Dictionary<string, NamedKey> NamedKeys()
        {
            if (s_NamedKeys != null)
                return s_NamedKeys;
            var keys = new System.Collections.Generic.Dictionary<string, NamedKey>();
            for (int digit = 0; digit < 10; digit++)
                keys.Add("[" + digit, new NamedKey(256 + digit, (char)('0' + digit), false));
            keys.Add("[.", new NamedKey(266, '.', false));
            keys.Add("[/", new NamedKey(267, '/', false));
            keys.Add("[-", new NamedKey(269, '-', false));
            keys.Add("[+", new NamedKey(270, '+', false));
            keys.Add("[=", new NamedKey(272, '=', false));
            keys.Add("[equals", new NamedKey(272, '=', false));
            keys.Add("[enter", new NamedKey(271, '\n', false));
            keys.Add("up", new NamedKey(273, '\0', true));
            keys.Add("down", new NamedKey(274, '\0', true));
            keys.Add("left", new NamedKey(276, '\0', true));
            keys.Add("right", new NamedKey(275, '\0', true));
            keys.Add("insert", new NamedKey(277, '\0', true));
            keys.Add("home", new NamedKey(278, '\0', true));
            keys.Add("end", new NamedKey(279, '\0', true));
            keys.Add("pgdown", new NamedKey(281, '\0', true));
            keys.Add("pgup", new NamedKey(280, '\0', true));
            keys.Add("page up", new NamedKey(280, '\0', true));
            keys.Add("page down", new NamedKey(281, '\0', true));
            keys.Add("backspace", new NamedKey(8, '\0', true));
            keys.Add("delete", new NamedKey(127, '\0', true));
            keys.Add("tab", new NamedKey(9, '\0', false));
            for (int f = 1; f <= 15; f++)
                keys.Add("f" + f, new NamedKey(281 + f, '\0', true));
            keys.Add("escape", new NamedKey(27, '\0', false));
            keys.Add("return", new NamedKey(13, '\n', false));
            keys.Add("space", new NamedKey(32, ' ', false));
            s_NamedKeys = keys;
            return keys;
        }

        // A key-down event from a short description: modifier marks (& Alt, ^ Control, % Command,
        // # Shift) followed by a key word.
        public static Event KeyboardEvent(string key)
        {
            Event evt = new Event();
            evt.type = EventType.KeyDown;
            if (key == null || key == "")
                return evt;
            int index = 0;
            for (; index < key.Length; index++)
            {
                char mark = key[index];
                if (mark == '&')
                    evt.modifiers |= EventModifiers.Alt;
                else if (mark == '^')
                    evt.modifiers |= EventModifiers.Control;
                else if (mark == '%')
                    evt.modifiers |= EventModifiers.Command;
                else if (mark == '#')
                    evt.modifiers |= EventModifiers.Shift;
                else
                    break;
            }
            string word = key.Substring(index).ToLower();
            NamedKey named;
            if (NamedKeys().TryGetValue(word, out named))
            {
                evt.keyCode = named.code;
                if (named.character != '\0')
                    evt.character = named.character;
                if (named.functionKey)
                    evt.modifiers |= EventModifiers.FunctionKey;
                return evt;
            }
            if (word.Length == 1)
            {
                evt.character = word[0];
                evt.keyCode = (KeyCode)word[0];
                if (evt.modifiers != EventModifiers.None)
                    evt.character = '\0';
                return evt;
            }
            // Modifier marks alone leave an empty key word, which names no key either.
            KeyCode code;
            if (KeyCodeNamed(word, out code))
                evt.keyCode = code;
            else
                Debug.LogError("Unable to find key name that matches '" + word + "'");
            return evt;
        }

        // Only one member's own name is accepted: the runtime's enumeration parser would also take
        // the number a member stands for and comma-joined lists of names.
        static bool KeyCodeNamed(string word, out KeyCode code)
        {
            foreach (string member in Enum.GetNames(typeof(KeyCode)))
            {
                if (string.Equals(member, word, StringComparison.OrdinalIgnoreCase))
                {
                    code = (KeyCode)Enum.Parse(typeof(KeyCode), member);
                    return true;
                }
            }
            code = KeyCode.None;
            return false;
        }

        public override int GetHashCode()
        {
            int hash = 1;
            if (isKey)
                hash = (ushort)keyCode;
            if (isMouse)
                hash = mousePosition.GetHashCode();
            return hash * 37 | (int)modifiers;
        }

        public override bool Equals(object obj)
        {
            if (obj == null)
                return false;
            if (ReferenceEquals(this, obj))
                return true;
            if (obj.GetType() != GetType())
                return false;
            Event other = (Event)obj;
            if (type != other.type || modifiers != other.modifiers)
                return false;
            if (isKey)
                return keyCode == other.keyCode;
            if (isMouse)
                return mousePosition == other.mousePosition;
            return false;
        }

        public override string ToString()
        {
            if (isKey)
            {
                if (character == '\0')
                    return "Event:" + type + "   Modifiers: " + modifiers + "   KeyCode: " + keyCode;
                return "Event:" + type + "   Character: \\" + (int)character + "   Modifiers: " + modifiers +
                       "   KeyCode: " + keyCode;
            }
            if (isMouse)
                return "Event: " + type + "   Position: " + mousePosition + " Modifiers: " + modifiers;
            if (type == EventType.ExecuteCommand || type == EventType.ValidateCommand)
                return "Event: " + type + "  \"" + commandName + "\"";
            return "" + type;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Init();
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Cleanup();
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void InitCopy(Event other);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void InitPtr(IntPtr ptr);
        public extern EventType rawType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern EventType type { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern EventType GetTypeForControl(int controlID);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_SetMousePosition(Event self, ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_GetMousePosition(out Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_SetMouseDelta(Event self, ref Vector2 value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void Internal_GetMouseDelta(out Vector2 value);
        public extern int button { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern EventModifiers modifiers { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float pressure { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int clickCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern char character { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern string commandName { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern KeyCode keyCode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Internal_SetNativeEvent(IntPtr ptr);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Use();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool PopEvent(Event outEvent);
    }
}
