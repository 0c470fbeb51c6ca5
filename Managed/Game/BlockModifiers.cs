using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The definition of one kind of modifier: its prefab, frames per remaining hit and hit count,
    // and the component kind it attaches.
    public class BlockModifierDef : ScriptableObject
    {
        public GameObject prefab;
        public string clipName = "";
        public string[] hitFrames = new string[0];
        public int hitCount = 1;

        public virtual Type GetComponentType()
        {
            return typeof(BlockModifier);
        }
    }

    public class RandomizeModifierDef : BlockModifierDef
    {
        public BlockGroup group;

        public override Type GetComponentType()
        {
            return typeof(RandomizeModifier);
        }
    }

    public class FreezeModifierDef : BlockModifierDef
    {
        public override Type GetComponentType()
        {
            return typeof(FreezeModifier);
        }
    }

    public class AnchorModifierDef : BlockModifierDef
    {
        public override Type GetComponentType()
        {
            return typeof(AnchorModifier);
        }
    }

    // An obstacle over a block: changes what the block may do and absorbs hits until its count
    // runs out.
    public class BlockModifier : MonoBehaviour
    {
        public BlockModifierDef definition;
        public Block block;
        public object extra;
        public int hitsLeft;
        public string frame = "";

        public static BlockModifier Create(BlockModifierDef definition, Block block)
        {
            return Create(definition, block, null);
        }

        public static BlockModifier Create(BlockModifierDef definition, Block block, object extra)
        {
            GameObject instance;
            // A definition without a prefab (damaged level data) gets an empty object to carry its
            // modifier, where instantiating nothing would throw out of the turn that applies it.
            if (definition.prefab != null)
                instance = (GameObject)Instantiate(definition.prefab);
            else
                instance = new GameObject(definition.name);
            BlockModifier modifier = (BlockModifier)instance.AddComponent(definition.GetComponentType());
            modifier.definition = definition;
            modifier.extra = extra;
            modifier.hitsLeft = definition.hitCount;
            modifier.AttachTo(block);
            modifier.UpdateVisual();
            modifier.OnApplied();
            return modifier;
        }

        public bool IsIndestructible()
        {
            return definition.hitCount <= 0;
        }

        public virtual void OnRemoved() {}
        public virtual void OnApplied() {}

        public void Damage(PendingHit hit)
        {
            if (definition.hitCount <= 0)
                return;
            hitsLeft -= hit.amount;
            if (hitsLeft <= 0)
                Remove();
            else
                UpdateVisual();
        }

        public void Remove()
        {
            OnRemoved();
            if (block != null)
                block.RemoveModifier(this);
            BoardServices.View.ModifierRemoved(this);
            Destroy(gameObject);
        }

        public void UpdateVisual()
        {
            int index = Math.Max(hitsLeft - 1, 0);
            string[] frames = definition.hitFrames;
            bool framed = frames != null && index < frames.Length;
            frame = framed ? frames[index] : definition.clipName;
            Sprite2D sprite = GetComponent<Sprite2D>();
            if (!string.IsNullOrEmpty(definition.clipName) && sprite != null)
            {
                if (sprite.CurrentSequence == null)
                    SpriteSequences.TryPlay(sprite, definition.clipName);
                if (framed)
                    SpriteSequences.TryPlay(sprite, frames[index]);
            }
            BoardServices.View.ModifierShown(this, frame);
        }

        public void AttachTo(Block target)
        {
            if (target == block)
                return;
            if (block != null)
                block.RemoveModifier(this);
            block = target;
            if (target == null)
                return;
            target.AppendModifier(this);
            Vector3 position = Vector3.zero, scale = new Vector3(1f, 1f, 1f);
            Quaternion rotation = Quaternion.identity;
            if (definition.prefab != null)
            {
                position = definition.prefab.transform.localPosition;
                rotation = definition.prefab.transform.localRotation;
                scale = definition.prefab.transform.localScale;
            }
            transform.parent = target.transform;
            transform.localPosition = position;
            transform.localRotation = rotation;
            transform.localScale = scale;
        }
    }

    // Neither moves nor joins chains, and takes splash hits from neighbouring clears.
    public class FreezeModifier : BlockModifier
    {
        public override void OnApplied()
        {
            block.movableFlag = false;
            block.matchableFlag = false;
            block.reactsFlag = true;
        }

        public override void OnRemoved()
        {
            block.movableFlag = true;
            block.matchableFlag = true;
            block.reactsFlag = false;
        }
    }

    public class AnchorModifier : BlockModifier
    {
        public override void OnApplied()
        {
            block.movableFlag = false;
        }

        public override void OnRemoved()
        {
            block.movableFlag = true;
        }
    }

    // Replaces its block by a random block of its group as soon as it is applied, then goes.
    public class RandomizeModifier : BlockModifier
    {
        public override void OnApplied()
        {
            Block old = block;
            Board board = old.board;
            Vector2 cell = old.GetCell();
            RandomizeModifierDef randomize = definition as RandomizeModifierDef;
            if (randomize == null || randomize.group == null || board == null || cell == Board.NoCell)
            {
                Remove();
                return;
            }
            // The old block leaves the cell before the new one takes it; it is destroyed at the
            // frame's end.
            old.RemoveModifier(this);
            block = null;
            board.RemoveBlock(old, true);
            old.board = null;
            Destroy(old.gameObject);
            BlockType type = randomize.group.PickRandomType();
            Block replacement = Block.Create(randomize.group, type, (int)cell.x, (int)cell.y, board);
            AttachTo(replacement);
            BoardServices.Movement.SetStartDelay(board.startDelay);
            Remove();
        }
    }
}
