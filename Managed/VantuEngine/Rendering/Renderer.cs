using System.Runtime.CompilerServices;

namespace VantuEngine
{
    // What every renderer shares: whether it draws, its shadow flags, sorting and materials.
    // The shared forms are the materials themselves, which other renderers may use too;
    // `material` and `materials` are this renderer's own copies, made on first access.
    public class Renderer : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool castShadows
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool receiveShadows
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The raw call answers once the renderer's own copy and its wrapper exist; the first
        // access (which makes them), other threads and destroyed renderers take the wrapped call.
        // The wrapped calls carry the accessors' own names, so an extern `material` property
        // binds to them as well; they take the renderer as an argument because the property
        // itself keeps those names for the fast path.
        public Material material
        {
            [MethodImpl(MethodImplOptions.AggressiveInlining)]
            get
            {
                Material value;
                if (!INTERNAL_raw_get_material(out value))
                    value = get_material(this);
                return value;
            }
            set { set_material(this, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Material get_material(Renderer self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void set_material(Renderer self, Material value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool INTERNAL_raw_get_material(out Material value);

        public extern Material sharedMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Material[] sharedMaterials
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern Material[] materials
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int sortingLayerID
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // Held by the engine in 16 bits.
        public extern int sortingOrder
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }

    public class MeshRenderer : Renderer { }
}
