using System;

namespace VantuEngine.SocialPlatforms
{
    // Which players a leaderboard query covers; handed to the platform unchanged.
    public enum UserScope
    {
        Global = 0,
        FriendsOnly = 1,
    }

    // Which period a leaderboard query covers; handed to the platform unchanged.
    public enum TimeScope
    {
        Today = 0,
        Week = 1,
        AllTime = 2,
    }

    // A profile's presence. The game centre knows none, so its profiles are all Offline.
    public enum UserState
    {
        Online = 0,
        OnlineAndAway = 1,
        OnlineAndBusy = 2,
        Offline = 3,
        Playing = 4,
    }

    // Ranks from..from+count-1 of a leaderboard, the first rank being 1.
    public struct Range
    {
        public int from;
        public int count;

        public Range(int fromValue, int valueCount)
        {
            from = fromValue;
            count = valueCount;
        }
    }

    // What a social service offers scripts: the local player, other players, achievements and
    // leaderboards. Results arrive later, through the callbacks.
    public interface ISocialPlatform
    {
        ILocalUser localUser { get; }
        void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback);
        void ReportProgress(string achievementID, double progress, Action<bool> callback);
        void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback);
        void LoadAchievements(Action<IAchievement[]> callback);
        IAchievement CreateAchievement();
        void ReportScore(long score, string board, Action<bool> callback);
        void LoadScores(string leaderboardID, Action<IScore[]> callback);
        ILeaderboard CreateLeaderboard();
        void ShowAchievementsUI();
        void ShowLeaderboardUI();
        void Authenticate(ILocalUser user, Action<bool> callback);
        void LoadFriends(ILocalUser user, Action<bool> callback);
        void LoadScores(ILeaderboard board, Action<bool> callback);
        bool GetLoading(ILeaderboard board);
    }

    public interface IUserProfile
    {
        string userName { get; }
        string id { get; }
        bool isFriend { get; }
        UserState state { get; }
    }

    // The local player is also a profile, so scripts read its name and id through this
    // interface.
    public interface ILocalUser : IUserProfile
    {
        void Authenticate(Action<bool> callback);
        bool authenticated { get; }
    }

    public interface IAchievement
    {
        string id { get; set; }
        double percentCompleted { get; set; }
        bool completed { get; }
        bool hidden { get; }
        DateTime lastReportedDate { get; }
    }

    public interface IAchievementDescription
    {
        string id { get; set; }
        string title { get; }
        string achievedDescription { get; }
        string unachievedDescription { get; }
        bool hidden { get; }
        int points { get; }
    }

    public interface IScore
    {
        string leaderboardID { get; set; }
        long value { get; set; }
    }

    public interface ILeaderboard
    {
        string id { get; set; }
        UserScope userScope { get; set; }
        Range range { get; set; }
        TimeScope timeScope { get; set; }
    }
}
