using VantuEngine;

namespace Game
{
    // Stops and restarts game time, reached by name (a button's message or an animation event).
    public class TimeScaleSwitch : MonoBehaviour
    {
        public void SetRunning(bool running)
        {
            Time.timeScale = running ? 1f : 0f;
        }
    }
}
