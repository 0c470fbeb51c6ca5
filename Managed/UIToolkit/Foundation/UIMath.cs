using System;
using VantuEngine;

// Small numeric helpers of the interface: index and angle wrapping, hexadecimal and binary
// text, packed colours, frame-rate independent springs, hit-test distances, pivots, screen
// density and conversions between screen, world and interface coordinates. All real arithmetic
// is single precision.
public static partial class UIMath
{
    // Between the groups of eight digits of FormatBinary.
    public const char BinaryGroupSeparator = ' ';
    private const string NoCameraWarning = "No camera draws the interface's layer ";

    public static float BlendUnclamped(float from, float to, float t)
    {
        return from * (1f - t) + to * t;
    }

    public static int LimitIndex(int index, int count)
    {
        if (index < 0)
            return 0;
        if (index < count)
            return index;
        return count - 1;
    }

    // The remainder gives what repeated adding or subtracting of count would, in one step.
    public static int RepeatIndex(int index, int count)
    {
        if (count <= 0)
            return 0;
        index %= count;
        if (index < 0)
            index += count;
        return index;
    }

    // 180 and -180 come back unchanged. Angles many turns out are first reduced by a remainder,
    // so that huge or infinite values end (an infinite one gives not-a-number).
    public static float WrapAngle(float degrees)
    {
        if (degrees > 1080f || degrees < -1080f)
            degrees %= 360f;
        while (degrees > 180f)
            degrees -= 360f;
        while (degrees < -180f)
            degrees += 360f;
        return degrees;
    }

    public static float FractionalPart(float x)
    {
        return x - Mathf.FloorToInt(x);
    }

    // Not wrapped: the result may lie outside -180..180.
    public static float TurnTowards(float from, float to, float maxStep)
    {
        float diff = WrapAngle(to - from);
        if (Mathf.Abs(diff) > maxStep)
            diff = maxStep * Mathf.Sign(diff);
        return from + diff;
    }

