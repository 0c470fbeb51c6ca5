using System;
using System.Collections.Generic;
using VantuEngine;

// Turns the engine's raw input (touches, mouse, keys, controller axes) into the kit's interface
// events. It sits on the object of an engine camera that draws interface or world objects; every
// enabled one joins one list ordered by camera depth, and only the first usable camera of that
// list reads input each frame, raycasting through all of them to find the object under each
// pointer (UICameraRaycast.cs) and delivering the events (UICameraEvents.cs).
public partial class UICamera : MonoBehaviour
{
    public enum ControlScheme
    {
        Mouse = 0,
        Touch = 1,
        Controller = 2,
    }

    public enum ClickNotification
    {
        None = 0,
        Always = 1,
        BasedOnDelta = 2,
    }

    public enum EventType
    {
        World3D = 0,
        UI3D = 1,
        World2D = 2,
        UI2D = 3,
    }

    public delegate bool KeyStateFunc(KeyCode key);
    public delegate float AxisFunc(string name);
    public delegate void NotificationCallback();

    // The click time of a pointer that has never clicked.
    public const float NeverClicked = -1e30f;

    // The state of one pointer: a mouse button, a touch or the controller.
    public class MouseOrTouch
    {
        public Camera pressedCamera;
        public GameObject last;
        public GameObject current;
        public GameObject pressed;
        public GameObject dragged;
        public Vector2 pos;
        public Vector2 lastPos;
        public Vector2 delta;
        public Vector2 totalDelta;
        public float pressTime;
        // Far in the past: the first click after start-up is never the second of a double click.
        public float clickTime = NeverClicked;
        public ClickNotification clickNotification = ClickNotification.Always;
        public bool touchBegan = true;
        public bool pressStarted;
        public bool dragStarted;

        public float DeltaTime
        {
            get { return touchBegan ? UITime.RealTime - pressTime : 0f; }
        }

        public bool IsOverUI
        {
            get
            {
                return current != null && current != fallbackReceiver &&
                       UITools.FindComponentUpwards<UIRoot>(current) != null;
            }
        }
    }

    public string scrollAxisName = "Mouse ScrollWheel";
    public string verticalAxisName = "Vertical";
    public string horizontalAxisName = "Horizontal";
    [NonSerialized] public GameObject tooltipObject;
    [NonSerialized] public Camera cachedCamera;
    public EventType eventType = EventType.UI3D;
    public bool eventsGoToColliders = false;
    public int eventReceiverMask = -1;
    public bool debug = false;
    public bool useMouse = true;
    public bool useTouch = true;
    public bool allowMultiTouch = true;
    public bool useKeyboard = true;
    public bool useController = true;
    public bool stickyTooltip = true;
    public float tooltipDelay = 1f;
    public float mouseDragThreshold = 4f;
    public float mouseClickThreshold = 10f;
    public float touchDragThreshold = 40f;
    public float touchClickThreshold = 40f;
    public float rangeDistance = -1f;
    public KeyCode submitKey0 = KeyCode.Return;
    public KeyCode submitKey1 = KeyCode.JoystickButton0;
    public KeyCode cancelKey0 = KeyCode.Escape;
    public KeyCode cancelKey1 = KeyCode.JoystickButton1;
    [NonSerialized] public float tooltipTime = 0f;
    [NonSerialized] public float nextRaycastTime = 0f;

    // Every enabled UI camera, the highest engine-camera depth first.
    public static BetterList<UICamera> cameras = new BetterList<UICamera>();

    // Replaceable input hooks: every key and axis test goes through them.
    public static KeyStateFunc GetKeyDown = Input.GetKeyDown;
    public static KeyStateFunc GetKeyUp = Input.GetKeyUp;
    public static KeyStateFunc GetKey = Input.GetKey;
    public static AxisFunc GetAxis = Input.GetAxis;

    public static NotificationCallback onScreenResize;
    public static NotificationCallback onCustomInput;
    public static bool showTooltips = true;

