using VantuEngine;

// The interface's clock: the engine's unscaled time, so that menus and popups keep moving while
// the game is paused.
public class UITime : MonoBehaviour
{
    public static float RealTime
    {
        get { return Time.unscaledTime; }
    }

    public static float RealDeltaTime
    {
        get { return Time.unscaledDeltaTime; }
    }
}
