using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine.SocialPlatforms.GameCenter
{
    // The social platform over the device's game centre. Each request remembers the script's
    // callback in a static field (a later request of the same kind replaces it) and starts one
    // native request; the platform layer answers by calling the static methods below by name,
    // at once while it handles a result or from its queue, which the player loop empties one
    // entry a frame.
    public class GameCenterPlatform : ISocialPlatform
    {
        static Action<bool> authenticateCallback;
        static Action<bool> friendsCallback;
        static Action<IAchievementDescription[]> achievementDescriptionsCallback;
        static Action<IAchievement[]> achievementsCallback;
        static Action<bool> progressCallback;
        static Action<bool> scoreCallback;
        static Action<IScore[]> scoresCallback;
        static Action<bool> leaderboardCallback;
        static Action<IUserProfile[]> usersCallback;
        static Action<bool> resetCallback;
        static AchievementDescription[] descriptionCache;
        static UserProfile[] friends;
        static UserProfile[] users;
        // Not named localUser: a C# class cannot hold a field beside its property of the same
        // name, and the property is the ISocialPlatform member scripts read.
        static LocalUser s_LocalUser;
        static List<GcLeaderboard> leaderboards;

        static GameCenterPlatform()
        {
            descriptionCache = new AchievementDescription[0];
            friends = new UserProfile[0];
            users = new UserProfile[0];
            leaderboards = new List<GcLeaderboard>();
        }

        public GameCenterPlatform() {}

        public ILocalUser localUser
        {
            get
            {
                if (s_LocalUser == null)
                    s_LocalUser = new LocalUser();
                if (Internal_Authenticated() && s_LocalUser.id == SocialPlaceholders.UserID)
                    RefreshLocalUser();
                return s_LocalUser;
            }
        }

        public void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback)
        {
            if (!RequireAuthentication())
            {
                callback(new IUserProfile[0]);
                return;
            }
            usersCallback = callback;
            Internal_LoadUsers(userIDs);
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!RequireAuthentication())
            {
                callback(false);
                return;
            }
            progressCallback = callback;
            Internal_ReportProgress(id, progress);
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (!RequireAuthentication())
            {
                callback(new IAchievementDescription[0]);
                return;
            }
            achievementDescriptionsCallback = callback;
            Internal_LoadAchievementDescriptions();
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (!RequireAuthentication())
            {
                callback(new IAchievement[0]);
                return;
            }
            achievementsCallback = callback;
            Internal_LoadAchievements();
        }

        public IAchievement CreateAchievement()
        {
            return new Achievement();
        }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!RequireAuthentication())
            {
                callback(false);
                return;
            }
            scoreCallback = callback;
            Internal_ReportScore(score, board);
        }

        public void LoadScores(string category, Action<IScore[]> callback)
        {
            if (!RequireAuthentication())
            {
                callback(new IScore[0]);
                return;
            }
            scoresCallback = callback;
            Internal_LoadScores(category);
        }

        public ILeaderboard CreateLeaderboard()
        {
            return new Leaderboard();
        }

        public void ShowAchievementsUI()
        {
            Internal_ShowAchievementsUI();
        }

        public void ShowLeaderboardUI()
        {
            Internal_ShowLeaderboardUI();
        }

        // The user argument is not used: there is one local player.
        public void Authenticate(ILocalUser user, Action<bool> callback)
        {
            authenticateCallback = callback;
            Internal_Authenticate();
        }

        public void LoadFriends(ILocalUser user, Action<bool> callback)
        {
            friendsCallback = callback;
            Internal_LoadFriends();
        }

        // Every loaded board keeps its native request for the rest of the run.
        public void LoadScores(ILeaderboard board, Action<bool> callback)
        {
            if (!RequireAuthentication())
            {
                callback(false);
                return;
            }
            leaderboardCallback = callback;
            Leaderboard leaderboard = (Leaderboard)board;
            GcLeaderboard query = new GcLeaderboard(leaderboard);
            leaderboards.Add(query);
            if (leaderboard.GetUserFilter().Length > 0)
                query.Internal_LoadScoresWithUsers(board.id, (int)board.timeScope, leaderboard.GetUserFilter());
            else
                query.Internal_LoadScores(board.id, board.range.from, board.range.count, (int)board.userScope,
                                          (int)board.timeScope);
        }

        public bool GetLoading(ILeaderboard board)
        {
            if (!RequireAuthentication())
                return false;
            // The newest request for the board answers: a board loaded again is loading while its
            // latest request runs, whatever its finished earlier ones say.
            for (int i = leaderboards.Count - 1; i >= 0; --i)
                if (leaderboards[i].Wraps((Leaderboard)board))
                    return leaderboards[i].Loading();
            return false;
        }

        public static void ResetAllAchievements(Action<bool> callback)
        {
            resetCallback = callback;
            Internal_ResetAllAchievements();
        }

        public static void ShowDefaultAchievementCompletionBanner(bool show)
        {
            Internal_ShowDefaultAchievementBanner(show);
        }

        public static void ShowLeaderboardUI(string leaderboardID, TimeScope timeScope)
        {
            Internal_ShowSpecificLeaderboardUI(leaderboardID, (int)timeScope);
        }

        static LocalUser EnsureLocalUser()
        {
            if (s_LocalUser == null)
                s_LocalUser = new LocalUser();
            return s_LocalUser;
        }

        // A result can come before any script read the local user: the record is made first.
        public void RefreshLocalUser()
        {
            LocalUser user = EnsureLocalUser();
            user.SetAuthenticated(Internal_Authenticated());
            user.SetUserName(Internal_UserName());
            user.SetUserID(Internal_UserID());
            user.SetUnderage(Internal_Underage());
            user.SetImage(Internal_UserImage());
        }

        public bool RequireAuthentication()
        {
            if (!localUser.authenticated)
            {
                Debug.Log("Not authenticated: authenticate the local user before using the game centre.");
                return false;
            }
            return true;
        }

        public static void ResizeProfileArray(ref UserProfile[] array, int count)
        {
            if (array == null || array.Length != count)
                array = new UserProfile[count];
        }

        // An entry that is not there (out of range, or never filled) takes no image: setting it
        // would raise a null-reference error on the kit's completion (a crash avoided).
        public static void SetProfileImage(ref UserProfile[] array, Texture2D texture, int number)
        {
            if (array != null && number >= 0 && number < array.Length && array[number] != null)
                array[number].SetImage(texture);
            else
                Debug.Log("Failed to set the image of user profile " + number + ": outside the list of " +
                          (array == null ? 0 : array.Length));
        }

        // What the platform layer calls by name.
        public static void AuthenticateCallbackWrapper(int result)
        {
            if (authenticateCallback == null)
                return;
            // The platform keeps all its state in statics: any instance refreshes the one user.
            new GameCenterPlatform().RefreshLocalUser();
            authenticateCallback(result == 1);
        }

        // A friend list asked for before authentication is answered through this at once. The
        // internal call's own contract names this method for that answer, where the platform's
        // table says TriggerFriendsCallbackWrapper(0): the two disagree, and the call's own
        // contract is the one its native side follows.
        static void FriendsCallbackWrapper(int result)
        {
            if (friendsCallback != null)
                friendsCallback(result == 1);
        }

        public static void ClearFriends(int count)
        {
            ResizeProfileArray(ref friends, count);
        }

        public static void SetFriends(GcUserProfileData data, int number)
        {
            data.StoreInto(ref friends, number);
        }

        public static void SetFriendImage(Texture2D texture, int number)
        {
            SetProfileImage(ref friends, texture, number);
        }

        public static void TriggerFriendsCallbackWrapper(int result)
        {
            if (friends != null)
                EnsureLocalUser().SetFriends(friends);
            if (friendsCallback != null)
                friendsCallback(result == 1);
        }

        public static void ClearUsers(int count)
        {
            ResizeProfileArray(ref users, count);
        }

        public static void SetUser(GcUserProfileData data, int number)
        {
            data.StoreInto(ref users, number);
        }

        public static void SetUserImage(Texture2D texture, int number)
        {
            SetProfileImage(ref users, texture, number);
        }

        // No result argument: the game centre bridge queues this method by name with none (its
        // users come from the stored array), and a method that took one would not be found there.
        public static void TriggerUsersCallbackWrapper()
        {
            if (usersCallback != null)
                usersCallback(users);
        }

        public static void ClearAchievementDescriptions(int count)
        {
            if (descriptionCache == null || descriptionCache.Length != count)
                descriptionCache = new AchievementDescription[count];
        }

        public static void SetAchievementDescription(GcAchievementDescriptionData data, int number)
        {
            descriptionCache[number] = data.ToAchievementDescription();
        }

        // As SetProfileImage: a missing description takes no image (a crash avoided).
        public static void SetAchievementDescriptionImage(Texture2D texture, int number)
        {
            if (descriptionCache != null && number >= 0 && number < descriptionCache.Length &&
                descriptionCache[number] != null)
                descriptionCache[number].SetImage(texture);
            else
                Debug.Log("Failed to set the image of achievement description " + number);
        }

        public static void TriggerAchievementDescriptionCallback()
        {
            if (achievementDescriptionsCallback == null || descriptionCache == null)
                return;
            if (descriptionCache.Length == 0)
                Debug.Log("No achievement descriptions returned");
            achievementDescriptionsCallback(descriptionCache);
        }

        public static void AchievementCallbackWrapper(GcAchievementData[] result)
        {
            if (achievementsCallback == null)
                return;
            if (result.Length == 0)
                Debug.Log("No achievements returned");
            IAchievement[] achievements = new IAchievement[result.Length];
            for (int i = 0; i < result.Length; ++i)
                achievements[i] = result[i].ToAchievement();
            achievementsCallback(achievements);
        }

        public static void ProgressCallbackWrapper(bool success)
        {
            if (progressCallback != null)
                progressCallback(success);
        }

        public static void ScoreCallbackWrapper(bool success)
        {
            if (scoreCallback != null)
                scoreCallback(success);
        }

        public static void ScoreLoaderCallbackWrapper(GcScoreData[] result)
        {
            if (scoresCallback == null)
                return;
            IScore[] scores = new IScore[result.Length];
            for (int i = 0; i < result.Length; ++i)
                scores[i] = result[i].ToScore();
            scoresCallback(scores);
        }

        public static void LeaderboardCallbackWrapper(bool success)
        {
            if (leaderboardCallback != null)
                leaderboardCallback(success);
        }

        public static void TriggerResetAchievementCallback(bool success)
        {
            if (resetCallback != null)
                resetCallback(success);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Authenticate();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Authenticated();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserName();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserID();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Underage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Texture2D Internal_UserImage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadFriends();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievementDescriptions();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportProgress(string id, double progress);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportScore(long score, string category);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadScores(string category);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowAchievementsUI();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowLeaderboardUI();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadUsers(string[] userIds);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ResetAllAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowDefaultAchievementBanner(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);
    }

    // Pairs a script's leaderboard with its native request, whose address the first field
    // holds; the request delivers its results by calling the Set methods by name.
    [StructLayout(LayoutKind.Sequential)]
    public class GcLeaderboard
    {
        IntPtr nativeLeaderboard;
        Leaderboard leaderboard;

        public GcLeaderboard(Leaderboard board)
        {
            leaderboard = board;
        }

        ~GcLeaderboard()
        {
            Dispose();
        }

        public bool Wraps(Leaderboard board)
        {
            return object.ReferenceEquals(leaderboard, board);
        }

        public void SetScores(GcScoreData[] scoreDatas)
        {
            if (leaderboard == null)
                return;
            IScore[] scores = new IScore[scoreDatas.Length];
            for (int i = 0; i < scoreDatas.Length; ++i)
                scores[i] = scoreDatas[i].ToScore();
            leaderboard.SetScores(scores);
        }

        public void SetLocalScore(GcScoreData scoreData)
        {
            if (leaderboard != null)
                leaderboard.SetLocalUserScore(scoreData.ToScore());
        }

        public void SetMaxRange(uint maxRange)
        {
            if (leaderboard != null)
                leaderboard.SetMaxRange(maxRange);
        }

        public void SetTitle(string title)
        {
            if (leaderboard != null)
                leaderboard.SetTitle(title);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScores(string category, int from, int count, int userScope, int timeScope);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool Loading();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Dispose();
    }
}
