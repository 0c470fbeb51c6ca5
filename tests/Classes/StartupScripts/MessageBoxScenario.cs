using VantuEngine;

namespace Game
{
    // Opens a message box when the scene starts and writes the callback's answer to the log.
    public class MessageBoxScenario : MonoBehaviour
    {
        void Start()
        {
            GameObject holder = new GameObject("Scenario Message Box");
            holder.SetActive(false);
            MessageBox box = holder.AddComponent<MessageBox>();
            box.Title = "Scenario";
            box.Message = "Tap OK";
            box.Callback = ok => System.IO.VantuLogWriter.WriteStringToVantuLog("MessageBoxScenario: confirmed " + ok + "\n");
            holder.SetActive(true);
            System.IO.VantuLogWriter.WriteStringToVantuLog("MessageBoxScenario: shown\n");
        }
    }
}
