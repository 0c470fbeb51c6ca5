namespace Game
{
    // The economy values of the level gates: the second-currency price of opening a gate at once.
    public partial class GameConfig
    {
        public int gateBasePrice = 10;
        public float gatePriceStep = 0.5f;
    }
}
