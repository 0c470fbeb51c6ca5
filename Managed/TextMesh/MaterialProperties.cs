using System;
using VantuEngine;

namespace Kerno
{
    // The shader properties of the distance-field text materials, and the padding and extents
    // a set of materials needs so that outlines, softness and layers are not cut off.
    public static class MaterialProperties
    {
        public static readonly int MainTextureId;
        public static readonly int FaceColorId;
        public static readonly int FaceDilationId;
        public static readonly int LightingId;
        public static readonly int LayerOffsetXId;
        public static readonly int LayerOffsetYId;
        public static readonly int LayerDilationId;
        public static readonly int LayerSoftnessId;
        public static readonly int RegularWeightId;
        public static readonly int BoldWeightId;
        public static readonly int OutlineWidthId;
        public static readonly int OutlineSoftnessId;
        public static readonly int OutlineColorId;
        public static readonly int DistanceRangeId;
        public static readonly int PerspectiveFilterId;
        public static readonly int OuterOffsetId;
        public static readonly int OuterExtentId;
        public static readonly int FaceRatioId;
        public static readonly int OuterRatioId;
        public static readonly int LayerRatioId;
        public static readonly int DepthTestId;
        public static readonly string OuterLayerKeyword = "OUTER_LAYER_ON";
        public static readonly string OffsetLayerKeyword = "OFFSET_LAYER_ON";
        public static readonly string FixedRatiosKeyword = "FIXED_RATIOS";
        public static readonly string OverlayKeyword = "OVERLAY_ON";
        public const float DistanceMargin = 1f;

        static MaterialProperties()
        {
            MainTextureId = Shader.PropertyToID("_MainTex");
            FaceColorId = Shader.PropertyToID("_FaceColor");
            FaceDilationId = Shader.PropertyToID("_FaceDilation");
            LightingId = Shader.PropertyToID("_LightDirection");
            LayerOffsetXId = Shader.PropertyToID("_LayerOffsetX");
            LayerOffsetYId = Shader.PropertyToID("_LayerOffsetY");
            LayerDilationId = Shader.PropertyToID("_LayerDilation");
            LayerSoftnessId = Shader.PropertyToID("_LayerSoftness");
            RegularWeightId = Shader.PropertyToID("_RegularWeight");
            BoldWeightId = Shader.PropertyToID("_BoldWeight");
            OutlineWidthId = Shader.PropertyToID("_OutlineWidth");
            OutlineSoftnessId = Shader.PropertyToID("_OutlineSoftness");
            OutlineColorId = Shader.PropertyToID("_OutlineColor");
            DistanceRangeId = Shader.PropertyToID("_DistanceRange");
            PerspectiveFilterId = Shader.PropertyToID("_PerspectiveFilter");
            OuterOffsetId = Shader.PropertyToID("_OuterOffset");
            OuterExtentId = Shader.PropertyToID("_OuterExtent");
            FaceRatioId = Shader.PropertyToID("_FaceRatio");
            OuterRatioId = Shader.PropertyToID("_OuterRatio");
            LayerRatioId = Shader.PropertyToID("_LayerRatio");
            DepthTestId = Shader.PropertyToID("_DepthTest");
        }

        private static bool HasKeyword(Material material, string keyword)
        {
            string[] keywords = material.shaderKeywords;
            return keywords != null && Array.IndexOf(keywords, keyword) >= 0;
        }

        public static void UpdateRatios(Material material, bool bold)
        {
            float range = material.GetFloat(DistanceRangeId);
            if (range <= 0f)
                return; // not a distance-field material: a ratio would divide by zero
            bool fixedRatios = HasKeyword(material, FixedRatiosKeyword);
            float dilation = material.GetFloat(FaceDilationId);
            float outline = material.GetFloat(OutlineWidthId);
            float softness = material.GetFloat(OutlineSoftnessId);
            float weight = material.GetFloat(bold ? BoldWeightId : RegularWeightId) * 2f / range;

            float t = Math.Max(1f, weight + dilation + outline + softness);
            material.SetFloat(FaceRatioId, fixedRatios ? 1f : (range - DistanceMargin) / (range * t));
            float r = (weight + dilation) * (range - DistanceMargin);
            if (material.HasProperty(OuterOffsetId))
            {
                float t2 = Math.Max(1f, material.GetFloat(OuterOffsetId) + material.GetFloat(OuterExtentId));
                material.SetFloat(OuterRatioId,
                                  fixedRatios ? 1f : Math.Max(0f, range - DistanceMargin - r) / (range * t2));
            }
            if (material.HasProperty(LayerOffsetXId))
            {
                float t3 = Math.Max(1f, Math.Max(Math.Abs(material.GetFloat(LayerOffsetXId)),
                                                 Math.Abs(material.GetFloat(LayerOffsetYId))) +
                                            material.GetFloat(LayerDilationId) + material.GetFloat(LayerSoftnessId));
                material.SetFloat(LayerRatioId,
                                  fixedRatios ? 1f : Math.Max(0f, range - DistanceMargin - r) / (range * t3));
            }
        }

