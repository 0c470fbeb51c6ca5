using System.Collections.Generic;
using VantuEngine;

// Runs a callback list for each kind of interface event on its object, so that screens can be
// wired without code. While one list runs, events reaching any hooks are ignored; listeners find
// the hooks that called them through Current.
public class UIEventHooks : MonoBehaviour
{
    public static UIEventHooks Current;

    public List<UIEventCallback> HoverInHandlers = new List<UIEventCallback>();
    public List<UIEventCallback> HoverOutHandlers = new List<UIEventCallback>();
    public List<UIEventCallback> PressHandlers = new List<UIEventCallback>();
    public List<UIEventCallback> ReleaseHandlers = new List<UIEventCallback>();
    public List<UIEventCallback> SelectHandlers = new List<UIEventCallback>();
    public List<UIEventCallback> DeselectHandlers = new List<UIEventCallback>();
    public List<UIEventCallback> ClickHandlers = new List<UIEventCallback>();
    public List<UIEventCallback> DoubleClickHandlers = new List<UIEventCallback>();
    // Drag over, drag out, drop and drag end, in that order.
    public List<UIEventCallback> DragNoticeHandlersA = new List<UIEventCallback>();
    public List<UIEventCallback> DragNoticeHandlersB = new List<UIEventCallback>();
    public List<UIEventCallback> DragNoticeHandlersC = new List<UIEventCallback>();
    public List<UIEventCallback> DragNoticeHandlersD = new List<UIEventCallback>();
    public List<UIEventCallback> DragHandlers = new List<UIEventCallback>();

    private void Run(List<UIEventCallback> list)
    {
        if (Current != null)
            return;
        Current = this;
        try
        {
            UIEventCallback.ExecuteList(list);
        }
        finally
        {
            Current = null;
        }
    }

    private void OnHover(bool over)
    {
        Run(over ? HoverInHandlers : HoverOutHandlers);
    }

    private void OnPress(bool pressed)
    {
        Run(pressed ? PressHandlers : ReleaseHandlers);
    }

    private void OnSelect(bool selected)
    {
        Run(selected ? SelectHandlers : DeselectHandlers);
    }

    private void OnClick()
    {
        Run(ClickHandlers);
    }

    private void OnDoubleClick()
    {
        Run(DoubleClickHandlers);
    }

    private void OnDragOver(GameObject dragged)
    {
        Run(DragNoticeHandlersA);
    }

    private void OnDragOut(GameObject dragged)
    {
        Run(DragNoticeHandlersB);
    }

    private void OnDrop(GameObject dropped)
    {
        Run(DragNoticeHandlersC);
    }

    // The UI camera sends the drag end without an object, which only a handler without a
    // parameter receives.
    private void OnDragEnd()
    {
        Run(DragNoticeHandlersD);
    }

    private void OnDrag(Vector2 delta)
    {
        Run(DragHandlers);
    }
}

// Passes the chosen interface events on, unchanged and under the same names, to another object.
public class UIMessageRelay : MonoBehaviour
{
    public GameObject Target;
    public bool RelayHover = false;
    public bool RelayPress = false;
    public bool RelayClick = false;
    public bool RelayDoubleClick = false;
    public bool RelaySelect = false;
    public bool RelayDrag = false;
    public bool RelayDrop = false;
    public bool RelayCustomEvent = false;
    public bool RelayScroll = false;

    private void Relay(bool flag, string message, object argument)
    {
        if (!flag || Target == null)
            return;
        if (argument == null)
            Target.SendMessage(message, SendMessageOptions.DontRequireReceiver);
        else
            Target.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
    }

    private void OnHover(bool over)
    {
        Relay(RelayHover, "OnHover", over);
    }

    private void OnPress(bool pressed)
    {
        Relay(RelayPress, "OnPress", pressed);
    }

    private void OnClick()
    {
        Relay(RelayClick, "OnClick", null);
    }

    private void OnDoubleClick()
    {
        Relay(RelayDoubleClick, "OnDoubleClick", null);
    }

    private void OnSelect(bool selected)
    {
        Relay(RelaySelect, "OnSelect", selected);
    }

    private void OnDrag(Vector2 delta)
    {
        Relay(RelayDrag, "OnDrag", delta);
    }

    private void OnDrop(GameObject dropped)
    {
        Relay(RelayDrop, "OnDrop", dropped);
    }

    // No part of the toolkit raises this one: game code sends it to be passed on.
    private void OnCustomEvent()
    {
        Relay(RelayCustomEvent, "OnCustomEvent", null);
    }

    private void OnScroll(float delta)
    {
        Relay(RelayScroll, "OnScroll", delta);
    }
}
