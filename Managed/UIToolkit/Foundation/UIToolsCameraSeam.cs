using System;
using System.Reflection;
using VantuEngine;

// What the widget tools read of the UI camera: the camera that handles a layer, whether it
// hits 2D colliders, and the object under the pointer. The members are looked up by name once,
// so the tools work with the UI camera as it stands; without a member the answer is the
// plain one (the first registered UI camera drawing the layer, 3D colliders, nothing hovered).
internal static class UIToolsCameraSeam
{
    private const BindingFlags StaticMember = BindingFlags.Public | BindingFlags.Static;
    private const BindingFlags InstanceMember = BindingFlags.Public | BindingFlags.Instance;
    // The event kinds that find widgets through 2D colliders.
    private const int World2D = 2;
    private const int UI2D = 3;

    private static bool looked;
    private static MethodInfo findForLayer;
    private static FieldInfo eventTypeField;
    private static FieldInfo hoveredField;
    private static PropertyInfo hoveredProperty;

    private static void Look()
    {
        if (looked)
            return;
        looked = true;
        Type type = typeof(UICamera);
        findForLayer = type.GetMethod("FindCameraForLayer", StaticMember, null, new Type[] { typeof(int) }, null);
        if (findForLayer != null && !typeof(UICamera).IsAssignableFrom(findForLayer.ReturnType))
            findForLayer = null;
        eventTypeField = type.GetField("eventType", InstanceMember);
        hoveredField = type.GetField("hoveredObject", StaticMember);
        if (hoveredField != null && hoveredField.FieldType != typeof(GameObject))
            hoveredField = null;
        hoveredProperty = type.GetProperty("hoveredObject", StaticMember);
        if (hoveredProperty != null && hoveredProperty.PropertyType != typeof(GameObject))
            hoveredProperty = null;
    }

    public static UICamera FindCameraForLayer(int layer)
    {
        Look();
        if (findForLayer != null)
            return findForLayer.Invoke(null, new object[] { layer }) as UICamera;
        int mask = 1 << (layer & 31);
        BetterList<UICamera> cameras = UICamera.cameras;
        for (int i = 0; i < cameras.count; ++i)
        {
            UICamera ui = cameras.items[i];
            Camera c = ui != null ? ui.GetComponent<Camera>() : null;
            if (c != null && (c.cullingMask & mask) != 0)
                return ui;
        }
        return null;
    }

    public static bool HitsColliders2D(UICamera ui)
    {
        Look();
        if (ui == null || eventTypeField == null)
            return false;
        int kind = Convert.ToInt32(eventTypeField.GetValue(ui));
        return kind == World2D || kind == UI2D;
    }

    public static GameObject HoveredObject
    {
        get
        {
            Look();
            if (hoveredField != null)
                return hoveredField.GetValue(null) as GameObject;
            if (hoveredProperty != null)
                return hoveredProperty.GetValue(null, null) as GameObject;
            return null;
        }
    }
}
