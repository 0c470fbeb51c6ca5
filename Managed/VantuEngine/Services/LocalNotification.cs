using System;
using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // A local notification: made with the object, given a fire date and its texts, scheduled
    // through NotificationServices, released when the object is finalized.
    public sealed class LocalNotification
    {
        private IntPtr notificationWrapper;
        private static long m_ReferenceDateTicks;

        static LocalNotification()
        {
            m_ReferenceDateTicks = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc).Ticks;
        }

        public LocalNotification()
        {
            InitWrapper();
        }

        ~LocalNotification()
        {
            Destroy();
        }

        // Seconds after 1 January 2001, UTC, for the platform.
        public DateTime fireDate
        {
            set { SetFireDate((value.ToUniversalTime().Ticks - m_ReferenceDateTicks) / 10000000.0); }
        }

        public extern string alertBody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern string alertAction
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void SetFireDate(double seconds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitWrapper();
    }

    // The application's schedule of local notifications and the ones it received.
    public sealed class NotificationServices
    {
        public NotificationServices()
        {
        }

        public static extern int localNotificationCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ScheduleLocalNotification(LocalNotification notification);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelAllLocalNotifications();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearLocalNotifications();
    }
}
