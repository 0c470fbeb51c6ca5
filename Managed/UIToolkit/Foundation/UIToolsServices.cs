using System;
using System.IO;
using System.Reflection;
using System.Runtime.ExceptionServices;
using VantuEngine;
using Object = VantuEngine.Object;

// Interface sounds under a master volume kept in the preferences, small files in the
// persistent data folder, the system copy buffer, messages to every object, calls by method
// name, a random integer in a closed range, call descriptions, and the colour-code and markup
// tools of the text layout.
public static partial class UITools
{
    private const string EffectsVolumeKey = "UIVol";
    // Between the persistent folder and a file name, and between a type and a method name.
    private const char FileSeparator = '/';
    private const string NullCallTarget = "(null)";
    // Beside the file while it is written; moved over it once the write completed.
    private const string PartialFileSuffix = ".saving";
    private const string BadFileNameWarning = "A file of the interface must be a plain name inside the persistent folder, not ";
    // The lifecycle handlers RunLifecycleNow runs at once.
    private const string StartHandler = "Start";
    private const string UpdateHandler = "Update";
    private const string LateUpdateHandler = "LateUpdate";

    public static AudioListener ListenerCache;

    // Read from the preferences once, at the first read (1 when none is stored).
    public static float EffectsVolume
    {
        get
        {
            if (!VolumeLoaded)
            {
                VolumeLoaded = true;
                EffectsVolumeValue = PlayerPrefs.GetFloat(EffectsVolumeKey, 1f);
            }
            return EffectsVolumeValue;
        }
        set
        {
            if (value == EffectsVolumeValue)
                return;
            VolumeLoaded = true;
            EffectsVolumeValue = value;
            PlayerPrefs.SetFloat(EffectsVolumeKey, value);
        }
    }

    public static AudioSource PlayUISound(AudioClip clip)
    {
        return PlayUISound(clip, 1f, 1f);
    }

    public static AudioSource PlayUISound(AudioClip clip, float volume)
    {
        return PlayUISound(clip, volume, 1f);
    }

    // Plays on the listener's own object through one shared source, whose pitch is that of the
    // latest sound; null when nothing plays.
    public static AudioSource PlayUISound(AudioClip clip, float volume, float pitch)
    {
        float v = volume * EffectsVolume;
        if (clip == null || !(v > 0.01f))
            return null;
        if (ListenerCache == null || !IsBehaviourActive(ListenerCache))
            FindListener();
        if (ListenerCache != null && ListenerCache.enabled && GetActive(ListenerCache.gameObject))
        {
            AudioSource source = ListenerCache.audio;
            if (source == null)
                source = ListenerCache.gameObject.AddComponent<AudioSource>();
            source.pitch = pitch;
            source.PlayOneShot(clip, v);
            return source;
        }
        return null;
    }

    // A cached listener that is not usable stays cached when no usable one is found.
    private static void FindListener()
    {
        Object[] listeners = Object.FindObjectsOfType(typeof(AudioListener));
        if (listeners != null)
        {
            for (int i = 0; i < listeners.Length; ++i)
            {
                AudioListener listener = listeners[i] as AudioListener;
                if (IsBehaviourActive(listener))
                {
                    ListenerCache = listener;
                    break;
                }
            }
        }
        if (ListenerCache != null)
            return;
        Camera cam = Camera.main;
        if (cam == null)
            cam = Object.FindObjectOfType(typeof(Camera)) as Camera;
        if (cam != null)
            ListenerCache = cam.gameObject.AddComponent<AudioListener>();
    }

    public static int RandomInclusive(int min, int max)
    {
        if (min == max)
            return min;
        return VantuEngine.Random.Range(min, max + 1);
    }

    public static bool HasFileAccess
    {
        get { return FileAccessOn(Application.platform); }
    }

    // The web players have no file access.
    private static bool FileAccessOn(RuntimePlatform platform)
    {
        return platform != RuntimePlatform.OSXWebPlayer && platform != RuntimePlatform.WindowsWebPlayer;
    }

    // A name with a separator or one that names a folder would reach outside the persistent
    // folder (or be the folder itself).
    private static string PersistentPath(string fileName)
    {
        if (string.IsNullOrEmpty(fileName) || fileName == "." || fileName == ".." || fileName.IndexOf('/') >= 0 ||
            fileName.IndexOf('\\') >= 0 || fileName.Contains(".."))
        {
            Debug.LogWarning(BadFileNameWarning + "\"" + fileName + "\"");
            return null;
        }
        return Application.persistentDataPath + FileSeparator + fileName;
    }

