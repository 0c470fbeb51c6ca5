using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace Game
{
    // The characters replay's driver, on a root object of its own that lives through the scene
    // loads. Once the profile has loaded it gives the player two of the collection's characters
    // (the first of the first group, the starter, raised to level 4, one upgrade short of its milestone; the first of
    // the second group at level 2), 100 of the two upgrade items, 500 coins and 2 keys, completes
    // the first level (the map overlay shows its characters and cards buttons from then on), marks
    // the overlay's introduction seen, and saves. The replay's touches then go through the start
    // screen to the map and use its overlay's buttons.
    // Every frame whose state differs from the last it logs the frame, the scene, the keys held and
    // those in the preferences, the coins, the items, the owned characters with their levels,
    // whether the map's camera draws, the collection's group, whether its upgrade screen or card is
    // open and whether a character card is up.
    public class CharactersScenario : MonoBehaviour
    {
        public const string Prefix = "CharactersScenario: ";

        private int m_Frame;
        private bool m_Primed;
        private string m_Last = "";

        void Awake()
        {
            Object.DontDestroyOnLoad(gameObject);
        }

        private static List<TeamCharacterDefinition> Characters()
        {
            List<TeamCharacterDefinition> found = new List<TeamCharacterDefinition>();
            AppBootstrap boot = AppBootstrap.Instance;
            if (boot != null && boot.characterGroups != null)
                foreach (CharacterGroup group in boot.characterGroups)
                    if (group != null && group.cells != null && group.cells.Length > 0)
                        found.Add(group.cells[0].character);
            return found;
        }

        private static ItemReward ItemOf(TeamCharacterDefinition target)
        {
            foreach (Object o in Resources.FindObjectsOfTypeAll(typeof(ItemReward)))
            {
                ItemReward item = o as ItemReward;
                if (item != null && item.target == target)
                    return item;
            }
            return null;
        }

        private void Prime(PlayerData data)
        {
            m_Primed = true;
            List<TeamCharacterDefinition> firsts = Characters();
            int[] levels = { 4, 2 };
            for (int i = 0; i < firsts.Count && i < levels.Length; i++)
            {
                ItemReward item = ItemOf(firsts[i]);
                if (item == null)
                {
                    Debug.LogError(Prefix + "no item for " + (firsts[i] != null ? firsts[i].name : "a missing character"));
                    continue;
                }
                // The first is the starter character, owned at level 1 already.
                int owned = data.IndexOfItem(firsts[i]);
                if (owned >= 0)
                    data.ownedRecords[owned].level = levels[i];
                else
                    data.AddItemRecord(item, levels[i]);
            }
            data.resourceCounts[0] = 100;
            data.resourceCounts[1] = 100;
            data.coins = 500;
            data.secondBalance = 2;
            Persons.Instance.saveManager.SetStage(1);
            // The map overlay's first-visit introduction holds the input for seconds: seen already.
            HintCatalog catalog = HintCatalog.Instance;
            if (catalog != null && catalog.hint1 != null && !string.IsNullOrEmpty(catalog.hint1.id))
                Persons.Instance.saveManager.ApplyAndSaveDefault(catalog.hint1.id);
            Persons.Instance.saveManager.SavePlayerData();
            Debug.Log(Prefix + "primed with " + firsts.Count + " characters");
        }

        void Update()
        {
            m_Frame += 1;
            PlayerData data = LevelGateScreen.CurrentPlayerData();
            AppBootstrap boot = AppBootstrap.Instance;
            if (!m_Primed && data != null && boot != null)
                Prime(data);
            if (data == null)
                return;
            string state = Describe(data);
            if (state == m_Last)
                return;
            m_Last = state;
            Debug.Log(Prefix + "frame " + m_Frame + " " + state);
        }

        private static string Describe(PlayerData data)
        {
            SaveManager save = Persons.Instance != null ? Persons.Instance.saveManager : null;
            int stored = save != null && save.progressStore != null ? save.progressStore.Get(PlayerData.SecondBalanceKey, -1) : -1;
            string owned = "";
            foreach (ItemRecord record in data.ownedRecords)
                if (record != null && record.asset != null && record.asset.target != null)
                    owned += record.asset.target.name + "=" + record.level + ",";
            GameObject eye = GameObject.FindGameObjectWithTag("MainCamera");
            Camera map = eye != null ? eye.GetComponent<Camera>() : null;
            // Under the scene's root, and the card as the collection holds it: a search of every
            // object each frame would cost the replay most of its time.
            GameObject root = GameObject.Find("Characters Root");
            CollectionScreen collection = root != null ? root.GetComponentInChildren(typeof(CollectionScreen)) as CollectionScreen : null;
            string shown = "no collection";
            if (collection != null)
                shown = "collection " + (collection.currentGroup != null ? collection.currentGroup.name : "none") +
                        " upgrade " + (collection.openUpgradeScreen != null) + " card " + (collection.openCard != null);
            // The card pick screen shows a won character's card beside itself, under its root.
            GameObject cards = collection == null ? GameObject.Find("Cards Root") : null;
            CharacterCardPopup card = collection != null ? collection.openCard
                                      : cards != null ? cards.GetComponentInChildren(typeof(CharacterCardPopup)) as CharacterCardPopup : null;
            return "scene " + Application.loadedLevelName + " keys " + data.secondBalance + " stored " + stored +
                   " coins " + data.coins + " items " + data.resourceCounts[0] + "/" + data.resourceCounts[1] +
                   " owned " + owned + " map camera " + (map == null ? "none" : map.enabled ? "on" : "off") + " " + shown +
                   " popup " + (card != null);
        }
    }
}
