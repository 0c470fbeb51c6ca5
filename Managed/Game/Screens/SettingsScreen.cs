using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The options screen: two further settings scenes and the cloud-save panel opened on top, a
    // sub-panel switched on and off, and the music and sound switches. While shown it is
    // SettingsScreen.Instance, so that the language popup can refresh its texts.
    public class SettingsScreen : ScreenBase
    {
        public static SettingsScreen instance;

        public Component sceneButtonA;
        public Component cloudSaveButton;
        public Component sceneButtonB;
        public Component panelToggleButton;
        public Component togglePanel;
        public Component removedOnShow;
        public AudioToggles audioToggles;

        public static SettingsScreen Instance { get { return instance; } }

        public override void Show()
        {
            base.Show();
            instance = this;
            Forward(true);
            if (removedOnShow != null)
                Object.Destroy(removedOnShow.gameObject);
        }

        // Runs however the screen ends (the base runs it from Close and from destruction too).
        public override void Hide()
        {
            base.Hide();
            Forward(false);
            if (instance == this)
                instance = null;
        }

        protected override void OnDestroy()
        {
            base.OnDestroy();
            Forward(false);
            if (instance == this || ReferenceEquals(instance, this))
                instance = null;
        }

        private void Forward(bool add)
        {
            Forward(sceneButtonA, OnSceneAClicked, add);
            Forward(sceneButtonB, OnSceneBClicked, add);
            Forward(cloudSaveButton, OnCloudSaveClicked, add);
            Forward(panelToggleButton, OnToggleClicked, add);
        }

        private static void Forward(Component control, UIEventForwarder.ObjectCallback handler, bool add)
        {
            if (control == null)
                return;
            UIEventForwarder f = UIEventForwarder.Get(control.gameObject);
            f.onClick -= handler;
            if (add)
                f.onClick += handler;
        }

        private static void Open(string scene)
        {
            if (!string.IsNullOrEmpty(scene))
                Application.LoadLevelAdditive(scene);
        }

        private void OnSceneAClicked(GameObject clicked)
        {
            Open(AppBootstrap.Instance != null ? AppBootstrap.Instance.settingsSceneA : null);
        }

        private void OnSceneBClicked(GameObject clicked)
        {
            Open(AppBootstrap.Instance != null ? AppBootstrap.Instance.settingsSceneB : null);
        }

        private void OnCloudSaveClicked(GameObject clicked)
        {
            Open(AppBootstrap.Instance != null ? AppBootstrap.Instance.cloudSaveScene : null);
        }

        private void OnToggleClicked(GameObject clicked)
        {
            TogglePanel();
        }

        public void TogglePanel()
        {
            if (togglePanel != null)
                togglePanel.gameObject.SetActive(!togglePanel.gameObject.activeSelf);
        }

        public void RefreshAudioLabels()
        {
            if (audioToggles != null)
                audioToggles.Refresh();
        }
    }

    // The music and sound switches: each button mutes or unmutes its channel through the audio
    // manager, which keeps the choice; each label names the current state.
    public class AudioToggles : MonoBehaviour
    {
        public Component musicButton;
        public UITextLabel musicLabel;
        public Component soundButton;
        public UITextLabel soundLabel;
        // Game data: the texts of the two states of each switch.
        public string musicOnKey = "settings.music.on";
        public string musicOffKey = "settings.music.off";
        public string soundOnKey = "settings.sound.on";
        public string soundOffKey = "settings.sound.off";

        private void Start()
        {
            Attach();
        }

        private void OnDestroy()
        {
            Detach();
        }

        public void Attach()
        {
            Forward(musicButton, OnMusicClicked, true);
            Forward(soundButton, OnSoundClicked, true);
            Refresh();
        }

        public void Detach()
        {
            Forward(musicButton, OnMusicClicked, false);
            Forward(soundButton, OnSoundClicked, false);
        }

        private static void Forward(Component control, UIEventForwarder.ObjectCallback handler, bool add)
        {
            if (control == null)
                return;
            UIEventForwarder f = UIEventForwarder.Get(control.gameObject);
            f.onClick -= handler;
            if (add)
                f.onClick += handler;
        }

        public void OnMusicClicked(GameObject clicked)
        {
            if (!AudioManager.Exists())
                return;
            AudioManager.SetMuted(!AudioManager.IsMuted(true), true);
            Refresh();
        }

        public void OnSoundClicked(GameObject clicked)
        {
            if (!AudioManager.Exists())
                return;
            AudioManager.SetMuted(!AudioManager.IsMuted(false), false);
            Refresh();
        }

        public void Refresh()
        {
            if (!AudioManager.Exists())
                return;
            if (musicLabel != null)
                musicLabel.Text = Localization.Get(AudioManager.IsMuted(true) ? musicOffKey : musicOnKey);
            if (soundLabel != null)
                soundLabel.Text = Localization.Get(AudioManager.IsMuted(false) ? soundOffKey : soundOnKey);
        }
    }
}
