#include "Runtime/GfxDevice/GLES/FixedFunctionStateGLES.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/GpuProgram.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GLES20/DeviceStateGLES20.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
int32_t g_FFTransformID = -1;
int32_t g_FFUVTransformID = -1;

bool UsesMatrix(const FixedFunctionStateGLES& key, int stage)
{
    return (key.texMatrixBits >> (2 * stage) & 1) != 0;
}

bool IsProjected(const FixedFunctionStateGLES& key, int stage)
{
    return (key.texMatrixBits >> (2 * stage + 1) & 1) != 0;
}

bool IsCube(const FixedFunctionStateGLES& key, int stage)
{
    return (key.cubeMask >> stage & 1) != 0;
}

std::string Number(int value)
{
    return std::to_string(value);
}

// ---- combiners

enum Channel
{
    kChannelAll = 0,
    kChannelColor = 1,
    kChannelAlpha = 2,
};

const char* ChannelSuffix(int channel)
{
    return channel == kChannelColor ? ".rgb" : channel == kChannelAlpha ? ".a" : "";
}

const char* ChannelType(int channel)
{
    return channel == kChannelColor ? "vec3" : channel == kChannelAlpha ? "float" : "vec4";
}

std::string Argument(int source, int modifier, int channel, int stage)
{
    std::string text = "(";
    if (modifier == 2 || modifier == 3)
        text += "vec4(1.0) - ";
    switch (source)
    {
    case 0:
        text += "prev";
        break;
    case 1:
        text += "texture";
        break;
    case 2:
        text += "_glesTextureEnvColor" + Number(stage);
        break;
    case 3:
        text += "v_color";
        break;
    default:
        PrintConsole("Error: Unsupported combiner source %d\n", source);
        text += "vec4(1.0)";
        break;
    }
    text += ")";
    if (modifier >= 0 && modifier <= 3)
    {
        const bool alpha = modifier == 1 || modifier == 3;
        if (channel == kChannelAll)
            text += alpha ? ".aaaa" : ".rgba";
        else if (channel == kChannelColor)
            text += alpha ? ".aaa" : ".rgb";
        else
            text += ".a";
    }
    return text;
}

std::string CombinerStatement(uint32_t code, int channel, int stage)
{
    const int sourceB = int(code & 3), modifierB = int(code >> 2 & 63);
    const int sourceA = int(code >> 16 & 3), modifierA = int(code >> 18 & 63);
    const int scale = int(code >> 24 & 255);
    auto A = [&](int c) { return Argument(sourceA, modifierA, c, stage); };
    auto B = [&](int c) { return Argument(sourceB, modifierB, c, stage); };
    const std::string type = ChannelType(channel);
    std::string expression;
    int written = channel;
    if (code & 0x8000u)
    {
        const int sourceC = int(code >> 8 & 3);
        const int modifierC = 1 + (int(code >> 11 & 1) << 1) + (int(code >> 12 & 1) << 2);
        const std::string C = Argument(sourceC, modifierC, kChannelAlpha, stage);
        int operation = int(code >> 13 & 3);
        if (operation == 2)
        {
            ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
            operation = 0;
        }
        if (operation == 0)
            expression = "mix(" + B(channel) + ", " + A(channel) + ", " + C + ")";
        else if (operation == 1)
            expression = "(" + A(channel) + " * " + C + " + " + B(channel) + ")";
        else
            expression = "(" + A(channel) + " * " + C + " - " + B(channel) + ")";
    }
    else
    {
        const int operation = int(code >> 8 & 255);
        switch (operation)
        {
        case 0:
            expression = A(channel);
            break;
        case 1:
            expression = A(channel) + " * " + B(channel);
            break;
        case 2:
            expression = "(" + A(channel) + " + " + B(channel) + ")";
            break;
        case 3:
            expression = "(" + A(channel) + " + " + B(channel) + " - " + type + "(0.5)" + ")";
            break;
        case 4:
            expression = "(" + A(channel) + " - " + B(channel) + ")";
            break;
        case 6:
        case 7:
            // Dot products write the whole colour, and nothing for the alpha channel alone.
            if (channel == kChannelAlpha)
                return std::string();
            written = kChannelAll;
            if (operation == 6)
                expression = "vec4(vec3(4.0 * dot(" + A(kChannelColor) + " - vec3(0.5), " + B(kChannelColor) +
                             " - vec3(0.5))), " + A(kChannelAlpha) + ")";
            else
                expression = "vec4(4.0 * dot(" + A(kChannelColor) + " - vec3(0.5), " + B(kChannelColor) +
                             " - vec3(0.5)))";
            break;
        default:
        {
            char message[64];
            snprintf(message, sizeof(message), "Error: Unsupported combiner operation %d\n", operation);
            ErrorString(message);
            expression = type + "(1.0)";
            break;
        }
        }
    }
    std::string statement = std::string("        color") + ChannelSuffix(written) + " = " + expression;
    if (scale != 1)
        statement += " * float(" + Number(scale) + ".0)";
    return statement + ";\n";
}
} // namespace

