using System;
using System.Collections;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // Keys for coins: how many keys a purchase gives and its price in coins, from a level on.
    [Serializable]
    public class KeyOffer
    {
        public int level;
        public int keys;
        public int price;
    }

    public partial class GameConfig
    {
        public List<KeyOffer> keyOffers = new List<KeyOffer>();

        // The offers of the greatest level not above the completed-level count + 1; none before
        // the first offer's level.
        public KeyOffer[] GetKeyOffers()
        {
            int number = Stage() + 1;
            int best = int.MinValue;
            foreach (KeyOffer offer in keyOffers ?? new List<KeyOffer>())
                if (offer != null && offer.level <= number && offer.level > best)
                    best = offer.level;
            List<KeyOffer> found = new List<KeyOffer>();
            foreach (KeyOffer offer in keyOffers ?? new List<KeyOffer>())
                if (offer != null && offer.level == best)
                    found.Add(offer);
            return found.ToArray();
        }
    }

    // One face-down card of a grid.
    public class PickCard
    {
        public UIClickButton root;
        public UITextureWidget front;
        public UISprite markSprite;
        public UITextLabel amountLabel;
        public Component back;
        public Reward reward;
        public bool revealed;
    }

    // The reward scene where each key turns a card: the reward under it is granted and flies to
    // its counter; a finished grid is replaced; keys can be bought with coins.
    public class CardPickScreen : MonoBehaviour
    {
        public const string OfferTextKey = "cards.offer";
        public const string PendingPrefix = "Cards: reveals pending ";
        public const string SpecialTextPath = "Text";

        public GameObject gridPrefab;
        public GameObject cardIconPrefab;
        public Component grid;
        public Component cardLayout;
        public Component flyParent;
        public Component gridParent;
        public Component specialHolder;
        public GameObject flyContainerPrefab;
        public UITextureWidget flyIconPrefab;
        public Component secondCurrencyAnchor;
        public Component uniqueAnchor;
        public Component balanceAnchor;
        public Component counterAnchorA;
        public Component counterAnchorB;
        public UITextLabel amountLabelPrefab;
        public Component introObject;
        public UISprite uniqueMarkPrefab;
        public GameObject unlockPopupPrefab;
        public List<RewardAsset> designatedRewards = new List<RewardAsset>();
        public PickCard designatedCard;
        public SecondCurrencyCounter secondCurrencyPanel;
        public BalanceCounter balancePanel;
        public ItemCounters itemPanel;
        public UIClickButton buyButton;
        public Component continueButton;
        public UIWidget buyPanel;
        public UITextLabel keyCountLabel;
        public UITextLabel priceTextLabel;
        public UITextLabel priceLabel;
        public UIWidget keyWidget;
        public SoundEffect pickSound;
        public SoundEffect flipSound;
        public SoundEffect buySound;
        public SoundEffect noKeysSound;
        public float flipDuration = 1.2f;
        public float flyDuration = 0.7f;
        public int flyIconDepth = 50;
        public int pendingReveals;
        public int cardsLeft;
        public bool busy;
        public bool firstFrame = true;

        public Component Grid { get { return grid; } set { grid = value; } }
        public Component CardLayout { get { return cardLayout; } set { cardLayout = value; } }

        // The cards of the current grid, in child order.
        public readonly List<PickCard> cards = new List<PickCard>();

        private static PlayerData Data
        {
            get { return LevelGateScreen.CurrentPlayerData(); }
        }

        private static int Keys
        {
            get { PlayerData d = Data; return d != null ? d.secondBalance : 0; }
        }

        private static int Completed()
        {
            Persons p = Persons.Instance;
            return p != null && p.saveManager != null ? p.saveManager.GetOwnStage() : 0;
        }

        private static void PlaySound(SoundEffect sound)
        {
            if (sound != null && AudioManager.Exists())
                AudioManager.Play(sound);
        }

        private void Start()
        {
            if (introObject != null)
                introObject.gameObject.SetActive(false);
            if (buyButton != null)
                UIEventForwarder.Get(buyButton.gameObject).onClick += clicked => BuyKeys();
            if (continueButton != null)
                UIEventForwarder.Get(continueButton.gameObject).onClick += clicked => Continue();
            grid = BuildCardGrid();
            pendingReveals = 0;
            if (continueButton != null)
            {
                continueButton.gameObject.SetActive(Keys <= 0);
                SetTween<UIScaleTween>(continueButton, false);
            }
        }

        private void Update()
        {
            if (firstFrame)
            {
                firstFrame = false;
                RefreshBuyButton();
                if (itemPanel != null)
                    itemPanel.Snap();
                if (secondCurrencyPanel != null)
                    secondCurrencyPanel.Snap();
                if (balancePanel != null)
                    balancePanel.UpdateCount();
                return;
            }
            if (continueButton == null)
                return;
            bool active = continueButton.gameObject.activeSelf;
            if (active && Keys > 0 && CardsLeftToTurn())
                continueButton.gameObject.SetActive(false);
            else if (!active && pendingReveals == 0 && (Keys <= 0 || !CardsLeftToTurn()))
            {
                SetTween<UIScaleTween>(continueButton, true);
                continueButton.gameObject.SetActive(true);
            }
        }

        // With keys left but no card to turn and no grid to come, the player must be able to
        // leave: the continue button shows then too.
        private bool CardsLeftToTurn()
        {
            foreach (PickCard c in cards)
                if (c.reward != null && !c.revealed && c.root != null && c.root.gameObject.activeSelf)
                    return true;
            return false;
        }

        private static void SetTween<T>(Component c, bool on) where T : UITweenBase
        {
            T tween = c != null ? c.GetComponent<T>() : null;
            if (tween != null)
                tween.enabled = on;
        }

        private int LayoutCount()
        {
            if (cardLayout == null)
                return 0;
            UICellGrid layout = cardLayout as UICellGrid;
            if (layout != null)
                return layout.CollectChildren().Count;
            return cardLayout.transform.childCount;
        }

        public Component BuildCardGrid()
        {
            if (gridPrefab == null || gridParent == null)
                return null;
            GameObject go = UITools.AddChild(gridParent.gameObject, gridPrefab);
            go.SetActive(true);
            RewardTable table = RewardTable.Instance;
            Reward[] drawn = table != null ? table.Draw(LayoutCount()) : new Reward[0];
            cards.Clear();
            int next = 0;
            for (int j = 0; j < go.transform.childCount; j++)
            {
                Transform child = go.transform.GetChild(j);
                PickCard card = new PickCard { root = child.GetComponent<UIClickButton>() };
                if (card.root == null)
                    continue;
                cards.Add(card);
                // A card without a drawn reward has nothing to show: hidden, not counted.
                if (next >= drawn.Length || drawn[next] == null || drawn[next].item == null)
                {
                    child.gameObject.SetActive(false);
                    continue;
                }
                card.back = child.childCount > 0 ? child.GetChild(0) : null;
                if (cardIconPrefab != null)
                {
                    GameObject icon = UITools.AddChild(child.gameObject, cardIconPrefab);
                    icon.SetActive(true);
                    card.front = icon.GetComponent<UITextureWidget>();
                }
                card.reward = drawn[next++];
                ShowIcon(card);
                ResetCard(card);
                PickCard captured = card;
                UIEventCallback.Set(card.root.ClickHandlers, () => OnCardClicked(captured));
                if (card.reward.item is ItemReward && designatedRewards != null && designatedRewards.Contains(card.reward.item))
                    designatedCard = card;
                cardsLeft += 1;
            }
            return go.transform;
        }

        private static void ShowIcon(PickCard card)
        {
            if (card.front != null && card.reward != null && card.reward.item != null)
                card.front.MainTexture = card.reward.item.icon;
        }

        private static T TweenOf<T>(Component c) where T : UITweenBase
        {
            return c != null ? c.GetComponent<T>() : null;
        }

        public void ResetCard(PickCard card)
        {
            if (card.back != null)
            {
                card.back.gameObject.SetActive(true);
                UIRotationTween flip = TweenOf<UIRotationTween>(card.back);
                if (flip != null)
                    flip.enabled = false;
            }
            if (card.front != null)
                card.front.gameObject.SetActive(false);
            card.revealed = false;
        }

        private KeyOffer FirstOffer()
        {
            GameConfig config = GameConfig.Instance;
            KeyOffer[] offers = config != null ? config.GetKeyOffers() : new KeyOffer[0];
            return offers.Length > 0 ? offers[0] : null;
        }

        public void RefreshBuyButton()
        {
            int keys = Keys;
            if (keyWidget != null)
                keyWidget.Color = keys <= 0 ? new Color(0f, 0f, 0f, 0.7f) : new Color(1f, 1f, 1f, 1f);
            KeyOffer offer = FirstOffer();
            if (keys > 0 || offer == null)
            {
                if (keyCountLabel != null)
                {
                    keyCountLabel.enabled = true;
                    keyCountLabel.Text = keys.ToString();
                }
                if (priceTextLabel != null)
                {
                    priceTextLabel.enabled = false;
                    SetTween<UIScaleTween>(priceTextLabel, false);
                }
                if (priceLabel != null)
                    priceLabel.gameObject.SetActive(false);
                if (buyButton != null)
                {
                    buyButton.IsEnabled = false;
                    buyButton.transform.localScale = Vector3.one;
                }
                return;
            }
            if (keyCountLabel != null)
                keyCountLabel.enabled = false;
            if (priceLabel != null)
            {
                priceLabel.gameObject.SetActive(true);
                priceLabel.Text = offer.price.ToString();
            }
            if (priceTextLabel != null)
            {
                priceTextLabel.enabled = true;
                SetTween<UIScaleTween>(priceTextLabel, true);
                priceTextLabel.Text = new LocalizedText(OfferTextKey).Format(offer.keys);
            }
            if (buyButton != null)
                buyButton.IsEnabled = true;
        }

        // Nothing without an offer: the disabled button may still pass on a click.
        public void BuyKeys()
        {
            KeyOffer offer = FirstOffer();
            PlayerData data = Data;
            if (offer == null || data == null)
                return;
            if (!data.TrySpendCoins(offer.price))
                return;
            // The panel counts down from the old balance through its own SetFrom rather than a
            // count of RewardFxSettings.CountLabel on its label: the counter writes that label
            // every frame until it shows the balance, and CountLabel adds its delta to whatever the
            // label shows, so the two together would leave the label off the balance by the price
            // (a wrong result). The rewards' count-ups below go the same way for the same reason.
            if (secondCurrencyPanel != null)
                secondCurrencyPanel.SetFrom(-offer.price);
            data.AddToSecondBalance(offer.keys);
            Persons.Instance.saveManager.SavePlayerData();
            RefreshBuyButton();
            UIScaleTween pop = TweenOf<UIScaleTween>(keyWidget);
            if (pop != null)
            {
                pop.Factor = 0f;
                pop.enabled = true;
            }
            PlaySound(buySound);
            EventLog.SendDesignEventFloat(false, "KeysBought", "", offer.keys);
        }

        public void Continue()
        {
            AppBootstrap boot = AppBootstrap.Instance;
            if (boot != null && !string.IsNullOrEmpty(boot.mapScene))
                Application.LoadLevel(boot.mapScene);
        }

        private static bool IsSpecial(Reward r)
        {
            return r != null && r.item != null && (r.item.specialRevealPrefab != null || r.item is ItemReward);
        }

        public void OnCardClicked(PickCard card)
        {
            if (Keys <= 0)
            {
                UIScaleTween nudge = TweenOf<UIScaleTween>(buyPanel);
                if (nudge != null)
                {
                    nudge.ResetToStart();
                    nudge.PlayForward();
                }
                PlaySound(noKeysSound);
                return;
            }
            if (card == null || busy || card.revealed || card.reward == null)
                return;
            if (designatedCard != null)
            {
                if (designatedCard != card)
                {
                    Reward mine = card.reward;
                    card.reward = designatedCard.reward;
                    designatedCard.reward = mine;
                    ShowIcon(card);
                    ShowIcon(designatedCard);
                }
                designatedCard = null;
            }
            // Decided after the swap, from the reward this card will reveal: decided from the
            // reward it held before, a card that takes the designated unique reward would leave
            // taps open while that reward and its unlock popup are revealed, and a second reveal
            // would run over them.
            if (IsSpecial(card.reward))
                busy = true;
            card.root.ClickHandlers.Clear();
            Collider collider = card.root.GetComponent<Collider>();
            if (collider != null)
                collider.enabled = false;
            PlaySound(pickSound);
            card.revealed = true;
            FlyKey(card);
            Data.TrySpendSecondBalance(1);
            RefreshBuyButton();
            pendingReveals += 1;
            Debug.Log(PendingPrefix + pendingReveals);
            if (secondCurrencyPanel != null)
                secondCurrencyPanel.DisableButton();
            if (balancePanel != null)
                balancePanel.DisableButton();
        }

        // A copy of the key, moved beside the key where the card is, flies to the card from the
        // key's parent's centre; the card turns when it lands.
        private void FlyKey(PickCard card)
        {
            if (keyWidget == null)
            {
                RevealCard(card);
                return;
            }
            GameObject copy = UITools.AddChild(card.root.gameObject, keyWidget.gameObject);
            copy.transform.parent = keyWidget.transform.parent;
            Vector3 place = copy.transform.localPosition;
            UIPositionTween move = copy.GetComponent<UIPositionTween>();
            if (move == null)
            {
                Object.Destroy(copy);
                RevealCard(card);
                return;
            }
            move.from = Vector3.zero;
            move.to = place;
            move.finishedCallbacks.Clear();
            UIEventCallback.Add(move.finishedCallbacks, () =>
            {
                RevealCard(card);
                Object.Destroy(copy);
            });
            move.ResetToStart();
            move.PlayForward();
        }

        public void RevealCard(PickCard card)
        {
            if (card.front == null)
            {
                GrantReward(card.reward);
                OnRevealFinished(card);
                return;
            }
            card.front.gameObject.SetActive(true);
            card.revealed = true;
            UIRotationTween backFlip = TweenOf<UIRotationTween>(card.back);
            if (backFlip != null)
                backFlip.enabled = true;
            PlaySound(flipSound);
            card.front.Depth += 10;
            UIWidget backWidget = card.back != null ? card.back.GetComponent<UIWidget>() : null;
            if (backWidget != null)
                backWidget.Depth += 10;
            UIRotationTween flip = TweenOf<UIRotationTween>(card.front);
            if (flip != null)
            {
                flip.startDelay = flipDuration * 0.2f;
                flip.duration = flipDuration * 0.6f;
                flip.ResetToStart();
                flip.enabled = true;
            }
            UIScaleTween scale = TweenOf<UIScaleTween>(card.front);
            if (scale != null)
            {
                scale.startDelay = flipDuration * 0.25f;
                scale.duration = flipDuration * 0.75f;
                card.front.transform.localScale = scale.from;
                scale.ResetToStart();
                scale.enabled = true;
            }
            RewardAsset item = card.reward.item;
            if (item.particlePrefab != null)
            {
                GameObject particles = UITools.AddChild(card.front.gameObject, item.particlePrefab);
                ParticleSystem ps = particles.GetComponent<ParticleSystem>();
                if (ps != null)
                    ps.Play();
            }
            if (item is CappedBalanceReward || item is ResourceReward || item is CoinReward)
                PlaceAmount(card, card.reward.amount.ToString());
            else if (item is CappedMaximumReward)
                PlaceAmount(card, (item.textKey ?? new LocalizedText()).Format(card.reward.amount.ToString()));
            else if (item is ItemReward && uniqueMarkPrefab != null)
            {
                GameObject mark = UITools.AddChild(card.front.gameObject, uniqueMarkPrefab.gameObject);
                Vector3 p = mark.transform.localPosition;
                mark.transform.localPosition = new Vector3(p.x, p.y, 0f);
                mark.transform.localScale = uniqueMarkPrefab.transform.localScale;
                card.markSprite = mark.GetComponent<UISprite>();
                if (card.markSprite != null)
                    card.markSprite.Depth = card.front.Depth + 1;
            }
            GrantReward(card.reward);
            PlaySound(item.grantSound);
            if (!IsSpecial(card.reward))
            {
                AfterScale(scale, () =>
                {
                    FlyRewardToCounter(card);
                    DestroyCardFace(card);
                });
                return;
            }
            // A special or unique reward comes to the middle before its reveal.
            card.front.transform.parent = card.root.transform.parent;
            UIPositionTween move = TweenOf<UIPositionTween>(card.front);
            if (move != null)
            {
                move.from = card.front.transform.localPosition;
                move.to = Vector3.zero;
                move.ResetToStart();
                move.enabled = true;
            }
            if (card.amountLabel != null)
                card.amountLabel.enabled = false;
            if (flip != null)
                flip.duration += 1f;
            if (scale != null)
                scale.to = scale.to * 1.5f;
            AfterScale(scale, () => SpecialReveal(card));
        }

        private void PlaceAmount(PickCard card, string text)
        {
            if (amountLabelPrefab == null)
                return;
            GameObject go = UITools.AddChild(card.root.gameObject, amountLabelPrefab.gameObject);
            go.SetActive(true);
            go.transform.localPosition = new Vector3(0f, amountLabelPrefab.transform.localPosition.y, 0f);
            go.transform.localScale = amountLabelPrefab.transform.localScale;
            card.amountLabel = go.GetComponent<UITextLabel>();
            card.amountLabel.Text = text;
            card.amountLabel.Depth = card.front.Depth + 1;
        }

        private void AfterScale(UIScaleTween scale, UIEventCallback.Callback then)
        {
            if (scale == null)
            {
                then();
                return;
            }
            scale.finishedCallbacks.Clear();
            UIEventCallback.AddEx(scale.finishedCallbacks, then, true);
        }

        private static void DestroyCardFace(PickCard card)
        {
            if (card.front != null)
                Object.Destroy(card.front.gameObject);
            if (card.amountLabel != null)
                Object.Destroy(card.amountLabel.gameObject);
        }

        private void SpecialReveal(PickCard card)
        {
            RewardAsset item = card.reward.item;
            if (item.specialRevealPrefab == null)
            {
                if (card.markSprite != null)
                    Object.Destroy(card.markSprite.gameObject);
                ShowUnlockPopup(card.reward, () => OnRevealFinished(card));
                DestroyCardFace(card);
                return;
            }
            GameObject special = UITools.AddChild(gameObject, item.specialRevealPrefab);
            special.SetActive(true);
            Transform textChild = special.transform.Find(SpecialTextPath);
            UITextLabel text = textChild != null ? textChild.GetComponent<UITextLabel>() : null;
            if (text != null)
                text.Text = new LocalizedText(item.specialTextKey).Format(card.reward.amount);
            if (specialHolder != null && card.front != null)
                card.front.transform.parent = specialHolder.transform;
            SpecialReveal reveal = special.GetComponent<SpecialReveal>();
            UIEventCallback.Callback ended = () => FlySpecial(card, special, reveal);
            if (reveal != null)
                reveal.onEnd = ended;
            if (card.amountLabel != null)
                Object.Destroy(card.amountLabel.gameObject);
            SetTween<UIScaleTween>(special.transform, true);
            if (reveal != null && reveal.hiddenOnReveal != null)
                reveal.hiddenOnReveal.enabled = false;
            if (reveal == null)
                ended();
        }

        private void FlySpecial(PickCard card, GameObject special, SpecialReveal reveal)
        {
            Component anchor = GetCounterAnchor(card.reward);
            GameObject container = null;
            UITextureWidget icon = null;
            if (flyContainerPrefab != null && flyIconPrefab != null && flyParent != null)
            {
                container = UITools.AddChild(flyParent.gameObject, flyContainerPrefab);
                container.SetActive(false);
                GameObject iconObject = UITools.AddChild(container, flyIconPrefab.gameObject);
                icon = iconObject.GetComponent<UITextureWidget>();
                icon.MainTexture = card.reward.item.flyIcon;
            }
            int count = Math.Max(1, Math.Min(5, card.reward.amount));
            Transform source = card.front != null ? card.front.transform : transform;
            UIEventCallback.Callback firstArrived = () =>
            {
                ParticleSystem ps = card.front != null ? card.front.GetComponentInChildren<ParticleSystem>() : null;
                if (ps != null && anchor != null)
                {
                    ps.transform.parent = anchor.transform;
                    ps.transform.localPosition = Vector3.zero;
                    ps.Play();
                }
                Action<int> counted = GetCountCallback(card.reward);
                if (counted != null)
                    counted(card.reward.amount);
            };
            UIEventCallback.Callback done = () =>
            {
                if (container != null)
                    Object.Destroy(container);
                if (card.front != null)
                    Object.Destroy(card.front.gameObject);
                if (reveal != null)
                {
                    reveal.onEnd = null;
                    reveal.Finish();
                }
                OnRevealFinished(card);
            };
            if (icon == null || anchor == null)
            {
                firstArrived();
                done();
                return;
            }
            StartCoroutine(FlyCopies(source, anchor.transform, icon.gameObject, count, card.reward.item.grantSound, 30f, firstArrived, done));
        }

        public IEnumerator FlyCopies(Transform source, Transform parent, GameObject prefab, int count, SoundEffect sound,
                                     float spread, UIEventCallback.Callback firstArrived, UIEventCallback.Callback done)
        {
            List<GameObject> flying = new List<GameObject>();
            bool first = true;
            for (int i = 0; i < count; i++)
            {
                GameObject copy = UITools.AddChild(parent.gameObject, prefab);
                flying.Add(copy);
                copy.SetActive(true);
                // Moved under the source's parent in place: its local position there is the
                // counter's place, where the flight ends.
                copy.transform.parent = source.parent;
                Vector3 end = copy.transform.localPosition;
                UIPositionTween move = copy.GetComponent<UIPositionTween>();
                copy.transform.localScale = Vector3.one;
                float inverse = 1f / count;
                source.localScale -= new Vector3(inverse, inverse, 0f);
                UIEventCallback.Callback arrived = () =>
                {
                    if (flying.Count > 0)
                    {
                        if (flying[0] != null)
                            Object.Destroy(flying[0]);
                        flying.RemoveAt(0);
                    }
                    if (first)
                    {
                        first = false;
                        if (firstArrived != null)
                            firstArrived();
                    }
                    PlaySound(sound);
                };
                if (move != null)
                {
                    float r = VantuEngine.Random.Range(-spread, spread);
                    move.to = end;
                    move.from = new Vector3(r, r, 0f);
                    move.finishedCallbacks.Clear();
                    UIEventCallback.AddEx(move.finishedCallbacks, arrived, true);
                    move.ResetToStart();
                    move.PlayForward();
                }
                else
                    arrived();
                yield return new WaitForSeconds(0.1f);
            }
            if (done != null)
                done();
        }

        public void FlyRewardToCounter(PickCard card)
        {
            if (card.reward.item is EventOnlyReward)
            {
                OnRewardArrived(card, null);
                return;
            }
            Component anchor = GetCounterAnchor(card.reward);
            if (flyContainerPrefab == null || flyIconPrefab == null || flyParent == null || anchor == null)
            {
                OnRewardArrived(card, null);
                return;
            }
            GameObject container = UITools.AddChild(flyParent.gameObject, flyContainerPrefab);
            GameObject iconObject = UITools.AddChild(container, flyIconPrefab.gameObject);
            UITextureWidget icon = iconObject.GetComponent<UITextureWidget>();
            icon.Depth = flyIconDepth;
            icon.MainTexture = card.front != null ? card.front.MainTexture : card.reward.item.icon;
            container.SetActive(true);
            iconObject.SetActive(true);
            UIPositionTween move = container.GetComponent<UIPositionTween>();
            Vector3 from = card.root.transform.localPosition + (card.front != null ? card.front.transform.localPosition : Vector3.zero);
            if (move == null)
            {
                OnRewardArrived(card, container);
                return;
            }
            move.from = from;
            move.to = anchor.transform.localPosition;
            move.startDelay = 0.1f;
            move.duration = flyDuration;
            UIScaleTween shrink = icon.GetComponent<UIScaleTween>();
            if (shrink != null)
            {
                shrink.startDelay = 0.1f;
                shrink.duration = flyDuration * 0.5f;
            }
            UIAlphaTween fade = icon.GetComponent<UIAlphaTween>();
            if (fade != null)
            {
                fade.startDelay = flyDuration * 0.9f;
                fade.duration = flyDuration * 0.1f;
            }
            move.finishedCallbacks.Clear();
            UIEventCallback.AddEx(move.finishedCallbacks, () => OnRewardArrived(card, container), true);
            move.ResetToStart();
            move.PlayForward();
        }

        public void OnRewardArrived(PickCard card, GameObject container)
        {
            if (container != null)
                Object.Destroy(container);
            Action<int> counted = GetCountCallback(card.reward);
            if (counted != null)
                counted(card.reward.amount);
            OnRevealFinished(card);
        }

        public void OnRevealFinished(PickCard card)
        {
            if (IsSpecial(card.reward))
                busy = false;
            cardsLeft -= 1;
            if (cardsLeft == 0)
                NextGrid();
            pendingReveals -= 1;
            Debug.Log(PendingPrefix + pendingReveals);
            if (pendingReveals == 0)
            {
                if (secondCurrencyPanel != null)
                    secondCurrencyPanel.EnableButton();
                if (balancePanel != null)
                    balancePanel.EnableButton();
            }
        }

        public Component GetCounterAnchor(Reward entry)
        {
            RewardAsset item = entry != null ? entry.item : null;
            if (item is ItemReward)
                return uniqueAnchor;
            if (item is CoinReward)
                return secondCurrencyAnchor;
            if (item is CappedBalanceReward || item is CappedMaximumReward)
                return balanceAnchor;
            ResourceReward counter = item as ResourceReward;
            if (counter != null && counter.resourceIndex == 0)
                return counterAnchorA;
            if (counter != null && counter.resourceIndex == 1)
                return counterAnchorB;
            return null;
        }

        public Action<int> GetCountCallback(Reward entry)
        {
            RewardAsset item = entry != null ? entry.item : null;
            if (item is CoinReward)
                return amount => { if (secondCurrencyPanel != null) secondCurrencyPanel.SetFrom(amount); };
            ResourceReward counter = item as ResourceReward;
            if (counter != null && (counter.resourceIndex == 0 || counter.resourceIndex == 1))
            {
                int which = counter.resourceIndex;
                return amount => { if (itemPanel != null) itemPanel.SetFrom(amount, which); };
            }
            if (item is CappedBalanceReward || item is CappedMaximumReward)
                return amount => { if (balancePanel != null) balancePanel.UpdateCount(); };
            return null;
        }

        // A unique character the player owns already is shown, not granted again.
        public void GrantReward(Reward entry)
        {
            if (entry == null || entry.item == null)
                return;
            ItemReward unique = entry.item as ItemReward;
            PlayerData data = Data;
            if (unique != null && data != null && data.HasItem(unique.target))
                return;
            entry.Grant();
        }

        // The card of the won character beside this screen; without one to show (no popup, or
        // the player data holds no such character) the callback runs at once, so the turn ends.
        public void ShowUnlockPopup(Reward entry, UIEventCallback.Callback callback)
        {
            ItemReward unique = entry != null ? entry.item as ItemReward : null;
            PlayerData data = Data;
            int index = unique != null && data != null ? data.IndexOfItem(unique.target) : -1;
            CharacterCardPopup popup = null;
            if (index >= 0 && unlockPopupPrefab != null)
            {
                GameObject parent = transform.parent != null ? transform.parent.gameObject : gameObject;
                GameObject go = UITools.AddChild(parent, unlockPopupPrefab);
                go.SetActive(true);
                popup = go.GetComponentInChildren<CharacterCardPopup>();
            }
            if (popup == null)
            {
                if (callback != null)
                    callback();
                return;
            }
            popup.ShowCard(data.ownedRecords[index], true, () => { if (callback != null) callback(); });
        }

        public void NextGrid()
        {
            AppBootstrap boot = AppBootstrap.Instance;
            if (boot != null && Completed() == boot.keysFromLevel)
                return;
            SlideOutGrid(grid);
            grid = BuildCardGrid();
            UIPositionTween slide = TweenOf<UIPositionTween>(grid);
            if (slide != null)
                slide.PlayForward();
        }

        public void SlideOutGrid(Component old)
        {
            if (old == null)
                return;
            UIPositionTween slide = TweenOf<UIPositionTween>(old);
            if (slide == null)
            {
                Object.Destroy(old.gameObject);
                return;
            }
            slide.to = -slide.from;
            slide.from = old.transform.localPosition;
            GameObject go = old.gameObject;
            slide.finishedCallbacks.Clear();
            UIEventCallback.AddEx(slide.finishedCallbacks, () => Object.Destroy(go), true);
            slide.ResetToStart();
            slide.PlayForward();
        }
    }

    // The component of a special reveal: it calls onEnd when its show is over; Finish ends it.
    public class SpecialReveal : MonoBehaviour
    {
        public Behaviour hiddenOnReveal;
        public UIEventCallback.Callback onEnd;

        public void End()
        {
            if (onEnd != null)
                onEnd();
        }

        public void Finish()
        {
            Object.Destroy(gameObject);
        }
    }
}
