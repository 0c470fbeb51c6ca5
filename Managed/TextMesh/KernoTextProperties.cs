using VantuEngine;

namespace Kerno
{
    // The component's properties: each setter records the value and raises the change flags
    // that make the next frame update convert the input, lay the text out or rebuild the mesh.
    public partial class KernoText
    {
        public string Text
        {
            get { return text; }
            set
            {
                if (text == value)
                    return;
                inputSource = 0;
                propertiesChanged = layoutChanged = inputChanged = true;
                text = value;
            }
        }

        public KernoTextFont Font
        {
            get { return font; }
            set
            {
                font = value;
                LoadFontAsset();
                propertiesChanged = layoutChanged = true;
            }
        }

        public Material FontMaterial
        {
            get { return cachedRenderer != null ? cachedRenderer.material : null; }
            set
            {
                if (fontMaterial == value)
                    return;
                SetFontMaterial(value);
                propertiesChanged = true;
                fontMaterial = value;
            }
        }

        public Material FontSharedMaterial
        {
            get { return cachedRenderer != null ? cachedRenderer.sharedMaterial : null; }
            set
            {
                if (fontSharedMaterial == value)
                    return;
                SetSharedFontMaterial(value);
                propertiesChanged = true;
                fontSharedMaterial = value;
            }
        }

        public bool IsOverlay
        {
            get { return isOverlay; }
            set
            {
                if (isOverlay == value)
                    return;
                isOverlay = value;
                SetShaderType();
                propertiesChanged = true;
            }
        }

        public Color32 FontColor
        {
            get { return fontColor; }
            set
            {
                if (KernoUtilities.CompareColor32(fontColor, value))
                    return;
                propertiesChanged = true;
                fontColor = value;
            }
        }

        public Color32 FaceColor
        {
            get { return faceColor; }
            set
            {
                if (KernoUtilities.CompareColor32(faceColor, value))
                    return;
                SetFaceColor(value);
                propertiesChanged = true;
                faceColor = value;
            }
        }

        public Color32 OutlineColor
        {
            get { return outlineColor; }
            set
            {
                if (KernoUtilities.CompareColor32(outlineColor, value))
                    return;
                SetOutlineColor(value);
                propertiesChanged = true;
                outlineColor = value;
            }
        }

        public float OutlineWidth
        {
            get { return outlineWidth; }
            set
            {
                SetOutlineThickness(value);
                propertiesChanged = paddingDirty = true;
                outlineWidth = value;
            }
        }

        // A size or spacing that is not a finite number would lay out vertices that are none: it
        // is refused with a warning, and the value stays.
        private bool IsFinite(float value, string what)
        {
            if (!float.IsNaN(value) && !float.IsInfinity(value))
                return true;
            Debug.LogWarning("The text on \"" + name + "\" keeps its " + what + ": " + value + " is not a finite number.",
                             this);
            return false;
        }

        public float FontSize
        {
            get { return fontSize; }
            set
            {
                if (fontSize == value || !IsFinite(value, "font size"))
                    return;
                propertiesChanged = layoutChanged = true;
                fontSize = value;
            }
        }

        public float CharacterSpacing
        {
            get { return characterSpacing; }
            set
            {
                if (characterSpacing == value || !IsFinite(value, "character spacing"))
                    return;
                propertiesChanged = layoutChanged = true;
                characterSpacing = value;
            }
        }

        public Vector4 Margins
        {
            get { return margins; }
            set
            {
                margins = value;
                propertiesChanged = layoutChanged = true;
            }
        }

        public bool RichText
        {
            get { return richText; }
            set
            {
                richText = value;
                propertiesChanged = layoutChanged = inputChanged = true;
            }
        }

        public float LineLength
        {
            get { return lineLength; }
            set
            {
                if (lineLength == value)
                    return;
                propertiesChanged = layoutChanged = true;
                lineLength = value;
            }
        }

        public Bounds Bounds
        {
            get { return mesh != null ? mesh.bounds : new Bounds(Vector3.zero, Vector3.zero); }
        }

