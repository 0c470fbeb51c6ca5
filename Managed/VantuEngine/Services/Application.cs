using System;
using System.Collections;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Text;

namespace VantuEngine
{
    // Queries and steering of the running player: levels, quitting, platform, paths, versions,
    // frame rate, authorization, external calls and the scripts' log handler.
    public static class Application
    {
        public delegate void LogCallback(string condition, string stackTrace, LogType type);

        // One handler for both registration kinds; the last registration decides the threading.
        private static LogCallback s_LogCallback;

        // Level loading: by index the name is null, by name the index is -1.
        public static void LoadLevel(int index) { LoadLevelAsync(null, index, false, true); }
        public static void LoadLevel(string name) { LoadLevelAsync(name, -1, false, true); }
        public static AsyncOperation LoadLevelAsync(int index) { return LoadLevelAsync(null, index, false, false); }
        public static AsyncOperation LoadLevelAsync(string name) { return LoadLevelAsync(name, -1, false, false); }
        public static AsyncOperation LoadLevelAdditiveAsync(int index) { return LoadLevelAsync(null, index, true, false); }
        public static AsyncOperation LoadLevelAdditiveAsync(string name) { return LoadLevelAsync(name, -1, true, false); }
        public static void LoadLevelAdditive(int index) { LoadLevelAsync(null, index, true, true); }
        public static void LoadLevelAdditive(string name) { LoadLevelAsync(name, -1, true, true); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern AsyncOperation LoadLevelAsync(string levelName, int index, bool additive,
                                                            bool mustCompleteNextFrame);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Quit();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelQuit();

        public static extern int loadedLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string loadedLevelName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isLoadingLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int levelCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static float GetStreamProgressForLevel(string levelName) { return GetStreamProgressForLevelByName(levelName); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float GetStreamProgressForLevelByName(string levelName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetStreamProgressForLevel(int levelIndex);
        public static extern int streamedBytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static bool CanStreamedLevelBeLoaded(string levelName) { return CanStreamedLevelBeLoadedByName(levelName); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool CanStreamedLevelBeLoadedByName(string levelName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CanStreamedLevelBeLoaded(int levelIndex);

        public static extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isEditor { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isWebPlayer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static bool isPlayer { get { return !isEditor; } }
        public static extern RuntimePlatform platform { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static void CaptureScreenshot(string filename) { CaptureScreenshot(filename, 0); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot(string filename, int superSize);

        public static extern bool runInBackground
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object mono);

        public static extern string dataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string streamingAssetsPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string persistentDataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string temporaryCachePath { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern string srcValue { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string absoluteURL { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static string absoluteUrl { get { return absoluteURL; } }

        public static void ExternalCall(string functionName, params object[] args)
        {
            Internal_ExternalCall(BuildInvocationForArguments(functionName, args));
        }

        public static void ExternalEval(string script)
        {
            if (!string.IsNullOrEmpty(script) && script[script.Length - 1] != ';')
                script += ';';
            Internal_ExternalCall(script);
        }

        private const string Separator = ",";

        private static string BuildInvocationForArguments(string functionName, object[] args)
        {
            StringBuilder text = new StringBuilder();
            text.Append(functionName).Append('(');
            int count = args != null ? args.Length : 0;
            for (int i = 0; i < count; i++)
            {
                if (i > 0)
                    text.Append(Separator);
                text.Append(ObjectToJSString(args[i]));
            }
            text.Append(')').Append(';');
            return text.ToString();
        }

        private static string ObjectToJSString(object o)
        {
            if (o == null)
                return "null";
            if (o is string)
            {
                string s = o.ToString();
                s = s.Replace("\\", "\\\\");
                s = s.Replace("\"", "\\\"");
                s = s.Replace("\n", "\\n");
                s = s.Replace("\r", "\\r");
                s = s.Replace("\0", "");
                s = s.Replace("\u2028", "");
                s = s.Replace("\u2029", "");
                return '"' + s + '"';
            }
            if (o is int || o is short || o is uint || o is ushort || o is byte)
                return o.ToString();
            if (o is float)
                return ((float)o).ToString(NumberFormatInfo.InvariantInfo);
            if (o is double)
                return ((double)o).ToString(NumberFormatInfo.InvariantInfo);
            if (o is char)
            {
                if ((char)o == '"')
                    return "\"\\\"\"";
                return '"' + o.ToString() + '"';
            }
            if (o is IList)
            {
                IList list = (IList)o;
                StringBuilder text = new StringBuilder();
                text.Append("new Array(");
                for (int i = 0; i < list.Count; i++)
                {
                    if (i > 0)
                        text.Append(Separator);
                    text.Append(ObjectToJSString(list[i]));
                }
                text.Append(")");
                return text.ToString();
            }
            return ObjectToJSString(o.ToString());
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_ExternalCall(string script);

        public static extern string vantuVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetBuildVantuVersion();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetNumericVantuVersion(string version);

        public static extern bool webSecurityEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string webSecurityHostUrl { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OpenURL(string url);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CommitSuicide(int mode);

        public static extern int targetFrameRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern SystemLanguage systemLanguage { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static void RegisterLogCallback(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, false);
        }

        public static void RegisterLogCallbackThreaded(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, true);
        }

        // Called by the engine for every message it logs while a handler is defined.
        public static void CallLogCallback(string condition, string stackTrace, LogType type)
        {
            LogCallback handler = s_LogCallback;
            if (handler != null)
                handler(condition, stackTrace, type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLogCallbackDefined(bool defined, bool threaded);

        public static extern ThreadPriority backgroundLoadingPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern NetworkReachability internetReachability { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation RequestUserAuthorization(UserAuthorization mode);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasUserAuthorization(UserAuthorization mode);
        public static void ReplyToUserAuthorizationRequest(bool reply) { ReplyToUserAuthorizationRequest(reply, false); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReplyToUserAuthorizationRequest(bool reply, bool remember);
        public static int GetUserAuthorizationRequestMode() { return GetUserAuthorizationRequestMode_Internal(); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int GetUserAuthorizationRequestMode_Internal();
    }
}
