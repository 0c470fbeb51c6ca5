using System;

namespace VantuEngine.SocialPlatforms
{
    // The defaults of objects the platform has not filled yet. The game centre compares a local
    // user's id with PlaceholderUserID to tell that the player is not known yet.
    internal static class SocialPlaceholders
    {
        public const string UserName = "Uninitialized";
        public const string UserID = "0";
        public const string Leaderboard = "unknown";
        public const string Achievement = "unknown";
    }

    // Plain data: no engine object stands behind a profile.
    public class UserProfile : IUserProfile
    {
        protected string m_UserName;
        protected string m_ID;
        protected Texture2D m_Image;
        protected bool m_IsFriend;
        protected UserState m_State;

        public UserProfile()
        {
            m_UserName = SocialPlaceholders.UserName;
            m_ID = SocialPlaceholders.UserID;
            m_IsFriend = false;
            m_State = UserState.Offline;
            m_Image = new Texture2D(32, 32);
        }

        public UserProfile(string name, string id, bool friend, UserState state, Texture2D image)
        {
            m_UserName = name;
            m_ID = id;
            m_IsFriend = friend;
            m_State = state;
            m_Image = image;
        }

        public string userName { get { return m_UserName; } }
        public string id { get { return m_ID; } }
        public bool isFriend { get { return m_IsFriend; } }
        public UserState state { get { return m_State; } }
        public Texture2D image { get { return m_Image; } }

        public void SetUserName(string name) { m_UserName = name; }
        public void SetUserID(string id) { m_ID = id; }
        public void SetImage(Texture2D image) { m_Image = image; }

        public override string ToString()
        {
            return m_ID + " - " + m_UserName + " - " + m_IsFriend + " - " + m_State;
        }
    }

    public class LocalUser : UserProfile, ILocalUser
    {
        IUserProfile[] m_Friends;
        bool m_Authenticated;
        bool m_Underage;

        public LocalUser()
        {
            m_Friends = new UserProfile[0];
            m_Authenticated = false;
            m_Underage = false;
        }

        public void Authenticate(Action<bool> callback)
        {
            ActivePlatform.Instance.Authenticate(this, callback);
        }

        public bool authenticated { get { return m_Authenticated; } }
        public bool underage { get { return m_Underage; } }
        public IUserProfile[] friends { get { return m_Friends; } }

        public void SetFriends(IUserProfile[] friends) { m_Friends = friends; }
        public void SetAuthenticated(bool value) { m_Authenticated = value; }
        public void SetUnderage(bool value) { m_Underage = value; }
    }

    public class Achievement : IAchievement
    {
        string m_ID;
        bool m_Completed;
        bool m_Hidden;
        DateTime m_LastReportedDate;
        double m_PercentCompleted;

        public Achievement(string id, double percentCompleted, bool completed, bool hidden, DateTime lastReportedDate)
        {
            m_ID = id;
            m_PercentCompleted = percentCompleted;
            m_Completed = completed;
            m_Hidden = hidden;
            m_LastReportedDate = lastReportedDate;
        }

        public Achievement(string id, double percent)
        {
            m_ID = id;
            m_PercentCompleted = percent;
            m_Completed = false;
            m_Hidden = false;
            m_LastReportedDate = DateTime.MinValue;
        }

        public Achievement() : this(SocialPlaceholders.Achievement, 0.0) {}

        public string id { get { return m_ID; } set { m_ID = value; } }
        public double percentCompleted { get { return m_PercentCompleted; } set { m_PercentCompleted = value; } }
        public bool completed { get { return m_Completed; } }
        public bool hidden { get { return m_Hidden; } }
        public DateTime lastReportedDate { get { return m_LastReportedDate; } }

        public override string ToString()
        {
            return m_ID + " - " + m_PercentCompleted + " - " + m_Completed + " - " + m_Hidden + " - " +
                   m_LastReportedDate;
        }
    }

    public class AchievementDescription : IAchievementDescription
    {
        string m_Title;
        Texture2D m_Image;
        string m_AchievedDescription;
        string m_UnachievedDescription;
        string m_ID;
        bool m_Hidden;
        int m_Points;

        public AchievementDescription(string id, string title, Texture2D image, string achievedDescription,
                                      string unachievedDescription, bool hidden, int points)
        {
            m_ID = id;
            m_Title = title;
            m_Image = image;
            m_AchievedDescription = achievedDescription;
            m_UnachievedDescription = unachievedDescription;
            m_Hidden = hidden;
            m_Points = points;
        }

