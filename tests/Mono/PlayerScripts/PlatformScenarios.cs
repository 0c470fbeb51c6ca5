using System;
using System.Globalization;
using System.Reflection;
using VantuEngine;

namespace Game
{
    // The platform layer's answers as a script of the real player sees them, under an input
    // script: a touch and the mouse it stands in for, the on-screen keyboard with the text
    // typed on it, the text of the frame, the displays with their buffers, the graphics device,
    // a local notification that is due at once, and the banner's load event on the player's
    // clock. Each is logged once.
    public class PlatformScript : MonoBehaviour
    {
        private const string Name = "PlatformScript";

        private int m_Frame;
        private int m_TypedFrame = -1;
        private bool m_KeyboardSeen, m_DoneSeen, m_NotificationSeen;
        private string m_KeyboardText = "";
        private TouchScreenKeyboard m_Keyboard;
        private ADBannerView m_Banner;

        private static void Line(string text)
        {
            System.IO.VantuLogWriter.WriteStringToVantuLog(Name + ": " + text + "\n");
        }

        private static void Check(bool condition, string what)
        {
            System.IO.VantuLogWriter.WriteStringToVantuLog(Name + (condition ? ": ok " : ": FAIL ") + what + "\n");
        }

        private static long Handle(RenderBuffer buffer)
        {
            FieldInfo field = typeof(RenderBuffer).GetField("m_BufferPtr", BindingFlags.NonPublic | BindingFlags.Instance);
            return (long)(IntPtr)field.GetValue(buffer);
        }

        void Start()
        {
            Display main = Display.main;
            Line(string.Format(CultureInfo.InvariantCulture, "{0} display(s), main {1}x{2}", Display.displays.Length,
                               main.renderingWidth, main.renderingHeight));
            Check(main.renderingWidth == Screen.width && main.renderingHeight == Screen.height, "the main display is the screen");
            Check(Handle(main.colorBuffer) != 0 && Handle(main.depthBuffer) != 0 &&
                      Handle(main.colorBuffer) != Handle(main.depthBuffer), "the main display has its two buffers");

            Line("graphics " + SystemInfo.graphicsDeviceVersion + ", shader level " + SystemInfo.graphicsShaderLevel);

            LocalNotification notification = new LocalNotification();
            notification.alertBody = "time to play";
            notification.fireDate = DateTime.Now;
            NotificationServices.ScheduleLocalNotification(notification);

            ADBannerView.onBannerWasLoaded += BannerLoaded;
            m_Banner = new ADBannerView(ADBannerView.BannerType.Banner, ADBannerView.BannerLayout.Top);

            m_Keyboard = TouchScreenKeyboard.Open("", TouchScreenKeyboardType.Default, false, false, false);
        }

        void OnDestroy()
        {
            ADBannerView.onBannerWasLoaded -= BannerLoaded;
        }

        private void BannerLoaded()
        {
            Line(string.Format(CultureInfo.InvariantCulture, "banner loaded in frame {0}, loaded {1}", m_Frame, m_Banner.loaded));
        }

        void Update()
        {
            m_Frame++;
            for (int i = 0; i < Input.touchCount; i++)
            {
                Touch touch = Input.GetTouch(i);
                if (touch.phase == TouchPhase.Began)
                    Line(string.Format(CultureInfo.InvariantCulture, "touch began at ({0:F0}, {1:F0})", touch.position.x,
                                       touch.position.y));
            }

            // The first touch stands in for the mouse.
            if (Input.GetMouseButtonDown(0))
                Line(string.Format(CultureInfo.InvariantCulture, "mouse 0 down at ({0:F0}, {1:F0})", Input.mousePosition.x,
                                   Input.mousePosition.y));
            if (Input.GetMouseButtonUp(0))
                Line("mouse 0 up");

            string typed = Input.inputString;
            if (typed.Length > 0)
            {
                Line("typed \"" + typed + "\"");
                m_TypedFrame = m_Frame;
            }
            else if (m_TypedFrame == m_Frame - 1)
            {
                Check(true, "the typed text is gone in the next frame");
            }

            if (m_Keyboard.active && !m_KeyboardSeen)
            {
                m_KeyboardSeen = true;
                Line("keyboard active");
            }
            if (m_Keyboard.text != m_KeyboardText)
            {
                m_KeyboardText = m_Keyboard.text;
                Line("keyboard text \"" + m_KeyboardText + "\"");
            }
            if (m_Keyboard.done && !m_DoneSeen)
            {
                m_DoneSeen = true;
                Line("keyboard done, cancelled " + m_Keyboard.wasCanceled);
            }

            if (NotificationServices.localNotificationCount > 0 && !m_NotificationSeen)
            {
                m_NotificationSeen = true;
                Line("notification received");
            }
        }
    }
}
