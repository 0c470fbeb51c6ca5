using System.Collections.Generic;

namespace Game
{
    public partial class PlayerData
    {
        public const string NewCharactersKey = "Profile.NewCharacters";
        // Sent to every object, with the player data, after the player's items changed outside an
        // upgrade (bought); a broadcast without an argument would reach no receiver.
        public const string ChangedMessage = "OnPlayerDataChanged";

        // The owned characters the player has not looked at yet (the collection marks them).
        public List<ItemRecord> newCharacters = new List<ItemRecord>();

        public bool IsNewCharacter(ItemRecord record)
        {
            if (record == null || record.asset == null || newCharacters == null)
                return false;
            foreach (ItemRecord entry in newCharacters)
                if (entry != null && entry.asset == record.asset)
                    return true;
            return false;
        }
    }
}
