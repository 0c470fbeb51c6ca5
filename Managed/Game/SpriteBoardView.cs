using VantuEngine;

namespace Game
{
    // Draws the board through the blocks' own sprites (their types' prefabs carry them). A block
    // with a frame-animated sprite plays its sheet's sequence on it; a block with a sprite
    // renderer is tinted instead: its element's first palette colour, dimmed blocks darker,
    // blocks in the chain and moving blocks lighter. Keeps the log lines of the logging view.
    public class SpriteBoardView : LoggingBoardView
    {
        public const float DimmedShade = 0.4f;
        public const float ActiveLift = 0.45f;

        public override void BlockPlaced(Block block, int x, int y)
        {
            base.BlockPlaced(block, x, y);
            Tint(block);
        }

        public override void BlockSequence(Block block, Object sheet, string sequence)
        {
            if (!Play(block, sheet as SpriteType, sequence))
                Tint(block);
        }

        // False when the block has no frame-animated sprite or no sheet to play on it; a sheet
        // without the sequence is reported and the sprite keeps its frame.
        private static bool Play(Block block, SpriteType sheet, string sequence)
        {
            Sprite2D sprite = block != null ? block.GetView() : null;
            if (sprite == null || sheet == null)
                return false;
            if (sheet.FindSequence(sequence) == null)
            {
                Debug.LogError("Board: sheet " + sheet.name + " of " + block.name + " has no sequence \"" + sequence + "\"");
                return true;
            }
            sprite.PlayTypeSequence(sheet, sequence);
            return true;
        }

        public override void BlockWaveFrame(Block block, Block previous, int offset)
        {
            Sprite2D sprite = block != null ? block.GetView() : null;
            Sprite2D before = previous != null ? previous.GetView() : null;
            if (sprite == null || before == null || sprite.spriteType == null)
                return;
            if (sprite.CurrentSequence == null)
                sprite.Play(block.board.activeAnimation);
            int count = sprite.CurrentSequence != null ? sprite.CurrentSequence.frameCount : 0;
            if (count > 0)
                sprite.AdvanceFrame(((before.FrameIndex + offset) % count + count) % count);
        }

        // The colour the block shows for its element and its sequence.
        public static Color ColourOf(Block block)
        {
            Color colour = block.type == null ? Color.white : ElementType.GetColor(block.type.element, 1, Color.white);
            Board board = block.board;
            if (board == null)
                return colour;
            if (block.sequence == board.dimmedAnimation)
                colour = Color.Lerp(Color.black, colour, DimmedShade);
            else if (block.sequence == board.activeAnimation || block.sequence == board.armedAnimation)
                colour = Color.Lerp(colour, Color.white, ActiveLift);
            colour.a = 1f;
            return colour;
        }

        private static void Tint(Block block)
        {
            if (block == null)
                return;
            SpriteRenderer renderer = block.GetComponent<SpriteRenderer>();
            if (renderer != null)
                renderer.color = ColourOf(block);
        }
    }

    // Sequences the board's walls, modifiers and overlays play on their own sprites. Their names
    // are level data: a name the sprite's sheet lacks is reported and the sprite keeps its frame,
    // so that one mistyped frame does not stop the level.
    public static class SpriteSequences
    {
        // True when the sprite now plays the sequence; an empty name plays nothing. The sequence
        // also becomes the one the sprite starts with, so that a sprite made this frame shows it
        // rather than its sheet's first once it starts.
        public static bool TryPlay(Sprite2D sprite, string sequence)
        {
            return TryPlay(sprite, sequence, false);
        }

        public static bool TryPlay(Sprite2D sprite, string sequence, bool restart)
        {
            if (sprite == null || string.IsNullOrEmpty(sequence))
                return false;
            if (sprite.spriteType == null || sprite.spriteType.FindSequence(sequence) == null)
            {
                Debug.LogError("Board: sprite " + sprite.name + " has no sequence \"" + sequence + "\"" +
                               (sprite.spriteType == null ? " (no sheet)" : " in sheet " + sprite.spriteType.name));
                return false;
            }
            sprite.StartSequence = sequence;
            sprite.PlayWithCallback(sequence, null, restart);
            return true;
        }
    }
}
