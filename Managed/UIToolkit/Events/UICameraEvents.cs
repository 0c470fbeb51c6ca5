using System;
using System.Collections;
using System.Collections.Generic;
using VantuEngine;

// What a pointer's press and release make: press, drag, release, click and drop; the delivery
// of every event as an engine message with its static callback first; tooltips; the selection
// and its end-of-frame change; keyboard and controller navigation.
public partial class UICamera
{
    public delegate void MoveCallback(Vector2 delta);
    public delegate void ObjectCallback(GameObject go);
    public delegate void BoolCallback(GameObject go, bool state);
    public delegate void FloatCallback(GameObject go, float delta);
    public delegate void VectorCallback(GameObject go, Vector2 delta);
    public delegate void ObjectPairCallback(GameObject go, GameObject obj);
    public delegate void KeyCallback(GameObject go, KeyCode key);

    public static BoolCallback onHover;
    public static BoolCallback onPress;
    public static BoolCallback onSelect;
    public static ObjectCallback onClick;
    public static ObjectCallback onDoubleClick;
    public static ObjectCallback onDragStart;
    public static VectorCallback onDrag;
    public static ObjectPairCallback onDragOver;
    public static ObjectPairCallback onDragOut;
    public static ObjectCallback onDragEnd;
    public static ObjectPairCallback onDrop;
    public static FloatCallback onScroll;
    public static KeyCallback onKey;
    public static BoolCallback onTooltip;
    public static MoveCallback onMouseMove;

    // A static callback is the game's own code called in the middle of a pass: one that throws
    // is logged, and the pass goes on as if it had returned.
    private static void Guarded(Action call)
    {
        try
        {
            call();
        }
        catch (Exception e)
        {
            Debug.LogException(e);
        }
    }

    public static void Notify(GameObject go, string message, object argument)
    {
        if (notifying)
            return;
        notifying = true;
        try
        {
            if (UITools.GetActive(go))
            {
                go.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
                if (catchAllReceiver != null && catchAllReceiver != go)
                    catchAllReceiver.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
            }
        }
        finally
        {
            notifying = false;
        }
    }

    private static void NotifyHover(GameObject go, bool state)
    {
        if (onHover != null)
            Guarded(() => onHover(go, state));
        Notify(go, "OnHover", state);
    }

    private static void NotifyPress(GameObject go, bool state)
    {
        if (onPress != null)
            Guarded(() => onPress(go, state));
        Notify(go, "OnPress", state);
    }

    private static void NotifySelect(GameObject go, bool state)
    {
        if (onSelect != null)
            Guarded(() => onSelect(go, state));
        Notify(go, "OnSelect", state);
    }

    private static void NotifyObject(ObjectCallback callback, GameObject go, string message)
    {
        if (callback != null)
            Guarded(() => callback(go));
        Notify(go, message, null);
    }

    private static void NotifyPair(ObjectPairCallback callback, GameObject go, string message, GameObject dragged)
    {
        if (callback != null)
            Guarded(() => callback(go, dragged));
        Notify(go, message, dragged);
    }

    private static void NotifyDrag(GameObject go, Vector2 delta)
    {
        if (onDrag != null)
            Guarded(() => onDrag(go, delta));
        Notify(go, "OnDrag", delta);
    }

    private static void NotifyScroll(GameObject go, float delta)
    {
        if (onScroll != null)
            Guarded(() => onScroll(go, delta));
        Notify(go, "OnScroll", delta);
    }

    private static void NotifyKey(GameObject go, KeyCode key)
    {
        if (onKey != null)
            Guarded(() => onKey(go, key));
        Notify(go, "OnKey", key);
    }

    public void ShowTooltip(bool show)
    {
        tooltipTime = 0f;
        GameObject go = tooltipObject;
        if (onTooltip != null)
            Guarded(() => onTooltip(go, show));
        Notify(go, "OnTooltip", show);
        if (!show)
            tooltipObject = null;
    }

    private void HideTooltip()
    {
        if (tooltipObject != null)
            ShowTooltip(false);
    }

