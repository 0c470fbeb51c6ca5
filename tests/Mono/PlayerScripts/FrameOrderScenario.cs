using System.Collections;
using System.Collections.Generic;
using VantuEngine;

namespace Game
{
    // The order in which a frame calls a script's passes, over three frames: Start, Update,
    // LateUpdate, a coroutine yielding null and one waiting for the end of the frame, and a
    // second behaviour added during the second frame's Update. The player and the managed test
    // host's frame step both run it and compare what it logged with the same order.
    public class FrameOrderScenario : MonoBehaviour
    {
        // As the player runs it.
        public const string Expected =
            "first.Start0 first.Update1 first.LateUpdate1 first.end1 first.Update2 second.Awake2 second.Start2 " +
            "first.next2 first.LateUpdate2 second.LateUpdate2 first.end2 first.Update3 second.Update3 first.next3 " +
            "first.LateUpdate3 second.LateUpdate3 first.end3";

        public static readonly List<string> Log = new List<string>();
        public static int Frame;

        void Start()
        {
            Log.Add("first.Start" + Frame);
            StartCoroutine(EachFrame());
            StartCoroutine(AtEndOfFrames());
        }

        void Update()
        {
            ++Frame;
            Log.Add("first.Update" + Frame);
            if (Frame == 2)
                gameObject.AddComponent<FrameOrderLateComer>();
        }

        void LateUpdate()
        {
            Log.Add("first.LateUpdate" + Frame);
        }

        IEnumerator EachFrame()
        {
            while (true)
            {
                yield return null;
                Log.Add("first.next" + Frame);
            }
        }

        IEnumerator AtEndOfFrames()
        {
            while (Frame < 3)
            {
                yield return new WaitForEndOfFrame();
                Log.Add("first.end" + Frame);
            }
            string order = string.Join(" ", Log.ToArray());
            Debug.Log("FrameOrderScenario: " + (order == Expected ? "the expected order" : order));
        }
    }

    public class FrameOrderLateComer : MonoBehaviour
    {
        void Awake()
        {
            FrameOrderScenario.Log.Add("second.Awake" + FrameOrderScenario.Frame);
        }

        void Start()
        {
            FrameOrderScenario.Log.Add("second.Start" + FrameOrderScenario.Frame);
        }

        void Update()
        {
            FrameOrderScenario.Log.Add("second.Update" + FrameOrderScenario.Frame);
        }

        void LateUpdate()
        {
            FrameOrderScenario.Log.Add("second.LateUpdate" + FrameOrderScenario.Frame);
        }
    }
}
