using System;
using System.Collections;
using VantuEngine;

// Level loading and quitting as a game does them, checked from inside the frames: each check
// logs "ok" or "FAIL" with what it looked at, and the process test reads the log.
namespace Game
{
    public static class ScenarioLog
    {
        public static void Check(string scenario, bool condition, string what)
        {
            System.IO.VantuLogWriter.WriteStringToVantuLog(scenario + (condition ? ": ok " : ": FAIL ") + what + "\n");
        }

        public static void Line(string scenario, string text)
        {
            System.IO.VantuLogWriter.WriteStringToVantuLog(scenario + ": " + text + "\n");
        }

        public static int CountNamed(string name)
        {
            int count = 0;
            foreach (VantuEngine.Object found in VantuEngine.Object.FindObjectsOfType(typeof(GameObject)))
                if (found.name == name)
                    count++;
            return count;
        }
    }

    // On the board of the first level: the second scene built by the content tool joins it
    // additively by name and by index, then replaces it by index and by name, asynchronously
    // and not. The board (this script's object) and one object of its own survive every load.
    public class LevelLoadingScript : MonoBehaviour
    {
        private const string S = "LevelLoadingScript";

        void Start()
        {
            DontDestroyOnLoad(gameObject);
            GameObject keeper = new GameObject("Keeper");
            DontDestroyOnLoad(keeper);
            new GameObject("Loser");
            StartCoroutine(Run());
        }

        IEnumerator Run()
        {
            // The board, the second scene, the level flow's five popup scenes, the hint and message scenes, the start and map
            // scenes, the seven shop and account popups, the characters and cards scenes and the level start, gate and
            // coming-soon scenes, the settings and language scenes.
            ScenarioLog.Check(S, Application.levelCount == 25 && Application.loadedLevel == 0, "twenty-five levels, the first loaded");
            ScenarioLog.Check(S, Application.CanStreamedLevelBeLoaded("Second") && Application.CanStreamedLevelBeLoaded(1),
                              "the second level is in the build");

            // Resources by path, in any case: the object itself, or the game object's component.
            ScenarioLog.Check(S, Resources.Load("Scenario/BOARD") is GameObject && Resources.Load("scenario/board").name == "Board",
                              "a resource by path");
            Transform boardTransform = Resources.Load<Transform>("Scenario/Board");
            ScenarioLog.Check(S, boardTransform != null && boardTransform.name == "Board", "a resource's component by type");
            ScenarioLog.Check(S, Resources.Load<Transform>("Scenario/None") == null, "no resource at a path");

            AsyncOperation additive = Application.LoadLevelAdditiveAsync("Second");
            ScenarioLog.Check(S, additive != null && Application.isLoadingLevel, "additive by name queued");
            yield return additive;
            // The board's blocks are its children.
            int blocks = transform.childCount;
            ScenarioLog.Check(S, ScenarioLog.CountNamed("Second Root") == 1 && blocks > 0 &&
                                 ScenarioLog.CountNamed("Loser") == 1,
                              "additive by name joins the scene");

            Application.LoadLevelAdditive(1);
            yield return null;
            yield return null;
            ScenarioLog.Check(S, ScenarioLog.CountNamed("Second Root") == 2 && ScenarioLog.CountNamed("Second Child") == 2,
                              "additive by index joins again");

            AsyncOperation replacing = Application.LoadLevelAsync(1);
            yield return replacing;
            ScenarioLog.Check(S, Application.loadedLevel == 1 && Application.loadedLevelName == "Second",
                              "level 1 is the loaded level (" + Application.loadedLevel + " " +
                                  Application.loadedLevelName + ")");
            // The board's blocks stay with it.
            ScenarioLog.Check(S, ScenarioLog.CountNamed("Main Camera") == 0 && ScenarioLog.CountNamed("Loser") == 0 &&
                                 transform.childCount == blocks,
                              "the first scene's other objects are gone");
            ScenarioLog.Check(S, ScenarioLog.CountNamed("Second Root") == 1, "one copy of the second scene");
            ScenarioLog.Check(S, ScenarioLog.CountNamed("Keeper") == 1 && ScenarioLog.CountNamed("Board") == 1,
                              "objects kept with DontDestroyOnLoad survive");

            GameObject.Find("Second Root").name = "Old Root";
            Application.LoadLevel("Second");
            yield return null;
            yield return null;
            ScenarioLog.Check(S, ScenarioLog.CountNamed("Old Root") == 0 && ScenarioLog.CountNamed("Second Root") == 1 &&
                                 ScenarioLog.CountNamed("Keeper") == 1,
                              "by name replaces the scene again");

            // Unloading what nothing references keeps what the scene and the scripts hold.
            AsyncOperation unload = Resources.UnloadUnusedAssets();
            ScenarioLog.Check(S, unload != null, "unloading unused assets gives an operation");
            yield return unload;
            ScenarioLog.Check(S, ScenarioLog.CountNamed("Keeper") == 1 && ScenarioLog.CountNamed("Second Root") == 1,
                              "unloading unused assets keeps the scene");

            AsyncOperation missing = Application.LoadLevelAsync("NoSuchLevel");
            ScenarioLog.Check(S, missing == null, "a level outside the build gives no operation");

            // The handles of the finished loads are collected and give their operations back
            // on a later frame; nothing waits on the finalizer thread for the main thread.
            additive = null;
            replacing = null;
            GC.Collect();
            GC.WaitForPendingFinalizers();
            // An operation a script made itself has no native record: its finalizer is harmless.
            new AsyncOperation();
            GC.Collect();
            GC.WaitForPendingFinalizers();
            yield return null;
            ScenarioLog.Line(S, "done");
        }
    }

