using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // One row of a table of the config, keyed by a level or a stage number.
    [Serializable]
    public class LevelEntry
    {
        public int level;
        public int value;
    }

    [Serializable]
    public class CurveSegment
    {
        public float fromX;
        public float toX;
        public float fromY;
        public float toY;
    }

    [Serializable]
    public class PiecewiseCurve
    {
        public List<CurveSegment> segments = new List<CurveSegment>();

        // The first segment holding x gives y, rounded to the nearest integer (halves to even);
        // x outside every segment gives 0.
        public int Evaluate(int x)
        {
            float y = 0f;
            if (segments != null)
            {
                foreach (CurveSegment s in segments)
                {
                    if (s == null || !(s.fromX <= x && x <= s.toX))
                        continue;
                    y = s.toX == s.fromX ? s.fromY : s.fromY + (s.toY - s.fromY) * (x - s.fromX) / (s.toX - s.fromX);
                    break;
                }
            }
            return (int)Math.Round(y, MidpointRounding.ToEven);
        }
    }

    [Serializable]
    public class LinearFunction
    {
        public float offset = 1.25f;
        public float slope = 0.25f;

        public float Evaluate(float x)
        {
            return offset + x * slope;
        }
    }

    [Serializable]
    public class StageRecordEntry
    {
        public int stage;
        public Object reward;
    }

    // A pack of coins the coin shop sells through the store.
    [Serializable]
    public class CurrencyPack
    {
        public string productId = "";
        public int amount;
    }

    // A permanent rise of the capped maximum sold for coins: what it costs, what it adds, and
    // up to how many capacity purchases it is offered. level is the first progress level (from
    // 1) the offer holds for.
    [Serializable]
    public class CapacityOffer
    {
        public int level;
        public int cost;
        public int amount;
        public int limit;
    }

    // The player's numbers the config compares with its limits.
    public interface IPlayerTallies
    {
        int CoinGrantCount { get; }
        int ResourceTally(int kind);
        int MaximumRaiseCount { get; }
    }

    // The store's products, by id.
    public interface IStoreProducts
    {
        string PriceText(string productId);
        // The product the store offers under the id; null when it offers none.
        StoreProduct Product(string productId);
    }

    // The game's economy settings and its progress-indexed tables: one per game, kept across
    // scene loads.
    public partial class GameConfig : MonoBehaviour
    {
        private static GameConfig s_Instance;
        public static GameConfig Instance { get { return s_Instance; } }
        public static IPlayerTallies Tallies;
        public static IStoreProducts Store;

        public Object levelScreenAsset;
        public Object levelScreenAssetB;
        // The store product of the extra moves the out-of-moves popup sells.
        public string extraMovesProductId = "Board game settings";
        public Object levelScreenAssetC;
        public List<LevelEntry> coinGrantLimits = new List<LevelEntry>();
        public List<PiecewiseCurve> curves = new List<PiecewiseCurve>();
        public List<LevelEntry> firstTallyLimits = new List<LevelEntry>();
        public List<LevelEntry> secondTallyLimits = new List<LevelEntry>();
        public List<LevelEntry> stageValues = new List<LevelEntry>();
        public Object levelScreenAssetD;
        public List<LevelEntry> priceTable = new List<LevelEntry>();
        public List<StageRecordEntry> stageRecords = new List<StageRecordEntry>();
        public List<LevelEntry> raiseLimits = new List<LevelEntry>();
        // The moves a purchase of extraMovesProductId adds, and the moves of the bonus offer.
        public int extraMovesCount = 5;
        public int bonusMovesCount = 2;
        public int screenValueC;
        public int screenValueD;
        public int startingCoins = 50;
        public int coinWindowCap = 40000;
        public int coinWindowLength = 86400;
        public int reservedA;
        public int secondReserve = 3;
        public int reservedB = 3;
        public int startingSecondMaximum = 6;
        public int reservedC = 20;
        public int initialCappedMaximum = 20;
        public int refillPeriod = 1200;
        public int screenValueE = 100;
        public float reservedScale = 1f;
        // The screens' economy: the coin packs, the refill's store product, the capacity offers
        // by progress, and the one-time gift and page reward in coins.
        public List<CurrencyPack> currencyPacks = new List<CurrencyPack>();
        public string refillProductId = "";
        public List<CapacityOffer> capacityOffers = new List<CapacityOffer>();
        public int giftAmount;
        public int pageRewardAmount;

        void Awake()
        {
            if (s_Instance != null && s_Instance != this)
            {
                // At once, so that the newcomer's other components neither wake nor start.
                DestroyImmediate(gameObject);
                return;
            }
            s_Instance = this;
            DontDestroyOnLoad(gameObject);
        }

        void OnDestroy()
        {
            if (s_Instance == this)
                s_Instance = null;
        }

        // The table's rule: the entry with the greatest key not above number; before the first
        // key, or in an empty table, nothing (entry none, value 0). Past the last key the last
        // entry holds.
        public static LevelEntry Lookup(List<LevelEntry> table, int number)
        {
            LevelEntry best = null;
            if (table != null)
                foreach (LevelEntry entry in table)
                    if (entry != null && entry.level <= number && (best == null || entry.level > best.level))
                        best = entry;
            return best;
        }

        private static int ValueAt(List<LevelEntry> table, int number)
        {
            LevelEntry entry = Lookup(table, number);
            return entry == null ? 0 : entry.value;
        }

        private static int Stage()
        {
            IPlayerProgress progress = BoardServices.Progress;
            return progress != null && progress.HasPlayerData ? progress.Stage : 0;
        }

        // The price of level index (the level number, index + 1, is the key).
        public static int GetTableValue(int index)
        {
            return s_Instance == null ? 0 : ValueAt(s_Instance.priceTable, index + 1);
        }

        public bool IsBelowCoinGrantLimit()
        {
            return Tallies != null && Tallies.CoinGrantCount < ValueAt(coinGrantLimits, Stage() + 1);
        }

        public bool IsBelowTallyLimit(int kind)
        {
            if (Tallies == null || (kind != 0 && kind != 1))
                return false;
            return Tallies.ResourceTally(kind) < ValueAt(kind == 0 ? firstTallyLimits : secondTallyLimits, Stage() + 1);
        }

        public bool IsBelowRaiseLimit()
        {
            return Tallies != null && Tallies.MaximumRaiseCount < ValueAt(raiseLimits, Stage() + 1);
        }

        public int EvaluateCurve(int kind, int x)
        {
            return curves[kind].Evaluate(x);
        }

        // The capacity offer for the player's progress level + 1: the offer with the greatest
        // level not above it; none before the first offer or without offers.
        public CapacityOffer GetCapacityOffer()
        {
            CapacityOffer best = null;
            int number = Stage() + 1;
            if (capacityOffers != null)
                foreach (CapacityOffer offer in capacityOffers)
                    if (offer != null && offer.level <= number && (best == null || offer.level > best.level))
                        best = offer;
            return best;
        }

        public int GetStageValue()
        {
            return ValueAt(stageValues, Stage() + 1);
        }

        public StageRecordEntry GetStageRecord()
        {
            StageRecordEntry best = null;
            int number = Stage() + 1;
            foreach (StageRecordEntry entry in stageRecords)
                if (entry != null && entry.stage <= number && (best == null || entry.stage > best.stage))
                    best = entry;
            return best;
        }

        // The store's purchasable item for the product id; null without a store or for an id it
        // does not offer.
        public static StoreProduct GetItem(string productId)
        {
            return Store == null ? null : Store.Product(productId);
        }

        // The store's price text of the product; a price the store does not know (no store, or
        // none answered yet) shows the fallback text, so that no buy button is empty.
        public const string UnknownPriceKey = "store.price.unknown";

        public string GetItemText(string productId)
        {
            string text = GetKnownItemText(productId);
            return text.Length == 0 ? Localization.Get(UnknownPriceKey) : text;
        }

        // The store's price text of the product, empty while the store knows none: for a price
        // line beside a captioned buy button, where the fallback would only repeat the caption.
        public string GetKnownItemText(string productId)
        {
            string text = Store == null ? null : Store.PriceText(productId);
            return text ?? "";
        }
    }
}
