using System.Collections;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The reward counters and the flights into them. Kinds map to counters: 0 to A, 3 to B, 1 to
    // C and 2 to D. Flights land in the order they started, whichever tween ends first.
    public partial class LevelHud
    {
        public const string AmountPrefix = "+";
        private static readonly string[] s_RewardSprites = { "RewardCoin", "RewardShard", "RewardGem", "RewardKey" };

        // The counter's object, label and target anchor of a kind; false for a kind outside 0 to 3.
        private bool CounterOf(int kind, out Component counter, out Component target)
        {
            switch (kind)
            {
            case 0: counter = counterObjectA; target = counterTargetA; return true;
            case 3: counter = counterObjectB; target = counterTargetB; return true;
            case 1: counter = counterObjectC; target = counterTargetC; return true;
            case 2: counter = counterObjectD; target = counterTargetD; return true;
            }
            counter = target = null;
            return false;
        }

        private void AddToTarget(int kind, int amount)
        {
            switch (kind)
            {
            case 0: targetA += amount; break;
            case 3: targetB += amount; break;
            case 1: targetC += amount; break;
            case 2: targetD += amount; break;
            }
        }

        // The sprite name a kind's flight shows (empty for a kind outside 0 to 3).
        public static string RewardSpriteName(int kind)
        {
            switch (kind)
            {
            case 0: return s_RewardSprites[0];
            case 1: return s_RewardSprites[1];
            case 2: return s_RewardSprites[2];
            case 3: return s_RewardSprites[3];
            }
            return "";
        }

        public void ShowFlyingReward(int amount, float x, float y, float z, int kind)
        {
            Vector3 from = new Vector3(x * hudScale, y * hudScale, 0f);
            Vector3 to = Vector3.zero;
            Component counter, target;
            if (CounterOf(kind, out counter, out target))
            {
                SetObjectActive(counter, true);
                if (target != null)
                {
                    to = target.transform.localPosition;
                    if (target.transform.parent != null)
                        to += target.transform.parent.localPosition;
                }
            }
            UISprite sprite = GetFreeFlyingSprite();
            if (sprite == null)
            {
                // No sprite to fly: the reward reaches its counter at once.
                AddToTarget(kind, amount);
                return;
            }
            sprite.gameObject.SetActive(true);
            sprite.SpriteName = RewardSpriteName(kind);
            UITextLabel amountLabel = sprite.GetComponent<UITextLabel>();
            if (amountLabel == null)
                amountLabel = FirstInChildren<UITextLabel>(sprite);
            if (amountLabel != null)
                amountLabel.Text = AmountPrefix + amount;
            float d = flightBaseDuration + 0.1f * flightBaseDuration * pendingRewards.Count;
            UIPositionTween move = sprite.GetComponent<UIPositionTween>();
            if (move != null)
            {
                move.from = from;
                move.to = to;
                move.startDelay = 0f;
                move.duration = d;
                move.Factor = 0f;
                move.ResetToStart();
                move.PlayForward();
                move.AddOnFinished(CompleteOldestReward);
            }
            UIScaleTween scale = sprite.GetComponent<UIScaleTween>();
            if (scale != null)
            {
                scale.startDelay = 0f;
                scale.duration = 0.5f * d;
                scale.PlayForward();
                scale.Factor = 0f;
                scale.ResetToStart();
            }
            UITweenBase third = ThirdTween(sprite);
            if (third != null)
            {
                third.startDelay = 0.85f * d;
                third.duration = 0.15f * d;
                third.Factor = 0f;
                third.ResetToStart();
                third.PlayForward();
            }
            pendingRewards.Add(new PendingReward { sprite = sprite, kind = kind, amount = amount });
        }

        // The first idle pool sprite; with every one busy, the oldest flight lands at once and
        // gives its sprite. None when the pool is empty or no flight is pending.
        public UISprite GetFreeFlyingSprite()
        {
            if (flyingRewardPool == null || flyingRewardPool.Length == 0)
                return null;
            while (true)
            {
                foreach (UISprite s in flyingRewardPool)
                    if (s != null && !s.gameObject.activeSelf)
                        return s;
                if (pendingRewards.Count == 0)
                    return null;
                CompleteOldestReward();
            }
        }

        public void CompleteOldestReward()
        {
            if (pendingRewards.Count == 0)
                return;
            PendingReward first = pendingRewards[0];
            if (first.sprite != null)
                first.sprite.gameObject.SetActive(false);
            AddToTarget(first.kind, first.amount);
            pendingRewards.RemoveAt(0);
        }

        private void UpdateCounters()
        {
            UpdateCounter(counterObjectA, counterLabelA, ref shownA, targetA, ref timerA);
            UpdateCounter(counterObjectB, counterLabelB, ref shownB, targetB, ref timerB);
            UpdateCounter(counterObjectC, counterLabelC, ref shownC, targetC, ref timerC);
            UpdateCounter(counterObjectD, counterLabelD, ref shownD, targetD, ref timerD);
        }

        // A counter shows up when its target changes, its label follows a frame later, and it
        // hides counterShowTime after the last change; its time stands still outside play.
        private void UpdateCounter(Component counter, UITextLabel label, ref int shown, int target, ref float timer)
        {
            if (timer <= 0f)
            {
                if (shown != target)
                {
                    SetObjectActive(counter, true);
                    UITweenBase third = ThirdTween(counter);
                    if (third != null)
                        third.PlayForward();
                    timer = counterShowTime;
                    shown = target;
                }
                return;
            }
            if (FlowState == GameFlowState.Playing)
                timer -= Time.deltaTime;
            if (shown == target)
            {
                if (timer <= 0f)
                    SetObjectActive(counter, false);
            }
            else
            {
                timer = counterShowTime;
                shown = target;
            }
            if (label != null)
                label.Text = shown.ToString();
        }

        public void OnLevelWon()
        {
            SetDetailsShown(false);
            if (levelCompleteBanner != null)
            {
                levelCompleteBanner.gameObject.SetActive(true);
                UIScaleTween pop = levelCompleteBanner.GetComponent<UIScaleTween>();
                if (pop != null)
                {
                    pop.gameObject.SetActive(true);
                    pop.PlayForward();
                }
            }
            SetObjectActive(messageLabel, false);
            AppBootstrap bootstrap = AppBootstrap.Instance;
            int keysFrom = bootstrap != null ? bootstrap.keysFromLevel : 0;
            GameFlow flow = Flow;
            if (LevelContext.playingNewLevel && LevelContext.currentLevelIndex >= keysFrom - 1 && flow != null)
            {
                int amount = LevelFlowServices.Profile != null ? LevelFlowServices.Profile.GetFreeCapacity(flow.earnedKeys) : 0;
                Vector3 p = rewardAnchor != null ? rewardAnchor.transform.localPosition / hudScale : Vector3.zero;
                ShowFlyingReward(amount, p.x, p.y, p.z, 3);
            }
        }

        // Flies copies of the active items into place one after another; each item shows again
        // when its copy arrives.
        public IEnumerator FlyInItems(Component[] items, GameObject containerPrefab, float interval)
        {
            System.Collections.Generic.List<Component> listed = new System.Collections.Generic.List<Component>();
            if (items != null)
            {
                foreach (Component item in items)
                {
                    if (item != null && item.gameObject.activeSelf)
                    {
                        listed.Add(item);
                        item.gameObject.SetActive(false);
                    }
                }
            }
            System.Action<Component> onArrive = c => { if (c != null) c.gameObject.SetActive(true); };
            foreach (Component item in listed)
            {
                yield return new WaitForSeconds(interval);
                FlyInCopy(this, item, containerPrefab, onArrive);
            }
        }

        public void FlyInCopy(Component parent, Component source, GameObject containerPrefab, System.Action<Component> onArrive)
        {
            if (parent == null || source == null || containerPrefab == null)
                return;
            GameObject container = Object.Instantiate(containerPrefab) as GameObject;
            if (container == null)
                return;
            container.transform.parent = parent.transform;
            container.transform.localScale = Vector3.one;
            container.transform.localPosition = Vector3.zero;
            UISprite copy = Object.Instantiate(source) as UISprite;
            if (copy == null)
            {
                Object.Destroy(container);
                return;
            }
            copy.gameObject.SetActive(true);
            copy.leftAnchor.target = copy.rightAnchor.target = copy.bottomAnchor.target = copy.topAnchor.target = null;
            copy.transform.parent = container.transform;
            copy.transform.position = source.transform.position;
            copy.transform.localScale = Vector3.one;
            UIScaleTween scale = container.GetComponent<UIScaleTween>();
            if (scale != null)
                scale.to = source.transform.localScale;
            UIPositionTween move = container.GetComponent<UIPositionTween>();
            if (move != null)
                move.to = copy.transform.localPosition;
            copy.transform.localPosition = Vector3.zero;
            container.SetActive(true);
            // The container is copied from a prefab whose tweens may have run already; the copy
            // plays its own from the start.
            foreach (UITweenBase tween in container.GetComponents<UITweenBase>())
            {
                tween.ResetToStart();
                tween.PlayForward();
            }
            if (move != null)
                move.SetOnFinished(() =>
                {
                    Object.Destroy(container);
                    if (onArrive != null)
                        onArrive(source);
                });
        }
    }
}
