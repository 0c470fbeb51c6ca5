using VantuEngine;

namespace Game
{
    // Flies the terrain camera straight back along its view after frame 205 (0.876 units a
    // frame; the camera looks down at 60 degrees along +z), so that the tree it looks at stays
    // where it is in the picture while it is first a mesh, then in the cross-fade band, then a
    // billboard.
    public class TerrainCameraPath : MonoBehaviour
    {
        Vector3 start;

        void Start()
        {
            start = transform.position;
        }

        void Update()
        {
            int frames = Time.frameCount - 205;
            if (frames <= 0)
                return;
            transform.position = new Vector3(start.x, start.y + 0.7586f * frames, start.z - 0.438f * frames);
        }
    }
}
