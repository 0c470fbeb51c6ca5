using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // Catches managed exceptions that no script caught. The engine subscribes it by name once the
    // script assemblies are loaded.
    public class UnhandledExceptionHandler
    {
        private static bool s_Registered;

        public static void RegisterUECatcher()
        {
            // A reload loads the assemblies again into the same domain: subscribe once.
            if (s_Registered)
                return;
            s_Registered = true;
            AppDomain.CurrentDomain.UnhandledException += HandleUnhandledException;
        }

        private static void HandleUnhandledException(object sender, UnhandledExceptionEventArgs args)
        {
            Exception e = args.ExceptionObject as Exception;
            if (e != null)
                PrintException("Unhandled Exception: ", e);
            NativeUnhandledExceptionHandler();
        }

        private static void PrintException(string title, Exception e)
        {
            Debug.LogError(title + e.ToString());
            if (e.InnerException != null)
                PrintException("Inner Exception: ", e.InnerException);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void NativeUnhandledExceptionHandler();
    }
}
