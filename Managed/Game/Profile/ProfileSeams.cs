using VantuEngine;

namespace Game
{
    // Puts the real profile behind the board's, the config's, the tips' and the reminders' seams
    // while the profile singleton lives, and puts back what was there before.
    public sealed class ProfileSeams
    {
        private IPlayerProgress m_Progress;
        private IPlayerTallies m_Tallies;
        private ITipProfile m_Tips;
        private IBalanceTimer m_Timer;
        private readonly ProfileView m_View = new ProfileView();

        public static ProfileSeams Install()
        {
            ProfileSeams seams = new ProfileSeams();
            seams.m_Progress = BoardServices.Progress;
            seams.m_Tallies = GameConfig.Tallies;
            seams.m_Tips = TipServices.Profile;
            seams.m_Timer = AppBootstrap.BalanceTimer;
            BoardServices.Progress = seams.m_View;
            GameConfig.Tallies = seams.m_View;
            TipServices.Profile = seams.m_View;
            AppBootstrap.BalanceTimer = seams.m_View;
            return seams;
        }

        public void Uninstall()
        {
            if (BoardServices.Progress == m_View)
                BoardServices.Progress = m_Progress;
            if (GameConfig.Tallies == m_View)
                GameConfig.Tallies = m_Tallies;
            if (TipServices.Profile == m_View)
                TipServices.Profile = m_Tips;
            if (AppBootstrap.BalanceTimer == m_View)
                AppBootstrap.BalanceTimer = m_Timer;
        }

        private static SaveManager Manager
        {
            get { return Persons.Instance != null ? Persons.Instance.saveManager : null; }
        }

        private sealed class ProfileView : IPlayerProgress, IPlayerTallies, ITipProfile, IBalanceTimer
        {
            private static PlayerData Data
            {
                get { return Manager != null ? Manager.playerData : null; }
            }

            public bool HasPlayerData { get { return Data != null; } }
            public bool EventsDisabled { get { return Data != null && Data.eventsDisabled; } }
            public int Stage { get { return Manager != null ? Manager.GetOwnStage() : 0; } }

            public int TierUnlockStage
            {
                get { return AppBootstrap.Instance != null ? AppBootstrap.Instance.tierUnlockLevel : 0; }
            }

            public int LevelCount
            {
                get { return AppBootstrap.Instance != null ? AppBootstrap.Instance.levelCount : 0; }
            }

            public bool CanAddToSecondBalance(int amount)
            {
                return Data != null && Data.CanAddToSecondBalance(amount);
            }

            public int CoinGrantCount { get { return Data != null ? Data.coinGrantCount : 0; } }
            public int MaximumRaiseCount { get { return Data != null ? Data.maximumRaiseCount : 0; } }

            public int ResourceTally(int kind)
            {
                return Data != null ? Data.ResourceTally(kind) : 0;
            }

            public bool LegacyProfile { get { return Data != null && Data.legacyProfile; } }

            public bool HasEntry(string id)
            {
                return Manager != null && Manager.HasPlayerEntry(id);
            }

            public void AddUnlockedId(string id, bool save)
            {
                if (Manager == null)
                    return;
                if (save)
                    Manager.ApplyAndSaveDefault(id);
                else
                    Manager.AddUnlockedId(id);
            }

            public float GetSecondsUntilFull()
            {
                return Data != null ? Data.GetSecondsUntilFull() : 0f;
            }
        }
    }
}
