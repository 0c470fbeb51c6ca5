using System;
using System.Collections;
using System.Globalization;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // What a finished level earned, taken once from what the level flow handed over: the grant
    // takes the results and leaves zeros behind, so a result scene loaded again (or a second
    // result component) grants nothing twice. A missing or short count array counts as 0.
    internal sealed class LevelEarnings
    {
        public int currency;
        public int keys;
        public int[] counts = new int[0];
        // The flow handed a count array (the earned labels are set only then).
        public bool HasCounts;

        public int Count(int index)
        {
            return index < counts.Length ? counts[index] : 0;
        }

        // Nothing earned: what is left once the earnings were granted.
        public static readonly LevelEarnings None = new LevelEarnings();

        public static LevelEarnings Take()
        {
            LevelEarnings taken = new LevelEarnings { currency = LevelContext.lastEarnedCurrency, keys = LevelContext.lastEarnedKeys };
            int[] counts = LevelContext.lastRewardCounts;
            taken.HasCounts = counts != null;
            if (counts != null)
            {
                taken.counts = (int[])counts.Clone();
                Array.Clear(counts, 0, counts.Length);
            }
            LevelContext.lastEarnedCurrency = 0;
            LevelContext.lastEarnedKeys = 0;
            return taken;
        }

        public void Grant(PlayerData data, SaveManager saves)
        {
            data.AddCoins(currency, false);
            data.AddToSecondBalance(keys);
            int kinds = data.resourceCounts != null ? data.resourceCounts.Length : 0;
            for (int i = 0; i < counts.Length; i++)
            {
                if (i < kinds)
                    data.AddToCounter(i, counts[i]);
                else if (counts[i] != 0)
                    Debug.LogWarning("A level earned " + counts[i] + " of reward kind " + i + ", which the player data does not count");
            }
            saves.SavePlayerData();
        }

        // Grants the screen's earnings (taken now if the screen has not taken them yet) to the
        // player data and saves it; the screen keeps None after, so a second call grants nothing.
        public static void GrantOnce(ref LevelEarnings held)
        {
            LevelEarnings earned = held ?? Take();
            held = None;
            SaveManager saves = Persons.Instance != null ? Persons.Instance.saveManager : null;
            if (saves != null)
                earned.Grant(saves.playerData, saves);
        }

        public static string Number(int value)
        {
            return value.ToString(CultureInfo.InvariantCulture);
        }
    }

    // Flies the three earnings into their balance labels one after the other.
    internal static class EarningsFlights
    {
        public static IEnumerator Run(RewardFxSettings fx, int amountA, int amountB, int amountC,
                                      UISprite iconA, Component targetA, UITextLabel labelA,
                                      UISprite iconB, Component targetB, UITextLabel labelB,
                                      UISprite iconC, Component targetC, UITextLabel labelC)
        {
            if (fx == null)
            {
                Debug.LogWarning("No reward effect settings: the earnings do not fly");
                yield break;
            }
            yield return new WaitForSeconds(fx.stepDelay);
            if (amountA > 0)
            {
                Fly(fx, iconA, targetA, labelA, amountA, fx.firstArriveSound);
                yield return new WaitForSeconds(fx.stepDelay);
            }
            if (amountB > 0)
            {
                Fly(fx, iconB, targetB, labelB, amountB, fx.arriveSound);
                yield return new WaitForSeconds(fx.stepDelay);
            }
            if (amountC > 0)
            {
                Fly(fx, iconC, targetC, labelC, amountC, fx.arriveSound);
                yield return new WaitForSeconds(fx.stepDelay);
            }
        }

        private static void Fly(RewardFxSettings fx, UISprite icon, Component target, UITextLabel label, int amount, SoundEffect arrive)
        {
            if (icon == null || target == null || label == null)
            {
                Debug.LogWarning("An earning of " + amount + " has no icon, target or label to fly with");
                return;
            }
            RewardFxSettings.FlyIconToCounter(fx.flyPrefab, icon, target.transform, label, amount, fx.launchSound, arrive, fx.depth);
        }
    }

    // The screen of the result scene: what the level earned and the balances before the grant,
    // the grant at once, the earnings flying into their balances, and on to the map (or the
    // special scene the first time a level past its threshold is won).
    public class LevelResultsScreen : ScreenBase
    {
        public const string NoSceneLine = "No scene to continue to: the bootstrap names no map scene (or no special scene for this one)";
        public Component continueButton;
        public UITextLabel levelTitleLabel;
        public UITextLabel earnedKeysLabel;
        public UITextLabel earnedCurrencyLabel;
        public UITextLabel earnedItemLabelA;
        public UITextLabel earnedItemLabelB;
        public UITextLabel secondCurrencyLabel;
        public UITextLabel itemCounterLabelA;
        public UITextLabel itemCounterLabelB;
        public UISprite iconA;
        public UISprite iconB;
        public UISprite iconC;
        public Component targetA;
        public Component targetB;
        public GameObject unlockObjects1;
        public GameObject unlockObjects2;
        public GameObject unlockObjects3;
        public GameObject unlockObjects4;
        public Component targetC;
        public GameObject unlockObjects1b;
        public RewardFxSettings fx;
        public UICellGrid gridA;
        public UICellGrid gridB;
        public bool goToSpecialScene;
        // The earnings taken from the level flow when shown, until they are granted.
        private LevelEarnings m_Earned;

        public override void Show()
        {
            base.Show();
            if (continueButton != null)
            {
                UIEventForwarder.Get(continueButton.gameObject).onClick -= OnContinueClicked;
                UIEventForwarder.Get(continueButton.gameObject).onClick += OnContinueClicked;
            }
            string title = LevelTitle.Text();
            if (levelTitleLabel != null && title != null)
                levelTitleLabel.text = title;
            AppBootstrap boot = AppBootstrap.Instance;
            int n = LevelContext.currentLevelIndex + 1;
            if (boot != null)
            {
                if (n < boot.featureLevel1)
                {
                    SetActive(unlockObjects1, false);
                    SetActive(unlockObjects1b, false);
                }
                if (n < boot.featureLevel2)
                    SetActive(unlockObjects2, false);
                if (n < boot.featureLevel3)
                    SetActive(unlockObjects3, false);
                if (n < boot.featureLevel4)
                    SetActive(unlockObjects4, false);
            }
            if (gridA != null)
                gridA.LayOut();
            if (gridB != null)
                gridB.LayOut();
            LevelEarnings earned = LevelEarnings.Take();
            SaveManager saves = Persons.Instance != null ? Persons.Instance.saveManager : null;
            if (saves != null)
            {
                int threshold = boot != null ? boot.specialSceneLevel : 0;
                goToSpecialScene = saves.GetOwnStage() < threshold - 1 || LevelContext.currentLevelIndex < threshold - 1
                                       ? false : LevelContext.playingNewLevel;
                PlayerData data = saves.playerData;
                SetNumber(secondCurrencyLabel, data.coins);
                SetNumber(itemCounterLabelA, Counter(data, 0));
                SetNumber(itemCounterLabelB, Counter(data, 1));
            }
            if (earned.HasCounts)
            {
                SetNumber(earnedKeysLabel, earned.keys);
                SetNumber(earnedCurrencyLabel, earned.currency);
                SetNumber(earnedItemLabelA, earned.Count(0));
                SetNumber(earnedItemLabelB, earned.Count(1));
            }
            m_Earned = earned;
            StartCoroutine(RewardSequence(earned.currency, earned.Count(0), earned.Count(1)));
            if (saves != null)
                GrantRewards();
            if (boot != null)
                boot.StartAnalyticsCall();
        }

        // Flies an icon for each positive amount into the second currency and the two item counters.
        public IEnumerator RewardSequence(int amountA, int amountB, int amountC)
        {
            return EarningsFlights.Run(fx, amountA, amountB, amountC, iconA, targetA, secondCurrencyLabel, iconB, targetB,
                                       itemCounterLabelA, iconC, targetC, itemCounterLabelB);
        }

        // Grants what the level earned to the player data and saves it; the earnings are taken
        // once, so a second call grants nothing.
        public void GrantRewards()
        {
            LevelEarnings.GrantOnce(ref m_Earned);
        }

        public void OnContinueClicked(GameObject clicked)
        {
            AppBootstrap boot = AppBootstrap.Instance;
            string scene = boot == null ? "" : goToSpecialScene ? boot.specialScene : boot.mapScene;
            if (string.IsNullOrEmpty(scene))
            {
                Debug.LogWarning(NoSceneLine);
                return;
            }
            Application.LoadLevel(scene);
        }

        public override void Hide()
        {
            base.Hide();
            if (continueButton != null)
                UIEventForwarder.Get(continueButton.gameObject).onClick -= OnContinueClicked;
        }

        internal static int Counter(PlayerData data, int index)
        {
            return data.resourceCounts != null && index < data.resourceCounts.Length ? data.resourceCounts[index] : 0;
        }

        internal static void SetNumber(UITextLabel label, int value)
        {
            if (label != null)
                label.text = LevelEarnings.Number(value);
        }

        internal static void SetActive(GameObject target, bool active)
        {
            if (target != null)
                target.SetActive(active);
        }
    }

    // The won level's earnings as a plain panel: the same grant and flights as the results
    // screen, with a way back to the map and a replay for the level's price.
    public class LevelWonPanel : MonoBehaviour
    {
        public UITextLabel levelTitleLabel;
        public UITextLabel earnedCurrencyLabel;
        public UITextLabel earnedItemLabelA;
        public UITextLabel earnedItemLabelB;
        public UITextLabel walletLabel;
        public UITextLabel itemCounterLabelA;
        public UITextLabel itemCounterLabelB;
        public UITextLabel earnedKeysLabel;
        public UISprite iconA;
        public UISprite iconB;
        public UISprite iconC;
        public Component targetA;
        public Component targetB;
        public Component targetC;
        public RewardFxSettings fx;
        public GameObject unlockObjects2;
        public GameObject unlockObjects1;
        public GameObject unlockObjects3;
        public GameObject unlockObjects4;
        public GameObject unlockObjects1b;
        public UICellGrid gridA;
        public UICellGrid gridB;
        public Component replayButton;
        public UITextLabel replayCostLabel;
        public Component mapButton;

        // Set once a paid replay went through: one load, one price.
        private bool m_Leaving;
        // The earnings taken from the level flow at start, until they are granted.
        private LevelEarnings m_Earned;

        void Start()
        {
            if (mapButton != null)
                UIEventForwarder.Get(mapButton.gameObject).onClick += OnMapClicked;
            if (replayButton != null)
                UIEventForwarder.Get(replayButton.gameObject).onClick += OnReplayClicked;
            AppBootstrap boot = AppBootstrap.Instance;
            int n = LevelContext.currentLevelIndex + 1;
            if (boot != null)
            {
                if (n < boot.featureLevel2)
                    LevelResultsScreen.SetActive(unlockObjects2, false);
                if (n < boot.featureLevel1)
                {
                    LevelResultsScreen.SetActive(unlockObjects1, false);
                    LevelResultsScreen.SetActive(unlockObjects1b, false);
                }
                if (n < boot.featureLevel3)
                    LevelResultsScreen.SetActive(unlockObjects3, false);
                if (n < boot.featureLevel4)
                    LevelResultsScreen.SetActive(unlockObjects4, false);
            }
            if (gridA != null)
                gridA.LayOut();
            if (gridB != null)
                gridB.LayOut();
            LevelResultsScreen.SetNumber(replayCostLabel, LevelContext.GetScaledCost());
            LevelEarnings earned = LevelEarnings.Take();
            LevelResultsScreen.SetNumber(earnedKeysLabel, earned.keys);
            LevelResultsScreen.SetNumber(earnedCurrencyLabel, earned.currency);
            LevelResultsScreen.SetNumber(earnedItemLabelA, earned.Count(0));
            LevelResultsScreen.SetNumber(earnedItemLabelB, earned.Count(1));
            string title = LevelTitle.Text();
            if (levelTitleLabel != null && title != null)
                levelTitleLabel.text = title;
            SaveManager saves = Persons.Instance != null ? Persons.Instance.saveManager : null;
            if (saves != null)
            {
                LevelResultsScreen.SetNumber(walletLabel, saves.playerData.coins);
                LevelResultsScreen.SetNumber(itemCounterLabelA, LevelResultsScreen.Counter(saves.playerData, 0));
                LevelResultsScreen.SetNumber(itemCounterLabelB, LevelResultsScreen.Counter(saves.playerData, 1));
            }
            m_Earned = earned;
            StartCoroutine(RewardSequence(earned.currency, earned.Count(0), earned.Count(1)));
            GrantRewards();
            if (boot != null)
                boot.StartAnalyticsCall();
        }

        // Flies an icon for each positive amount into the wallet and the two item counters.
        public IEnumerator RewardSequence(int amountA, int amountB, int amountC)
        {
            return EarningsFlights.Run(fx, amountA, amountB, amountC, iconA, targetA, walletLabel, iconB, targetB,
                                       itemCounterLabelA, iconC, targetC, itemCounterLabelB);
        }

        // Grants what the level earned to the player data and saves it; the earnings are taken
        // once, so a second call grants nothing.
        public void GrantRewards()
        {
            LevelEarnings.GrantOnce(ref m_Earned);
        }

        void OnDestroy()
        {
            if (mapButton != null)
                UIEventForwarder.Get(mapButton.gameObject).onClick -= OnMapClicked;
            if (replayButton != null)
                UIEventForwarder.Get(replayButton.gameObject).onClick -= OnReplayClicked;
        }

        public void OnMapClicked(GameObject clicked)
        {
            string scene = AppBootstrap.Instance != null ? AppBootstrap.Instance.mapScene : "";
            if (string.IsNullOrEmpty(scene))
            {
                Debug.LogWarning(LevelResultsScreen.NoSceneLine);
                return;
            }
            Application.LoadLevel(scene);
        }

        public void OnReplayClicked(GameObject clicked)
        {
            if (m_Leaving)
                return;
            SaveManager saves = Persons.Instance != null ? Persons.Instance.saveManager : null;
            if (saves == null || !saves.playerData.TrySpendCurrency())
                return;
            m_Leaving = true;
            saves.SavePlayerData();
            Application.LoadLevel(AppBootstrap.Instance != null ? AppBootstrap.Instance.gameSceneName : "");
        }
    }
}