        public float LineSpacing
        {
            get { return lineSpacing; }
            set
            {
                if (lineSpacing == value)
                    return;
                propertiesChanged = true;
                lineSpacing = value;
            }
        }

        public KernoAnchor Anchor
        {
            get { return anchor; }
            set
            {
                if (anchor == value)
                    return;
                propertiesChanged = true;
                anchor = value;
            }
        }

        public KernoLineAlignment Alignment
        {
            get { return alignment; }
            set
            {
                if (alignment == value)
                    return;
                propertiesChanged = true;
                alignment = value;
            }
        }

        public bool EnableKerning
        {
            get { return enableKerning; }
            set
            {
                if (enableKerning == value)
                    return;
                propertiesChanged = layoutChanged = true;
                enableKerning = value;
            }
        }

        public bool AnchorDampening
        {
            get { return anchorDampening; }
            set
            {
                if (anchorDampening == value)
                    return;
                propertiesChanged = true;
                anchorDampening = value;
            }
        }

        public bool OverrideColorTags
        {
            get { return overrideColorTags; }
            set
            {
                if (overrideColorTags == value)
                    return;
                propertiesChanged = true;
                overrideColorTags = value;
            }
        }

        public bool ExtraPadding
        {
            get { return extraPadding; }
            set
            {
                if (extraPadding == value)
                    return;
                propertiesChanged = paddingDirty = layoutChanged = true;
                extraPadding = value;
            }
        }

        public bool EnableWordWrapping
        {
            get { return enableWordWrapping; }
            set
            {
                if (enableWordWrapping == value)
                    return;
                propertiesChanged = layoutChanged = inputChanged = true;
                enableWordWrapping = value;
            }
        }

        public KernoUvMapping HorizontalMapping
        {
            get { return horizontalMapping; }
            set
            {
                if (horizontalMapping == value)
                    return;
                propertiesChanged = true;
                horizontalMapping = value;
            }
        }

        public KernoUvMapping VerticalMapping
        {
            get { return verticalMapping; }
            set
            {
                if (verticalMapping == value)
                    return;
                propertiesChanged = true;
                verticalMapping = value;
            }
        }

        public bool StoredFlag
        {
            get { return storedFlag; }
            set
            {
                if (storedFlag == value)
                    return;
                propertiesChanged = true;
                storedFlag = value;
            }
        }

        public bool OrthographicMode
        {
            get { return orthographicMode; }
            set
            {
                propertiesChanged = true;
                orthographicMode = value;
            }
        }

        public int SortingLayerID
        {
            get { return sortingLayerID; }
            set
            {
                sortingLayerID = value;
                if (cachedRenderer != null)
                    cachedRenderer.sortingLayerID = value;
            }
        }

        public int SortingOrder
        {
            get { return sortingOrder; }
            set
            {
                sortingOrder = value;
                if (cachedRenderer != null)
                    cachedRenderer.sortingOrder = value;
            }
        }

        public bool EnableVertexEffect
        {
            set
            {
                if (enableVertexEffect == value)
                    return;
                vertexEffect = value ? GetComponent<TextCurveWarp>() : null;
                propertiesChanged = true;
                enableVertexEffect = value;
            }
        }

        public int MaxVisibleCharacters
        {
            get { return maxVisibleCharacters; }
            set
            {
                if (maxVisibleCharacters == value)
                    return;
                propertiesChanged = true;
                maxVisibleCharacters = value;
            }
        }

        public int MaxVisibleLines
        {
            get { return maxVisibleLines; }
            set
            {
                if (maxVisibleLines == value)
                    return;
                propertiesChanged = inputChanged = true;
                maxVisibleLines = value;
            }
        }

        public Vector2[] PointBuffer
        {
            get { return pointBuffer; }
        }

        public TextInfo TextInfo
        {
            get { return textInfo; }
        }

        public MeshArrays EffectMeshArrays
        {
            get { return effectMeshArrays; }
        }

