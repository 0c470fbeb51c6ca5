#pragma once
// The parse tree of a shader text: plain records that the runtime shader is built from. The
// caller of the parse owns the ParserShader; destroying it destroys everything below it.
// Property IDs come from FastPropertyName (-1: none), tag IDs from GetShaderTagID.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Shaders/ShaderEnums.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace Prismel
{
class ShaderErrors;

// A state value that may come from a property at render time.
struct ParserValue
{
    float m_Value = 0.0f;
    int32_t m_Property = -1; // -1: m_Value is used

    ParserValue() = default;
    explicit ParserValue(float value, int32_t property = -1) : m_Value(value), m_Property(property) {}
};

struct ParserColor
{
    ParserValue m_Components[4];
    int32_t m_Property = -1; // a property that gives the whole color

    ParserColor() = default;
    ParserColor(float r, float g, float b, float a)
    {
        m_Components[0].m_Value = r;
        m_Components[1].m_Value = g;
        m_Components[2].m_Value = b;
        m_Components[3].m_Value = a;
    }
};

// Source channels of a binding.
enum ParserSourceChannel
{
    kSourceNone = -1,
    kSourceVertex = 0,
    kSourceNormal,
    kSourceColor,
    kSourceTexCoord,
    kSourceTexCoord1,
    kSourceTangent,
};

// Vertex channel bindings, indexed by the bind target (VertexComponent).
struct ParserBindChannels
{
    int32_t m_Source[kVertexCompCount];
    uint32_t m_TargetMask = 0;
    uint32_t m_SourceMask = 0;

    ParserBindChannels()
    {
        for (int32_t& source : m_Source)
            source = -1;
    }
    // With validate set, an invalid pair is reported to the messages (line 0) and not bound.
    void Bind(int source, int target, bool validate, ShaderErrors* errors);
    void Merge(const ParserBindChannels& other);
};

// The source channel a binding names by its upper-case name ("VERTEX" ... "TANGENT"), -1 for
// any other name.
int ParserSourceChannelFromName(const char* name);

typedef std::map<int32_t, int32_t> ParserTagMap;

// The render state values a pass records; the state block adds its name, tags and LOD.
struct ParserStateValues
{
    ParserValue m_ZTest{float(kFuncLEqual)};
    ParserValue m_ZWrite{1.0f};
    ParserValue m_AlphaTestFunc{float(kFuncDisabled)};
    ParserValue m_AlphaTestRef{0.0f};
    ParserValue m_Shininess{0.0f};
    ParserValue m_Cull{float(kCullBack)};
    ParserValue m_OffsetFactor{0.0f};
    ParserValue m_OffsetUnits{0.0f};
    bool m_Lighting = false;
    ParserValue m_AlphaToMask{0.0f};
    ParserValue m_BlendSrc{float(kBlendOne)};
    ParserValue m_BlendDst{float(kBlendZero)};
    ParserValue m_BlendSrcAlpha{float(kBlendOne)};
    ParserValue m_BlendDstAlpha{float(kBlendZero)};
    ParserValue m_BlendOp{float(kBlendOpAdd)};
    ParserValue m_BlendOpAlpha{float(kBlendOpAdd)};
    ParserValue m_ColorMask{15.0f};
    ParserColor m_Color{0, 0, 0, 1};
    ParserColor m_Diffuse{0, 0, 0, 1};
    ParserColor m_Ambient{0, 0, 0, 1};
    ParserColor m_Specular{0, 0, 0, 1};
    ParserColor m_Emission{0, 0, 0, 1};
    bool m_SeparateSpecular = false;
    ParserValue m_StencilPass{float(kStencilOpKeep)};
    ParserValue m_StencilFail{float(kStencilOpKeep)};
    ParserValue m_StencilZFail{float(kStencilOpKeep)};
    ParserValue m_StencilComp{float(kFuncAlways)};
    ParserValue m_StencilPassFront{float(kStencilOpKeep)};
    ParserValue m_StencilFailFront{float(kStencilOpKeep)};
    ParserValue m_StencilZFailFront{float(kStencilOpKeep)};
    ParserValue m_StencilCompFront{float(kFuncAlways)};
    ParserValue m_StencilPassBack{float(kStencilOpKeep)};
    ParserValue m_StencilFailBack{float(kStencilOpKeep)};
    ParserValue m_StencilZFailBack{float(kStencilOpKeep)};
    ParserValue m_StencilCompBack{float(kFuncAlways)};
    ParserValue m_StencilReadMask{255.0f};
    ParserValue m_StencilWriteMask{255.0f};
    ParserValue m_StencilRef{0.0f};
    ParserValue m_FogStart;
    ParserValue m_FogEnd;
    ParserValue m_FogDensity;
    ParserColor m_FogColor{0, 0, 0, 0};
    // A mode, or the property that gives it when the pass is applied.
    ParserValue m_FogMode{float(kFogGlobal)};
    int32_t m_GpuProgramID = -1;
    int32_t m_ColorMaterial = kColorMatNone;
    ParserBindChannels m_Channels;

    // The fog values come from the global fog properties unless a shader sets them.
    ParserStateValues();
};

// The state block of a category, subshader or pass: inherited by what is nested inside.
struct ParserShaderState : ParserStateValues
{
    std::string m_Name;
    ParserTagMap m_Tags;
    int32_t m_LOD = 0;
};

enum ParserPropertyType
{
    kParserPropColor = 0,
    kParserPropVector,
    kParserPropFloat,
    kParserPropRange,
    kParserPropTexture,
};

enum ParserPropertyFlags
{
    kParserPropHideInInspector = 1 << 0,
    kParserPropPerRendererData = 1 << 1,
};

struct ParserProperty
{
    std::string m_Name;
    std::string m_Description;
    std::vector<std::string> m_Attributes;
    int32_t m_Type = kParserPropColor;
    uint32_t m_Flags = 0;
    float m_DefaultValue[4] = {0, 0, 0, 0};
    std::string m_TextureMatrix;
    std::string m_DefaultTexture;
    int32_t m_TextureDimension = kTexDimAny;
    int32_t m_TexGen = kTexGenDisabled;

    // The two flag attributes set flags (ASCII case ignored); the others are kept in order.
    void AddAttribute(const std::string& attribute);
};

struct ParserTextureStage
{
    int32_t m_Texture = -1;
    int32_t m_Matrix = -1;
    uint32_t m_ColorCombiner = 0x01010000; // Texture, replace, scale 1
    uint32_t m_AlphaCombiner = 0x01050004; // Texture Alpha, replace, scale 1
    ParserColor m_ConstantColor{0, 0, 0, 0};
    bool m_HasConstantColor = false;
};

enum ParserValueParamType
{
    kParserValueFloat = 0,
    kParserValueInt,
    kParserValueBool,
};

struct ParserValueParam
{
    std::string m_Name;
    int32_t m_Type = kParserValueFloat;
    int32_t m_Index = 0;
    int32_t m_Count = 0;
};

struct ParserMatrixParam
{
    std::string m_Name;
    int32_t m_Index = 0;
    int32_t m_RowCount = 0;
};

struct ParserTextureParam
{
    std::string m_Name;
    int32_t m_Index = 0;
    int32_t m_SamplerIndex = 0;
    int32_t m_Dimension = kTexDimNone;
};

struct ParserBufferParam
{
    std::string m_Name;
    int32_t m_Index = 0;
};

struct ParserConstantBuffer
{
    std::string m_Name;
    std::vector<ParserMatrixParam> m_MatrixParams;
    std::vector<ParserValueParam> m_ValueParams;
    int32_t m_Size = 0;
};

struct ParserConstantBufferBinding
{
    std::string m_Name;
    int32_t m_BindIndex = 0;
};

// One compiled variant of a program.
struct ParserSubProgram
{
    std::string m_Source;
    ParserBindChannels m_Channels;
    ShaderKeywordSet m_Keywords;
    std::vector<ParserValueParam> m_ValueParams;
    std::vector<ParserMatrixParam> m_MatrixParams;
    std::vector<ParserTextureParam> m_TextureParams;
    std::vector<ParserBufferParam> m_BufferParams;
    std::vector<ParserConstantBuffer> m_ConstantBuffers;
    std::vector<ParserConstantBufferBinding> m_ConstantBufferBindings;
    // The program slot whose block holds the variant (1 vertex, 2 fragment ...; -1 until the
    // block is closed): the device needs the program type to make the variant's program.
    int32_t m_Slot = -1;

    ParserSubProgram()
    {
        m_ValueParams.reserve(8);
        m_MatrixParams.reserve(4);
        m_TextureParams.reserve(4);
    }
};

// The variants of one program slot recorded for the parse's graphics API, in order.
struct ParserProgram
{
    std::vector<std::unique_ptr<ParserSubProgram>> m_SubPrograms;
};

// Program slots of a pass, indexed by program type ("vp" 1, "fp" 2, "gp" 3, "hp" 4, "dp" 5).
constexpr int kParserProgramSlots = 6;

enum PassKind
{
    kPassNormal = 0,
    kPassUse = 1,
    kPassGrab = 2,
};

struct ParserBasePass
{
    int32_t m_Type;
    std::string m_Name;

    explicit ParserBasePass(int32_t type) : m_Type(type) {}
    virtual ~ParserBasePass() = default;
};

struct ParserPass : ParserBasePass, ParserStateValues
{
    ParserTagMap m_Tags;
    int32_t m_LOD = 0;
    std::vector<ParserTextureStage> m_Stages;
    std::unique_ptr<ParserProgram> m_Programs[kParserProgramSlots];

    // Takes the state block's values, name, tags and LOD, the stages and the program slots
    // (which are left empty).
    ParserPass(const ParserShaderState& state, std::vector<ParserTextureStage> stages,
               std::unique_ptr<ParserProgram> (&programs)[kParserProgramSlots]);
};

struct ParserGrabPass : ParserBasePass
{
    std::string m_TextureName;
    ParserTagMap m_Tags;

    ParserGrabPass() : ParserBasePass(kPassGrab) {}
};

struct ParserUsePass : ParserBasePass
{
    explicit ParserUsePass(std::string name) : ParserBasePass(kPassUse) { m_Name = std::move(name); }
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> m_Passes;
    ParserTagMap m_Tags;
    int32_t m_LOD = 0;
};

struct ParserShader
{
    std::vector<ParserProperty> m_Properties;
    std::vector<std::unique_ptr<ParserSubShader>> m_SubShaders;
    std::string m_Name;
    std::string m_CustomEditor;
    std::string m_Fallback;
    std::vector<std::pair<std::string, std::string>> m_Dependencies;
    bool m_FallbackOff = false;
};
} // namespace Prismel
