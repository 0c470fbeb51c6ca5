using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // An archive of assets loaded at run time.
    public sealed class AssetBundle : Object
    {
        // Loaded with what it depends on; null when the bundle has none.
        public extern Object mainAsset
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // With true, the objects already loaded from the bundle go too.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadObjects);
    }
}