    public static Vector2 lastTouchPosition = Vector2.zero;
    public static Vector3 lastWorldPosition = Vector3.zero;
    public static RaycastHit lastHit;
    public static UICamera currentUICamera;
    public static Camera currentCamera;
    public static ControlScheme currentScheme = ControlScheme.Mouse;
    public static int currentTouchId = -1;
    public static KeyCode currentKey = KeyCode.None;
    public static MouseOrTouch currentTouch;
    // A text input is focused; no text input widget exists in the kit yet, so it stays false.
    public static bool inputHasFocus = false;
    private static GameObject catchAllReceiver;
    public static GameObject fallbackReceiver;
    public static GameObject selectedObject;
    public static GameObject pendingSelection;
    public static ControlScheme pendingScheme = ControlScheme.Controller;
    public static MouseOrTouch[] mouseStates = { new MouseOrTouch(), new MouseOrTouch(), new MouseOrTouch() };
    public static GameObject hoveredObject;
    public static MouseOrTouch controllerState = new MouseOrTouch();
    public static float nextAxisEventTime = 0f;
    public static Dictionary<int, MouseOrTouch> touchStates = new Dictionary<int, MouseOrTouch>();
    public static int screenWidth = 0;
    public static int screenHeight = 0;
    public static bool isDragging = false;
    public static GameObject rayHitObject;
    private static bool notifying = false;

    public Camera CachedCamera
    {
        get
        {
            if (cachedCamera == null)
                cachedCamera = GetComponent<Camera>();
            return cachedCamera;
        }
    }

    public bool IsEventHandler
    {
        get { return EventHandler == this; }
    }

    public static GameObject CatchAllReceiver
    {
        get { return catchAllReceiver; }
        set { catchAllReceiver = value; }
    }

    public static GameObject SelectedObject
    {
        get { return selectedObject; }
        set { SetSelection(value, currentScheme); }
    }

    public static MouseOrTouch GetMouse(int button)
    {
        return mouseStates[button];
    }

    // -1 to -3 are the mouse buttons. -100 is the controller, the current id while keys and the
    // controller are processed, so a receiver that looks its pointer up finds the controller's
    // record; any other negative id fails like an array access out of range.
    public static MouseOrTouch GetTouch(int id)
    {
        if (id < 0)
            return id == -100 ? controllerState : mouseStates[-1 - id];
        MouseOrTouch touch;
        if (!touchStates.TryGetValue(id, out touch))
        {
            touch = new MouseOrTouch();
            touch.pressTime = UITime.RealTime;
            touch.touchBegan = true;
            touchStates.Add(id, touch);
        }
        return touch;
    }

    public static void RemoveTouch(int id)
    {
        touchStates.Remove(id);
    }

    public static int TouchCount
    {
        get { return CountRecords(true); }
    }

    public static int DragCount
    {
        get { return CountRecords(false); }
    }

    private static int CountRecords(bool byPress)
    {
        int count = 0;
        foreach (MouseOrTouch touch in touchStates.Values)
            if ((byPress ? touch.pressed : touch.dragged) != null)
                ++count;
        for (int i = 0; i < mouseStates.Length; ++i)
            if ((byPress ? mouseStates[i].pressed : mouseStates[i].dragged) != null)
                ++count;
        if ((byPress ? controllerState.pressed : controllerState.dragged) != null)
            ++count;
        return count;
    }

    public static bool IsOverUI
    {
        get
        {
            if (currentTouch != null)
                return currentTouch.IsOverUI;
            return rayHitObject != null && rayHitObject != fallbackReceiver &&
                   UITools.FindComponentUpwards<UIRoot>(rayHitObject) != null;
        }
    }

    public static Ray CurrentRay
    {
        get
        {
            return currentCamera != null && currentTouch != null
                       ? currentCamera.ScreenPointToRay(currentTouch.pos)
                       : new Ray(Vector3.zero, Vector3.zero);
        }
    }

    public static bool IsPressed(GameObject go)
    {
        for (int i = 0; i < mouseStates.Length; ++i)
            if (mouseStates[i].pressed == go)
                return true;
        foreach (MouseOrTouch touch in touchStates.Values)
            if (touch.pressed == go)
                return true;
        return false;
    }

    // ---- Lifecycle ----

    protected virtual void Awake()
    {
        screenWidth = Screen.width;
        screenHeight = Screen.height;
        int platform = (int)Application.platform;
        if (platform == 11 || platform == 8 || platform == 21 || platform == 22)
        {
            useTouch = true;
            if (platform == 8)
            {
                useMouse = false;
                useKeyboard = false;
                useController = false;
            }
        }
        else if (platform == 9 || platform == 10)
        {
            useMouse = false;
            useTouch = false;
            useKeyboard = false;
            useController = true;
        }
        Vector3 mouse = Input.mousePosition;
        mouseStates[0].pos = new Vector2(mouse.x, mouse.y);
        for (int i = 1; i < 3; ++i)
        {
            mouseStates[i].pos = mouseStates[0].pos;
            mouseStates[i].lastPos = mouseStates[0].pos;
        }
        lastTouchPosition = mouseStates[0].pos;
    }

