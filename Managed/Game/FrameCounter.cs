using VantuEngine;

namespace Game
{
    // Shows that the game's scripts run: greets once through the engine's log when it starts
    // and reports every hundredth frame it has seen.
    public class FrameCounter : MonoBehaviour
    {
        public string greeting = "";
        private int m_Frames;

        void Start()
        {
            Debug.Log("FrameCounter: " + greeting);
        }

        void Update()
        {
            m_Frames++;
            if (m_Frames % 100 == 0)
                System.IO.VantuLogWriter.WriteStringToVantuLog("FrameCounter: " + m_Frames + " frames\n");
        }
    }
}
