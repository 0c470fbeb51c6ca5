using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

public enum KernoAnchor
{
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Center = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
    BaseLine = 9,
}

public enum KernoLineAlignment
{
    Left = 0,
    Center = 1,
    Right = 2,
    Justified = 3,
}

public enum KernoUvMapping
{
    Character = 0,
    Line = 1,
    Paragraph = 2,
    MatchAspect = 3,
}

namespace Kerno
{
    // Crisp, scalable text from a distance-field font asset: it lays its text out into a mesh of
    // its own and drives its material's face, outline and overlay settings. Setters only raise
    // change flags; the mesh is rebuilt once in the next frame update.
    public partial class KernoText : MonoBehaviour
    {
        // Where the component looks for a font when none is set.
        public const string DefaultFontPath = "Fonts/KernoDefault";

        private static readonly float[] RoundingOffsets =
        {
            0.5f, 0.05f, 0.005f, 0.0005f, 0.00005f, 0.000005f, 0.0000005f, 0.00000005f, 0.000000005f, 0.0000000005f,
        };

        [SerializeField] private string text;
        [SerializeField] private KernoTextFont font;
        private Material fontMaterial;
        [SerializeField] private Material fontSharedMaterial;
        private string lastFormat;
        private int[] infoCharBuffer = new int[8];
        private TextInfo textInfo;
        private char[] tagBuffer = new char[16];
        private Renderer cachedRenderer;
        private MeshFilter cachedMeshFilter;
        private Mesh mesh;
        private Transform cachedTransform;
        private Vector2[] pointBuffer = new Vector2[8];
        private int[] charBuffer;
        private char[] charArrayInput = new char[256];
        private float[] roundingTable = (float[])RoundingOffsets.Clone();
        private GlyphInfo currentGlyph;
        private GlyphInfo underlineGlyph;
        private Vector3[] vertices;
        private Vector3[] normals;
        private Vector4[] tangents;
        private Vector2[] uvs;
        private Vector2[] uvs2;
        private Color32[] vertexColors;
        private int[] triangles;
        private KernoTextFont[] fontList;
        private List<Material> materialList = new List<Material>(16);
        private TextCurveWarp vertexEffect;
        private MeshArrays effectMeshArrays;
        [SerializeField] private bool isOverlay;
        [SerializeField] private Color32 fontColor = new Color32(255, 255, 255, 255);
        [SerializeField] private Color32 faceColor = new Color32(255, 255, 255, 255);
        [SerializeField] private Color32 outlineColor = new Color32(0, 0, 0, 255);
        [SerializeField] private float outlineWidth;
        [SerializeField] private float fontSize = 36f;
        private float currentFontSize;
        [SerializeField] private float characterSpacing;
        [SerializeField] private float lineLength = 72f;
        [SerializeField] private Vector4 margins;
        [SerializeField] private float lineSpacing;
        [SerializeField] private KernoAnchor anchor = KernoAnchor.TopLeft;
        [SerializeField] private KernoLineAlignment alignment = KernoLineAlignment.Left;
        [SerializeField] private bool enableKerning;
        [SerializeField] private bool anchorDampening;
        [SerializeField] private bool overrideColorTags;
        [SerializeField] private bool extraPadding;
        private bool paddingDirty;
        [SerializeField] private bool enableWordWrapping;
        [SerializeField] private float wordWrappingRatio = 0.4f;
        [SerializeField] private KernoUvMapping horizontalMapping = KernoUvMapping.Character;
        [SerializeField] private KernoUvMapping verticalMapping = KernoUvMapping.Character;
        private bool layoutChanged;
        private bool inputChanged;
        private bool propertiesChanged;
        private bool fontReloadPending;
        [SerializeField] private bool richText = true;
        private int inputSource;
        private float[] lastFormatArgs = new float[3];
        private int currentFontIndex;
        private float currentFontScale;
        private bool fontSizeChangedByTag;
        private Vector3 lastLossyScale;
        private float xAdvance;
        private float maxLineLength = 999f;
        private Vector3 anchorOffset;
        private Color32 currentColor = new Color32(255, 255, 255, 255);
        private int currentStyle;
        private float tagXPosition;
        private float tagXOffset;
        private float baselineOffset;
        private float padding;
        private Vector4 materialExtents;
        private bool isUsingBold;
        private Vector2 infinityVector = new Vector2(float.PositiveInfinity, float.PositiveInfinity);
        private bool isFirstAllocation;
        private int charBufferInitialSize = 8;
        private int lineInfoInitialSize = 4;
        private int charArrayLength;
        private WordWrapState savedWordWrapState;
        private Bounds defaultMeshBounds = new Bounds(Vector3.zero, new Vector3(1000f, 1000f, 0f));
        [SerializeField] private bool storedFlag = true;
        [SerializeField] private bool orthographicMode;
        [SerializeField] private int sortingLayerID;
        [SerializeField] private int sortingOrder;
        [SerializeField] private int maxVisibleCharacters = -1;
        [SerializeField] private int maxVisibleLines = -1;
        [SerializeField] private bool enableVertexEffect;