    public void ProcessTouch(bool pressed, bool unpressed)
    {
        MouseOrTouch touch = currentTouch;
        bool isMouse = currentScheme == ControlScheme.Mouse;
        float drag = isMouse ? mouseDragThreshold : touchDragThreshold;
        float click = isMouse ? mouseClickThreshold : touchClickThreshold;
        drag *= drag;
        click *= click;

        if (pressed)
        {
            HideTooltip();
            touch.pressStarted = true;
            NotifyPress(touch.pressed, false);
            touch.pressed = touch.current;
            touch.dragged = touch.current;
            touch.clickNotification = ClickNotification.BasedOnDelta;
            touch.totalDelta = Vector2.zero;
            touch.dragStarted = false;
            NotifyPress(touch.pressed, true);
            if (touch.pressed != selectedObject)
            {
                HideTooltip();
                currentScheme = ControlScheme.Touch;
                SelectedObject = touch.pressed;
            }
        }
        else if (touch.pressed != null && (touch.delta.sqrMagnitude != 0f || touch.current != touch.last))
        {
            touch.totalDelta += touch.delta;
            float mag = touch.totalDelta.sqrMagnitude;
            bool justStarted = false;
            if (!touch.dragStarted && touch.last != touch.current)
            {
                touch.dragStarted = true;
                touch.delta = touch.totalDelta;
                isDragging = true;
                NotifyObject(onDragStart, touch.dragged, "OnDragStart");
                NotifyPair(onDragOver, touch.last, "OnDragOver", touch.dragged);
                isDragging = false;
            }
            else if (!touch.dragStarted && drag < mag)
            {
                justStarted = true;
                touch.dragStarted = true;
                touch.delta = touch.totalDelta;
            }
            if (touch.dragStarted)
            {
                HideTooltip();
                isDragging = true;
                bool wasNone = touch.clickNotification == ClickNotification.None;
                if (justStarted)
                {
                    NotifyObject(onDragStart, touch.dragged, "OnDragStart");
                    NotifyPair(onDragOver, touch.current, "OnDragOver", touch.dragged);
                }
                else if (touch.last != touch.current)
                {
                    NotifyPair(onDragOut, touch.last, "OnDragOut", touch.dragged);
                    NotifyPair(onDragOver, touch.current, "OnDragOver", touch.dragged);
                }
                NotifyDrag(touch.dragged, touch.delta);
                touch.last = touch.current;
                isDragging = false;
                if (wasNone)
                    touch.clickNotification = ClickNotification.None;
                else if (touch.clickNotification == ClickNotification.BasedOnDelta && click < mag)
                    touch.clickNotification = ClickNotification.None;
            }
        }

        if (unpressed)
        {
            touch.pressStarted = false;
            HideTooltip();
            if (touch.pressed != null)
            {
                if (touch.dragStarted)
                {
                    NotifyPair(onDragOut, touch.last, "OnDragOut", touch.dragged);
                    NotifyObject(onDragEnd, touch.dragged, "OnDragEnd");
                }
                NotifyPress(touch.pressed, false);
                if (isMouse)
                    NotifyHover(touch.current, true);
                hoveredObject = touch.current;
                if (touch.dragged == touch.current ||
                    (currentScheme != ControlScheme.Controller && touch.clickNotification != ClickNotification.None &&
                     touch.totalDelta.sqrMagnitude < drag))
                {
                    ++selectionRequest;
                    if (touch.pressed != selectedObject)
                    {
                        pendingSelection = null;
                        selectedObject = touch.pressed;
                        NotifySelect(touch.pressed, true);
                    }
                    else
                    {
                        pendingSelection = null;
                        selectedObject = touch.pressed;
                    }
                    if (touch.clickNotification != ClickNotification.None && touch.pressed == touch.current)
                    {
                        float now = UITime.RealTime;
                        NotifyObject(onClick, touch.pressed, "OnClick");
                        if (now < touch.clickTime + 0.35f)
                            NotifyObject(onDoubleClick, touch.pressed, "OnDoubleClick");
                        touch.clickTime = now;
                    }
                }
                else if (touch.dragStarted)
                {
                    NotifyPair(onDrop, touch.current, "OnDrop", touch.dragged);
                }
            }
            touch.dragStarted = false;
            touch.pressed = null;
            touch.dragged = null;
        }
    }