    // Asks to quit and withdraws the request in one frame, then asks again: the player ends
    // after that frame.
    public class QuittingScript : MonoBehaviour
    {
        private int m_Frame;

        void Update()
        {
            m_Frame++;
            ScenarioLog.Line("QuittingScript", "frame " + m_Frame);
            if (m_Frame == 5)
            {
                Application.Quit();
                Application.CancelQuit();
            }
            if (m_Frame == 10)
                Application.Quit();
        }
    }

    // A style held in a static field keeps the texture it draws loaded across an unload of
    // unused assets, while a texture nothing references goes; 2D rays from a point at infinity
    // or NaN find nothing instead of ending the player.
    public class StyleKeepingScript : MonoBehaviour
    {
        private const string S = "StyleKeepingScript";
        private static GUIStyle s_Style;

        IEnumerator Start()
        {
            MakeTextures();
            GC.Collect();
            GC.WaitForPendingFinalizers();
            yield return Resources.UnloadUnusedAssets();
            ScenarioLog.Check(S, CountTextures("StyleBackground") == 1, "a texture only a held style references stays");
            ScenarioLog.Check(S, CountTextures("Unheld") == 0, "a texture nothing references goes");

            RaycastHit2D[] hits = new RaycastHit2D[4];
            float[] xs = { float.PositiveInfinity, float.NaN };
            foreach (float x in xs)
            {
                Ray ray = new Ray(new Vector3(x, 0, -10), Vector3.forward);
                ScenarioLog.Check(S, Physics2D.GetRayIntersectionNonAlloc(ray, hits, float.PositiveInfinity, -1) == 0,
                                  "a 2D ray from x = " + x + " finds nothing");
            }
            ScenarioLog.Line(S, "done");
        }

        static void MakeTextures()
        {
            s_Style = new GUIStyle();
            Texture2D background = new Texture2D(4, 4);
            background.name = "StyleBackground";
            s_Style.normalState.background = background;
            Texture2D unheld = new Texture2D(4, 4);
            unheld.name = "Unheld";
        }

        static int CountTextures(string name)
        {
            int count = 0;
            foreach (VantuEngine.Object found in VantuEngine.Object.FindObjectsOfType(typeof(Texture2D)))
                if (found.name == name)
                    count++;
            return count;
        }
    }
}
