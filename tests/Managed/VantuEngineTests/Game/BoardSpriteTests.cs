using System.Collections.Generic;
using Game;
using VantuEngine;
using VantuTests.GameBoard;
using Object = VantuEngine.Object;

namespace VantuTests.GameServices
{
    public class BoardSpriteTests
    {
        private static SpriteType Sheet(SceneHelperFixture s, Material material, params string[] names)
        {
            SpriteType sheet = s.Asset<SpriteType>("sheet");
            sheet.sequences = new SpriteType.AnimationSequence[names.Length];
            for (int i = 0; i < names.Length; i++)
            {
                SpriteType.AnimationSequence sequence = new SpriteType.AnimationSequence();
                sequence.name = names[i];
                sequence.frames = AtlasQuadTests.Frame(material, 32 * i, 0, 32, 32);
                sheet.sequences[i] = sequence;
            }
            return sheet;
        }

        [Test]
        public void ABlocksSheetPlaysOnItsSprite()
        {
            using (SceneHelperFixture s = new SceneHelperFixture())
            using (BoardFixture f = new BoardFixture(1))
            {
                BoardServices.View = new SpriteBoardView();
                Material material = s.Textured(128, 32);
                SpriteType sheet = Sheet(s, material, "idle", "dimmed");
                GameObject prefab = s.Object("block prefab");
                prefab.AddComponent<Block>();
                prefab.AddComponent<Sprite2D>();
                Game.Board board = f.Plain(3, 3, false);
                BlockType type = f.Type("Red", f.Element("Fire"));
                type.prefab = prefab;
                type.spriteType = sheet;
                Block block = Block.Create(f.Group("Red", type), null, 1, 1, board);
                Sprite2D sprite = block.GetComponent<Sprite2D>();
                Assert.IsTrue(sprite.spriteType == sheet && sprite.CurrentSequence.name == "idle", "placed: its idle frames");
                Assert.IsTrue(block.GetComponent<Renderer>().sharedMaterial == material, "the sheet's material");
                BoardServices.View.BlockSequence(block, sheet, board.dimmedAnimation);
                Assert.IsTrue(sprite.CurrentSequence.name == "dimmed" &&
                              SceneHelperFixture.Near(AtlasQuadTests.UvRect(sprite.mesh).x, 0.25f), "dimmed: its dimmed frame");

                List<string> lines = SceneHelperFixture.Logged(() => BoardServices.View.BlockSequence(block, sheet, "armed"));
                Assert.IsTrue(lines.Count == 1 && sprite.CurrentSequence.name == "dimmed", "a missing sequence is reported");

                // A block with a sprite renderer and no sheet is tinted as before.
                GameObject plain = s.Object("plain prefab");
                plain.AddComponent<Block>();
                plain.AddComponent<SpriteRenderer>();
                BlockType tinted = f.Type("Blue", f.Element("Water"));
                tinted.element.color1 = Color.blue;
                tinted.prefab = plain;
                Block other = Block.Create(f.Group("Blue", tinted), null, 0, 0, board);
                Assert.IsTrue(other.GetComponent<SpriteRenderer>().color == Color.blue, "tinted");
            }
        }

        [Test]
        public void TheBoardsSoundsGoToTheAudioManagerWhileItExists()
        {
            Assert.IsTrue(TestPlatform.StartAudio(false), "the audio kit starts");
            try
            {
                using (SceneHelperFixture s = new SceneHelperFixture())
                {
                    SoundEffect chime = s.Asset<SoundEffect>("chime");
                    chime.kind = SoundKind.Music;
                    chime.clip = AudioClip.Create("chime", 4800, 1, 48000, false, false);
                    s.made.Add(chime.clip);
                    ManagedGameAudio audio = new ManagedGameAudio();
                    audio.Play(chime);
                    Assert.IsTrue(!AudioManager.Exists(), "no manager: nothing made");
                    AudioManager.CreateInstance();
                    try
                    {
                        audio.Play(chime);
                        audio.Play(null);
                        Assert.IsTrue(AudioManager.instance.musicSource.clip == chime.clip &&
                                      AudioManager.instance.musicSource.isPlaying, "played by the manager");
                    }
                    finally
                    {
                        Object.DestroyImmediate(AudioManager.instance.root);
                        AudioManager.instance = null;
                    }
                }
            }
            finally
            {
                TestPlatform.StopAudio();
            }
        }
    }
}
