using System;
using System.Threading;
using VantuEngine;

// Scripts that the player process tests add to the default game, one scenario at a time: each
// does what an ordinary game script might and must not take the player down with it.
namespace Game
{
    // Allocates heavily every frame and collects every few frames.
    public class CollectingScript : MonoBehaviour
    {
        private int m_Frames;
        private object[] m_Kept;

        void Start()
        {
            GC.Collect();
        }

        void Update()
        {
            for (int i = 0; i < 20000; i++)
                m_Kept = new object[8];
            m_Frames++;
            if (m_Frames % 5 == 0)
                GC.Collect();
            if (m_Frames % 100 == 0)
                System.IO.VantuLogWriter.WriteStringToVantuLog("CollectingScript: " + m_Frames + " frames\n");
        }
    }

    // Native code that faults under a script: the runtime's crash report ends the player.
    public class NativeCrashScript : MonoBehaviour
    {
        void Start()
        {
            System.IO.VantuLogWriter.WriteStringToVantuLog("NativeCrashScript: crashing\n");
            System.Runtime.InteropServices.Marshal.PtrToStringAnsi(new IntPtr(1));
        }
    }

    public class ExitingScript : MonoBehaviour
    {
        void Start()
        {
            Environment.Exit(3);
        }
    }

    public class ThreadExitingScript : MonoBehaviour
    {
        void Start()
        {
            new Thread(() => Environment.Exit(4)).Start();
        }
    }

    // A native library aborts under a script on its third frame.
    public class AbortingScript : MonoBehaviour
    {
        [System.Runtime.InteropServices.DllImport("libc")]
        static extern void abort();

        int m_Frame;

        void Update()
        {
            if (++m_Frame < 3)
                return;
            System.IO.VantuLogWriter.WriteStringToVantuLog("AbortingScript: aborting\n");
            abort();
        }
    }

    public class EndlessScript : MonoBehaviour
    {
        void Update()
        {
            System.IO.VantuLogWriter.WriteStringToVantuLog("EndlessScript: looping\n");
            long turns = 0;
            while (true)
                turns++;
        }
    }

    // A script thread that throws ends alone: the frames go on, and so do other script threads.
    public class ThreadThrowingScript : MonoBehaviour
    {
        private Thread m_Thrower;
        private int m_Frames;

        void Start()
        {
            m_Thrower = new Thread(() => { throw new InvalidOperationException("thread boom"); });
            m_Thrower.Start();
        }

        void Update()
        {
            if (m_Thrower == null || m_Thrower.IsAlive || ++m_Frames < 10)
                return;
            m_Thrower = null;
            bool ran = false;
            Thread next = new Thread(() => ran = true);
            next.Start();
            next.Join();
            System.IO.VantuLogWriter.WriteStringToVantuLog("ThreadThrowingScript: the game goes on, next thread ran " + ran + "\n");
        }
    }

    public class Thrower
    {
        ~Thrower()
        {
            throw new InvalidOperationException("finalizer boom");
        }
    }

    public class Counted
    {
        public static int s_Finalized;

        ~Counted()
        {
            Interlocked.Increment(ref s_Finalized);
        }
    }

    // A finalizer that throws ends only its own run: the finalizers after it still run.
    public class FinalizerThrowingScript : MonoBehaviour
    {
        private int m_Frames;

        void Update()
        {
            new Thrower();
            new Counted();
            GC.Collect();
            GC.WaitForPendingFinalizers();
            if (++m_Frames == 100)
                System.IO.VantuLogWriter.WriteStringToVantuLog("FinalizerThrowingScript: finalizers still run " +
                                                               (Counted.s_Finalized > 50) + "\n");
        }
    }

    // A script thread that queries components until the process ends, the shutdown included.
    public class ThreadQueryingScript : MonoBehaviour
    {
        private static int s_Refused;

        void Start()
        {
            Component self = this;
            Thread thread = new Thread(() =>
            {
                while (true)
                {
                    try
                    {
                        self.GetComponent(typeof(Transform));
                    }
                    catch (InvalidOperationException)
                    {
                        if (Interlocked.Increment(ref s_Refused) == 1)
                            System.IO.VantuLogWriter.WriteStringToVantuLog("ThreadQueryingScript: refused\n");
                    }
                }
            });
            thread.IsBackground = true;
            thread.Start();
        }
    }

    // Engine objects made, queried and destroyed in bulk, with collections forced between them:
    // native code makes a wrapper for every clone and component it hands back, so collections
    // keep starting inside those calls. The count comes from the test (the sanitizer build runs
    // fewer); a frame takes a slice of it.
    public class WrapperStressScript : MonoBehaviour
    {
        private GameObject m_Prototype;
        private int m_Total = 1000000;
        private int m_Done;

        void Start()
        {
            string count = Environment.GetEnvironmentVariable("WRAPPER_STRESS_OBJECTS");
            if (!string.IsNullOrEmpty(count))
                m_Total = int.Parse(count);
            m_Prototype = new GameObject("stress prototype");
        }

        void Update()
        {
            if (m_Done >= m_Total)
                return;
            int end = Math.Min(m_Total, m_Done + 50000);
            for (; m_Done < end; m_Done++)
            {
                GameObject made = m_Done % 4 == 3 ? new GameObject("made")
                                                   : (GameObject)Instantiate(m_Prototype);
                Transform transform = made.GetComponent<Transform>();
                if (transform == null || transform.gameObject != made)
                    throw new Exception("WrapperStressScript: no transform on object " + m_Done);
                DestroyImmediate(made);
                if (m_Done % 10000 == 0)
                    GC.Collect(m_Done % 20000 == 0 ? 0 : GC.MaxGeneration);
            }
            if (m_Done >= m_Total)
                System.IO.VantuLogWriter.WriteStringToVantuLog("WrapperStressScript: " + m_Done + " objects\n");
        }
    }
}
