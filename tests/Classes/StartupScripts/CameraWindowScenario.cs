using VantuEngine;

namespace Game
{
    // Writes to the log the pixel rectangle each camera of the first scene sees as the scene
    // awakes, beside the screen's size.
    public class CameraWindowScenario : MonoBehaviour
    {
        void Awake()
        {
            foreach (Object found in Object.FindObjectsOfType(typeof(Camera)))
            {
                Rect rect = ((Camera)found).pixelRect;
                System.IO.VantuLogWriter.WriteStringToVantuLog("CameraWindowScenario: " + found.name + " " + rect.width +
                                                               "x" + rect.height + " on " + Screen.width + "x" +
                                                               Screen.height + "\n");
            }
        }
    }
}