        public static Vector4 GetMaterialExtents(Material material)
        {
            if (material == null || !material.HasProperty(DistanceRangeId))
                return Vector4.zero;
            float ratio = material.GetFloat(FaceRatioId);
            float e = Math.Min(1f, material.GetFloat(FaceDilationId) * ratio + material.GetFloat(OutlineWidthId) * ratio) *
                      material.GetFloat(DistanceRangeId);
            return new Vector4(e, e, e, e);
        }

        // Materials that are not distance-field materials are skipped; with none left the
        // result is the extra padding alone.
        public static float GetPadding(Material[] materials, bool extraPadding, bool bold)
        {
            float extra = extraPadding ? 4f : 0f;
            if (materials == null || materials.Length == 0 || materials[0] == null ||
                !materials[0].HasProperty(DistanceRangeId))
                return extra;
            Vector4 p = Vector4.zero;
            float ratio = 0f, dilation = 0f, softness = 0f, outline = 0f, outerRatio = 0f, outerOffset = 0f,
                  outerExtent = 0f, layerRatio = 0f;
            foreach (Material material in materials)
            {
                if (material == null || !material.HasProperty(DistanceRangeId) ||
                    material.GetFloat(DistanceRangeId) <= 0f)
                    continue;
                UpdateRatios(material, bold);
                string[] keywords = material.shaderKeywords;
                if (material.HasProperty(FaceRatioId))
                    ratio = material.GetFloat(FaceRatioId);
                if (material.HasProperty(FaceDilationId))
                    dilation = material.GetFloat(FaceDilationId) * ratio;
                if (material.HasProperty(OutlineSoftnessId))
                    softness = material.GetFloat(OutlineSoftnessId) * ratio;
                if (material.HasProperty(OutlineWidthId))
                    outline = material.GetFloat(OutlineWidthId) * ratio;
                float u = outline + softness + dilation;
                if (material.HasProperty(OuterOffsetId) && Array.IndexOf(keywords, OuterLayerKeyword) >= 0)
                {
                    if (material.HasProperty(OuterRatioId))
                        outerRatio = material.GetFloat(OuterRatioId);
                    outerOffset = material.GetFloat(OuterOffsetId) * outerRatio;
                    outerExtent = material.GetFloat(OuterExtentId) * outerRatio;
                }
                u = Math.Max(u, dilation + outerOffset + outerExtent);
                if (material.HasProperty(LayerSoftnessId) && Array.IndexOf(keywords, OffsetLayerKeyword) >= 0)
                {
                    if (material.HasProperty(LayerRatioId))
                        layerRatio = material.GetFloat(LayerRatioId);
                    float ox = material.GetFloat(LayerOffsetXId) * layerRatio;
                    float oy = material.GetFloat(LayerOffsetYId) * layerRatio;
                    float b = dilation + material.GetFloat(LayerDilationId) * layerRatio +
                              material.GetFloat(LayerSoftnessId) * layerRatio;
                    p.x = Math.Max(p.x, b - ox);
                    p.y = Math.Max(p.y, b - oy);
                    p.z = Math.Max(p.z, b + ox);
                    p.w = Math.Max(p.w, b + oy);
                }
                p.x = Math.Min(Math.Max(p.x, u) + extra, 1f);
                p.y = Math.Min(Math.Max(p.y, u) + extra, 1f);
                p.z = Math.Min(Math.Max(p.z, u) + extra, 1f);
                p.w = Math.Min(Math.Max(p.w, u) + extra, 1f);
            }
            float range = materials[0].GetFloat(DistanceRangeId);
            p *= range;
            return Math.Max(Math.Max(p.x, p.y), Math.Max(p.z, p.w)) + 0.25f;
        }
    }
}
