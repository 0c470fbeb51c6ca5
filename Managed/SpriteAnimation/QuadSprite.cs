using VantuEngine;

namespace Glidebone
{
    public enum SizingMode
    {
        Scale = 0,
        Size = 1,
    }

    // One texture of an atlas shown as a four-vertex quad on its game object. Every setter rebuilds
    // the arrays it affects at once, so there is no per-frame work.
    public class QuadSprite : MonoBehaviour
    {
        public MeshRenderer meshRenderer;
        public MeshFilter meshFilter;
        public Mesh mesh;
        public GameObject hostObject;
        public Vector3[] vertices;
        public Color[] colors;
        public Vector2[] uvs;
        public int[] triangles;
        public Vector3[] normals;
        public AtlasAsset atlas;
        public string textureKey;
        public Vector2 halfExtents;
        public int textureIndex;
        public Vector2 topLeft, topRight, bottomLeft, bottomRight;
        public SizingMode sizingMode = SizingMode.Scale;
        public Vector2 size;
        public Vector2 scale = new Vector2(1f, 1f);
        public Vector2 pivotOffset;
        public Color color = Color.white;
        public bool useDefaultPivot;

        private void Start()
        {
            Initialise();
        }

        private void OnDestroy()
        {
            ReleaseMesh();
        }

        private bool HasValidTexture
        {
            get
            {
                return atlas != null && atlas.textureKeys != null && atlas.textureKeys.Count != 0 && textureIndex != -1 &&
                       atlas.textureSizes != null && textureIndex <= atlas.textureSizes.Count - 1;
            }
        }

        public void Initialise()
        {
            if (vertices == null || vertices.Length == 0)
                vertices = new Vector3[4];
            if (colors == null || colors.Length == 0)
                colors = new Color[4];
            if (uvs == null || uvs.Length == 0)
                uvs = new Vector2[4];
            if (triangles == null || triangles.Length == 0)
                triangles = new int[6];
            if (normals == null || normals.Length == 0)
            {
                normals = new Vector3[4];
                for (int i = 0; i < 4; i++)
                    normals[i] = new Vector3(0f, 0f, -1f);
            }
            if (mesh == null)
            {
                hostObject = gameObject;
                if (hostObject != null)
                {
                    meshFilter = FilterWithMesh();
                    mesh = meshFilter.sharedMesh;
                    if (mesh.vertices.Length == 0)
                        AssignAll();
                    meshRenderer = hostObject.GetComponent<MeshRenderer>() ?? hostObject.AddComponent<MeshRenderer>();
                }
            }
            if (textureIndex == -1 && atlas != null)
                textureIndex = atlas.GetTextureIndex(textureKey);
        }

        // The host's mesh filter, added when missing, holding a mesh.
        private MeshFilter FilterWithMesh()
        {
            MeshFilter filter = hostObject.GetComponent<MeshFilter>();
            if (filter == null)
                filter = hostObject.AddComponent<MeshFilter>();
            if (filter.sharedMesh == null)
                filter.sharedMesh = new Mesh();
            return filter;
        }

        private void AssignAll()
        {
            mesh.vertices = vertices;
            mesh.uv = uvs;
            mesh.colors = colors;
            mesh.triangles = triangles;
            mesh.normals = normals;
            mesh.RecalculateBounds();
            mesh.RecalculateNormals();
        }

        public void ReleaseMesh()
        {
            if (mesh != null)
            {
                mesh.Clear();
                mesh = null;
            }
        }

        public void CreateFreshMesh()
        {
            hostObject = gameObject;
            if (hostObject == null)
                return;
            meshFilter = FilterWithMesh();
            meshFilter.sharedMesh = new Mesh();
            mesh = meshFilter.sharedMesh;
            AssignAll();
        }

        public void CopyFrom(QuadSprite other, bool rebuild)
        {
            halfExtents = other.halfExtents;
            textureIndex = other.textureIndex;
            topLeft = other.topLeft;
            topRight = other.topRight;
            bottomLeft = other.bottomLeft;
            bottomRight = other.bottomRight;
            vertices = other.vertices;
            colors = other.colors;
            uvs = other.uvs;
            triangles = other.triangles;
            normals = other.normals;
            atlas = other.atlas;
            textureKey = other.textureKey;
            sizingMode = other.sizingMode;
            size = other.size;
            scale = other.scale;
            pivotOffset = other.pivotOffset;
            useDefaultPivot = other.useDefaultPivot;
            color = other.color;
            if (!rebuild)
                return;
            hostObject = gameObject;
            meshFilter = FilterWithMesh();
            mesh = meshFilter.sharedMesh;
            AssignAll();
        }

        public void SetAtlas(AtlasAsset newAtlas)
        {
            atlas = newAtlas;
            ResolveTextureIndex(textureKey);
            RefreshSize();
            UpdateAll();
            if (meshRenderer != null)
                meshRenderer.material = atlas != null ? atlas.material : null;
        }

        public void SetTextureKey(string key)
        {
            textureKey = key;
            ResolveTextureIndex(key);
            RefreshSize();
            UpdateAll();
        }

        public void SetTextureName(string textureName)
        {
            if (atlas == null)
                return;
            SetTextureKey(atlas.NameToKey(textureName));
        }