    protected virtual void OnEnable()
    {
        cameras.Add(this);
        cameras.Sort(CompareByDepth);
    }

    protected virtual void OnDisable()
    {
        cameras.Remove(this);
    }

    protected virtual void Start()
    {
        Camera camera = CachedCamera;
        if (camera != null && eventType != EventType.World3D &&
            camera.transparencySortMode != TransparencySortMode.Orthographic)
            camera.transparencySortMode = TransparencySortMode.Orthographic;
        if (Application.isPlaying)
        {
            if (fallbackReceiver == null)
            {
                UIRoot root = UITools.FindComponentUpwards<UIRoot>(gameObject);
                if (root != null)
                    fallbackReceiver = root.gameObject;
                else
                {
                    Transform above = transform.parent;
                    fallbackReceiver = above != null ? above.gameObject : gameObject;
                }
            }
            if (camera != null)
                camera.eventMask = 0;
        }
        if (IsEventHandler)
            UIDebugOverlay.reportHovered = debug;
    }

    protected virtual void Update()
    {
        if (!IsEventHandler)
            return;
        currentUICamera = this;
        if (useTouch)
            ProcessTouches();
        else if (useMouse)
            ProcessMouse();
        if (onCustomInput != null)
            Guarded(() => onCustomInput());
        if (useMouse && selectedObject != null)
        {
            CancelByKey(cancelKey0);
            CancelByKey(cancelKey1);
        }
        if (selectedObject == null)
            inputHasFocus = false;
        if (selectedObject != null)
            ProcessKeysAndController();
        if (useMouse && hoveredObject != null)
        {
            float scroll = string.IsNullOrEmpty(scrollAxisName) ? 0f : GetAxis(scrollAxisName);
            if (scroll != 0f)
                NotifyScroll(hoveredObject, scroll);
            if (showTooltips && tooltipTime != 0f &&
                (tooltipTime < UITime.RealTime || GetKey(KeyCode.LeftShift) || GetKey(KeyCode.RightShift)))
            {
                tooltipObject = hoveredObject;
                ShowTooltip(true);
            }
        }
        currentUICamera = null;
    }

    private void CancelByKey(KeyCode key)
    {
        if (key == KeyCode.None || !GetKeyDown(key))
            return;
        currentScheme = ControlScheme.Controller;
        currentKey = key;
        SelectedObject = null;
    }

    protected virtual void LateUpdate()
    {
        if (!IsEventHandler)
            return;
        int w = Screen.width, h = Screen.height;
        if (w == screenWidth && h == screenHeight)
            return;
        screenWidth = w;
        screenHeight = h;
        UIRoot.Broadcast("OnScreenResize");
        if (onScreenResize != null)
            Guarded(() => onScreenResize());
    }

    // ---- Input passes ----

    private void RaycastWithFallbacks(Vector2 position)
    {
        if (!Raycast(position))
            rayHitObject = fallbackReceiver;
        if (rayHitObject == null)
            rayHitObject = catchAllReceiver;
    }

