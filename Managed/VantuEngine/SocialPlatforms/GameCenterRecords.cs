using System;
using System.Runtime.InteropServices;

namespace VantuEngine.SocialPlatforms.GameCenter
{
    // The plain records the platform layer fills field by field; their layouts are checked
    // against the native ones in a test.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
        public Texture2D image;

        public UserProfile ToUserProfile()
        {
            return new UserProfile(userName, userID, isFriend == 1, UserState.Offline, image);
        }

        public void StoreInto(ref UserProfile[] array, int number)
        {
            if (array != null && number >= 0 && number < array.Length)
                array[number] = ToUserProfile();
            else
                Debug.Log("Failed to store the user profile " + number + ": outside the list of " +
                          (array == null ? 0 : array.Length));
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementDescriptionData
    {
        public string identifier;
        public string title;
        public Texture2D image;
        public string achievedDescription;
        public string unachievedDescription;
        public int hidden;
        public int points;

        public AchievementDescription ToAchievementDescription()
        {
            return new AchievementDescription(identifier, title, image, achievedDescription, unachievedDescription,
                                              hidden != 0, points);
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementData
    {
        public string identifier;
        public double percentCompleted;
        public int completed;
        public int hidden;
        public int lastReportedSeconds;

        public Achievement ToAchievement()
        {
            return new Achievement(identifier, percentCompleted, completed != 0, hidden != 0,
                                   new DateTime(1970, 1, 1, 0, 0, 0, 0).AddSeconds(lastReportedSeconds));
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData
    {
        public string category;
        public int valueLow;
        public int valueHigh;
        public int dateSeconds;
        public string formattedValue;
        public string playerID;
        public int rank;

        public Score ToScore()
        {
            long value = ((long)valueHigh << 32) | (long)(uint)valueLow;
            return new Score(category, value, playerID,
                             new DateTime(1970, 1, 1, 0, 0, 0, 0).AddSeconds(dateSeconds), formattedValue, rank);
        }
    }
}
