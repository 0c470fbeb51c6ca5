namespace VantuEngine
{
    // A terrain's ground, splat layers, details and trees, made by the content tool; scripts
    // only hand it to a Terrain.
    public sealed class TerrainData : Object
    {
        private TerrainData() { }
    }
}