    // ---- Selection ----

    public static bool IsHighlighted(GameObject go)
    {
        if (currentScheme == ControlScheme.Mouse)
            return rayHitObject == go;
        if (currentScheme == ControlScheme.Controller)
            return selectedObject == go;
        return false;
    }

    // The change happens at the end of the frame; until then a further request only replaces
    // the object asked for.
    public static void SetSelection(GameObject go, ControlScheme scheme)
    {
        if (pendingSelection != null)
        {
            pendingSelection = go;
            return;
        }
        if (selectedObject == go)
            return;
        pendingSelection = go;
        pendingScheme = scheme;
        ++selectionRequest;
        if (cameras.count == 0)
            return;
        UICamera camera = go != null ? FindCameraForLayer(go.layer) : cameras.items[0];
        if (camera != null)
            camera.StartCoroutine(camera.ChangeSelection());
    }

    // Counts the selection requests, so that a change whose request a click release dropped
    // (or a later request replaced) does nothing at the end of the frame.
    private static int selectionRequest;

    public IEnumerator ChangeSelection()
    {
        int request = selectionRequest;
        yield return new WaitForEndOfFrame();
        if (request != selectionRequest)
            yield break;
        NotifySelect(selectedObject, false);
        selectedObject = pendingSelection;
        pendingSelection = null;
        if (selectedObject != null)
        {
            currentUICamera = this;
            currentCamera = CachedCamera;
            currentScheme = pendingScheme;
            // A text field on the object or above it takes the keys that would otherwise navigate.
            inputHasFocus = UITools.FindComponentUpwards<UITextInput>(selectedObject) != null;
            NotifySelect(selectedObject, true);
            currentUICamera = null;
        }
        else
        {
            inputHasFocus = false;
        }
    }

    // ---- Keyboard and controller ----

    public void ProcessKeysAndController()
    {
        currentTouchId = -100;
        currentTouch = controllerState;
        bool submitDown = false, submitUp = false;
        if (submitKey0 != KeyCode.None && GetKeyDown(submitKey0))
        {
            currentKey = submitKey0;
            submitDown = true;
        }
        if (submitKey1 != KeyCode.None && GetKeyDown(submitKey1))
        {
            currentKey = submitKey1;
            submitDown = true;
        }
        if (submitKey0 != KeyCode.None && GetKeyUp(submitKey0))
        {
            currentKey = submitKey0;
            submitUp = true;
        }
        if (submitKey1 != KeyCode.None && GetKeyUp(submitKey1))
        {
            currentKey = submitKey1;
            submitUp = true;
        }
        if (submitDown || submitUp)
        {
            currentScheme = ControlScheme.Controller;
            currentTouch.last = currentTouch.current;
            currentTouch.current = selectedObject;
            ProcessTouch(submitDown, submitUp);
            currentTouch.last = null;
        }

        int vertical = 0, horizontal = 0;
        if (useKeyboard)
        {
            if (inputHasFocus)
            {
                vertical += GetDirection(KeyCode.UpArrow, KeyCode.DownArrow);
                horizontal += GetDirection(KeyCode.RightArrow, KeyCode.LeftArrow);
            }
            else
            {
                vertical += GetDirection(KeyCode.W, KeyCode.UpArrow, KeyCode.S, KeyCode.DownArrow);
                horizontal += GetDirection(KeyCode.D, KeyCode.RightArrow, KeyCode.A, KeyCode.LeftArrow);
            }
        }
        if (useController)
        {
            if (!string.IsNullOrEmpty(verticalAxisName))
                vertical += GetDirection(verticalAxisName);
            if (!string.IsNullOrEmpty(horizontalAxisName))
                horizontal += GetDirection(horizontalAxisName);
        }
        if (vertical != 0)
        {
            currentScheme = ControlScheme.Controller;
            NotifyKey(selectedObject, vertical > 0 ? KeyCode.UpArrow : KeyCode.DownArrow);
        }
        if (horizontal != 0)
        {
            currentScheme = ControlScheme.Controller;
            NotifyKey(selectedObject, horizontal > 0 ? KeyCode.RightArrow : KeyCode.LeftArrow);
        }
        if (useKeyboard && GetKeyDown(KeyCode.Tab))
        {
            currentKey = KeyCode.Tab;
            currentScheme = ControlScheme.Controller;
            NotifyKey(selectedObject, KeyCode.Tab);
        }
        CancelKeyToSelection(cancelKey0);
        CancelKeyToSelection(cancelKey1);
        currentTouch = null;
        currentKey = KeyCode.None;
    }

