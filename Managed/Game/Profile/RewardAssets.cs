using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // A reward the screens hand out: each kind grants on the profile's player data, saves it and
    // reports its design event. Without the profile singleton a grant only logs.
    public class RewardAsset : ScriptableObject
    {
        public bool counted;
        // What the reward screens show of the reward: its picture, the picture of its flying
        // copies, an optional particle effect, the text of its special reveal, the sound of its
        // grant, an optional special reveal and the amount text of a maximum raise (one
        // placeholder for the amount).
        public Texture icon;
        public Texture flyIcon;
        public GameObject particlePrefab;
        public string specialTextKey = "";
        public SoundEffect grantSound;
        public GameObject specialRevealPrefab;
        public LocalizedText textKey = new LocalizedText();

        public virtual void Grant(int amount)
        {
            Debug.Log("Granting " + name + " x " + amount);
        }

        // The profile's player data, or null when no profile singleton exists.
        protected static PlayerData Data
        {
            get
            {
                Persons persons = Persons.Instance;
                return persons != null && persons.saveManager != null ? persons.saveManager.playerData : null;
            }
        }

        protected static void SaveData()
        {
            Persons.Instance.saveManager.SavePlayerData();
        }
    }

    public class ItemReward : RewardAsset
    {
        public TeamCharacterDefinition target;

        public override void Grant(int amount)
        {
            base.Grant(amount);
            PlayerData data = Data;
            if (data == null)
                return;
            if (target == null)
            {
                Debug.LogError("The item reward " + name + " has no target");
                return;
            }
            if (amount < 1)
            {
                // A record below the first level has no upgrade entry to read.
                Debug.LogWarning("The item reward " + name + " grants level " + amount + "; it grants level 1");
                amount = 1;
            }
            ItemRecord record = data.AddItemRecord(this, amount);
            SaveData();
            EventLog.SendItemGranted(target.name, record.level);
        }
    }

    public class EventOnlyReward : RewardAsset
    {
        public override void Grant(int amount)
        {
            base.Grant(amount);
            if (Data == null)
                return;
            SaveData();
            EventLog.SendEventReward();
        }
    }

    public class CappedBalanceReward : RewardAsset
    {
        public override void Grant(int amount)
        {
            base.Grant(amount);
            PlayerData data = Data;
            if (data == null)
                return;
            data.AddToCappedBalance(amount);
            SaveData();
            EventLog.SendCappedBalanceGranted(amount);
        }
    }

    public class CappedMaximumReward : RewardAsset
    {
        public override void Grant(int amount)
        {
            base.Grant(amount);
            PlayerData data = Data;
            if (data == null)
                return;
            data.AddToMaximum(amount, false);
            if (counted)
                data.maximumRaiseCount = PlayerData.Saturate((long)data.maximumRaiseCount + 1);
            SaveData();
            EventLog.SendMaximumRaised(amount);
        }
    }

    public class ResourceReward : RewardAsset
    {
        public int resourceIndex;

        public override void Grant(int amount)
        {
            base.Grant(amount);
            PlayerData data = Data;
            if (data == null)
                return;
            data.AddToCounter(resourceIndex, amount);
            SaveData();
            EventLog.SendResourceGranted(resourceIndex, amount);
        }
    }

    public class CountedResourceReward : ResourceReward
    {
        public override void Grant(int amount)
        {
            PlayerData data = Data;
            if (data == null)
                return;
            if (counted && resourceIndex >= 0 && resourceIndex < data.resourceTallies.Length)
                data.resourceTallies[resourceIndex] = PlayerData.Saturate((long)data.resourceTallies[resourceIndex] + 1);
            base.Grant(amount);
        }
    }

    public class CoinReward : RewardAsset
    {
        public override void Grant(int amount)
        {
            base.Grant(amount);
            PlayerData data = Data;
            if (data == null)
                return;
            data.AddCoins(amount, false);
            SaveData();
            EventLog.SendCoinsGranted(amount);
        }
    }

    public class CountedCoinReward : CoinReward
    {
        public override void Grant(int amount)
        {
            PlayerData data = Data;
            if (data == null)
                return;
            if (counted)
                data.coinGrantCount = PlayerData.Saturate((long)data.coinGrantCount + 1);
            base.Grant(amount);
        }
    }

    // Hands its payload to the handler the game plugs in; the player data is not touched.
    public class ObjectReward : RewardAsset
    {
        public delegate void PayloadHandler(Object payload, int amount);

        public static PayloadHandler Handler;
        public Object payload;

        public override void Grant(int amount)
        {
            base.Grant(amount);
            if (Handler != null)
                Handler(payload, amount);
            else
                Debug.Log("No handler takes the payload of " + name);
        }
    }

    // A reward the reward table never offers; the card screen reveals it by its class.
    public class SpecialRewardItem : RewardAsset
    {
    }

    public class LogOnlyReward : RewardAsset
    {
        public override void Grant(int amount)
        {
            base.Grant(amount);
        }
    }
}
