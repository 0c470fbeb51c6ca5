using System.Collections;
using VantuEngine;

namespace Game
{
    // Shows that the game's scripts run: greets once through the engine's log when it starts,
    // reports every hundredth frame it has seen, reports each second of game time from a
    // coroutine that waits for it, and turns the board's cells on screen (below).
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

        // Every child of the game object named cellsName turns about its centre at turnSpeed
        // degrees a second of game time, neighbours the opposite way.
        public string cellsName = "";
        public float turnSpeed = 0f;
        private Transform m_Cells;

        void Update()
        {
            TurnCells();
            m_Frames++;
            if (m_Frames % 100 == 0)
                System.IO.VantuLogWriter.WriteStringToVantuLog("FrameCounter: " + m_Frames + " frames\n");
        }

        private void TurnCells()
        {
            if (m_Cells == null && cellsName.Length > 0)
            {
                GameObject cells = GameObject.Find(cellsName);
                if (cells == null)
                    return;
                m_Cells = cells.transform;
            }
            if (m_Cells == null)
                return;
            // From the game clock, not summed frame by frame: the same time, the same picture.
            float angle = Time.time * turnSpeed % 360f;
            int count = m_Cells.childCount;
            for (int i = 0; i < count; i++)
                m_Cells.GetChild(i).localEulerAngles = new Vector3(0f, 0f, i % 2 == 0 ? angle : -angle);
        }
    }
}