void SetPrimitiveType(DeviceStateGLES20& state, int type)
{
    state.primitiveType = type;
}

void BuildFixedFunctionStateGLES(const DeviceStateGLES20& state, const GfxFogParams& fog,
                                 FixedFunctionStateGLES& key)
{
    const int fogMode = fog.fogMode;
    std::memset(&key, 0xFF, sizeof(key));
    std::memset(key.texGenModes, 0, sizeof(key.texGenModes));
    key.cubeMask = 0;
    key.flags = 0;
    key.texMatrixBits = 0;

    key.lightCount = uint8_t(state.lightingEnabled ? std::clamp(state.lightCount, 0, 8) : 0);
    if (state.lightingEnabled)
    {
        key.flags |= kFFLighting;
        if (key.lightCount > 0)
        {
            bool allDirectional = true;
            for (int i = 0; i < key.lightCount; ++i)
            {
                allDirectional = allDirectional && state.lightTypes[i] == 1;
                key.lightTypes &= ~(0xFu << (4 * i));
                key.lightTypes |= (uint32_t(state.lightTypes[i]) & 0xFu) << (4 * i);
            }
            if (allDirectional)
                key.flags |= kFFAllLightsDirectional;
        }
        if (state.separateSpecular)
            key.flags |= kFFSpecular;
        if (state.colorMaterialMode == 1)
            key.flags |= kFFColorMaterialEmission;
        else if (state.colorMaterialMode == 2)
            key.flags |= kFFColorMaterialAmbientDiffuse;
        else if (state.colorMaterialMode != 0)
            ErrorString("Unsupported color material mode");
    }
    if (!state.hasVertexColors)
        key.flags |= kFFColorFromUniform;

    // The stages are the units in use that the texture combiners set: units the device bound for
    // its own work are not sampled.
    key.stageCount = uint8_t(std::clamp(std::min(state.activeTextureUnits, state.combinerStageCount), 0, 8));
    for (int i = 0; i < key.stageCount; ++i)
    {
        const TextureUnitStateGLES& unit = state.textureUnits[i];
        const int texGen = std::max(unit.texGen, 0);
        if (unit.dimension == kTexDimCUBE)
            key.cubeMask |= uint8_t(1u << i);
        key.colorCombiners[i] = uint32_t(unit.colorCombiner);
        key.alphaCombiners[i] = uint32_t(unit.alphaCombiner);
        key.texGenModes[i] = texGen;
        if (!unit.identityMatrix || texGen > 0)
            key.texMatrixBits |= 1u << (2 * i);
        if (unit.projectedMatrix)
            key.texMatrixBits |= 1u << (2 * i + 1);
    }
    key.fogMode = int8_t(fogMode == -1 ? 0 : fogMode);
    const int alpha = state.alphaFunc;
    key.alphaFunc = GetGraphicsCaps().gles.hasAlphaTestQCOM || alpha == 0 || alpha == 8 || alpha == 255
                        ? 0
                        : uint8_t(alpha);
    if (state.primitiveType == 5)
        key.flags |= kFFPoints;
}