    // Null bytes delete the file. The bytes go to a file beside it first, which then replaces
    // it, so a write that fails (a full disk) leaves the old content. Errors of the file
    // system reach the caller.
    public static bool SaveFile(string fileName, byte[] bytes)
    {
        if (!HasFileAccess)
            return false;
        string path = PersistentPath(fileName);
        if (path == null)
            return false;
        if (bytes == null)
        {
            if (File.Exists(path))
                File.Delete(path);
            return true;
        }
        string partial = path + PartialFileSuffix;
        try
        {
            using (FileStream stream = new FileStream(partial, FileMode.Create, FileAccess.Write))
            {
                stream.Write(bytes, 0, bytes.Length);
                stream.Flush(true);
            }
            if (File.Exists(path))
                File.Replace(partial, path, null);
            else
                File.Move(partial, path);
        }
        catch
        {
            if (File.Exists(partial))
                File.Delete(partial);
            throw;
        }
        return true;
    }

    public static byte[] LoadFile(string fileName)
    {
        if (!HasFileAccess)
            return null;
        string path = PersistentPath(fileName);
        if (path == null || !File.Exists(path))
            return null;
        return File.ReadAllBytes(path);
    }

    // Through an engine text editor, which pastes only a copy buffer that is not empty.
    public static string Clipboard
    {
        get
        {
            TextEditor editor = new TextEditor();
            editor.Paste();
            return editor.content.text;
        }
        set
        {
            TextEditor editor = new TextEditor();
            editor.content = new GUIContent(value ?? "");
            // Focusing selects all of the text, which copying puts into the copy buffer.
            editor.OnFocus();
            editor.Copy();
        }
    }

    public static void BroadcastToAll(string message)
    {
        BroadcastToAll(message, null);
    }

    // For rare, global notices: every loaded object is visited.
    public static void BroadcastToAll(string message, object argument)
    {
        Object[] all = Object.FindObjectsOfType(typeof(GameObject));
        for (int i = 0; i < all.Length; ++i)
        {
            GameObject go = all[i] as GameObject;
            if (go != null)
                go.SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
        }
    }

    // Components without such a method are skipped; an error of the called method reaches the
    // caller as that method raised it.
    public static void InvokeByName<T>(GameObject go, string methodName) where T : Component
    {
        T[] components = go.GetComponents<T>();
        for (int i = 0; i < components.Length; ++i)
        {
            T component = components[i];
            MethodInfo method = component.GetType().GetMethod(
                methodName, BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic);
            if (method == null)
                continue;
            try
            {
                method.Invoke(component, null);
            }
            catch (TargetInvocationException e)
            {
                if (e.InnerException == null)
                    throw;
                ExceptionDispatchInfo.Capture(e.InnerException).Throw();
            }
        }
    }

    // Parents before children, depth first.
    public static void InvokeByNameRecursive<T>(GameObject go, string methodName) where T : Component
    {
        InvokeByName<T>(go, methodName);
        Transform t = go.transform;
        int childCount = t.childCount;
        for (int i = 0; i < childCount; ++i)
            InvokeByNameRecursive<T>(t.GetChild(i).gameObject, methodName);
    }

    // Starts and updates the widgets and panels of a hierarchy built in code at once, without
    // waiting for the engine's next frame.
    public static void RunLifecycleNow(GameObject root)
    {
        InvokeByNameRecursive<UIWidget>(root, StartHandler);
        InvokeByNameRecursive<UIPanel>(root, StartHandler);
        InvokeByNameRecursive<UIWidget>(root, UpdateHandler);
        InvokeByNameRecursive<UIPanel>(root, UpdateHandler);
        InvokeByNameRecursive<UIPanel>(root, LateUpdateHandler);
    }

    // "Type/Method", the type's name without what comes before its last '/'.
    public static string DescribeCall(object obj, string methodName)
    {
        if (obj == null)
            return NullCallTarget;
        string s = obj.GetType().ToString();
        int slash = s.LastIndexOf('/');
        if (slash > 0)
            s = s.Substring(slash + 1);
        if (string.IsNullOrEmpty(methodName))
            return s;
        return s + FileSeparator + methodName;
    }

    public static string ColorToHex(Color c)
    {
        return UITextLayout.WriteHexColor24(c);
    }

    // Missing characters read as non-digits.
    public static Color HexToColor(string text, int offset)
    {
        return UITextLayout.ReadHexColor24(text, offset);
    }

    public static string StripMarkup(string text)
    {
        return UITextLayout.RemoveMarkup(text);
    }
}
