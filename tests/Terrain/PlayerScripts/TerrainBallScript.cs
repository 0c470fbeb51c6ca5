using VantuEngine;

namespace Game
{
    // Logs its object's name and height once a second of game time.
    public class TerrainBallScript : MonoBehaviour
    {
        float next;

        void Update()
        {
            if (Time.time < next)
                return;
            next += 1;
            Debug.Log("TerrainBallScript: " + gameObject.name + " height " + transform.position.y.ToString("F3"));
        }
    }
}
