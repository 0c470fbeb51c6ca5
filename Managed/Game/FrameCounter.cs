using System.Collections;
using VantuEngine;

namespace Game
{
    // Shows that the game's scripts run: greets once through the engine's log when it starts,
    // reports every hundredth frame it has seen, and reports each second of game time from a
    // coroutine that waits for it.
    public class FrameCounter : MonoBehaviour
    {
        public string greeting = "";
        private int m_Frames;

        // A coroutine itself: its first step greets, then it waits a second at a time.
        IEnumerator Start()
        {
            Debug.Log("FrameCounter: " + greeting);
            for (int seconds = 1;; seconds++)
            {
                yield return new WaitForSeconds(1f);
                System.IO.VantuLogWriter.WriteStringToVantuLog("FrameCounter: waited " + seconds + " s, at frame " +
                                                               m_Frames + "\n");
            }
        }

        void Update()
        {
            m_Frames++;
            if (m_Frames % 100 == 0)
                System.IO.VantuLogWriter.WriteStringToVantuLog("FrameCounter: " + m_Frames + " frames\n");
        }
    }
}