        public Mesh Mesh
        {
            get { return mesh; }
        }

        public Kerno_CharacterInfo[] CharacterInfo
        {
            get { return textInfo != null ? textInfo.characterInfo : null; }
        }

        public void SetFormattedText(string format, float arg0)
        {
            SetFormattedText(format, arg0, 255f, 255f);
        }

        public void SetFormattedText(string format, float arg0, float arg1)
        {
            SetFormattedText(format, arg0, arg1, 255f);
        }

        // Formats up to three numbers into the character-array input without allocating:
        // "{0}", or "{0:2}" for two decimals (a digit count holds for the placeholders after it).
        // The input is never grown: output past 255 characters, and a placeholder cut off by the
        // end of the format, stop with an index error before the input and the flags change.
        // The same call again does nothing while the formatted text is what the component shows.
        public void SetFormattedText(string format, float arg0, float arg1, float arg2)
        {
            if (inputSource == 1 && format == lastFormat && arg0 == lastFormatArgs[0] && arg1 == lastFormatArgs[1] &&
                arg2 == lastFormatArgs[2])
                return;
            lastFormat = format;
            lastFormatArgs[1] = 255f;
            lastFormatArgs[2] = 255f;
            int n = 0, digits = 0;
            for (int i = 0; i < format.Length; ++i)
            {
                char c = format[i];
                if (c == '{')
                {
                    bool withDigits = format[i + 2] == ':';
                    if (withDigits)
                        digits = format[i + 3] - 48;
                    char which = format[i + 1];
                    if (which >= '0' && which <= '2')
                    {
                        float value = which == '0' ? arg0 : which == '1' ? arg1 : arg2;
                        lastFormatArgs[which - '0'] = value;
                        AppendFloat(value, ref n, digits);
                    }
                    i += withDigits ? 4 : 2;
                    continue;
                }
                charArrayInput[n] = c;
                n += 1;
            }
            charArrayInput[n] = '\0';
            charArrayLength = n;
            inputSource = 1;
            inputChanged = propertiesChanged = true;
        }

        public void SetCharacters(char[] characters)
        {
            if (characters == null || characters.Length == 0)
                return;
            if (charBuffer == null || charBuffer.Length <= characters.Length)
                charBuffer = new int[Mathf.NextPowerOfTwo(characters.Length + 1)];
            CopyWithEscapes(characters, characters.Length, ref charBuffer);
            inputSource = 2;
            propertiesChanged = inputChanged = true;
        }

        public void UpdatePadding()
        {
            padding = MaterialProperties.GetPadding(SharedMaterials(), extraPadding, isUsingBold);
            propertiesChanged = true;
        }

        public void ForceMeshUpdate()
        {
            propertiesChanged = true;
            OnFrameUpdate();
        }

        public void UpdateFontAsset()
        {
            LoadFontAsset();
        }

        public void SetEffectMeshArrays(Kerno_CharacterInfo[] characters, int count, Vector3[] meshVertices,
                                        Vector2[] meshUvs, Vector2[] meshUvs2, Color32[] colors, Vector3[] meshNormals,
                                        Vector4[] meshTangents)
        {
            textInfo.characterInfo = characters;
            textInfo.characterCount = count;
            effectMeshArrays.vertices = meshVertices;
            effectMeshArrays.uvs = meshUvs;
            effectMeshArrays.uvs2 = meshUvs2;
            effectMeshArrays.colors = vertexColors;
            effectMeshArrays.normals = meshNormals;
            effectMeshArrays.tangents = meshTangents;
        }

        public void ResizeLineInfo(int size)
        {
            int length = size <= 1024 ? Mathf.NextPowerOfTwo(size + 1) : size + 256;
            LineInfo[] grown = new LineInfo[length];
            // Every record moves over: a request smaller than the array raises an error (the array stays).
            if (textInfo.lineInfo != null)
                System.Array.Copy(textInfo.lineInfo, grown, textInfo.lineInfo.Length);
            textInfo.lineInfo = grown;
        }
    }
}
