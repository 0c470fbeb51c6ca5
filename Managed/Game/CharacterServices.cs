using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The level flow's side of the board characters: defeats, powers used, the outcome and the
    // unlock settings.
    public interface ICharacterFlow
    {
        int DefeatedCount { get; }
        void RecordDefeat(OpponentCharacter opponent);
        // A power used: an opponent's when byOpponent, otherwise a team character's.
        void CountAbility(bool byOpponent);
        bool DoubleCount { get; }
        // The level is won; lost. A level still in play has neither.
        bool Won { get; }
        bool Lost { get; }
        int AbilityUnlockStage { get; }
        int MultiplierUnlockStage { get; }
    }

    // Where the board's and the characters' sounds are played.
    public interface IGameAudio
    {
        void Play(SoundEffect sound);
        // The sound's clip once over source (a voice kept for its own pitch), which the caller has
        // set to pitch (scripts cannot read a source's pitch back); no source, no sound.
        void PlayOnce(AudioSource source, SoundEffect sound, float pitch);
    }

    // The counts of a level's characters kept outside the level flow, by a stand-in of the flow;
    // defeats go to the log.
    public class CharacterCounters : ICharacterFlow
    {
        public int defeated;
        public int teamAbilities;
        public int opponentAbilities;
        public bool doubleCount;
        public bool won;
        public bool lost;
        public int abilityUnlockStage;
        public int multiplierUnlockStage;

        public int DefeatedCount { get { return defeated; } }
        public bool DoubleCount { get { return doubleCount; } }
        public bool Won { get { return won; } }
        public bool Lost { get { return lost; } }
        // The game's unlock settings are the bootstrap's while one runs.
        public int AbilityUnlockStage
        {
            get { return AppBootstrap.Instance != null ? AppBootstrap.Instance.abilityUnlockLevel : abilityUnlockStage; }
        }

        public int MultiplierUnlockStage
        {
            get { return AppBootstrap.Instance != null ? AppBootstrap.Instance.multiplierUnlockLevel : multiplierUnlockStage; }
        }

        public void RecordDefeat(OpponentCharacter opponent)
        {
            defeated++;
            System.IO.VantuLogWriter.WriteStringToVantuLog("Board: " + opponent.name + " defeated (" + defeated +
                                                           " so far)\n");
        }

        public void CountAbility(bool byOpponent)
        {
            if (byOpponent)
                opponentAbilities++;
            else
                teamAbilities++;
        }
    }

    // The counts kept while no level flow has been given: the characters still count, but there
    // is no flow for the manager to make a team for or to bring opponents in by.
    public sealed class NoFlowCounters : CharacterCounters
    {
    }

    // Sounds are dropped.
    public class SilentAudio : IGameAudio
    {
        public virtual void Play(SoundEffect sound) {}
        public virtual void PlayOnce(AudioSource source, SoundEffect sound, float pitch) {}
    }

    // Hands each sound to the game's audio manager while it exists, with a line in the log.
    public class ManagedGameAudio : IGameAudio
    {
        public virtual void Play(SoundEffect sound)
        {
            if (sound == null || !AudioManager.Exists())
                return;
            System.IO.VantuLogWriter.WriteStringToVantuLog("Audio: " + sound.name + "\n");
            AudioManager.Play(sound);
        }

        public virtual void PlayOnce(AudioSource source, SoundEffect sound, float pitch)
        {
            if (sound == null || source == null || !AudioManager.Exists())
                return;
            System.IO.VantuLogWriter.WriteStringToVantuLog("Audio: " + sound.name + " at pitch " + PitchText(pitch) + "\n");
            if (sound.clip != null)
                source.PlayOneShot(sound.clip);
        }

        // The pitch a source set to pitch plays, as the log gives it: a source holds its pitch
        // within -3..3.
        public static string PitchText(float pitch)
        {
            return Mathf.Clamp(pitch, -3f, 3f).ToString("0.00", System.Globalization.CultureInfo.InvariantCulture);
        }
    }

    // The scene's board camera controller: it takes the character manager's view target at
    // start.
    public interface IBoardCameraController
    {
        void SetViewTarget(Object target);
    }

    // What the character manager takes from the level's screen at start: the board camera
    // controller, the global interface scale and the top element of the screen layout, above
    // which the team row stands.
    public interface ICharacterLayout
    {
        float UiScale { get; }
        // Hands the target to the scene's board camera controller; nothing without one.
        void HandViewTarget(Object target);
        // The top element's vertical offset, the y of its rectangle on the screen, the y of its
        // scale and the pixel height of the main texture of the material behind it. False, all
        // 0, while the level has no such element.
        bool GetTopElement(out float verticalOffset, out float rectY, out float scaleY, out float textureHeight);
    }

    // The level's own screen: the bootstrap's interface scale, the camera controller the scene
    // registered, and the level flow's screen layout as the top element.
    public class ScreenCharacterLayout : ICharacterLayout
    {
        public float UiScale { get { return (float)ScreenLayout.InterfaceScale(); } }

        public void HandViewTarget(Object target)
        {
            IBoardCameraController camera = CharacterServices.BoardCamera;
            Object o = camera as Object;
            if (camera != null && (ReferenceEquals(o, null) || o != null))
                camera.SetViewTarget(target);
        }

        // The layout's offset, rectangle and scale. The layout draws no picture of its own: the
        // material behind it is that of the board art it puts behind the board, read from the
        // theme, since the layout may not have built its quads yet when the team row is laid
        // out. No board art, no texture: that term is 0.
        public bool GetTopElement(out float verticalOffset, out float rectY, out float scaleY, out float textureHeight)
        {
            verticalOffset = rectY = scaleY = textureHeight = 0f;
            GameFlow flow = GameFlow.Instance;
            ScreenLayout layout = flow != null ? flow.layout : null;
            if (layout == null)
                return false;
            verticalOffset = layout.offset.y;
            rectY = layout.GetRect().y;
            scaleY = layout.GetScale().y;
            LevelTheme theme = layout.Theme;
            SpriteFrame art = theme != null && theme.boardArt != null ? theme.boardArt.definition : null;
            Texture texture = art != null && art.material != null ? art.material.mainTexture : null;
            if (texture != null)
                textureHeight = texture.height;
            return true;
        }
    }

    // The level's floating-effects layer as the characters use it: the items the opponents
    // stand on, their screen positions and the layer's busy flag.
    public interface ICharacterEffects
    {
        Transform GetOrCreateItem(int index);
        Vector3 GetItemScreenPosition(int index, Vector3 offset);
        Vector3 GetLastItemScreenPosition(Vector3 offset);
        bool Moving { get; }
    }

    public static class CharacterServices
    {
        public static ICharacterFlow Flow = new NoFlowCounters();
        public static IGameAudio Audio = new SilentAudio();
        public static ICharacterLayout Layout = new ScreenCharacterLayout();
        // The scene's board camera controller; none while the scene has none.
        public static IBoardCameraController BoardCamera;
        // The level's floating-effects layer; none while the level has none.
        public static ICharacterEffects Effects;

        // The layer while it lives: one whose object was destroyed counts as none.
        public static ICharacterEffects LiveEffects()
        {
            Object o = Effects as Object;
            if (!ReferenceEquals(o, null) && o == null)
                return null;
            return Effects;
        }

        // Whether a level flow runs: one was given and, when it is a scene object, it still lives.
        public static bool FlowExists()
        {
            if (Flow == null || Flow is NoFlowCounters)
                return false;
            Object o = Flow as Object;
            return ReferenceEquals(o, null) || o != null;
        }

        // The player's stage, 0 without player data.
        public static int Stage()
        {
            IPlayerProgress progress = BoardServices.Progress;
            return progress != null && progress.HasPlayerData ? progress.Stage : 0;
        }

        public static void Reset()
        {
            Flow = new NoFlowCounters();
            Audio = new SilentAudio();
            Layout = new ScreenCharacterLayout();
            BoardCamera = null;
            Effects = null;
        }
    }
}
