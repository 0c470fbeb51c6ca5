using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace VantuEngine
{
    // A console writer whose text goes unchanged to the engine's console output. Every write of
    // the base writer ends in one of the two overrides.
    public sealed class VantuLogWriter : TextWriter
    {
        public VantuLogWriter()
        {
        }

        public static void Init()
        {
            Console.SetOut(new VantuLogWriter());
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        public override void Write(char value)
        {
            WriteStringToVantuLog(value.ToString());
        }

        public override void Write(string s)
        {
            WriteStringToVantuLog(s);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToVantuLog(string s);
    }

    public sealed class LibraryStartup
    {
        // Nothing in the engine calls this; console output reaches the log once some caller has.
        public static void Init()
        {
            VantuLogWriter.Init();
        }
    }

    // The local date and time. While the player steps every frame by a fixed time, the clock
    // moves with the frames from a fixed start, so that one script plays one game the same way
    // whenever it runs.
    public sealed class LocalClock
    {
        private static readonly DateTime FrameClockStart = new DateTime(2001, 1, 1, 12, 0, 0, DateTimeKind.Local);

        public static DateTime now
        {
            get
            {
                double frames = INTERNAL_get_frameClock();
                return frames >= 0.0 ? FrameClockStart.AddSeconds(frames) : DateTime.Now;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern double INTERNAL_get_frameClock();
    }
}