    public static int HexDigitValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return 15;
    }

    public static char HexDigitChar(int v)
    {
        if (v > 15)
            return 'F';
        if (v >= 10)
            return (char)('A' + v - 10);
        return (char)('0' + v);
    }

    public static string FormatHex8Bit(int v)
    {
        return (v & 0xFF).ToString("X2");
    }

    public static string FormatHex24Bit(int v)
    {
        return (v & 0xFFFFFF).ToString("X6");
    }

    public static string FormatHex32Bit(int v)
    {
        return v.ToString("X8");
    }

    // Nothing is clamped: a channel outside 0..1 spills into its neighbours' bits.
    public static int PackColor(Color c)
    {
        int r = Mathf.RoundToInt(c.r * 255f);
        int g = Mathf.RoundToInt(c.g * 255f);
        int b = Mathf.RoundToInt(c.b * 255f);
        int a = Mathf.RoundToInt(c.a * 255f);
        return (r << 24) | (g << 16) | (b << 8) | a;
    }

    private const float ByteToUnit = 1f / 255f;

    public static Color UnpackColor(int v)
    {
        return new Color(((v >> 24) & 0xFF) * ByteToUnit, ((v >> 16) & 0xFF) * ByteToUnit, ((v >> 8) & 0xFF) * ByteToUnit,
                         (v & 0xFF) * ByteToUnit);
    }

    public static Color UnpackColorUnsigned(uint v)
    {
        return UnpackColor((int)v);
    }

    // Most significant bit first, a separator before each group of eight below the top one.
    public static string FormatBinary(int v, int bits)
    {
        System.Text.StringBuilder text = new System.Text.StringBuilder();
        while (bits > 0)
        {
            if (bits == 8 || bits == 16 || bits == 24)
                text.Append(BinaryGroupSeparator);
            --bits;
            text.Append((v & (1 << (bits & 31))) != 0 ? '1' : '0');
        }
        return text.ToString();
    }

    // One blend step per whole millisecond, at most a second of them, so that a spring covers
    // the same share of the distance per millisecond whatever the frame rate.
    public static float SpringLerpFactor(float strength, float deltaTime)
    {
        if (deltaTime > 1f)
            deltaTime = 1f;
        int steps = Mathf.RoundToInt(deltaTime * 1000f);
        float t = 0.001f * strength;
        float factor = 0f;
        for (int i = 0; i < steps; ++i)
            factor = Mathf.Lerp(factor, 1f, t);
        return factor;
    }

    public static float SpringLerp(float from, float to, float strength, float deltaTime)
    {
        if (deltaTime > 1f)
            deltaTime = 1f;
        int steps = Mathf.RoundToInt(deltaTime * 1000f);
        float t = 0.001f * strength;
        for (int i = 0; i < steps; ++i)
            from = Mathf.Lerp(from, to, t);
        return from;
    }

    public static Vector2 SpringLerp(Vector2 from, Vector2 to, float strength, float deltaTime)
    {
        return Vector2.Lerp(from, to, SpringLerpFactor(strength, deltaTime));
    }

    public static Vector3 SpringLerp(Vector3 from, Vector3 to, float strength, float deltaTime)
    {
        return Vector3.Lerp(from, to, SpringLerpFactor(strength, deltaTime));
    }

    public static Quaternion SpringLerp(Quaternion from, Quaternion to, float strength, float deltaTime)
    {
        return Quaternion.Slerp(from, to, SpringLerpFactor(strength, deltaTime));
    }

    // The velocity is in units per 1/60 s and decays by the damping factor each millisecond;
    // the result is the distance it covers over the elapsed time. Without damping (strength 0,
    // or so small that the factor rounds to 1) the closed form is 0/0: its limit, the velocity
    // kept for every millisecond, is used. Strengths above 1000 would take the logarithm of a
    // negative factor: they damp as 1000 does, stopping at once.
    private static float DampingTravel(float strength, ref float deltaTime, out float total)
    {
        if (deltaTime > 1f)
            deltaTime = 1f;
        if (strength > 1000f)
            strength = 1000f;
        float damping = 1f - strength * 0.001f;
        int ms = Mathf.RoundToInt(deltaTime * 1000f);
        if (damping == 1f)
        {
            total = 1f;
            return ms;
        }
        total = Mathf.Pow(damping, ms);
        return (total - 1f) / Mathf.Log(damping);
    }

    public static Vector3 DampVelocity(ref Vector3 velocity, float strength, float deltaTime)
    {
        float total;
        float share = DampingTravel(strength, ref deltaTime, out total);
        Vector3 travel = velocity * share;
        velocity = velocity * total;
        return travel * 0.06f;
    }

    public static Vector2 DampVelocity(ref Vector2 velocity, float strength, float deltaTime)
    {
        float total;
        float share = DampingTravel(strength, ref deltaTime, out total);
        Vector2 travel = velocity * share;
        velocity = velocity * total;
        return travel * 0.06f;
    }

    public static float DistanceToSegment(Vector2 point, Vector2 a, Vector2 b)
    {
        Vector2 ab = b - a;
        float len2 = ab.x * ab.x + ab.y * ab.y;
        if (len2 == 0f)
            return Vector2.Distance(point, a);
        float u = ((point.x - a.x) * ab.x + (point.y - a.y) * ab.y) / len2;
        if (u < 0f)
            return Vector2.Distance(point, a);
        if (u > 1f)
            return Vector2.Distance(point, b);
        return Vector2.Distance(point, a + ab * u);
    }

    // 0 inside the quadrilateral of the first four corners, else the distance to its nearest
    // edge.
    public static float DistanceToQuad(Vector2[] corners, Vector2 point)
    {
        bool inside = false;
        int j = 4;
        for (int i = 0; i < 5; ++i)
        {
            Vector2 c0 = corners[RepeatIndex(i, 4)];
            Vector2 c1 = corners[RepeatIndex(j, 4)];
            if ((c0.y > point.y) != (c1.y > point.y) &&
                point.x < (c1.x - c0.x) * (point.y - c0.y) / (c1.y - c0.y) + c0.x)
                inside = !inside;
            j = i;
        }
        if (inside)
            return 0f;
        float nearest = -1f;
        for (int i = 0; i < 4; ++i)
        {
            float d = DistanceToSegment(point, corners[i], corners[RepeatIndex(i + 1, 4)]);
            if (d < nearest || nearest < 0f)
                nearest = d;
        }
        return nearest;
    }

    public static float DistanceToQuad(Vector3[] worldCorners, Vector2 point, Camera camera)
    {
        Vector2[] screen = new Vector2[4];
        for (int i = 0; i < 4; ++i)
        {
            Vector3 p = camera.WorldToScreenPoint(worldCorners[i]);
            screen[i] = new Vector2(p.x, p.y);
        }
        return DistanceToQuad(screen, point);
    }

    public static Vector2 GetPivotOffset(UIPivot pivot)
    {
        int value = (int)pivot;
        if (value < 0 || value > 8)
            return new Vector2(0f, 0f);
        return new Vector2((value % 3) * 0.5f, 1f - (value / 3) * 0.5f);
    }

    // Exact comparisons: only 0 and 1 pick an edge, every other value the middle.
    public static UIPivot GetPivotFromOffset(Vector2 offset)
    {
        int column = offset.x == 0f ? 0 : offset.x == 1f ? 2 : 1;
        int row = offset.y == 1f ? 0 : offset.y == 0f ? 2 : 1;
        return (UIPivot)(row * 3 + column);
    }

    // A pixel height of this screen in pixels of a 96 dots-per-inch screen, always even.
    public static int ScaleByScreenDensity(float height)
    {
        float dpi = Screen.dpi;
        if (dpi == 0f)
        {
            int platform = (int)Application.platform;
            dpi = platform == 8 || platform == 11 ? 160f : 96f;
        }
        int h = Mathf.RoundToInt(height * (96f / dpi));
        if ((h & 1) == 1)
            ++h;
        return h;
    }

    public static Vector2 ScreenToLocalPixels(Vector2 screenPos, Transform relativeTo)
    {
        return ScreenToPixels(screenPos, relativeTo, relativeTo);
    }

    public static Vector2 ScreenToParentLocalPixels(Vector2 screenPos, Transform relativeTo)
    {
        Transform parent = relativeTo.parent;
        return ScreenToPixels(screenPos, relativeTo, parent != null ? parent : relativeTo);
    }

    private static Vector2 ScreenToPixels(Vector2 screenPos, Transform layerOf, Transform space)
    {
        int layer = layerOf.gameObject.layer;
        Camera camera = UITools.FindCameraForLayer(layer);
        if (camera == null)
        {
            Debug.LogWarning(NoCameraWarning + layer);
            return screenPos;
        }
        Vector3 world = camera.ScreenToWorldPoint(new Vector3(screenPos.x, screenPos.y, 0f));
        Vector3 local = space.InverseTransformPoint(world);
        return new Vector2(local.x, local.y);
    }

    public static Vector3 WorldToUILocalPoint(Vector3 worldPos, Camera worldCamera, Camera uiCamera,
                                              Transform relativeTo)
    {
        Vector3 w = uiCamera.ViewportToWorldPoint(worldCamera.WorldToViewportPoint(worldPos));
        if (relativeTo == null)
            return w;
        Transform parent = relativeTo.parent;
        return parent != null ? parent.InverseTransformPoint(w) : w;
    }

    public static void PlaceOverWorldPoint(Transform trans, Vector3 worldPos, Camera worldCamera, Camera uiCamera)
    {
        Vector3 w = uiCamera.ViewportToWorldPoint(worldCamera.WorldToViewportPoint(worldPos));
        Transform parent = trans.parent;
        trans.localPosition = parent != null ? parent.InverseTransformPoint(w) : w;
    }

    public static void PlaceOverWorldPoint(Transform trans, Vector3 worldPos, Camera worldCamera)
    {
        Camera uiCamera = UITools.FindCameraForLayer(trans.gameObject.layer);
        if (uiCamera != null)
            PlaceOverWorldPoint(trans, worldPos, worldCamera, uiCamera);
    }

    public static void PlaceOverWorldPoint(Transform trans, Transform target)
    {
        Camera uiCamera = UITools.FindCameraForLayer(trans.gameObject.layer);
        Camera worldCamera = UITools.FindCameraForLayer(target.gameObject.layer);
        if (uiCamera != null && worldCamera != null)
            PlaceOverWorldPoint(trans, target.position, worldCamera, uiCamera);
    }
}
