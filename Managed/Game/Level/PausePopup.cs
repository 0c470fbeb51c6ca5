using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The popup over a paused level: scaled time stands still while it is open; it resumes the
    // level, leaves it, or restarts it for the level's price. Putting the time scale back is one
    // of its exit steps, so however it closes (a control, the close button, or destroyed with
    // its scene) the level and the next scene run again.
    public class PausePopup : ScreenBase
    {
        public Component restartButton;
        public UITextLabel restartCostLabel;
        public Component resumeButton;
        public Component resumeButtonAlt;
        public Component quitButton;
        public Component optionButtonA;
        public Component optionButtonB;
        public Component optionButtonC;
        public UITextLabel levelTitleLabel;
        public float savedTimeScale = 1.0f;

        // Set once a paid restart went through: the flow replaces the scene a frame or two later,
        // and until then no control answers, so the price is taken once.
        private bool m_Leaving;

        public override void Show()
        {
            base.Show();
            savedTimeScale = Time.timeScale;
            Time.timeScale = 0f;
            Listen(quitButton, OnQuitClicked, true);
            Listen(restartButton, OnRestartClicked, true);
            Listen(resumeButton, OnResumeClicked, true);
            Listen(resumeButtonAlt, OnResumeClicked, true);
            Listen(optionButtonA, OnOptionClicked, true);
            Listen(optionButtonB, OnOptionClicked, true);
            Listen(optionButtonC, OnOptionClicked, true);
            string title = LevelTitle.Text();
            if (levelTitleLabel != null && title != null)
                levelTitleLabel.text = title;
            if (restartCostLabel != null)
                restartCostLabel.text = LevelContext.GetScaledCost().ToString(System.Globalization.CultureInfo.InvariantCulture);
            foreach (Component option in new[] { optionButtonA, optionButtonB, optionButtonC })
                if (option != null)
                    option.gameObject.SetActive(false);
        }

        public override void Hide()
        {
            base.Hide();
            Listen(quitButton, OnQuitClicked, false);
            Listen(restartButton, OnRestartClicked, false);
            Listen(resumeButton, OnResumeClicked, false);
            Listen(resumeButtonAlt, OnResumeClicked, false);
            Listen(optionButtonA, OnOptionClicked, false);
            Listen(optionButtonB, OnOptionClicked, false);
            Listen(optionButtonC, OnOptionClicked, false);
            Time.timeScale = savedTimeScale;
        }

        private static void Listen(Component control, UIEventForwarder.ObjectCallback handler, bool add)
        {
            if (control == null)
                return;
            UIEventForwarder forwarder = UIEventForwarder.Get(control.gameObject);
            forwarder.onClick -= handler;
            if (add)
                forwarder.onClick += handler;
        }

        public void OnResumeClicked(GameObject clicked)
        {
            if (m_Leaving)
                return;
            if (GameFlow.Instance != null)
                GameFlow.Instance.SetState(GameFlowState.Playing);
            if (LevelHud.Instance != null)
                LevelHud.Instance.ShowPartyButtons();
            Close();
        }

        public void OnQuitClicked(GameObject clicked)
        {
            if (m_Leaving)
                return;
            m_Leaving = true;
            if (GameFlow.Instance != null)
                GameFlow.Instance.SetState(GameFlowState.Quit);
            Close();
        }

        public void OnRestartClicked(GameObject clicked)
        {
            if (m_Leaving)
                return;
            SaveManager saves = Persons.Instance != null ? Persons.Instance.saveManager : null;
            if (saves == null)
            {
                Debug.LogError("No profile: the level cannot be paid for");
                return;
            }
            if (!saves.playerData.TrySpendCurrency())
                return;
            m_Leaving = true;
            saves.SavePlayerData();
            if (GameFlow.Instance != null)
                GameFlow.Instance.SetState(GameFlowState.Restart);
        }

        private void OnOptionClicked(GameObject clicked)
        {
        }
    }
}
