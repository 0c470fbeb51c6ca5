using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Writes every interface event its object receives into one shared log, "name:Message(arg)".
    public class EventRecorder : MonoBehaviour
    {
        public static List<string> log = new List<string>();

        private void Add(string what)
        {
            log.Add(name + ":" + what);
        }

        void OnPress(bool down) { Add("OnPress(" + down + ")"); }
        void OnClick() { Add("OnClick"); }
        void OnDoubleClick() { Add("OnDoubleClick"); }
        void OnSelect(bool on) { Add("OnSelect(" + on + ")"); }
        void OnHover(bool over) { Add("OnHover(" + over + ")"); }
        void OnDragStart() { Add("OnDragStart"); }
        void OnDrag(Vector2 delta) { Add("OnDrag(" + delta.x + "," + delta.y + ")"); }
        void OnDragOver(GameObject dragged) { Add("OnDragOver(" + dragged.name + ")"); }
        void OnDragOut(GameObject dragged) { Add("OnDragOut(" + dragged.name + ")"); }
        void OnDragEnd() { Add("OnDragEnd"); }
        void OnDrop(GameObject dragged) { Add("OnDrop(" + dragged.name + ")"); }
        void OnScroll(float delta) { Add("OnScroll(" + delta + ")"); }
        void OnKey(KeyCode key) { Add("OnKey(" + (int)key + ")"); }
        void OnTooltip(bool show) { Add("OnTooltip(" + show + ")"); }
        void OnScreenResize() { Add("OnScreenResize"); }
    }

    // The test platform's 128 x 128 view (the screen set to match) seen by an orthographic UI
    // camera at (0, 0, -10) whose view is 128 units high, so that a world unit is a pixel and
    // screen point (64, 64) is the origin.
    // Everything made is destroyed, and the camera's shared state and hooks restored, at the end.
    public sealed class UIInputScene : IDisposable
    {
        public readonly Scratch scratch = new Scratch();
        public readonly UICamera uiCamera;
        public readonly Camera camera;
        private readonly int oldWidth = Screen.width, oldHeight = Screen.height;

        public UIInputScene() : this(UICamera.EventType.UI3D)
        {
        }

        public UIInputScene(UICamera.EventType type)
        {
            UIScene.AssertClean();
            ResetShared();
            TestPlatform.SetScreenSize(128, 128);
            // A long frame first, so that no earlier click is within a double click's time.
            TestPlatform.FrameStep(1f);
            EventRecorder.log.Clear();
            uiCamera = MakeCamera("eye", 0f, type);
            camera = uiCamera.CachedCamera;
            uiCamera.transform.position = new Vector3(0f, 0f, -10f);
        }

        public UICamera MakeCamera(string name, float depth, UICamera.EventType type)
        {
            GameObject go = scratch.Make(name);
            Camera c = go.AddComponent<Camera>();
            c.orthographic = true;
            c.orthographicSize = 64f;
            c.depth = depth;
            c.nearClipPlane = 0.3f;
            c.farClipPlane = 1000f;
            UICamera ui = go.AddComponent<UICamera>();
            ui.eventType = type;
            return ui;
        }

        // A widget of the given size at (x, y) with a box collider over it and a recorder.
        public MaterialWidget Button(string name, GameObject parent, int depth, float x, float y, int w, int h)
        {
            MaterialWidget widget = UIScene.Widget<MaterialWidget>(scratch, name, parent, depth);
            widget.width = w;
            widget.height = h;
            widget.transform.localPosition = new Vector3(x, y, 0f);
            widget.gameObject.AddComponent<BoxCollider>().size = new Vector3(w, h, 1f);
            widget.gameObject.AddComponent<EventRecorder>();
            return widget;
        }

        public static void ResetShared()
        {
            UICamera.selectedObject = null;
            UICamera.pendingSelection = null;
            UICamera.pendingScheme = UICamera.ControlScheme.Controller;
            UICamera.hoveredObject = null;
            UICamera.fallbackReceiver = null;
            UICamera.CatchAllReceiver = null;
            UICamera.rayHitObject = null;
            UICamera.currentTouch = null;
            UICamera.currentCamera = null;
            UICamera.currentUICamera = null;
            UICamera.currentScheme = UICamera.ControlScheme.Mouse;
            UICamera.currentTouchId = -1;
            UICamera.currentKey = KeyCode.None;
            UICamera.isDragging = false;
            UICamera.inputHasFocus = false;
            UICamera.nextAxisEventTime = 0f;
            UICamera.touchStates.Clear();
            UICamera.mouseStates = new[] { new UICamera.MouseOrTouch(), new UICamera.MouseOrTouch(),
                                           new UICamera.MouseOrTouch() };
            UICamera.controllerState = new UICamera.MouseOrTouch();
            UICamera.GetKeyDown = Input.GetKeyDown;
            UICamera.GetKeyUp = Input.GetKeyUp;
            UICamera.GetKey = Input.GetKey;
            UICamera.GetAxis = Input.GetAxis;
            UICamera.onScreenResize = null;
            UICamera.onCustomInput = null;
            UICamera.onHover = UICamera.onPress = UICamera.onSelect = UICamera.onTooltip = null;
            UICamera.onClick = UICamera.onDoubleClick = UICamera.onDragStart = UICamera.onDragEnd = null;
            UICamera.onDrag = null;
            UICamera.onDragOver = UICamera.onDragOut = UICamera.onDrop = null;
            UICamera.onScroll = null;
            UICamera.onKey = null;
            UICamera.onMouseMove = null;
            UICamera.showTooltips = true;
        }

        // The names of the objects a touch at each screen point reaches.
        public string Hit(float x, float y)
        {
            UICamera.rayHitObject = null;
            return UICamera.Raycast(new Vector3(x, y, 0f)) ? UICamera.rayHitObject.name : "-";
        }

        public static void Touch(int finger, float x, float y, TouchPhase phase, int taps = 1)
        {
            TestPlatform.SetTouch(finger, x, y, (int)phase, taps);
        }

        public static string Log()
        {
            string text = string.Join(" ", EventRecorder.log.ToArray());
            EventRecorder.log.Clear();
            return text;
        }

        public void Dispose()
        {
            scratch.Dispose();
            ResetShared();
            TestPlatform.SetScreenSize(oldWidth, oldHeight);
            UIScene.Frame();
            EventRecorder.log.Clear();
        }
    }
}
