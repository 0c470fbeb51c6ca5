using VantuEngine;

namespace Game
{
    // The game's data assets: engine scriptable objects that content fills.
    public class GameDataAsset : ScriptableObject
    {
    }

    // Bases that data assets of the board and of the game's services derive from.
    public class GameDataAssetA : GameDataAsset
    {
    }

    public class GameDataAssetB : GameDataAsset
    {
    }

    public class GameDataAssetC : GameDataAsset
    {
    }

    public class GameDataAssetD : GameDataAsset
    {
    }
}
