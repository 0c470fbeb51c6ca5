using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The tips of one level.
    [Serializable]
    public class LevelTips
    {
        public string label = "";
        public LocalizedText[] tips;
    }

    // The restart scene's panel: a random tip for the level about to be played, and play.
    public class LevelTipsPanel : MonoBehaviour
    {
        public UITextLabel tipLabel;
        public Component playButton;
        // The tip sets by level: the first set is level 1's.
        public List<LevelTips> levelTips = new List<LevelTips>();

        // Set once play was pressed: the level loads once.
        private bool m_Loading;

        void OnEnable()
        {
            ShowRandomTip();
            if (playButton != null)
                UIEventForwarder.Get(playButton.gameObject).onClick += OnPlayClicked;
            if (AppBootstrap.Instance != null)
                AppBootstrap.Instance.StartAnalyticsCall();
        }

        void OnDisable()
        {
            if (playButton != null)
                UIEventForwarder.Get(playButton.gameObject).onClick -= OnPlayClicked;
            StopAllCoroutines();
        }

        // A level without a tip set, or a set without tips, leaves the label as it is.
        public void ShowRandomTip()
        {
            int index = LevelContext.currentLevelIndex;
            LevelTips set = levelTips != null && index >= 0 && index < levelTips.Count ? levelTips[index] : null;
            if (set == null || set.tips == null || set.tips.Length == 0 || tipLabel == null)
                return;
            LocalizedText tip = set.tips[VantuEngine.Random.Range(0, set.tips.Length)];
            tipLabel.text = tip != null ? tip.Get() : "";
        }

        public void OnPlayClicked(GameObject clicked)
        {
            if (m_Loading)
                return;
            m_Loading = true;
            Application.LoadLevel(AppBootstrap.Instance != null ? AppBootstrap.Instance.gameSceneName : "");
        }
    }
}
