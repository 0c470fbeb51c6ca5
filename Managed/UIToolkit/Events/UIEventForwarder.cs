using VantuEngine;

// Hands the UI camera's event messages on to callbacks, so that code can react to the events of
// an object it does not own: UIEventForwarder.Get(button).onClick += ...
public class UIEventForwarder : MonoBehaviour
{
    public delegate void ObjectCallback(GameObject go);
    public delegate void BoolCallback(GameObject go, bool state);
    public delegate void FloatCallback(GameObject go, float delta);
    public delegate void VectorCallback(GameObject go, Vector2 delta);
    public delegate void ObjectPairCallback(GameObject go, GameObject obj);
    public delegate void KeyCallback(GameObject go, KeyCode key);

    public ObjectCallback onSubmit;
    public ObjectCallback onClick;
    public ObjectCallback onDoubleClick;
    public BoolCallback onHover;
    public BoolCallback onPress;
    public BoolCallback onSelect;
    public FloatCallback onScroll;
    public ObjectCallback onDragStart;
    public VectorCallback onDrag;
    public ObjectCallback onDragOver;
    public ObjectCallback onDragOut;
    public ObjectCallback onDragEnd;
    public ObjectPairCallback onDrop;
    public KeyCallback onKey;
    public BoolCallback onTooltip;

    void OnSubmit()
    {
        if (onSubmit != null)
            onSubmit(gameObject);
    }

    void OnClick()
    {
        if (onClick != null)
            onClick(gameObject);
    }

    void OnDoubleClick()
    {
        if (onDoubleClick != null)
            onDoubleClick(gameObject);
    }

    void OnHover(bool isOver)
    {
        if (onHover != null)
            onHover(gameObject, isOver);
    }

    void OnPress(bool isPressed)
    {
        if (onPress != null)
            onPress(gameObject, isPressed);
    }

    void OnSelect(bool selected)
    {
        if (onSelect != null)
            onSelect(gameObject, selected);
    }

    void OnScroll(float delta)
    {
        if (onScroll != null)
            onScroll(gameObject, delta);
    }

    void OnDragStart()
    {
        if (onDragStart != null)
            onDragStart(gameObject);
    }

    void OnDrag(Vector2 delta)
    {
        if (onDrag != null)
            onDrag(gameObject, delta);
    }

    void OnDragOver()
    {
        if (onDragOver != null)
            onDragOver(gameObject);
    }

    void OnDragOut()
    {
        if (onDragOut != null)
            onDragOut(gameObject);
    }

    void OnDragEnd()
    {
        if (onDragEnd != null)
            onDragEnd(gameObject);
    }

    void OnDrop(GameObject dragged)
    {
        if (onDrop != null)
            onDrop(gameObject, dragged);
    }

    void OnKey(KeyCode key)
    {
        if (onKey != null)
            onKey(gameObject, key);
    }

    void OnTooltip(bool show)
    {
        if (onTooltip != null)
            onTooltip(gameObject, show);
    }

    public static UIEventForwarder Get(GameObject go)
    {
        UIEventForwarder forwarder = go.GetComponent<UIEventForwarder>();
        if (forwarder == null)
            forwarder = go.AddComponent<UIEventForwarder>();
        return forwarder;
    }
}