    private static void CancelKeyToSelection(KeyCode key)
    {
        if (key == KeyCode.None || !GetKeyDown(key))
            return;
        currentKey = key;
        currentScheme = ControlScheme.Controller;
        NotifyKey(selectedObject, KeyCode.Escape);
    }

    public static int GetDirection(KeyCode up, KeyCode down)
    {
        if (GetKeyDown(up))
            return 1;
        if (GetKeyDown(down))
            return -1;
        return 0;
    }

    public static int GetDirection(KeyCode up1, KeyCode up2, KeyCode down1, KeyCode down2)
    {
        if (GetKeyDown(up1) || GetKeyDown(up2))
            return 1;
        if (GetKeyDown(down1) || GetKeyDown(down2))
            return -1;
        return 0;
    }

    public static int GetDirection(string axis)
    {
        float now = UITime.RealTime;
        if (nextAxisEventTime < now && !string.IsNullOrEmpty(axis))
        {
            float v = GetAxis(axis);
            if (v > 0.75f)
            {
                nextAxisEventTime = now + 0.25f;
                return 1;
            }
            if (v < -0.75f)
            {
                nextAxisEventTime = now + 0.25f;
                return -1;
            }
        }
        return 0;
    }

    // Ends every press in progress, as if each pointer had been lifted where it is, without a
    // click.
    public void ReleaseAllPresses()
    {
        MouseOrTouch before = currentTouch;
        if (useTouch)
        {
            List<int> released = new List<int>();
            foreach (KeyValuePair<int, MouseOrTouch> entry in new List<KeyValuePair<int, MouseOrTouch>>(touchStates))
            {
                if (entry.Value.pressed == null)
                    continue;
                currentTouch = entry.Value;
                currentTouchId = entry.Key;
                currentScheme = ControlScheme.Touch;
                currentTouch.clickNotification = ClickNotification.None;
                // The finger has not moved since its last frame: without this the release
                // would see it leave its object and start a drag of no travel.
                currentTouch.last = currentTouch.current;
                ProcessTouch(false, true);
                currentTouch.last = null;
                released.Add(entry.Key);
            }
            foreach (int id in released)
                touchStates.Remove(id);
        }
        if (useMouse)
        {
            for (int i = 0; i < 3; ++i)
            {
                if (mouseStates[i].pressed == null)
                    continue;
                currentTouch = mouseStates[i];
                currentTouchId = -1 - i;
                currentKey = (KeyCode)(323 + i);
                currentScheme = ControlScheme.Mouse;
                currentTouch.clickNotification = ClickNotification.None;
                ProcessTouch(false, true);
            }
        }
        if (useController && controllerState.pressed != null)
        {
            currentTouch = controllerState;
            currentTouchId = -100;
            currentScheme = ControlScheme.Controller;
            currentTouch.last = currentTouch.current;
            currentTouch.current = selectedObject;
            currentTouch.clickNotification = ClickNotification.None;
            ProcessTouch(false, true);
            currentTouch.last = null;
        }
        currentTouch = before;
    }
}
