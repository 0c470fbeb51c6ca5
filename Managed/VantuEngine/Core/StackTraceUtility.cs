using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace VantuEngine
{
    // The stack-trace text attached to log messages and to reports of managed exceptions. The
    // engine calls ExtractStringFromExceptionInternal, PostprocessStacktrace and SetProjectFolder
    // by name.
    public class StackTraceUtility
    {
        private static string projectFolder = "";

        // Marks the trace of an exception that was caught and wrapped by an outer one.
        private const string RethrowMarker = "Rethrow as ";
        // The frame text the runtime writes for native code.
        private const string UnmanagedFrame = "at <unknown> <";
        // Frames of the engine's own logging entry: nothing below them belongs to the script.
        private const string StopPrefix = "VantuEngine.StackTraceUtility:ExtractStackTrace ()";
        private const string NativeWrapper = "(wrapper managed-to-native)";
        private const string DelegateWrapper = "(wrapper delegate-invoke)";
        private const string UnknownMethod = "at <0x00000> <unknown method>";
        // With both blanks that the address's removal leaves before it.
        private const string NoFileSuffix = "  in <filename unknown>:0";

        private static readonly string[] SystemPrefixes =
        {
            "VantuEditor.", "VantuEngine.", "System.", "VantuScript.Lang.", "Boo.Lang.", "Mono.Runtime.",
        };

        public static void SetProjectFolder(string folder)
        {
            projectFolder = folder;
        }

        public static string ExtractStackTrace()
        {
            return ExtractFormattedStackTrace(new StackTrace(1, true));
        }

        internal static string ExtractFormattedStackTrace(StackTrace stackTrace)
        {
            StringBuilder text = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null || method.DeclaringType == null)
                    continue;
                Type type = method.DeclaringType;
                if (!string.IsNullOrEmpty(type.Namespace))
                    text.Append(type.Namespace).Append('.');
                text.Append(type.Name).Append(':').Append(method.Name).Append('(');
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p > 0)
                        text.Append(", ");
                    text.Append(parameters[p].ParameterType.Name);
                }
                text.Append(')');
                string file = frame.GetFileName();
                bool engineDebug = type.Name == "Debug" && type.Namespace == "VantuEngine";
                if (file != null && !engineDebug)
                {
                    if (projectFolder.Length != 0 && file.StartsWith(projectFolder))
                        file = file.Substring(projectFolder.Length);
                    text.Append(" (at ").Append(file).Append(':').Append(frame.GetFileLineNumber()).Append(')');
                }
                text.Append('\n');
            }
            return text.ToString();
        }

        public static string ExtractStringFromException(object exception)
        {
            string message, stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + "\n" + stackTrace;
        }

        public static void ExtractStringFromExceptionInternal(object exceptiono, out string message,
                                                                out string stackTrace)
        {
            if (exceptiono == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with null exception");
            Exception exception = exceptiono as Exception;
            if (exception == null)
                throw new ArgumentException("ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception");
            StringBuilder text = new StringBuilder(exception.StackTrace == null ? 512 : exception.StackTrace.Length * 2);
            message = "";
            string trace = "";
            for (Exception current = exception; current != null; current = current.InnerException)
            {
                trace = trace.Length == 0 ? current.StackTrace : current.StackTrace + "\n" + trace;
                string line = current.GetType().Name;
                if (current.Message != null && current.Message.Trim().Length != 0)
                    line += ": " + current.Message;
                message = line;
                if (current.InnerException != null)
                    trace = RethrowMarker + line + "\n" + trace;
            }
            text.Append(trace + "\n");
            text.Append(ExtractFormattedStackTrace(new StackTrace(1, true)));
            stackTrace = text.ToString();
        }

        public static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return string.Empty;
            string[] lines = oldString.Split('\n');
            StringBuilder result = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; i++)
                lines[i] = lines[i].Trim();
            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i];
                if (line.Length == 0 || line[0] == '\n')
                    continue;
                if (line.StartsWith(UnmanagedFrame))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith(StopPrefix))
                    break;
                if (stripEngineInternalInformation && i < lines.Length - 1 && IsSystemStacktraceType(line))
                {
                    if (IsSystemStacktraceType(lines[i + 1]))
                        continue;
                    int at = line.IndexOf(" (at");
                    if (at != -1)
                        line = line.Substring(0, at);
                }
                if (line.IndexOf(NativeWrapper) != -1 || line.IndexOf(DelegateWrapper) != -1 ||
                    line.IndexOf(UnknownMethod) != -1)
                    continue;
                if (stripEngineInternalInformation && line.StartsWith("[") && line.EndsWith("]"))
                    continue;
                if (line.StartsWith("at "))
                    line = line.Remove(0, 3);
                int bracket = line.IndexOf("[0x");
                int close = bracket == -1 ? -1 : line.IndexOf("]", bracket);
                if (bracket != -1 && close > bracket)
                    line = line.Remove(bracket, close - bracket + 1);
                line = line.Replace(NoFileSuffix, "");
                line = RemoveModuleIdSuffix(line);
                if (projectFolder.Length != 0)
                    line = line.Replace(projectFolder, "");
                line = line.Replace('\\', '/');
                int inFile = line.LastIndexOf("  in ");
                if (inFile != -1)
                {
                    line = line.Remove(inFile, 5);
                    line = line.Insert(inFile, " (at ");
                    line = line + ")";
                }
                result.Append(line).Append('\n');
            }
            return result.ToString();
        }

        // This runtime names a frame without a file by its module's id: "  in <id>:0" once the
        // address is gone, taken with both blanks as the file-less suffix is.
        private static string RemoveModuleIdSuffix(string line)
        {
            int start = line.LastIndexOf("  in <");
            if (start == -1 || !line.EndsWith(">:0") || line.IndexOf('>', start) != line.Length - 3)
                return line;
            return line.Substring(0, start);
        }

        public static bool IsSystemStacktraceType(object name)
        {
            string text = (string)name;
            foreach (string prefix in SystemPrefixes)
                if (text.StartsWith(prefix))
                    return true;
            return false;
        }
    }
}
