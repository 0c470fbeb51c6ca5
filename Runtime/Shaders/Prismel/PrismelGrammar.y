/* The grammar of shader texts, with what each construct records in the parse tree. An LALR(1)
 * parser: it stops at the first syntax error ("syntax error") and at a parser stack deeper
 * than 10000 entries ("memory exhausted"). The scanner (PrismelScanner.l) switches its modes
 * itself; the actions below only build records. */
%code requires {
#include <cstdint>

// Token and symbol values: plain data, so that the parser's stack can be moved as bytes.
struct PrismelValueToken
{
    float value;
    int32_t property;
};
struct PrismelColorToken
{
    PrismelValueToken components[4];
    int32_t property;
};
}

%code {
#include <cmath>
#include <cstring>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Prismel/PrismelParseState.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/Prismel/PrismelScanner.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderTags.h"

using namespace Prismel;

namespace
{
int prismellex()
{
    return PrismelNextToken();
}

void prismelerror(const char* message)
{
    PrismelReportParseError(message);
}

PrismelParseState& S()
{
    return GetPrismelParseState();
}

ParserShaderState& Top()
{
    return *S().stateStack.back();
}

void PushState()
{
    S().stateStack.push_back(std::make_unique<ParserShaderState>(Top()));
}

void PopState()
{
    S().stateStack.pop_back();
}

// Takes the text and gives its store back.
std::string Take(char* text)
{
    std::string taken(text);
    PrismelFreeTempString(text);
    return taken;
}

int32_t PropertyID(char* name)
{
    FastPropertyName property;
    property.Init(name);
    PrismelFreeTempString(name);
    return property.index;
}

// Numbers become counts and indices truncated toward zero; beyond the 32-bit range they
// saturate instead of overflowing.
int32_t TruncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

std::string ToUpperASCII(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

PrismelValueToken Literal(float value)
{
    return PrismelValueToken{value, -1};
}

ParserValue ToValue(const PrismelValueToken& token)
{
    return ParserValue(token.value, token.property);
}

ParserColor ToColor(const PrismelColorToken& token)
{
    ParserColor color;
    for (int i = 0; i < 4; ++i)
        color.m_Components[i] = ToValue(token.components[i]);
    color.m_Property = token.property;
    return color;
}

// Adds a tag block without replacing names that are already there.
void AddTags(ParserTagMap& tags, const ParserTagMap& block)
{
    for (const auto& tag : block)
        tags.insert(tag);
}

void SetVectorDefault(float x, float y, float z, float w)
{
    float* value = S().property.m_DefaultValue;
    value[0] = x;
    value[1] = y;
    value[2] = z;
    value[3] = w;
}

uint32_t Combiner(int first, int operation, int second)
{
    return uint32_t(first) << 16 | uint32_t(operation) << 8 | uint32_t(second);
}

// The graphics API's name a subprogram's string must contain to be recorded; null records all.
const char* APIName(int api)
{
    switch (api)
    {
    case 0: return "opengl";
    case 1: return "d3d9";
    case 2: return "d3d11";
    case 3: return "ps3";
    case 6: return "xbox360";
    case 8: return "gles ";
    case 9: return "flash";
    case 10: return "glesdesktop ";
    case 12: return "psp2";
    case 13: return "ps4";
    case 14: return "xboxone";
    default: return nullptr;
    }
}

void StartSubProgram(bool record)
{
    S().subProgram.reset(record ? new ParserSubProgram : nullptr);
}

void FinishSubProgram()
{
    if (S().subProgram)
        S().program->m_SubPrograms.push_back(std::move(S().subProgram));
}

// Value and matrix parameters go to the latest constant buffer once one is declared.
void AddValueParam(char* name, int type, float index, int count)
{
    const std::string text = Take(name);
    ParserSubProgram* sub = S().subProgram.get();
    if (!sub)
        return;
    std::vector<ParserValueParam>& params =
        sub->m_ConstantBuffers.empty() ? sub->m_ValueParams : sub->m_ConstantBuffers.back().m_ValueParams;
    params.push_back(ParserValueParam{text, type, TruncateToInt(index), count});
}

void AddMatrixParam(char* name, float index, int rows)
{
    const std::string text = Take(name);
    ParserSubProgram* sub = S().subProgram.get();
    if (!sub)
        return;
    std::vector<ParserMatrixParam>& params =
        sub->m_ConstantBuffers.empty() ? sub->m_MatrixParams : sub->m_ConstantBuffers.back().m_MatrixParams;
    params.push_back(ParserMatrixParam{text, TruncateToInt(index), rows});
}

void AddTextureParam(char* name, int index, int sampler, int dimension)
{
    const std::string text = Take(name);
    if (ParserSubProgram* sub = S().subProgram.get())
        sub->m_TextureParams.push_back(ParserTextureParam{text, index, sampler, dimension});
}

int NextTextureIndex()
{
    const ParserSubProgram* sub = S().subProgram.get();
    return sub ? int(sub->m_TextureParams.size()) : 0;
}

void FinishProgram(char* type)
{
    static const char* const kTypes[kParserProgramSlots] = {nullptr, "vp", "fp", "gp", "hp", "dp"};
    const std::string name = Take(type);
    std::unique_ptr<ParserProgram> program = std::move(S().program);
    int slot = 1;
    while (slot < kParserProgramSlots && name != kTypes[slot])
        ++slot;
    if (slot == kParserProgramSlots)
    {
        PrismelReportMessage("Shader program had errors", false);
        return;
    }
    if (S().programSlots[slot])
        PrismelReportMessage(FormatString("Shader program of type '%s' already exists", name.c_str()).c_str(),
                             false);
    for (auto& variant : program->m_SubPrograms)
        variant->m_Slot = slot;
    S().programSlots[slot] = std::move(program);
}
} // namespace
}

%define api.prefix {prismel}

%union {
    float number;
    int intValue;
    uint32_t combiner;
    char* text;
    PrismelValueToken value;
    PrismelColorToken color;
}

%token K_PROPERTIES K_RANGE K_BIND K_BINDCHANNELS K_TAGS K_LOD K_SHADER K_SUBSHADER K_CATEGORY
%token K_FALLBACK K_DEPENDENCY K_CUSTOMEDITOR K_TRUE K_FALSE K_SEPARATESPECULAR K_OFFSET K_NAME
%token K_ZWRITE K_ZTEST K_ALPHATEST K_FOG K_STENCIL K_COLORMASK K_ALPHATOMASK K_CULL K_MATERIAL
%token K_AMBIENT K_DIFFUSE K_SPECULAR K_EMISSION K_SHININESS K_BLEND K_BLENDOP K_COLORMATERIAL
%token K_COLOR K_LIGHTING K_PASS K_GRABPASS K_USEPASS K_PROGRAM K_SUBPROGRAM K_GPUPROGRAMID
%token K_SETTEXTURE K_FLOAT K_VECTOR K_MATRIX K_KEYWORDS K_CONSTBUFFER K_BINDCB K_SETBUFFER
%token K_VECTORINT K_SCALARINT K_VECTORBOOL K_SCALARBOOL
%token K_CONSTANTCOLOR K_COMBINE K_ONE K_QUAD K_DOUBLE K_LERP K_DOT3 K_DOT3RGBA K_LIGHTMAPMODE K_TEXGEN
%token K_MODE K_DENSITY
%token K_REF K_READMASK K_WRITEMASK K_COMP K_COMPFRONT K_COMPBACK K_SPASS K_SFAIL K_SZFAIL
%token K_SPASSFRONT K_SFAILFRONT K_SZFAILFRONT K_SPASSBACK K_SFAILBACK K_SZFAILBACK
%token <intValue> T_CULLMODE T_BLENDFACTOR T_BLENDOPVALUE T_TEXDIM T_COMBSRC T_FOGMODE T_COMPARE
%token <intValue> T_STENCILOP T_TEXGENMODE T_VERTEXCOMP T_CMASK T_COLORMATMODE
%token <number> T_NUMBER
%token <text> T_IDENTIFIER T_STRING T_BRACKETNAME

%type <value> float_or_name name_value on_off on_off_name compare_value cull_value blend_factor
%type <value> blend_op stencil_op_value fog_mode_value
%type <color> color_or_name
%type <intValue> combiner_source combiner_scale
%type <combiner> combiner combiner_expression
%type <intValue> combiner_operation

%%

shader
    : K_SHADER T_STRING { SetCurrentShaderName(S().shader->m_Name = Take($2)); }
      '{' properties_block shader_items '}'
    ;

/* Properties */

properties_block
    : %empty
    | K_PROPERTIES '{' properties '}'
    ;

properties
    : %empty
    | properties property
    ;

property
    : property_attributes T_IDENTIFIER '(' T_STRING ',' property_body
        {
            S().property.m_Name = Take($2);
            S().property.m_Description = Take($4);
            S().shader->m_Properties.push_back(std::move(S().property));
        }
    ;

property_attributes
    : %empty { S().property = ParserProperty(); }
    | property_attributes T_BRACKETNAME { S().property.AddAttribute(Take($2)); }
    ;

property_body
    : K_COLOR ')' '=' vector_default { S().property.m_Type = kParserPropColor; }
    | K_VECTOR ')' '=' vector_default { S().property.m_Type = kParserPropVector; }
    | K_FLOAT ')' '=' vector_default { S().property.m_Type = kParserPropVector; }
    | K_FLOAT ')' '=' T_NUMBER
        {
            S().property.m_Type = kParserPropFloat;
            SetVectorDefault($4, 0, 0, 0);
        }
    | K_RANGE '(' T_NUMBER ',' T_NUMBER ')' ')' '=' T_NUMBER
        {
            S().property.m_Type = kParserPropRange;
            SetVectorDefault($9, $3, $5, 0);
        }
    | T_TEXDIM ')' '=' T_STRING texture_options
        {
            S().property.m_Type = kParserPropTexture;
            S().property.m_TextureDimension = $1;
            S().property.m_DefaultTexture = Take($4);
        }
    ;

vector_default
    : '(' T_NUMBER ',' T_NUMBER ',' T_NUMBER ',' T_NUMBER ')' { SetVectorDefault($2, $4, $6, $8); }
    | '(' T_NUMBER ',' T_NUMBER ',' T_NUMBER ')' { SetVectorDefault($2, $4, $6, 1); }
    ;

texture_options
    : %empty
    | '{' texture_option_list '}'
    ;

texture_option_list
    : %empty
    | texture_option_list texture_option
    ;

texture_option
    : K_TEXGEN T_TEXGENMODE { S().property.m_TexGen = $2; }
    | K_MATRIX T_BRACKETNAME { S().property.m_TextureMatrix = Take($2); }
    | K_LIGHTMAPMODE
    | T_TEXDIM
    ;

/* Shader items */

shader_items
    : %empty
    | shader_items shader_item
    ;

shader_item
    : category
    | subshader
    | K_FALLBACK T_STRING { S().shader->m_Fallback = Take($2); }
    | K_FALLBACK T_STRING ',' T_NUMBER { S().shader->m_Fallback = Take($2); }
    | K_FALLBACK K_FALSE { S().shader->m_FallbackOff = true; }
    | K_DEPENDENCY T_STRING '=' T_STRING
        {
            std::string name = Take($2);
            S().shader->m_Dependencies.emplace_back(std::move(name), Take($4));
        }
    | K_CUSTOMEDITOR T_STRING { S().shader->m_CustomEditor = Take($2); }
    ;

category
    : K_CATEGORY '{' push_state state_commands shader_items '}' { PopState(); }
    ;

push_state
    : %empty { PushState(); }
    ;

subshader
    : K_SUBSHADER '{' subshader_start pass_groups '}'
        {
            auto subShader = std::make_unique<ParserSubShader>();
            subShader->m_Passes = std::move(S().passes);
            subShader->m_Tags = Top().m_Tags;
            subShader->m_LOD = Top().m_LOD;
            S().passes.clear();
            PopState();
            S().shader->m_SubShaders.push_back(std::move(subShader));
        }
    ;

subshader_start
    : %empty { PushState(); S().passes.clear(); }
    ;

/* At least one pass; state commands stand before a pass, never after the last one. */
pass_groups
    : pass_group
    | pass_groups pass_group
    ;

pass_group
    : state_commands pass
    ;

pass
    : K_PASS '{' pass_start state_commands texture_stages '}'
        {
            S().passes.push_back(std::make_unique<ParserPass>(Top(), std::move(S().stages), S().programSlots));
            S().stages.clear();
            PopState();
        }
    | K_GRABPASS '{' grab_pass_start grab_items '}' { S().passes.push_back(std::move(S().grabPass)); }
    | K_USEPASS T_STRING { S().passes.push_back(std::make_unique<ParserUsePass>(Take($2))); }
    ;

pass_start
    : %empty
        {
            PushState();
            for (auto& slot : S().programSlots)
                slot.reset();
            S().stages.clear();
        }
    ;

grab_pass_start
    : %empty { S().grabPass = std::make_unique<ParserGrabPass>(); }
    ;

grab_items
    : %empty
    | grab_items grab_item
    ;

grab_item
    : tag_block { AddTags(S().grabPass->m_Tags, S().tagBlock); }
    | K_NAME T_STRING { S().grabPass->m_Name = ToUpperASCII(Take($2)); }
    | T_STRING { S().grabPass->m_TextureName = Take($1); }
    ;

/* Tags: a later tag of a block replaces an earlier one of the same name. */
tag_block
    : K_TAGS '{' tag_block_start tags '}'
    ;

tag_block_start
    : %empty { S().tagBlock.clear(); }
    ;

tags
    : %empty
    | tags tag
    ;

tag
    : T_IDENTIFIER '=' T_IDENTIFIER
        {
            const int32_t name = GetShaderTagID($1);
            S().tagBlock[name] = GetShaderTagID($3);
            PrismelFreeTempString($3);
            PrismelFreeTempString($1);
        }
    | T_STRING '=' T_STRING
        {
            const int32_t name = GetShaderTagID($1);
            S().tagBlock[name] = GetShaderTagID($3);
            PrismelFreeTempString($3);
            PrismelFreeTempString($1);
        }
    ;

/* State commands */

state_commands
    : %empty
    | state_commands state_command
    ;

state_command
    : K_LOD T_NUMBER { Top().m_LOD = TruncateToInt($2); }
    | K_NAME T_STRING { Top().m_Name = ToUpperASCII(Take($2)); }
    | tag_block { AddTags(Top().m_Tags, S().tagBlock); }
    | K_BINDCHANNELS '{' bind_block_start binds '}' { Top().m_Channels.Merge(S().bindBlock); }
    | K_MATERIAL '{' material_commands '}'
    | K_FOG '{' fog_commands '}'
    | K_STENCIL '{' stencil_commands '}'
    | K_COLOR color_or_name { Top().m_Color = ToColor($2); }
    | K_LIGHTING on_off { Top().m_Lighting = $2.value != 0; }
    | K_SEPARATESPECULAR on_off { Top().m_SeparateSpecular = $2.value != 0; }
    | K_ALPHATOMASK on_off_name { Top().m_AlphaToMask = ToValue($2); }
    | K_ZWRITE on_off_name { Top().m_ZWrite = ToValue($2); }
    | K_ZTEST compare_value { Top().m_ZTest = ToValue($2); }
    | K_ZTEST K_TRUE { Top().m_ZTest = ParserValue(float(kFuncLEqual)); }
    | K_ZTEST K_FALSE { Top().m_ZTest = ParserValue(float(kFuncDisabled)); }
    | K_ALPHATEST compare_value float_or_name
        {
            Top().m_AlphaTestFunc = ToValue($2);
            Top().m_AlphaTestRef = ToValue($3);
        }
    | K_ALPHATEST K_TRUE float_or_name
        {
            Top().m_AlphaTestFunc = ParserValue(float(kFuncLEqual));
            Top().m_AlphaTestRef = ToValue($3);
        }
    | K_ALPHATEST K_FALSE { Top().m_AlphaTestFunc = ParserValue(float(kFuncDisabled)); }
    | K_CULL cull_value { Top().m_Cull = ToValue($2); }
    | K_CULL K_FALSE { Top().m_Cull = ParserValue(float(kCullOff)); }
    | K_COLORMASK T_CMASK { Top().m_ColorMask = ParserValue(float($2)); }
    | K_COLORMASK name_value { Top().m_ColorMask = ToValue($2); }
    | K_COLORMASK K_FALSE { Top().m_ColorMask = ParserValue(0.0f); }
    // The scanner's color-material mode yields only the two mode words: no name reaches here.
    | K_COLORMATERIAL T_COLORMATMODE { Top().m_ColorMaterial = $2; }
    | K_BLEND blend_factor blend_factor
        {
            Top().m_BlendSrc = Top().m_BlendSrcAlpha = ToValue($2);
            Top().m_BlendDst = Top().m_BlendDstAlpha = ToValue($3);
        }
    | K_BLEND blend_factor blend_factor ',' blend_factor blend_factor
        {
            Top().m_BlendSrc = ToValue($2);
            Top().m_BlendDst = ToValue($3);
            Top().m_BlendSrcAlpha = ToValue($5);
            Top().m_BlendDstAlpha = ToValue($6);
        }
    | K_BLEND K_FALSE
        {
            Top().m_BlendSrc = Top().m_BlendSrcAlpha = ParserValue(float(kBlendOne));
            Top().m_BlendDst = Top().m_BlendDstAlpha = ParserValue(float(kBlendZero));
        }
    | K_BLENDOP blend_op { Top().m_BlendOp = Top().m_BlendOpAlpha = ToValue($2); }
    | K_BLENDOP blend_op ',' blend_op
        {
            Top().m_BlendOp = ToValue($2);
            Top().m_BlendOpAlpha = ToValue($4);
        }
    | K_OFFSET float_or_name ',' float_or_name
        {
            Top().m_OffsetFactor = ToValue($2);
            Top().m_OffsetUnits = ToValue($4);
        }
    | K_GPUPROGRAMID T_NUMBER { Top().m_GpuProgramID = TruncateToInt($2); }
    | program_block
    ;

bind_block_start
    : %empty { S().bindBlock = ParserBindChannels(); }
    ;

binds
    : bind
    | binds bind
    ;

bind
    : K_BIND T_STRING ',' T_VERTEXCOMP
        {
            S().bindBlock.Bind(ParserSourceChannelFromName($2), $4, true, S().errors);
            PrismelFreeTempString($2);
        }
    ;

material_commands
    : %empty
    | material_commands material_command
    ;

material_command
    : K_DIFFUSE color_or_name { Top().m_Diffuse = ToColor($2); }
    | K_AMBIENT color_or_name { Top().m_Ambient = ToColor($2); }
    | K_SPECULAR color_or_name { Top().m_Specular = ToColor($2); }
    | K_EMISSION color_or_name { Top().m_Emission = ToColor($2); }
    | K_SHININESS float_or_name { Top().m_Shininess = ToValue($2); }
    ;

fog_commands
    : %empty
    | fog_commands fog_command
    ;

fog_command
    : K_COLOR color_or_name { Top().m_FogColor = ToColor($2); }
    | K_MODE fog_mode_value { Top().m_FogMode = ToValue($2); }
    | K_DENSITY float_or_name { Top().m_FogDensity = ToValue($2); }
    | K_RANGE float_or_name ',' float_or_name
        {
            Top().m_FogStart = ToValue($2);
            Top().m_FogEnd = ToValue($4);
        }
    ;

stencil_commands
    : %empty
    | stencil_commands stencil_command
    ;

stencil_command
    : K_REF float_or_name { Top().m_StencilRef = ToValue($2); }
    | K_READMASK float_or_name { Top().m_StencilReadMask = ToValue($2); }
    | K_WRITEMASK float_or_name { Top().m_StencilWriteMask = ToValue($2); }
    | K_COMP compare_value { Top().m_StencilComp = ToValue($2); }
    | K_COMPFRONT compare_value { Top().m_StencilCompFront = ToValue($2); }
    | K_COMPBACK compare_value { Top().m_StencilCompBack = ToValue($2); }
    | K_SPASS stencil_op_value { Top().m_StencilPass = ToValue($2); }
    | K_SFAIL stencil_op_value { Top().m_StencilFail = ToValue($2); }
    | K_SZFAIL stencil_op_value { Top().m_StencilZFail = ToValue($2); }
    | K_SPASSFRONT stencil_op_value { Top().m_StencilPassFront = ToValue($2); }
    | K_SFAILFRONT stencil_op_value { Top().m_StencilFailFront = ToValue($2); }
    | K_SZFAILFRONT stencil_op_value { Top().m_StencilZFailFront = ToValue($2); }
    | K_SPASSBACK stencil_op_value { Top().m_StencilPassBack = ToValue($2); }
    | K_SFAILBACK stencil_op_value { Top().m_StencilFailBack = ToValue($2); }
    | K_SZFAILBACK stencil_op_value { Top().m_StencilZFailBack = ToValue($2); }
    ;

/* Values: a literal, or a bracketed name whose property gives the value at render time. */

name_value
    : T_BRACKETNAME { $$ = PrismelValueToken{0.0f, PropertyID($1)}; }
    ;

float_or_name
    : T_NUMBER { $$ = Literal($1); }
    | name_value
    ;

on_off
    : K_TRUE { $$ = Literal(1.0f); }
    | K_FALSE { $$ = Literal(0.0f); }
    ;

on_off_name
    : on_off
    | name_value
    ;

compare_value
    : T_COMPARE { $$ = Literal(float($1)); }
    | name_value
    ;

cull_value
    : T_CULLMODE { $$ = Literal(float($1)); }
    | name_value
    ;

blend_factor
    : T_BLENDFACTOR { $$ = Literal(float($1)); }
    | name_value
    ;

blend_op
    : T_BLENDOPVALUE { $$ = Literal(float($1)); }
    | name_value
    ;

stencil_op_value
    : T_STENCILOP { $$ = Literal(float($1)); }
    | name_value
    ;

fog_mode_value
    : T_FOGMODE { $$ = Literal(float($1)); }
    | name_value
    ;

color_or_name
    : '(' float_or_name ',' float_or_name ',' float_or_name ',' float_or_name ')'
        { $$ = PrismelColorToken{{$2, $4, $6, $8}, -1}; }
    | '(' float_or_name ',' float_or_name ',' float_or_name ')'
        { $$ = PrismelColorToken{{$2, $4, $6, Literal(1.0f)}, -1}; }
    | T_BRACKETNAME
        { $$ = PrismelColorToken{{Literal(0), Literal(0), Literal(0), Literal(0)}, PropertyID($1)}; }
    ;

/* Fixed-function texture stages */

texture_stages
    : %empty
    | texture_stages texture_stage
    ;

texture_stage
    : texture_stage_head { S().stages.push_back(S().stage); }
    | texture_stage_head '{' stage_commands '}' { S().stages.push_back(S().stage); }
    ;

texture_stage_head
    : K_SETTEXTURE T_BRACKETNAME
        {
            S().stage = ParserTextureStage();
            S().stage.m_Texture = PropertyID($2);
        }
    ;

stage_commands
    : %empty
    | stage_commands stage_command
    ;

stage_command
    : K_CONSTANTCOLOR color_or_name
        {
            S().stage.m_ConstantColor = ToColor($2);
            S().stage.m_HasConstantColor = true;
        }
    | K_COMBINE combiner { S().stage.m_ColorCombiner = S().stage.m_AlphaCombiner = $2; }
    | K_COMBINE combiner ',' combiner
        {
            S().stage.m_ColorCombiner = $2;
            S().stage.m_AlphaCombiner = $4 | 0x00040004u;
        }
    | K_MATRIX T_BRACKETNAME { S().stage.m_Matrix = PropertyID($2); }
    ;

/* A combiner word: scale in bits 24-31, first source 16-23, operation 8-15, second source 0-7. */
combiner
    : combiner_expression combiner_scale { $$ = $1 | uint32_t($2) << 24; }
    ;

combiner_expression
    : combiner_source { $$ = Combiner($1, 0, 0); }
    | combiner_source combiner_operation combiner_source { $$ = Combiner($1, $2, $3); }
    | combiner_source '*' combiner_source { $$ = Combiner($1, 1, $3); }
    | combiner_source '*' combiner_source '+' combiner_source { $$ = Combiner($1, 160 + $3, $5); }
    | combiner_source '*' combiner_source '+' '-' combiner_source { $$ = Combiner($1, 192 + $3, $6); }
    | combiner_source '*' combiner_source '-' combiner_source { $$ = Combiner($1, 224 + $3, $5); }
    ;

combiner_operation
    : '+' { $$ = 2; }
    | '+' '-' { $$ = 3; }
    | '-' { $$ = 4; }
    | K_DOT3 { $$ = 6; }
    | K_DOT3RGBA { $$ = 7; }
    | K_LERP '(' T_COMBSRC ')' { $$ = 128 + $3; }
    ;

combiner_source
    : T_COMBSRC { $$ = $1; }
    | K_ONE '-' T_COMBSRC { $$ = $3 + 8; }
    ;

combiner_scale
    : %empty { $$ = 1; }
    | K_DOUBLE { $$ = 2; }
    | K_QUAD { $$ = 4; }
    ;

/* Program blocks: compiled programs as strings with the parameter tables they need. */

program_block
    : K_PROGRAM T_STRING '{' program_start subprograms '}' { FinishProgram($2); }
    ;

program_start
    : %empty { S().program = std::make_unique<ParserProgram>(); }
    ;

subprograms
    : %empty
    | subprograms subprogram
    ;

subprogram
    : K_SUBPROGRAM T_STRING '{'
        {
            const char* api = APIName(S().api);
            StartSubProgram(!api || std::strstr($2, api));
            PrismelFreeTempString($2);
        }
      subprogram_items '}' { FinishSubProgram(); }
    | K_SUBPROGRAM '{' { StartSubProgram(true); } subprogram_items '}' { FinishSubProgram(); }
    ;

subprogram_items
    : %empty
    | subprogram_items subprogram_item
    ;

subprogram_item
    : T_STRING
        {
            std::string source = Take($1);
            if (S().subProgram)
                S().subProgram->m_Source = std::move(source);
        }
    | K_BIND T_STRING T_VERTEXCOMP
        {
            if (S().subProgram)
                S().subProgram->m_Channels.Bind(ParserSourceChannelFromName($2), $3, false, S().errors);
            PrismelFreeTempString($2);
        }
    | K_FLOAT T_NUMBER T_BRACKETNAME { AddValueParam($3, kParserValueFloat, $2, 1); }
    | K_VECTOR T_NUMBER T_BRACKETNAME { AddValueParam($3, kParserValueFloat, $2, 4); }
    | K_VECTOR T_NUMBER T_BRACKETNAME T_NUMBER { AddValueParam($3, kParserValueFloat, $2, TruncateToInt($4)); }
    | K_SCALARINT T_NUMBER T_BRACKETNAME { AddValueParam($3, kParserValueInt, $2, 1); }
    | K_VECTORINT T_NUMBER T_BRACKETNAME T_NUMBER { AddValueParam($3, kParserValueInt, $2, TruncateToInt($4)); }
    | K_SCALARBOOL T_NUMBER T_BRACKETNAME { AddValueParam($3, kParserValueBool, $2, 1); }
    | K_VECTORBOOL T_NUMBER T_BRACKETNAME T_NUMBER { AddValueParam($3, kParserValueBool, $2, TruncateToInt($4)); }
    | K_MATRIX T_NUMBER T_BRACKETNAME { AddMatrixParam($3, $2, 4); }
    | K_MATRIX T_NUMBER T_BRACKETNAME T_NUMBER { AddMatrixParam($3, $2, TruncateToInt($4)); }
    | K_SETTEXTURE T_NUMBER T_BRACKETNAME T_TEXDIM T_NUMBER
        { AddTextureParam($3, TruncateToInt($2), TruncateToInt($5), $4); }
    | K_SETTEXTURE T_NUMBER T_BRACKETNAME T_TEXDIM
        { AddTextureParam($3, TruncateToInt($2), TruncateToInt($2), $4); }
    | K_SETTEXTURE T_BRACKETNAME T_TEXDIM
        {
            const int index = NextTextureIndex();
            AddTextureParam($2, index, index, $3);
        }
    | K_KEYWORDS '{' keywords_start keyword_names '}'
        {
            if (S().subProgram)
                S().subProgram->m_Keywords = S().keywordBlock;
        }
    | K_CONSTBUFFER T_STRING T_NUMBER
        {
            std::string name = Take($2);
            if (S().subProgram)
            {
                ParserConstantBuffer buffer;
                buffer.m_Name = std::move(name);
                buffer.m_Size = TruncateToInt($3);
                S().subProgram->m_ConstantBuffers.push_back(std::move(buffer));
            }
        }
    | K_BINDCB T_STRING T_NUMBER
        {
            std::string name = Take($2);
            if (S().subProgram)
                S().subProgram->m_ConstantBufferBindings.push_back(
                    ParserConstantBufferBinding{std::move(name), TruncateToInt($3)});
        }
    | K_SETBUFFER T_NUMBER T_BRACKETNAME
        {
            std::string name = Take($3);
            if (S().subProgram)
                S().subProgram->m_BufferParams.push_back(ParserBufferParam{std::move(name), TruncateToInt($2)});
        }
    ;

keywords_start
    : %empty { S().keywordBlock.Reset(); }
    ;

keyword_names
    : %empty
    | keyword_names T_STRING
        {
            if (S().subProgram)
                S().keywordBlock.Enable(ShaderKeyword::Create($2));
            PrismelFreeTempString($2);
        }
    ;

%%
