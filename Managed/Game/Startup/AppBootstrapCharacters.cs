using System;
using VantuEngine;

namespace Game
{
    // One character of the collection: its definition and portrait; the collection fills in the
    // owned character and the cell it made.
    [Serializable]
    public class CollectionCellRecord
    {
        public TeamCharacterDefinition character;
        public string portraitSpriteName = "";
        [NonSerialized] public ItemRecord entry;
        [NonSerialized] public CollectionCell view;
        public bool portraitMode;
    }

    // The characters of one colour set, shown together in the collection.
    [Serializable]
    public class CharacterGroup
    {
        public ElementType key;
        public CollectionCellRecord[] cells = new CollectionCellRecord[0];
        [NonSerialized] public Transform container;
    }

    // The collection's groups and the scene the character card's information button opens.
    public partial class AppBootstrap
    {
        public CharacterGroup[] characterGroups = new CharacterGroup[0];
        public string infoScene = "";
    }
}