        // Counts generations, so that a pass that started another one from inside can tell.
        private int generationSerial;
        // The text cut for the line limit, kept apart from the source buffer.
        private int[] ellipsisBuffer;

        private void Awake()
        {
            vertexEffect = GetComponent<TextCurveWarp>();
            maxLineLength = 999f;
            cachedRenderer = GetComponent<Renderer>();
            if (cachedRenderer != null)
            {
                cachedRenderer.sortingLayerID = sortingLayerID;
                cachedRenderer.sortingOrder = sortingOrder;
            }
            cachedTransform = transform;
            cachedMeshFilter = GetComponent<MeshFilter>();
            if (cachedMeshFilter == null)
                cachedMeshFilter = gameObject.AddComponent<MeshFilter>();
            if (mesh == null)
            {
                mesh = new Mesh();
                mesh.hideFlags = HideFlags.HideAndDontSave;
                cachedMeshFilter.mesh = mesh;
            }
            cachedMeshFilter.hideFlags = HideFlags.HideInInspector;
            LoadFontAsset();

            charBuffer = new int[charBufferInitialSize];
            currentGlyph = new GlyphInfo();
            vertices = new Vector3[0];
            isFirstAllocation = true;
            textInfo = new TextInfo();
            fontList = new KernoTextFont[16];
            textInfo.lineInfo = new LineInfo[lineInfoInitialSize];
            textInfo.meshInfo = new MeshArrays();

            if (font != null)
            {
                inputChanged = true;
                propertiesChanged = true;
                ForceMeshUpdate();
            }
            else
            {
                Debug.LogWarning("The text on \"" + name + "\" has no font and no default font was found: it draws nothing.");
            }
        }

        // The per-frame check.
        private void LateUpdate()
        {
            OnFrameUpdate();
        }

        public void OnFrameUpdate()
        {
            if (font == null)
                return;
            if (cachedTransform != null && cachedTransform.hasChanged)
            {
                cachedTransform.hasChanged = false;
                Vector3 scale = cachedTransform.lossyScale;
                if (scale != lastLossyScale)
                {
                    propertiesChanged = true;
                    lastLossyScale = scale;
                }
            }
            if (!propertiesChanged && !font.isDirty)
                return;
            if (fontReloadPending || font.isDirty)
            {
                LoadFontAsset();
                fontReloadPending = false;
                if (font == null || cachedRenderer == null || cachedRenderer.sharedMaterial == null)
                    return;
                font.isDirty = false;
            }
            if ((enableWordWrapping && layoutChanged) || inputChanged)
            {
                inputChanged = false;
                if (inputSource == 0)
                    StringToCharBuffer(text, ref charBuffer);
                else if (inputSource == 1)
                    CharArrayToCharBuffer(charArrayInput, ref charBuffer);
            }
            GenerateTextMesh();
            propertiesChanged = false;
        }

        public void MarkInputChanged()
        {
            inputChanged = true;
            propertiesChanged = true;
        }

        private Material[] SharedMaterials()
        {
            return cachedRenderer != null ? cachedRenderer.sharedMaterials : null;
        }

