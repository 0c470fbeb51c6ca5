using System;
using VantuEngine;

namespace Game
{
    // Drives the profile as the screens will, by the step named in VANTU_PROFILE_SCENARIO:
    // "spend" spends coins and a unit of the capped balance and raises the stage; "report" only
    // reports; "cloud-save" logs in and saves to the cloud; "cloud-load" logs in and loads the
    // cloud copy. Every step ends with a report line of the loaded values; the cloud steps then
    // quit, so that the run ends as soon as its outcome is known rather than after the frame
    // count that leaves room for a slow loopback server.
    public class ProfileScenario : MonoBehaviour
    {
        private string m_Step;
        private int m_Loads;
        private bool m_Saving;
        private bool m_SavePending;

        void Start()
        {
            m_Step = Environment.GetEnvironmentVariable("VANTU_PROFILE_SCENARIO") ?? "report";
        }

        private static void Write(string text)
        {
            System.IO.VantuLogWriter.WriteStringToVantuLog("ProfileScenario: " + text + "\n");
        }

        private static void Report()
        {
            SaveManager manager = Persons.Instance.saveManager;
            PlayerData data = manager.playerData;
            Write("coins " + data.coins + " balance " + data.cappedBalance + " stage " + manager.GetOwnStage() +
                  " items " + data.ownedRecords.Count + " lineup " + data.lineupRecords.Count);
        }

        void OnProfileLoaded(SaveManager manager)
        {
            m_Loads++;
            if (m_Loads == 1)
            {
                Report();
                if (m_Step == "spend")
                {
                    PlayerData data = manager.playerData;
                    Write("spent " + data.TrySpendCoins(20));
                    data.AddToCappedBalance(-1);
                    manager.SetStage(manager.GetOwnStage() + 3);
                    manager.SaveProfile();
                    manager.SavePlayerData();
                }
                else if (m_Step == "cloud-save" || m_Step == "cloud-load")
                {
                    if (m_Step == "cloud-save")
                    {
                        // Every level the default content releases (four) passed: a stage
                        // past them is held to them when it loads.
                        manager.SetStage(4);
                        manager.playerData.TrySpendCoins(8);
                        manager.playerData.AddToCappedBalance(-2);
                    }
                    Write("logging in");
                    SocialLogin.instance.Login("public_profile");
                }
            }
            else if (m_Step == "cloud-load")
            {
                Report();
                Application.Quit();
            }
        }

        void OnBackendLoggedIn()
        {
            Write("logged in to the backend");
            if (m_Step == "cloud-save")
                m_SavePending = true;
            else if (m_Step == "cloud-load")
                Persons.Instance.LoadFromCloud(true);
        }

        void Update()
        {
            // The log-in's own profile save runs first, so that the chain updates that object.
            if (m_SavePending && Persons.Instance.saveManager.profileStore.cloudObject.ObjectId.Length > 0)
            {
                m_SavePending = false;
                m_Saving = true;
                Persons.Instance.SaveToCloud();
            }
            if (m_Saving && AppBootstrap.Instance != null && !AppBootstrap.Instance.PendingOperations.ContainsKey(SaveManager.CloudSaveOperation))
            {
                m_Saving = false;
                Write("saved to the cloud");
                Report();
                Application.Quit();
            }
        }
    }
}
