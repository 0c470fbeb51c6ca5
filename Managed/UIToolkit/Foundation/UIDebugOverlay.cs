using System.Collections.Generic;
using VantuEngine;

// Debugging text of the interface on screen while the game runs: the last lines logged
// through it, or, with nothing logged and the hover report on, the path of the object under
// the pointer. One overlay, made on demand on an object that survives scene loads; outside
// play its lines go to the engine's log.
public class UIDebugOverlay : MonoBehaviour
{
    private const int MaxLines = 21;
    private const string ObjectName = "Interface Debug Overlay";
    private const string HoverLead = "Under the pointer: ";

    private static bool reportHoveredValue = false;
    // Oldest first.
    public static readonly List<string> lines = new List<string>();
    private static UIDebugOverlay single = null;

    public static UIDebugOverlay instance
    {
        get { return single; }
    }

    public static bool reportHovered
    {
        get { return reportHoveredValue; }
        set
        {
            if (!Application.isPlaying)
                return;
            reportHoveredValue = value;
            if (value)
                MakeSureItExists();
        }
    }

    private static void MakeSureItExists()
    {
        if (single != null)
            return;
        GameObject go = new GameObject(ObjectName);
        single = go.AddComponent<UIDebugOverlay>();
        DontDestroyOnLoad(go);
    }

    public static void Log(string text)
    {
        if (!Application.isPlaying)
        {
            Debug.Log(text);
            return;
        }
        if (lines.Count >= MaxLines)
            lines.RemoveAt(0);
        lines.Add(text);
        MakeSureItExists();
    }

    public static void Log(params object[] values)
    {
        string text = "";
        if (values != null)
            for (int i = 0; i < values.Length; ++i)
                text += (i > 0 ? ", " : "") + (values[i] != null ? values[i].ToString() : "");
        Log(text);
    }

    public static void Clear()
    {
        lines.Clear();
    }

    // The rectangle spanned in x and y, at the depth of the bounds' centre.
    public static void OutlineBounds(Bounds bounds)
    {
        Vector3 min = bounds.min, max = bounds.max;
        float z = bounds.center.z;
        Vector3 bl = new Vector3(min.x, min.y, z), tl = new Vector3(min.x, max.y, z);
        Vector3 tr = new Vector3(max.x, max.y, z), br = new Vector3(max.x, min.y, z);
        Debug.DrawLine(bl, tl, Color.red);
        Debug.DrawLine(tl, tr, Color.red);
        Debug.DrawLine(tr, br, Color.red);
        Debug.DrawLine(br, bl, Color.red);
    }

    private void OnGUI()
    {
        if (lines.Count > 0)
        {
            for (int i = 0; i < lines.Count; ++i)
                GUILayout.Label(lines[i]);
            return;
        }
        if (!reportHoveredValue || !Application.isPlaying)
            return;
        GameObject hovered = UICamera.hoveredObject;
        if (hovered != null)
            GUILayout.Label(HoverLead + UITools.GetHierarchyPath(hovered).Replace("\"", ""));
    }
}
