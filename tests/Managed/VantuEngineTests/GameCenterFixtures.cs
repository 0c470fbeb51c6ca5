using System;
using VantuEngine;

namespace VantuTests.Fixtures
{
    // Laid out as the platform fills it for the player list callbacks.
    public struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
        public Texture2D image;
    }

    public struct GcAchievementDescriptionData
    {
        public string identifier;
        public string title;
        public Texture2D image;
        public string achievedDescription;
        public string unachievedDescription;
        public int hidden;
        public int points;
    }

    public struct GcAchievementData
    {
        public string identifier;
        public double percentCompleted;
        public int completed;
        public int hidden;
        public int lastReportedDate;
    }

    public struct GcScoreData
    {
        public string category;
        public long value;
        public int date;
        public string formattedValue;
        public string playerID;
        public int rank;

        public override string ToString()
        {
            return category + "/" + value + "/" + date + "/" + formattedValue + "/" + playerID + "/" + rank;
        }
    }

    // Stands in for a leaderboard query object: what its record sets on it is journalled.
    public class LeaderboardQueryFixture
    {
        void SetScores(GcScoreData[] scores)
        {
            Journal.Add("SetScores " + scores.Length + (scores.Length > 0 ? " " + scores[0] : ""));
        }
        void SetLocalScore(GcScoreData score) { Journal.Add("SetLocalScore " + score); }
        void SetMaxRange(uint range) { Journal.Add("SetMaxRange " + range); }
        void SetTitle(string title) { Journal.Add("SetTitle " + title); }
    }

    // Stands in for the scripts' game centre class: the player callbacks journal what reached
    // them. Some arrive at once on the kit's threads, so the journal is locked.
    public static class GameCenterCallbackFixture
    {
        static readonly object s_Lock = new object();
        static void Add(string entry) { lock (s_Lock) Journal.Add(entry); }
        // Images in records arrive on the kit's threads, where textures cannot be asked for their
        // size: the test reads the kept ones on the main thread.
        public static readonly System.Collections.Generic.List<Texture2D> Images =
            new System.Collections.Generic.List<Texture2D>();
        static string Image(Texture2D image)
        {
            if (image == null)
                return "null";
            lock (s_Lock) Images.Add(image);
            return "image";
        }

        static void AuthenticateCallbackWrapper(int result) { Add("Authenticate " + result); }
        static void FriendsCallbackWrapper(int result) { Add("Friends " + result); }
        static void ClearFriends(int count) { Add("ClearFriends " + count); }
        static void ClearUsers(int count) { Add("ClearUsers " + count); }
        static void SetFriends(GcUserProfileData data, int index) { Add("SetFriends " + index); }
        static void SetUser(GcUserProfileData data, int index)
        {
            Add("SetUser " + index + " " + data.userID + " " + (data.userName ?? "null") + " " + data.isFriend + " " +
                Image(data.image));
        }
        // The thread the test runs on, which the player photos' textures must be made on: there the
        // image's size can be read.
        public static int MainThread = -1;
        static string MadeImage(Texture2D image)
        {
            if (image == null)
                return "null";
            if (System.Threading.Thread.CurrentThread.ManagedThreadId != MainThread)
                return "off the main thread";
            return image.width + "x" + image.height;
        }
        static void SetFriendImage(Texture2D image, int index) { Add("SetFriendImage " + MadeImage(image)); }
        static void SetUserImage(Texture2D image, int index) { Add("SetUserImage " + MadeImage(image)); }
        static void TriggerFriendsCallbackWrapper(int result) { Add("TriggerFriends " + result); }
        static void TriggerUsersCallbackWrapper() { Add("TriggerUsers"); }
        static void ClearAchievementDescriptions(int count) { Add("ClearDescriptions " + count); }
        static void SetAchievementDescription(GcAchievementDescriptionData data, int index)
        {
            Add("SetDescription " + index + " " + data.identifier + "/" + data.title + "/" + data.achievedDescription +
                "/" + (data.unachievedDescription ?? "null") + "/" + data.hidden + "/" + data.points + "/" +
                Image(data.image));
        }
        static void SetAchievementDescriptionImage(Texture2D image, int index) { Add("SetDescriptionImage " + index); }
        static void TriggerAchievementDescriptionCallback() { Add("TriggerDescriptions"); }
        static void AchievementCallbackWrapper(GcAchievementData[] achievements)
        {
            string entry = "Achievements " + achievements.Length;
            foreach (GcAchievementData a in achievements)
                entry += " " + a.identifier + "/" + a.percentCompleted + "/" + a.completed + "/" + a.hidden + "/" +
                         a.lastReportedDate;
            Add(entry);
        }
        static void ProgressCallbackWrapper(int result) { Add("Progress " + result); }
        static void TriggerResetAchievementCallback(int result) { Add("Reset " + result); }
        static void ScoreCallbackWrapper(int result) { Add("Score " + result); }
        static void LeaderboardCallbackWrapper(int result) { Add("Leaderboard " + result); }
        static void ScoreLoaderCallbackWrapper(GcScoreData[] scores)
        {
            Add("Scores " + scores.Length + (scores.Length > 0 ? " " + scores[0] : ""));
        }
    }
}