        public string id { get { return m_ID; } set { m_ID = value; } }
        public string title { get { return m_Title; } }
        public string achievedDescription { get { return m_AchievedDescription; } }
        public string unachievedDescription { get { return m_UnachievedDescription; } }
        public bool hidden { get { return m_Hidden; } }
        public int points { get { return m_Points; } }
        public Texture2D image { get { return m_Image; } }

        public void SetImage(Texture2D image) { m_Image = image; }

        public override string ToString()
        {
            return m_ID + " - " + m_Title + " - " + m_AchievedDescription + " - " + m_UnachievedDescription + " - " +
                   m_Points + " - " + m_Hidden;
        }
    }

    public class Score : IScore
    {
        string m_FormattedValue;
        string m_UserID;
        string m_LeaderboardID;
        DateTime m_Date;
        int m_Rank;
        long m_Value;

        public Score(string leaderboardID, long value)
            : this(leaderboardID, value, SocialPlaceholders.UserID, DateTime.Now, "", -1) {}

        public Score(string leaderboardID, long value, string userID, DateTime date, string formattedValue, int rank)
        {
            m_LeaderboardID = leaderboardID;
            m_Value = value;
            m_UserID = userID;
            m_Date = date;
            m_FormattedValue = formattedValue;
            m_Rank = rank;
        }

        public string leaderboardID { get { return m_LeaderboardID; } set { m_LeaderboardID = value; } }
        public long value { get { return m_Value; } set { m_Value = value; } }
        public string formattedValue { get { return m_FormattedValue; } }
        public string userID { get { return m_UserID; } }
        public DateTime date { get { return m_Date; } }
        public int rank { get { return m_Rank; } }

        public override string ToString()
        {
            return "Rank: '" + m_Rank + "' Value: '" + m_Value + "' Category: '" + m_LeaderboardID + "' PlayerID: '" +
                   m_UserID + "' Date: '" + m_Date + "'";
        }
    }

    public class Leaderboard : ILeaderboard
    {
        IScore m_LocalUserScore;
        IScore[] m_Scores;
        string m_Title;
        string[] m_UserIDs;
        string m_ID;
        bool m_Loading;
        uint m_MaxRange;
        UserScope m_UserScope;
        Range m_Range;
        TimeScope m_TimeScope;

        public Leaderboard()
        {
            m_ID = SocialPlaceholders.Leaderboard;
            m_Title = SocialPlaceholders.Leaderboard;
            m_LocalUserScore = new Score(SocialPlaceholders.Leaderboard, 0);
            m_Scores = new Score[0];
            m_UserIDs = new string[0];
            m_Loading = false;
            m_MaxRange = 0;
            m_UserScope = UserScope.Global;
            m_Range = new Range(1, 10);
            m_TimeScope = TimeScope.AllTime;
        }

        public string id { get { return m_ID; } set { m_ID = value; } }
        public UserScope userScope { get { return m_UserScope; } set { m_UserScope = value; } }
        public Range range { get { return m_Range; } set { m_Range = value; } }
        public TimeScope timeScope { get { return m_TimeScope; } set { m_TimeScope = value; } }
        public IScore localUserScore { get { return m_LocalUserScore; } }
        public IScore[] scores { get { return m_Scores; } }
        public string title { get { return m_Title; } }
        public uint maxRange { get { return m_MaxRange; } }
        public bool loading { get { return m_Loading; } }

        public void SetLocalUserScore(IScore score) { m_LocalUserScore = score; }
        public void SetMaxRange(uint maxRange) { m_MaxRange = maxRange; }
        public void SetScores(IScore[] scores) { m_Scores = scores; }
        public void SetTitle(string title) { m_Title = title; }
        public string[] GetUserFilter() { return m_UserIDs; }

        public override string ToString()
        {
            return "ID: '" + m_ID + "' Title: '" + m_Title + "' Loading: '" + m_Loading + "' Range: [" + m_Range.from +
                   "," + m_Range.count + "] MaxRange: '" + m_MaxRange + "' Scores: '" + m_Scores.Length +
                   "' UserScope: '" + m_UserScope + "' TimeScope: '" + m_TimeScope + "' UserFilter: '" +
                   m_UserIDs.Length + "'";
        }
    }
}
