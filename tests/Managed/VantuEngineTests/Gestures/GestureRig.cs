using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using Game;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.Gestures
{
    // A finger as one frame shows it.
    public struct Finger
    {
        public int id;
        public float x, y;
        public TouchPhase phase;

        public Finger(int id, float x, float y, TouchPhase phase)
        {
            this.id = id;
            this.x = x;
            this.y = y;
            this.phase = phase;
        }
    }

    // A hub and recognizers on one object, every hub event written down with its key values,
    // and frames of the player's script passes on the stepped clock.
    public sealed class GestureRig : IDisposable
    {
        public readonly GameObject holder;
        public readonly GestureManager hub;
        public readonly List<string> events = new List<string>();
        public readonly List<object> records = new List<object>();
        public float frame = 0.02f;
        private readonly List<KeyValuePair<EventInfo, Delegate>> m_Handlers = new List<KeyValuePair<EventInfo, Delegate>>();
        private readonly GestureManager m_PreviousHub;
        private readonly int m_ScreenWidth, m_ScreenHeight;
        private readonly Vector3 m_Mouse;

        public GestureRig(bool withHub)
        {
            m_PreviousHub = GestureManager.instance;
            // A phone's screen in pixels, so that strokes stay on it.
            m_ScreenWidth = Screen.width;
            m_ScreenHeight = Screen.height;
            m_Mouse = Input.mousePosition;
            TestPlatform.SetScreenSize(640, 960);
            GestureManager.instance = null;
            holder = new GameObject("gesture rig");
            if (withHub)
                hub = holder.AddComponent<GestureManager>();
            MethodInfo make = typeof(GestureRig).GetMethod("Handler", BindingFlags.Instance | BindingFlags.NonPublic);
            foreach (EventInfo e in typeof(GestureManager).GetEvents(BindingFlags.Static | BindingFlags.Public))
            {
                Type argument = e.EventHandlerType.GetGenericArguments()[0];
                Delegate handler = (Delegate)make.MakeGenericMethod(argument).Invoke(this, new object[] { e.Name });
                e.AddEventHandler(null, handler);
                m_Handlers.Add(new KeyValuePair<EventInfo, Delegate>(e, handler));
            }
            // Nothing of an earlier test is still down.
            TestPlatform.FrameStep(frame);
            TestPlatform.FrameStep(frame);
        }

        private Action<T> Handler<T>(string name)
        {
            return value =>
            {
                events.Add(name.Substring(2) + Key(value));
                records.Add(value);
            };
        }

        private static string F(float v)
        {
            return v.ToString("0.##", CultureInfo.InvariantCulture);
        }

        private static string F(Vector2 v)
        {
            return F(v.x) + "," + F(v.y);
        }

        private static string Key(object value)
        {
            if (value is Tap)
            {
                Tap t = (Tap)value;
                return " " + t.tapCount + (t.fingerCount > 1 ? " x" + t.fingerCount : "");
            }
            if (value is ChargedInfo)
                return " " + F(((ChargedInfo)value).chargeAmount);
            if (value is DragInfo)
                return " " + F(((DragInfo)value).delta);
            if (value is SwipeInfo)
                return " " + F(Mathf.Round(((SwipeInfo)value).angle));
            if (value is PinchInfo)
                return " " + F(((PinchInfo)value).delta);
            if (value is RotateInfo)
                return " " + F(((RotateInfo)value).delta);
            if (value is Vector2)
                return " " + F((Vector2)value);
            return "";
        }

        public T Add<T>() where T : Component
        {
            return holder.AddComponent<T>();
        }

        public void Frame(params Finger[] fingers)
        {
            foreach (Finger f in fingers)
                TestPlatform.SetTouch(f.id, f.x, f.y, (int)f.phase, 1);
            TestPlatform.FrameStep(frame);
        }

        public void Frames(int count)
        {
            for (int i = 0; i < count; i++)
                Frame();
        }

        // A finger down at the point, still for the seconds, lifted, and one frame without it.
        public void Press(int id, float x, float y, float seconds)
        {
            Frame(new Finger(id, x, y, TouchPhase.Began));
            for (float held = frame; held < seconds - frame * 0.5f; held += frame)
                Frame(new Finger(id, x, y, TouchPhase.Stationary));
            Frame(new Finger(id, x, y, TouchPhase.Ended));
            Frame();
        }

        // The events without their values.
        public string Names()
        {
            List<string> names = new List<string>();
            foreach (string e in events)
                names.Add(e.Split(' ')[0]);
            return string.Join(" ", names.ToArray());
        }

        public string Events()
        {
            return string.Join(" | ", events.ToArray());
        }

        public void Clear()
        {
            events.Clear();
            records.Clear();
        }

        public T Last<T>() where T : class
        {
            for (int i = records.Count - 1; i >= 0; i--)
                if (records[i] is T)
                    return (T)records[i];
            return null;
        }

        public void Dispose()
        {
            foreach (KeyValuePair<EventInfo, Delegate> h in m_Handlers)
                h.Key.RemoveEventHandler(null, h.Value);
            Object.DestroyImmediate(holder);
            GestureManager.instance = m_PreviousHub;
            TestPlatform.SetScreenSize(m_ScreenWidth, m_ScreenHeight);
            for (int button = 0; button < 3; button++)
                TestPlatform.SetMouseButton(button, false);
            TestPlatform.SetMousePosition(m_Mouse.x, m_Mouse.y);
            TestPlatform.FrameStep(frame);
            TestPlatform.FrameStep(frame);
        }
    }
}