    public void ProcessMouse()
    {
        Vector3 mouse = Input.mousePosition;
        Vector2 position = new Vector2(mouse.x, mouse.y);
        lastTouchPosition = position;
        MouseOrTouch primary = mouseStates[0];
        primary.delta = position - primary.pos;
        primary.pos = position;
        bool moved = primary.delta.sqrMagnitude > 0.001f;
        for (int i = 1; i < 3; ++i)
        {
            mouseStates[i].pos = primary.pos;
            mouseStates[i].delta = primary.delta;
        }

        bool isPressed = false, justPressed = false;
        for (int i = 0; i < 3; ++i)
        {
            if (Input.GetMouseButtonDown(i))
            {
                currentScheme = ControlScheme.Mouse;
                justPressed = true;
                isPressed = true;
            }
            else if (Input.GetMouseButton(i))
            {
                currentScheme = ControlScheme.Mouse;
                isPressed = true;
            }
        }

        float now = UITime.RealTime;
        if (isPressed || moved || nextRaycastTime < now)
        {
            nextRaycastTime = now + 0.02f;
            RaycastWithFallbacks(position);
            for (int i = 0; i < 3; ++i)
                mouseStates[i].current = rayHitObject;
        }

        bool highlightChanged = primary.last != primary.current;
        if (highlightChanged)
            currentScheme = ControlScheme.Mouse;

        if (isPressed)
            tooltipTime = 0f;
        else if (moved && (!stickyTooltip || highlightChanged))
        {
            if (tooltipTime != 0f)
                tooltipTime = now + tooltipDelay;
            else if (tooltipObject != null)
                ShowTooltip(false);
        }

        if (moved && onMouseMove != null)
        {
            currentTouch = primary;
            Vector2 delta = primary.delta;
            Guarded(() => onMouseMove(delta));
            currentTouch = null;
        }

        if ((justPressed || !isPressed) && hoveredObject != null && highlightChanged)
        {
            currentScheme = ControlScheme.Mouse;
            currentTouch = primary;
            if (tooltipObject != null)
                ShowTooltip(false);
            NotifyHover(hoveredObject, false);
            hoveredObject = null;
        }

        for (int i = 0; i < 3; ++i)
        {
            bool down = Input.GetMouseButtonDown(i);
            bool up = Input.GetMouseButtonUp(i);
            if (down || up)
                currentScheme = ControlScheme.Mouse;
            currentTouch = mouseStates[i];
            currentTouchId = -1 - i;
            currentKey = (KeyCode)(323 + i);
            if (down)
                currentTouch.pressedCamera = currentCamera;
            else if (currentTouch.pressed != null)
                currentCamera = currentTouch.pressedCamera;
            ProcessTouch(down, up);
            currentKey = KeyCode.None;
        }

        if (!isPressed && highlightChanged)
        {
            currentScheme = ControlScheme.Mouse;
            tooltipTime = now + tooltipDelay;
            hoveredObject = primary.current;
            currentTouch = primary;
            NotifyHover(hoveredObject, true);
        }

        currentTouch = null;
        primary.last = primary.current;
        for (int i = 1; i < 3; ++i)
            mouseStates[i].last = primary.last;
    }

    public void ProcessTouches()
    {
        currentScheme = ControlScheme.Touch;
        for (int i = 0; i < Input.touchCount; ++i)
        {
            Touch touch = Input.GetTouch(i);
            currentTouchId = allowMultiTouch ? touch.fingerId : 1;
            currentTouch = GetTouch(currentTouchId);
            bool pressed = touch.phase == TouchPhase.Began || currentTouch.touchBegan;
            bool unpressed = touch.phase == TouchPhase.Ended || touch.phase == TouchPhase.Canceled;
            currentTouch.touchBegan = false;
            currentTouch.delta = pressed ? Vector2.zero : touch.position - currentTouch.pos;
            currentTouch.pos = touch.position;
            RaycastWithFallbacks(currentTouch.pos);
            currentTouch.last = currentTouch.current;
            currentTouch.current = rayHitObject;
            lastTouchPosition = currentTouch.pos;
            if (pressed)
                currentTouch.pressedCamera = currentCamera;
            else if (currentTouch.pressed != null)
                currentCamera = currentTouch.pressedCamera;
            if (touch.tapCount > 1)
                currentTouch.clickTime = UITime.RealTime;
            ProcessTouch(pressed, unpressed);
            if (unpressed)
                RemoveTouch(currentTouchId);
            currentTouch.last = null;
            currentTouch = null;
            if (!allowMultiTouch)
                break;
        }
        if (Input.touchCount == 0 && useMouse)
            ProcessMouse();
    }

    // The primary mouse button played as touch 1.
    public void ProcessMouseAsTouch()
    {
        bool down = Input.GetMouseButtonDown(0);
        bool up = Input.GetMouseButtonUp(0);
        if (!down && !up && !Input.GetMouseButton(0))
            return;
        currentTouchId = 1;
        currentTouch = mouseStates[0];
        currentTouch.touchBegan = down;
        if (down)
            currentTouch.pressTime = UITime.RealTime;
        Vector3 mouse = Input.mousePosition;
        Vector2 position = new Vector2(mouse.x, mouse.y);
        bool pressed = down || currentTouch.touchBegan;
        currentTouch.touchBegan = false;
        currentTouch.delta = pressed ? Vector2.zero : position - currentTouch.pos;
        currentTouch.pos = position;
        RaycastWithFallbacks(currentTouch.pos);
        currentTouch.last = currentTouch.current;
        currentTouch.current = rayHitObject;
        lastTouchPosition = currentTouch.pos;
        if (pressed)
            currentTouch.pressedCamera = currentCamera;
        else if (currentTouch.pressed != null)
            currentCamera = currentTouch.pressedCamera;
        ProcessTouch(pressed, up);
        if (up)
            RemoveTouch(currentTouchId);
        currentTouch.last = null;
        currentTouch = null;
    }
}
