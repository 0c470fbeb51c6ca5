using System;
using VantuEngine.SocialPlatforms;
using VantuEngine.SocialPlatforms.GameCenter;

namespace VantuEngine
{
    // The scripts' front to the social platform: the one active platform and its local user.
    public static class Social
    {
        public static ISocialPlatform Active
        {
            get { return ActivePlatform.Instance; }
        }

        public static ILocalUser localUser
        {
            get { return Active.localUser; }
        }

        public static void ReportProgress(string achievementID, double progress, Action<bool> callback)
        {
            Active.ReportProgress(achievementID, progress, callback);
        }
    }
}

namespace VantuEngine.SocialPlatforms
{
    // Holds the platform, made on first use; the game centre is the only one there is.
    public static class ActivePlatform
    {
        static ISocialPlatform s_Active;

        public static ISocialPlatform Instance
        {
            get
            {
                if (s_Active == null)
                    s_Active = SelectSocialPlatform();
                return s_Active;
            }
        }

        public static ISocialPlatform SelectSocialPlatform()
        {
            return new GameCenterPlatform();
        }
    }
}
