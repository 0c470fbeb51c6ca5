using System.Runtime.CompilerServices;
using VantuEngine;

namespace VantuTests
{
    public static partial class TestPlatform
    {
        // One frame of the player loop's script passes, in the player's order, the clock moved on
        // by seconds: Start of the behaviours enabled since the last frame, the fixed steps'
        // FixedUpdate, Update, the coroutines and delayed calls at their points, LateUpdate and
        // the coroutines waiting for the end of the frame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void FrameStep(float seconds);

        // The mouse as a real one would report it: position, buttons 0 to 2 and the wheel, seen
        // by Input from the next frame on (the wheel for that frame only).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMousePosition(float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMouseButton(int button, bool down);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ScrollMouseWheel(float delta);
    }

    public class FrameStepTests
    {
        [Test]
        public void FrameStepsRunTheScriptPassesInThePlayersOrder()
        {
            Game.FrameOrderScenario.Log.Clear();
            Game.FrameOrderScenario.Frame = 0;
            GameObject holder = new GameObject("frame order");
            try
            {
                holder.AddComponent<Game.FrameOrderScenario>();
                for (int i = 0; i < 3; ++i)
                    TestPlatform.FrameStep(0.02f);
                Assert.AreEqual(Game.FrameOrderScenario.Expected,
                                string.Join(" ", Game.FrameOrderScenario.Log.ToArray()), "the log");
            }
            finally
            {
                Object.DestroyImmediate(holder);
                Game.FrameOrderScenario.Log.Clear();
                Game.FrameOrderScenario.Frame = 0;
            }
        }

        private static string MouseState()
        {
            string held = "", down = "", up = "";
            for (int button = 0; button < 3; ++button)
            {
                held += Input.GetMouseButton(button) ? "1" : "0";
                down += Input.GetMouseButtonDown(button) ? "1" : "0";
                up += Input.GetMouseButtonUp(button) ? "1" : "0";
            }
            Vector3 position = Input.mousePosition;
            return "held " + held + " down " + down + " up " + up + " wheel " +
                   Input.GetAxis("Mouse ScrollWheel").ToString("0.##") + " at " + position.x + "," + position.y;
        }

        private struct MouseFrame
        {
            public float x, y; // a move, unless x is negative
            public int press, release; // a button, or -1
            public float wheel;
            public string expected;

            public MouseFrame(float x, float y, int press, int release, float wheel, string expected)
            {
                this.x = x;
                this.y = y;
                this.press = press;
                this.release = release;
                this.wheel = wheel;
                this.expected = expected;
            }
        }

        [Test]
        public void MouseButtonsAndWheelShowFromTheNextFrameOnWithOrWithoutTouches()
        {
            MouseFrame[] frames = {
                new MouseFrame(10, 20, 0, -1, 0, "held 100 down 100 up 000 wheel 0 at 10,20"),
                new MouseFrame(-1, 0, -1, -1, 0, "held 100 down 000 up 000 wheel 0 at 10,20"),
                new MouseFrame(-1, 0, 2, -1, 1, "held 101 down 001 up 000 wheel 0.1 at 10,20"),
                new MouseFrame(30, 5, -1, 0, 0, "held 001 down 000 up 100 wheel 0 at 30,5"),
                new MouseFrame(-1, 0, 1, 2, -2, "held 010 down 010 up 001 wheel -0.2 at 30,5"),
                new MouseFrame(0, 0, -1, 1, 0, "held 000 down 000 up 010 wheel 0 at 0,0"),
                new MouseFrame(-1, 0, -1, -1, 0, "held 000 down 000 up 000 wheel 0 at 0,0"),
            };
            foreach (bool touching in new bool[] { false, true })
            {
                TestPlatform.FrameStep(0.02f);
                for (int i = 0; i < frames.Length; ++i)
                {
                    MouseFrame frame = frames[i];
                    string before = MouseState();
                    if (frame.x >= 0)
                        TestPlatform.SetMousePosition(frame.x, frame.y);
                    if (frame.press >= 0)
                        TestPlatform.SetMouseButton(frame.press, true);
                    if (frame.release >= 0)
                        TestPlatform.SetMouseButton(frame.release, false);
                    if (frame.wheel != 0)
                        TestPlatform.ScrollMouseWheel(frame.wheel);
                    if (touching)
                        TestPlatform.SetTouch(0, 300, 400, (int)TouchPhase.Began, 1);
                    string label = (touching ? "with a touch, " : "") + "frame " + i;
                    Assert.AreEqual(before, MouseState(), label + ": not before the next frame");
                    TestPlatform.FrameStep(0.02f);
                    Assert.AreEqual(frame.expected, MouseState(), label);
                    Assert.AreEqual(touching ? 1 : 0, Input.touchCount, label + ": touches");
                }
            }
            TestPlatform.FrameStep(0.02f);
        }
    }
}
