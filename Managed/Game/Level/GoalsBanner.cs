using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // One slot of the goals banner: the object that slides, the goal's icon and its text.
    [System.Serializable]
    public class GoalSlot
    {
        public Component root;
        public UISprite icon;
        public UITextLabel label;
    }

    // The banner that tells the level's goals at its start: one slot per goal slides in from the
    // left, stays, and slides out to the right; then the banner removes itself. A touch ends it
    // at once, and on the first three levels it goes at once. The heads-up display's hint
    // pointer waits meanwhile.
    public class GoalsBanner : MonoBehaviour
    {
        // The enemy goal's text, with the enemy count as its one argument.
        public const string EnemyGoalKey = "GoalEnemies";

        public List<GoalSlot> slots = new List<GoalSlot>();
        public float referenceWidth;
        [System.NonSerialized] public bool finished;
        [System.NonSerialized] public float slotsShown;
        private bool m_Shown;

        private UIWidget Widget
        {
            get { return GetComponent<UIWidget>(); }
        }

        public void Start()
        {
            UIWidget widget = Widget;
            // With no reference width the banner keeps its width.
            if (widget != null && referenceWidth != 0f && Screen.height > 0)
                widget.Width = Mathf.RoundToInt(widget.Width / referenceWidth * Screen.width * 480f / Screen.height);
            // A banner that had nothing to show before its first frame stays finished.
            if (!m_Shown)
                finished = false;
        }

        public void Show(LevelDefinition level)
        {
            m_Shown = true;
            LevelGoals goals = level != null ? level.goals : null;
            List<LevelGoalEntry> entries = new List<LevelGoalEntry>();
            if (goals != null && goals.entries != null)
                foreach (LevelGoalEntry e in goals.entries)
                    entries.Add(e);
            bool enemies = goals != null && goals.defeatAllEnemies;
            int slotCount = slots != null ? slots.Count : 0;
            slotsShown = Mathf.Min((enemies ? 1 : 0) + entries.Count, slotCount);

            int i = 0;
            if (enemies && i < slotCount)
            {
                GoalSlot slot = slots[0];
                int enemyCount = level.opponents != null ? level.opponents.Length : 0;
                if (slot.label != null)
                    slot.label.Text = Localization.Get(EnemyGoalKey, enemyCount);
                SlideIn(slot.root != null ? slot.root.gameObject : null, false);
                i = 1;
            }
            for (int j = 0; j < entries.Count && i < slotCount; j++)
            {
                GoalSlot slot = slots[i];
                LevelGoalEntry entry = entries[j];
                ElementType element = entry != null ? entry.element : null;
                if (slot.icon != null && element != null && element.icon != null)
                {
                    slot.icon.Atlas = element.icon.atlas;
                    slot.icon.SpriteName = element.icon.spriteName;
                }
                if (slot.label != null)
                    slot.label.Text = Localization.Get(element != null ? element.goalTextKey : "", entry != null ? entry.required : 0);
                SlideIn(slot.root != null ? slot.root.gameObject : null, false);
                i++;
            }
            // Nothing filled: no slot to end the background at, and nothing to show.
            if (i == 0)
            {
                Finish();
                HideFrom(0);
                return;
            }
            UIWidget widget = Widget;
            GoalSlot last = slots[i - 1];
            if (widget != null && last.root != null)
            {
                widget.leftAnchor.target = last.root.transform;
                widget.ResetAndUpdateAnchors();
            }
            SlideIn(gameObject, true);
            HideFrom(i);
            if (LevelHud.Instance != null)
                LevelHud.Instance.SuspendHintPointer();
        }

        private void HideFrom(int first)
        {
            for (int k = first; slots != null && k < slots.Count; k++)
            {
                GoalSlot slot = slots[k];
                if (slot == null)
                    continue;
                if (slot.root != null)
                    slot.root.gameObject.SetActive(false);
                if (slot.icon != null)
                    slot.icon.gameObject.SetActive(false);
                if (slot.label != null)
                    slot.label.gameObject.SetActive(false);
            }
        }

        // The slide in, then (after its own delay) the slide out, which lasts a quarter longer per
        // further slot shown; the second fade of the target runs with the slide out.
        public void SlideIn(GameObject target, bool isLast)
        {
            if (target == null)
                return;
            UIWidget widget = Widget;
            float w = widget != null ? widget.Width : 0f;
            float y = target.transform.localPosition.y;
            UIPositionTween[] moves = target.GetComponents<UIPositionTween>();
            if (moves.Length > 0)
            {
                moves[0].from = new Vector3(-w, y, 0f);
                moves[0].to = new Vector3(0f, y, 0f);
                moves[0].enabled = true;
            }
            if (moves.Length < 2)
                return;
            UIPositionTween slideOut = moves[1];
            slideOut.duration = slideOut.duration + slideOut.duration * (slotsShown - 1f) * 0.25f;
            slideOut.Factor = 0f;
            slideOut.ResetToStart();
            slideOut.from = new Vector3(0f, y, 0f);
            slideOut.to = new Vector3(w, y, 0f);
            slideOut.enabled = true;
            if (isLast)
                UIEventCallback.Add(slideOut.finishedCallbacks, OnSlideOutFinished);
            UIAlphaTween[] fades = target.GetComponents<UIAlphaTween>();
            if (fades.Length > 1)
            {
                fades[1].duration = slideOut.duration;
                fades[1].Factor = 0f;
                fades[1].ResetToStart();
                fades[1].PlayForward();
            }
        }

        public void OnSlideOutFinished()
        {
            finished = true;
        }

        public void Finish()
        {
            finished = true;
        }

        public void Update()
        {
            if (Input.GetMouseButton(0) || finished)
            {
                for (int k = 0; slots != null && k < slots.Count; k++)
                    if (slots[k] != null && slots[k].root != null)
                        Object.Destroy(slots[k].root.gameObject);
                if (LevelHud.Instance != null)
                    LevelHud.Instance.ResumeHintPointer();
                Object.Destroy(gameObject);
                return;
            }
            if (LevelContext.currentLevelIndex < 3)
                finished = true;
        }
    }
}