        public string GetTextureName()
        {
            return atlas != null ? atlas.KeyToName(textureKey) : "";
        }

        public void SetSizingMode(SizingMode mode)
        {
            sizingMode = mode;
            if (mode == SizingMode.Scale)
                SetScale(scale);
            else if (mode == SizingMode.Size)
                SetSize(size);
        }

        private Vector2 TexturePixels
        {
            get { return atlas.textureSizes[textureIndex]; }
        }

        public void SetSize(Vector2 newSize)
        {
            sizingMode = SizingMode.Size;
            size = newSize;
            if (!HasValidTexture || TexturePixels.x == 0f || TexturePixels.y == 0f)
                scale = new Vector2(1f, 1f);
            else
                scale = new Vector2(newSize.x / TexturePixels.x, newSize.y / TexturePixels.y);
            UpdateVertices();
        }

        public void SetScale(Vector2 newScale)
        {
            sizingMode = SizingMode.Scale;
            scale = newScale;
            if (!HasValidTexture || TexturePixels.x == 0f || TexturePixels.y == 0f)
                size = new Vector2(1f, 1f);
            else
                size = new Vector2(newScale.x * TexturePixels.x, newScale.y * TexturePixels.y);
            UpdateVertices();
        }

        public void SetPivot(Vector2 offset, bool useDefault)
        {
            if (!useDefaultPivot)
                pivotOffset = offset;
            useDefaultPivot = useDefault;
            UpdateVertices();
        }

        public void SetColor(Color newColor)
        {
            color = newColor;
            UpdateColors();
        }

        public void UpdateAll()
        {
            ClearMesh();
            UpdateVertices();
            UpdateUVs();
            UpdateColors();
        }

        public void ClearMesh()
        {
            if (mesh != null)
                mesh.Clear();
        }

        private void ResolveTextureIndex(string key)
        {
            textureIndex = atlas != null ? atlas.GetTextureIndex(key) : -1;
            if (textureIndex == -1)
                textureKey = "";
        }

        private void RefreshSize()
        {
            if (atlas == null || textureIndex < 0 || atlas.textureSizes == null || textureIndex >= atlas.textureSizes.Count)
                return;
            if (sizingMode == SizingMode.Scale)
                SetScale(scale);
        }

        public void UpdateHalfExtents()
        {
            if (sizingMode == SizingMode.Size)
                halfExtents = 0.5f * size;
            else if (sizingMode == SizingMode.Scale)
                halfExtents = HasValidTexture ? new Vector2(0.5f * TexturePixels.x * scale.x, 0.5f * TexturePixels.y * scale.y)
                                              : 0.5f * size;
        }

        public void UpdateVertices()
        {
            Vector2 p = useDefaultPivot ? (atlas != null ? atlas.GetDefaultPivot(textureIndex) : new Vector2(0f, 0f))
                                        : pivotOffset;
            if (atlas == null || atlas.textureSizes == null || textureIndex == -1 || textureIndex >= atlas.textureSizes.Count)
            {
                topLeft = topRight = bottomLeft = bottomRight = new Vector2(0f, 0f);
            }
            else
            {
                UpdateHalfExtents();
                float w = size.x, h = size.y, hx = halfExtents.x, hy = halfExtents.y;
                topLeft = new Vector2(-p.x * w - hx, -p.y * h + hy);
                topRight = new Vector2(-p.x * w + hx, -p.y * h + hy);
                bottomLeft = new Vector2(-p.x * w - hx, -p.y * h - hy);
                bottomRight = new Vector2(-p.x * w + hx, -p.y * h - hy);
            }
            vertices[0] = new Vector3(topLeft.x, topLeft.y, 0f);
            vertices[1] = new Vector3(bottomLeft.x, bottomLeft.y, 0f);
            vertices[2] = new Vector3(bottomRight.x, bottomRight.y, 0f);
            vertices[3] = new Vector3(topRight.x, topRight.y, 0f);
            int[] order = { 0, 3, 1, 3, 2, 1 };
            for (int i = 0; i < 6; i++)
                triangles[i] = order[i];
            if (mesh != null)
            {
                mesh.vertices = vertices;
                mesh.triangles = triangles;
                mesh.RecalculateNormals();
                mesh.RecalculateBounds();
            }
        }

        public void UpdateUVs()
        {
            Rect r;
            if (atlas != null && atlas.textureKeys != null && atlas.textureKeys.Count != 0 && textureIndex != -1 &&
                atlas.TryGetUVRect(textureIndex, out r))
            {
                uvs[0] = new Vector2(r.x, r.y + r.height);
                uvs[1] = new Vector2(r.x, r.y);
                uvs[2] = new Vector2(r.x + r.width, r.y);
                uvs[3] = new Vector2(r.x + r.width, r.y + r.height);
            }
            else
            {
                for (int i = 0; i < 4; i++)
                    uvs[i] = new Vector2(0f, 0f);
            }
            if (mesh != null)
                mesh.uv = uvs;
        }

        public void UpdateColors()
        {
            for (int i = 0; i < 4; i++)
                colors[i] = color;
            if (mesh != null)
                mesh.colors = colors;
        }
    }
}