std::string GenerateFixedFunctionVertexShaderGLSL(const FixedFunctionStateGLES& key, int version)
{
    const bool es3 = version > 299;
    const std::string IN = es3 ? "in " : "attribute ";
    const std::string OUT = es3 ? "out " : "varying ";
    const bool U = GetGraphicsCaps().gles.hasUniformBuffers;
    const std::string UNI = U ? " " : "uniform ";
    const bool lighting = (key.flags & kFFLighting) != 0;
    const bool anyLight = lighting && key.lightCount > 0;
    const bool fog = key.fogMode > 0;
    bool anyCubeReflect = false;
    for (int j = 0; j < key.stageCount; ++j)
        anyCubeReflect = anyCubeReflect || key.texGenModes[j] == 4;
    const bool eyePosition = (anyLight && !(key.flags & kFFAllLightsDirectional)) || anyCubeReflect;
    // Cube stages always read their texture matrix, so it is declared for them too.
    auto declaresMatrix = [&](int j) { return UsesMatrix(key, j) || IsCube(key, j); };

    std::string s;
    s.reserve(2048);
    if (es3)
        s += "#version " + Number(version) + " es\n";
    if (U)
        s += "uniform _ffTransform {\n";
    s += "    " + UNI + "highp mat4 glstate_matrix_mvp;\n";
    if (eyePosition)
        s += "    " + UNI + "highp mat4 glstate_matrix_modelview0;\n";
    if (U)
        s += "};\n";

    s += IN + "highp vec4 _glesVertex;\n";
    s += IN + "mediump vec3 _glesNormal;\n";
    if (key.flags & kFFColorFromUniform)
        s += "uniform lowp vec4 _glesFFColor;\n";
    else
        s += IN + "lowp vec4 _glesColor;\n";
    s += OUT + "lowp vec4 v_color;\n";

    if (fog)
    {
        s += "uniform highp vec4 _glesFogParams;\n";
        s += "uniform lowp vec4 _glesFogColor;\n";
        s += OUT + "lowp vec4 _glesFogColorPreMul;\n";
        s += OUT + "lowp vec4 _glesFogVar;\n";
    }

    bool anyMatrix = false;
    for (int j = 0; j < key.stageCount; ++j)
    {
        s += IN + (UsesMatrix(key, j) ? "highp" : "mediump") + " vec4 _glesMultiTexCoord" + Number(j) + ";\n";
        if (IsCube(key, j))
            s += OUT + "highp vec3 v_texCoord" + Number(j) + ";\n";
        else if (key.texGenModes[j] == 2)
            s += OUT + "highp vec4 v_texGenObjCoord" + Number(j) + ";\n";
        else
            s += OUT + "mediump vec2 v_texCoord" + Number(j) + ";\n";
        anyMatrix = anyMatrix || declaresMatrix(j);
    }
    if (anyMatrix)
    {
        if (U)
            s += "uniform _ffUVTransform {\n";
        for (int k = 0; k < key.stageCount; ++k)
            if (declaresMatrix(k))
                s += UNI + "highp mat4 glstate_matrix_texture" + Number(k) + ";\n";
        if (U)
            s += "};\n";
    }

    const std::string D =
        (key.flags & kFFColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.diffuse";
    if (lighting)
    {
        s += "struct LightModelParameters {\n";
        s += "    vec4 ambient;\n";
        s += "};\n";
        s += "struct MaterialParameters {\n";
        s += "    vec4 emission;\n";
        s += "    vec4 ambient;\n";
        s += "    vec4 diffuse;\n";
        s += "    vec4 specular;\n";
        s += "    float shininess;\n";
        s += "};\n";
        s += "uniform LightModelParameters _glesLightModel;\n";
        s += "uniform MaterialParameters _glesFrontMaterial;\n";
        if (anyLight)
        {
            s += "struct LightSourceParameters {\n";
            s += "    vec4 diffuse;\n";
            s += "    vec4 position;\n";
            s += "    vec3 spotDirection;\n";
            s += "    vec4 atten;\n";
            s += "};\n";
            s += "uniform vec4 glstate_lightmodel_ambient;\n";
            for (int j = 0; j < 4; ++j)
                for (const char* name :
                     {"vantu_LightColor", "vantu_LightPosition", "vantu_SpotDirection", "vantu_LightAtten"})
                    s += std::string("uniform vec4 ") + name + Number(j) + ";\n";
            s += "uniform mat3 _glesNormalMatrix;\n";

            s += "\nvec3 direction(vec4 from, vec4 to)\n";
            s += "{\n";
            s += "    return (to.xyz * from.w - from.xyz * to.w);\n";
            s += "}\n";

            s += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 "
                 "vertexColor)\n";
            s += "{\n";
            s += "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
            s += "    vec3 color = NdotL * " + D + ".rgb * light.diffuse.rgb;\n";
            if (key.flags & kFFSpecular)
            {
                s += "    if (NdotL > 0.0)\n";
                s += "    {\n";
                s += "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n";
                s += "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n";
                s += "        color += pow(HdotN, _glesFrontMaterial.shininess) * "
                     "_glesFrontMaterial.specular.rgb * "
                     "light.diffuse.rgb;\n";
                s += "    }\n";
            }
            s += "    return color;\n";
            s += "}\n";

            s += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n";
            s += "{\n";
            s += "    vec3 dirToLight = light.position.xyz;\n";
            s += "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
            s += "}\n";

            const char* pointHead = "{\n"
                                    "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                                    "    float distSqr = dot(dirToLight, dirToLight);\n"
                                    "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                    "    dirToLight *= inversesqrt(distSqr);\n";
            s += "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, "
                 "vec4 "
                 "vertexColor)\n";
            s += pointHead;
            s += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, "
                 "1.0);\n";
            s += "}\n";

            s +=
                "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 "
                "vertexColor)\n";
            s += pointHead;
            s += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
            s += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
            s += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
            s += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, "
                 "vertexColor), 0.0, "
                 "1.0);\n";
            s += "}\n";
        }
    }

    s += "\nvoid main()\n";
    s += "{\n";
    s += "    gl_Position = glstate_matrix_mvp * _glesVertex;\n";
    if (key.flags & kFFPoints)
        s += "    gl_PointSize = 1.0;\n";
    if (key.flags & kFFColorFromUniform)
        s += "    vec4 vertexColor = _glesFFColor;\n";
    else
        s += "    vec4 vertexColor = _glesColor;\n";
    if (eyePosition)
        s += "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n";

    for (int j = 0; j < key.stageCount; ++j)
    {
        const std::string n = Number(j);
        const std::string T = "glstate_matrix_texture" + n;
        if (IsCube(key, j))
        {
            s += "    v_texCoord" + n + " = vec3(" + T + " * _glesMultiTexCoord" + n + ");\n";
            if (key.texGenModes[j] == 4)
            {
                s += "{\n";
                s += "    vec3 n = v_texCoord" + n + ".xyz;\n";
                s += "    v_texCoord" + n + " = reflect(eyePosition.xyz * eyePosition.w, n);\n";
                s += "}\n";
            }
        }
        else if (key.texGenModes[j] == 2)
            s += "    v_texGenObjCoord" + n + " = (" + T + " * _glesMultiTexCoord" + n + ").xyzw;\n";
        else if (UsesMatrix(key, j))
        {
            s += "    vec4 tmpTexCoord" + n + " = (" + T + " * _glesMultiTexCoord" + n + ").xyzw;\n";
            s += "    v_texCoord" + n + " = tmpTexCoord" + n +
                 (IsProjected(key, j) ? ".xy / tmpTexCoord" + n + ".w;\n" : std::string(".xy;\n"));
        }
        else
            s += "    v_texCoord" + n + " = _glesMultiTexCoord" + n + ".xy;\n";
    }

    if (fog)
    {
        if (key.fogMode == 3)
        {
            s += "    float _patchFog = _glesFogParams.x * gl_Position.z;\n";
            s += "    _patchFog = _patchFog * _patchFog;\n";
            s += "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
        }
        else if (key.fogMode == 2)
        {
            s += "    float _patchFog = _glesFogParams.y * gl_Position.z;\n";
            s += "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
        }
        else
            s += "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, "
                 "1.0)); "
                 "_glesFogVar.a = 1.0;\n";
        s += "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
    }

    if (!lighting)
        s += "    v_color = vertexColor;\n";
    else
    {
        const std::string E =
            (key.flags & kFFColorMaterialEmission) ? "vertexColor" : "_glesFrontMaterial.emission";
        const std::string A =
            (key.flags & kFFColorMaterialAmbientDiffuse) ? "vertexColor" : "_glesFrontMaterial.ambient";
        s += "    vec3 color        = " + E + ".rgb + " + A + ".rgb * _glesLightModel.ambient.rgb;\n";
        if (anyLight)
        {
            s += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            for (int j = 0; j < std::min(int(key.lightCount), 4); ++j)
            {
                const std::string n = Number(j);
                s += "    LightSourceParameters light" + n + ";\n";
                s += "    light" + n + ".diffuse = vantu_LightColor" + n + ";\n";
                s += "    light" + n + ".position = vantu_LightPosition" + n + ";\n";
                s += "    light" + n + ".spotDirection = vantu_SpotDirection" + n + ".xyz;\n";
                s += "    light" + n + ".atten = vantu_LightAtten" + n + ";\n";
                const uint32_t type = key.lightTypes >> (4 * j) & 0xFu;
                if (type == 0)
                    s += "    color += computeSpotLight(light" + n +
                         ", eyePosition, eyeNormal, vertexColor);\n";
                else if (type == 1)
                    s += "    color += computeDirLight(light" + n + ", eyeNormal, vertexColor);\n";
                else
                    s += "    color += computePointLight(light" + n +
                         ", eyePosition, eyeNormal, vertexColor);\n";
            }
        }
        s += "    float alpha = " + D + ".a;\n";
        s += "    v_color = vec4(color, alpha);\n";
    }
    s += "}\n";
    return s;
}

std::string GenerateFixedFunctionFragmentShaderGLSL(const FixedFunctionStateGLES& key, int version)
{
    const bool es3 = version > 299;
    const std::string VARY = es3 ? "in " : "varying ";
    const std::string OUTC = es3 ? "_glesFragColor" : "gl_FragColor";
    const bool fog = key.fogMode > 0;
    const bool alphaTest = key.alphaFunc != 0 && key.alphaFunc != 8;

    std::string s;
    s.reserve(1024);
    if (es3)
        s += "#version " + Number(version) + " es\n";
    s += VARY + "lowp vec4 v_color;\n";
    if (alphaTest)
        s += "uniform lowp float _glesAlphaTestReference;\n";
    if (fog)
    {
        s += VARY + "lowp vec4 _glesFogColorPreMul;\n";
        s += VARY + "lowp vec4 _glesFogVar;\n";
    }
    for (int i = 0; i < key.stageCount; ++i)
    {
        const std::string n = Number(i);
        if (IsCube(key, i))
            s += VARY + "highp vec3 v_texCoord" + n + ";\n";
        else if (key.texGenModes[i] == 2)
            s += VARY + "highp vec4 v_texGenObjCoord" + n + ";\n";
        else
            s += VARY + "mediump vec2 v_texCoord" + n + ";\n";
        s += (IsCube(key, i) ? "uniform samplerCube u_sampler" : "uniform sampler2D u_sampler") + n + ";\n";
        s += "uniform lowp vec4 _glesTextureEnvColor" + n + ";\n";
    }
    if (es3)
        s += "out lowp vec4 _glesFragColor;\n";
    s += "\nvoid main()\n";
    s += "{\n";
    s += "    lowp vec4 color = v_color;\n";
    for (int i = 0; i < key.stageCount; ++i)
        if (!IsCube(key, i) && key.texGenModes[i] == 2)
        {
            const std::string n = Number(i);
            s += "\thighp vec2 v_texCoord" + n + " = v_texGenObjCoord" + n + ".xy / v_texGenObjCoord" + n +
                 ".w;\n";
        }
    for (int j = 0; j < key.stageCount; ++j)
    {
        const std::string n = Number(j);
        const std::string TEX = es3 ? "texture" : IsCube(key, j) ? "textureCube" : "texture2D";
        s += "    {\n        /* Combiner " + n + " */\n";
        s += "        lowp vec4 texture = " + TEX + "(u_sampler" + n + ", v_texCoord" + n + ");\n";
        s += std::string("        lowp vec4 prev = ") + (j == 0 ? "v_color" : "color") + ";\n";
        if (key.colorCombiners[j] != key.alphaCombiners[j])
        {
            s += CombinerStatement(key.colorCombiners[j], kChannelColor, j);
            s += CombinerStatement(key.alphaCombiners[j], kChannelAlpha, j);
        }
        else
            s += CombinerStatement(key.colorCombiners[j], kChannelAll, j);
        s += "    }\n";
    }
    s += "    " + OUTC + (fog ? " = color * _glesFogVar + _glesFogColorPreMul;\n" : " = color;\n");
    if (alphaTest)
    {
        static const char* const kDiscardComparisons[8] = {"", "", ">=", "!=", ">", "<=", "==", "<"};
        if (key.alphaFunc >= 2 && key.alphaFunc <= 7)
            s += std::string("    if (color.a ") + kDiscardComparisons[key.alphaFunc] +
                 "_glesAlphaTestReference)\n";
        s += "        discard;\n";
    }
    s += "}\n";
    return s;
}

namespace
{
auto CommonHead(const FixedFunctionStateGLES& k)
{
    return std::make_tuple(k.lightTypes, k.texMatrixBits, k.cubeMask, k.stageCount, k.lightCount, k.fogMode);
}

template <class StageLess>
bool CompareStages(const FixedFunctionStateGLES& a, const FixedFunctionStateGLES& b, StageLess less)
{
    for (int i = 0; i < a.stageCount && i < 8; ++i)
    {
        const int order = less(a, b, i);
        if (order != 0)
            return order < 0;
    }
    return false;
}

template <class T> int Order(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}
} // namespace

bool FixedFunctionProgramKeyLess::operator()(const FixedFunctionStateGLES& a,
                                             const FixedFunctionStateGLES& b) const
{
    const auto ha = std::tuple_cat(CommonHead(a), std::make_tuple(a.alphaFunc, a.flags));
    const auto hb = std::tuple_cat(CommonHead(b), std::make_tuple(b.alphaFunc, b.flags));
    if (ha != hb)
        return ha < hb;
    return CompareStages(a, b,
                         [](const FixedFunctionStateGLES& x, const FixedFunctionStateGLES& y, int i)
                         {
                             if (int o = Order(x.texGenModes[i], y.texGenModes[i]))
                                 return o;
                             if (int o = Order(x.colorCombiners[i], y.colorCombiners[i]))
                                 return o;
                             return Order(x.alphaCombiners[i], y.alphaCombiners[i]);
                         });
}

bool FixedFunctionVertexKeyLess::operator()(const FixedFunctionStateGLES& a,
                                            const FixedFunctionStateGLES& b) const
{
    const auto ha = std::tuple_cat(CommonHead(a), std::make_tuple(a.flags));
    const auto hb = std::tuple_cat(CommonHead(b), std::make_tuple(b.flags));
    if (ha != hb)
        return ha < hb;
    return CompareStages(a, b,
                         [](const FixedFunctionStateGLES& x, const FixedFunctionStateGLES& y, int i)
                         { return Order(x.texGenModes[i], y.texGenModes[i]); });
}

bool FixedFunctionFragmentKeyLess::operator()(const FixedFunctionStateGLES& a,
                                              const FixedFunctionStateGLES& b) const
{
    const auto ha = std::make_tuple(a.cubeMask, a.stageCount, a.fogMode, a.alphaFunc);
    const auto hb = std::make_tuple(b.cubeMask, b.stageCount, b.fogMode, b.alphaFunc);
    if (ha != hb)
        return ha < hb;
    return CompareStages(a, b,
                         [](const FixedFunctionStateGLES& x, const FixedFunctionStateGLES& y, int i)
                         {
                             if (int o = Order(x.texGenModes[i], y.texGenModes[i]))
                                 return o;
                             if (int o = Order(x.colorCombiners[i], y.colorCombiners[i]))
                                 return o;
                             return Order(x.alphaCombiners[i], y.alphaCombiners[i]);
                         });
}

void InitFixedFunctionPropertyIDsGLES()
{
    g_FFTransformID = GetShaderPropertyID("_ffTransform");
    g_FFUVTransformID = GetShaderPropertyID("_ffUVTransform");
}

int32_t GetFFTransformPropertyID()
{
    return g_FFTransformID;
}

int32_t GetFFUVTransformPropertyID()
{
    return g_FFUVTransformID;
}
