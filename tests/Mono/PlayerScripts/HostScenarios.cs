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

    public class ThreadThrowingScript : MonoBehaviour
    {
        void Start()
        {
            new Thread(() => { throw new InvalidOperationException("thread boom"); }).Start();
        }
    }

    public class Thrower
    {
        ~Thrower()
        {
            throw new InvalidOperationException("finalizer boom");
        }
    }

    public class FinalizerThrowingScript : MonoBehaviour
    {
        void Update()
        {
            new Thrower();
            GC.Collect();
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
}
