using System.Globalization;
using VantuEngine;

namespace Game
{
    // Turns the board's cells around the board's centre and spins each cell in place, a fixed
    // step every frame; every hundredth frame it reports where the first cell is.
    public class BoardMotion : MonoBehaviour
    {
        public float degreesPerFrame = 3f;
        public float spinPerFrame = 5f;
        private int m_Frames;

        void Update()
        {
            Transform board = transform;
            Vector3 centre = board.position;
            Vector3 up;
            up.x = 0f;
            up.y = 1f;
            up.z = 0f;
            foreach (Transform cell in board)
            {
                cell.RotateAround(centre, up, degreesPerFrame);
                cell.Rotate(0f, 0f, spinPerFrame);
            }
            m_Frames++;
            if (m_Frames % 100 == 0 && board.childCount > 0)
                Report(board.GetChild(0));
        }

        private void Report(Transform cell)
        {
            Vector3 p = cell.position;
            Vector3 angles = cell.localEulerAngles;
            string text = string.Format(CultureInfo.InvariantCulture,
                                        "BoardMotion: frame {0}: {1} at ({2:F2}, {3:F2}, {4:F2}), turned ({5:F1}, {6:F1}, {7:F1})\n",
                                        m_Frames, cell.name, p.x, p.y, p.z, angles.x, angles.y, angles.z);
            System.IO.VantuLogWriter.WriteStringToVantuLog(text);
        }
    }
}
