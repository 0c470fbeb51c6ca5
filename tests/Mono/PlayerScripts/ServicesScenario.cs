using VantuEngine;

namespace Game
{
    // The game's outside services as the first scene starts them: the event log's analytics hook
    // is plugged in; one design event is sent and then the queue.
    public class ServicesScript : MonoBehaviour
    {
        private int m_Frame;

        private static void Line(string text)
        {
            System.IO.VantuLogWriter.WriteStringToVantuLog("ServicesScript: " + text + "\n");
        }

        void Start()
        {
            Line(EventLog.Analytics != null ? "ok analytics plugged in" : "FAIL no analytics");
            EventLog.SendDesignEvent(true, "Scenario", "");
            EventLog.Analytics.SendQueue();
        }

        void Update()
        {
            AnalyticsClient analytics = EventLog.Analytics as AnalyticsClient;
            if (++m_Frame == 60 && analytics != null)
                Line("queued after the send: " + analytics.QueuedCount);
        }
    }
}
