using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VantuEngine
{
    // Places a terrain in the scene: while enabled, the engine draws the terrain data's ground
    // at this game object's position (rotation and scale are ignored) for every camera that sees
    // its layer, with the settings below as they were when it was enabled, and stitches it to the
    // neighbouring terrains named here. "OnTerrainChanged" from the terrain data rebuilds what
    // is drawn; the data's destruction takes the terrain away until it is enabled again.
    public sealed class Terrain : MonoBehaviour
    {
        [SerializeField] TerrainData m_TerrainData;
        [SerializeField] float m_HeightmapPixelError = 5;
        [SerializeField] int m_HeightmapMaximumLOD = 0;
        [SerializeField] float m_BasemapDistance = 1000;
        [SerializeField] int m_LightmapIndex = -1;
        [SerializeField] float m_TreeDistance = 5000;
        [SerializeField] float m_TreeBillboardDistance = 50;
        [SerializeField] float m_TreeCrossFadeLength = 5;
        [SerializeField] float m_DetailObjectDistance = 80;
        [SerializeField] float m_DetailObjectDensity = 1;
        [SerializeField] bool m_CastShadows = true;
        [SerializeField] bool m_DrawTreesAndDetails = true;
        [SerializeField] bool m_DetailCacheTrimming = false;
        [SerializeField] Material m_MaterialTemplate;
        [SerializeField] Terrain m_LeftNeighbour;
        [SerializeField] Terrain m_RightNeighbour;
        [SerializeField] Terrain m_BottomNeighbour;
        [SerializeField] Terrain m_TopNeighbour;
        // Bit 0 the ground, bit 1 the trees, bit 2 the details.
        [SerializeField] int m_RenderFlags = 7;

        // The settings as the engine takes them: objects by instance ID, switches as ints.
        [StructLayout(LayoutKind.Sequential)]
        struct Settings
        {
            public int terrainData;
            public float heightmapPixelError;
            public int heightmapMaximumLOD;
            public float basemapDistance;
            public int lightmapIndex;
            public float treeDistance, treeBillboardDistance, treeCrossFadeLength;
            public float detailObjectDistance, detailObjectDensity;
            public int castShadows, drawTreesAndDetails, detailCacheTrimming;
            public int materialTemplate;
            public int left, right, bottom, top;
            public int renderFlags;
        }

        static int IDOf(Object target)
        {
            return target != null ? target.GetInstanceID() : 0;
        }

        void OnEnable()
        {
            Settings settings;
            settings.terrainData = IDOf(m_TerrainData);
            settings.heightmapPixelError = m_HeightmapPixelError;
            settings.heightmapMaximumLOD = m_HeightmapMaximumLOD;
            settings.basemapDistance = m_BasemapDistance;
            settings.lightmapIndex = m_LightmapIndex;
            settings.treeDistance = m_TreeDistance;
            settings.treeBillboardDistance = m_TreeBillboardDistance;
            settings.treeCrossFadeLength = m_TreeCrossFadeLength;
            settings.detailObjectDistance = m_DetailObjectDistance;
            settings.detailObjectDensity = m_DetailObjectDensity;
            settings.castShadows = m_CastShadows ? 1 : 0;
            settings.drawTreesAndDetails = m_DrawTreesAndDetails ? 1 : 0;
            settings.detailCacheTrimming = m_DetailCacheTrimming ? 1 : 0;
            settings.materialTemplate = IDOf(m_MaterialTemplate);
            settings.left = IDOf(m_LeftNeighbour);
            settings.right = IDOf(m_RightNeighbour);
            settings.bottom = IDOf(m_BottomNeighbour);
            settings.top = IDOf(m_TopNeighbour);
            settings.renderFlags = m_RenderFlags;
            Internal_Enable(ref settings);
        }

        void OnDisable()
        {
            Internal_Disable();
        }

        void OnTerrainChanged(int flags)
        {
            Internal_TerrainChanged(flags);
        }

        // A level loaded beside others moves its lightmaps behind theirs; a terrain without a
        // lightmap keeps none.
        void ShiftLightmapIndex(int offset)
        {
            if (m_LightmapIndex < 0)
                return;
            m_LightmapIndex += offset;
            Internal_SetLightmapIndex(m_LightmapIndex);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_Enable(ref Settings settings);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_Disable();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_TerrainChanged(int flags);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetLightmapIndex(int index);
    }
}
