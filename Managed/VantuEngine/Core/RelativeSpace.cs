namespace VantuEngine
{
    // Whether a translation or rotation is in world axes or in the transform's own axes.
    public enum RelativeSpace
    {
        World = 0,
        Local = 1,
    }
}