        public void LoadFontAsset()
        {
            if (cachedRenderer == null)
                cachedRenderer = GetComponent<Renderer>();
            if (font == null)
            {
                font = Resources.Load(DefaultFontPath, typeof(KernoTextFont)) as KernoTextFont;
                if (font == null)
                {
                    Debug.LogWarning("The text on \"" + gameObject.name + "\" found no font at \"" + DefaultFontPath + "\".");
                    return;
                }
                if (font.glyphLookup == null)
                {
                    Debug.Log("The default text font had no glyph lookups; they are built now.");
                    font.BuildLookups();
                }
                if (cachedRenderer != null)
                {
                    cachedRenderer.sharedMaterial = font.defaultMaterial;
                    cachedRenderer.receiveShadows = false;
                    cachedRenderer.castShadows = false;
                }
                fontSharedMaterial = font.defaultMaterial;
                if (fontSharedMaterial != null)
                    fontSharedMaterial.SetFloat(MaterialProperties.DepthTestId, 4f);
            }
            else
            {
                if (font.glyphLookup == null)
                    font.BuildLookups();
                Material current = cachedRenderer != null ? cachedRenderer.sharedMaterial : null;
                Texture atlasOfMaterial = current != null ? current.GetTexture(MaterialProperties.MainTextureId) : null;
                if (current != null && atlasOfMaterial != null && font.atlasTexture != null &&
                    atlasOfMaterial.GetInstanceID() == font.atlasTexture.GetInstanceID())
                {
                    fontSharedMaterial = current;
                }
                else
                {
                    if (cachedRenderer != null)
                        cachedRenderer.sharedMaterial = font.defaultMaterial;
                    fontSharedMaterial = font.defaultMaterial;
                }
                if (fontSharedMaterial != null)
                {
                    fontSharedMaterial.SetFloat(MaterialProperties.DepthTestId, 4f);
                    if (cachedRenderer != null)
                    {
                        cachedRenderer.receiveShadows = false;
                        cachedRenderer.castShadows = fontSharedMaterial.passCount >= 2;
                    }
                }
            }
            padding = MaterialProperties.GetPadding(SharedMaterials(), extraPadding, isUsingBold);
            materialExtents = MaterialProperties.GetMaterialExtents(fontSharedMaterial);
            underlineGlyph = null;
            if (font.glyphLookup == null || !font.glyphLookup.TryGetValue(95, out underlineGlyph))
            {
                underlineGlyph = null;
                Debug.Log("The font of the text on \"" + gameObject.name +
                          "\" has no underscore: underlines, position and space tags are off.");
            }
            // A material already in the list is not added again: a dirty font without a material
            // reloads every frame, and the list would grow by one entry a frame without end.
            if (!materialList.Contains(fontSharedMaterial))
                materialList.Add(fontSharedMaterial);
        }

        public void SetFontMaterial(Material material)
        {
            if (cachedRenderer == null)
                cachedRenderer = GetComponent<Renderer>();
            if (cachedRenderer == null)
                return;
            cachedRenderer.material = material;
            fontMaterial = cachedRenderer.material;
            fontSharedMaterial = fontMaterial;
            padding = MaterialProperties.GetPadding(SharedMaterials(), extraPadding, isUsingBold);
            materialExtents = MaterialProperties.GetMaterialExtents(fontSharedMaterial);
        }

        public void SetSharedFontMaterial(Material material)
        {
            if (cachedRenderer == null)
                cachedRenderer = GetComponent<Renderer>();
            if (cachedRenderer == null)
                return;
            cachedRenderer.sharedMaterial = material;
            fontSharedMaterial = cachedRenderer.sharedMaterial;
            padding = MaterialProperties.GetPadding(SharedMaterials(), extraPadding, isUsingBold);
            materialExtents = MaterialProperties.GetMaterialExtents(fontSharedMaterial);
        }

        private Material InstanceMaterial()
        {
            if (cachedRenderer == null)
                cachedRenderer = GetComponent<Renderer>();
            return cachedRenderer != null ? cachedRenderer.material : null;
        }

        public void SetOutlineThickness(float thickness)
        {
            Material material = InstanceMaterial();
            if (material == null)
                return;
            material.SetFloat(MaterialProperties.OutlineWidthId, Mathf.Clamp(thickness, 0f, 1f));
            fontMaterial = material;
        }

        private static Color ToColor(Color32 c)
        {
            return new Color(c.r / 255f, c.g / 255f, c.b / 255f, c.a / 255f);
        }

        public void SetFaceColor(Color32 color)
        {
            Material material = InstanceMaterial();
            if (material == null)
                return;
            material.SetColor(MaterialProperties.FaceColorId, ToColor(color));
            if (fontMaterial == null)
                fontMaterial = material;
        }

        public void SetOutlineColor(Color32 color)
        {
            Material material = InstanceMaterial();
            if (material == null)
                return;
            material.SetColor(MaterialProperties.OutlineColorId, ToColor(color));
            if (fontMaterial == null)
                fontMaterial = material;
        }

        public void SetShaderType()
        {
            Material material = InstanceMaterial();
            if (material == null)
                return;
            if (!isOverlay)
            {
                material.SetFloat(MaterialProperties.DepthTestId, 4f);
                material.renderQueue = -1;
            }
            else
            {
                material.SetFloat(MaterialProperties.DepthTestId, 8f);
                material.renderQueue = 4000;
            }
            fontSharedMaterial = material;
        }

        public void ApplyOrthographicMode()
        {
            if (fontSharedMaterial != null)
                fontSharedMaterial.SetFloat(MaterialProperties.PerspectiveFilterId, orthographicMode ? 0f : 0.875f);
        }
    }
}
