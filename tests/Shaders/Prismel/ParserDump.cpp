/*
 * Turns a parsed shader tree and its error list into plain text that tests can compare or search.
 * DumpParserShader writes the header and the properties, then walks the subshaders; each pass goes
 * through DumpPass, which calls StateFields for its render state and DumpSubProgram for its
 * programs. These helpers build on the small formatters for numbers, property names, tags and
 * channels. Optional parts left at their defaults are mostly omitted, so the text stays short and
 * shows what the shader source set. Nothing is kept between calls, and the tree is only read.
 */
#include "ParserDump.h"

#include <cstdio>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"

using namespace Prismel;

namespace
{
// %g keeps six significant digits and drops trailing zeros: 1.0 prints as 1 and 0.5 as 0.5. Two
// values that differ only beyond the sixth digit give the same text.
std::string Number(float value)
{
    char text[32];
    snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

// An id of -1 means no property; DumpParserValue, DumpParserColor and the stage matrix test for it
// before calling.
std::string Property(int32_t id)
{
    return "[" + std::string(FastPropertyName::GetName(id)) + "]";
}

// Padded to eight digits so that combiners line up: 255 prints as 0x000000FF, ten characters plus
// the terminator.
std::string Hex(uint32_t value)
{
    char text[16];
    snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

// Both the number and the property must match, so a reference to a property differs from a literal
// holding the same number. NaN never equals itself, so a NaN field is always seen as changed.
bool Same(const ParserValue& a, const ParserValue& b)
{
    return a.m_Value == b.m_Value && a.m_Property == b.m_Property;
}

bool Same(const ParserColor& a, const ParserColor& b)
{
    for (int i = 0; i < 4; ++i)
        if (!Same(a.m_Components[i], b.m_Components[i]))
            return false;
    return a.m_Property == b.m_Property;
}

std::string Tags(const ParserTagMap& tags)
{
    std::string text = "{";
    for (const auto& tag : tags)
    {
        // The text starts as a lone brace, so a length above one means a tag has already been
        // written and a comma is due.
        if (text.size() > 1)
            text += ",";
        text += std::string(GetShaderTagName(tag.first)) + "=" + GetShaderTagName(tag.second);
    }
    return text + "}";
}

// Lists source>target for each target whose bit is set, then both masks in hex. With target mask
// 5, sources 0 and 3 and source mask 9 the result is {0>0,3>2 t=5 s=9}. Sources of targets outside
// the mask are not shown.
std::string Channels(const ParserBindChannels& channels)
{
    std::string text = "{";
    for (int target = 0; target < kVertexCompCount; ++target)
        if (channels.m_TargetMask & (1u << target))
        {
            if (text.size() > 1)
                text += ",";
            text += std::to_string(channels.m_Source[target]) + ">" + std::to_string(target);
        }
    // The format also supplies the closing brace. Two full 32-bit masks take 23 characters plus
    // the terminator, so the buffer has room to spare.
    char masks[40];
    snprintf(masks, sizeof(masks), " t=%X s=%X}", channels.m_TargetMask, channels.m_SourceMask);
    return text + masks;
}

// Writes a field only when it differs from a default-constructed state, in the fixed order of the
// list below. Reordering the list or renaming a label changes the text that tests compare with. A
// state field missing from the list never shows up in a dump.
std::string StateFields(const ParserStateValues& state)
{
    // The defaults come from the constructor itself, so a changed default needs no second edit
    // here.
    const ParserStateValues fresh;
    std::string text;
// The label must be a string literal, because it is joined to its neighbours at compile time. The
// macros use the local names state, fresh and text, and are undefined again after the list.
#define VALUE_FIELD(field, label)                                                                            \
    if (!Same(state.field, fresh.field))                                                                     \
        text += " " label "=" + DumpParserValue(state.field);
#define COLOR_FIELD(field, label)                                                                            \
    if (!Same(state.field, fresh.field))                                                                     \
        text += " " label "=" + DumpParserColor(state.field);
// For flags, enums and integers compared directly; the cast to int makes a flag print as 0 or 1.
#define PLAIN_FIELD(field, label)                                                                            \
    if (state.field != fresh.field)                                                                          \
        text += " " label "=" + std::to_string(int(state.field));
    VALUE_FIELD(m_ZTest, "ztest")
    VALUE_FIELD(m_ZWrite, "zwrite")
    VALUE_FIELD(m_AlphaTestFunc, "atest")
    VALUE_FIELD(m_AlphaTestRef, "aref")
    VALUE_FIELD(m_Shininess, "shininess")
    VALUE_FIELD(m_Cull, "cull")
    VALUE_FIELD(m_OffsetFactor, "ofactor")
    VALUE_FIELD(m_OffsetUnits, "ounits")
    PLAIN_FIELD(m_Lighting, "lighting")
    VALUE_FIELD(m_AlphaToMask, "a2m")
    VALUE_FIELD(m_BlendSrc, "src")
    VALUE_FIELD(m_BlendDst, "dst")
    VALUE_FIELD(m_BlendSrcAlpha, "srca")
    VALUE_FIELD(m_BlendDstAlpha, "dsta")
    VALUE_FIELD(m_BlendOp, "op")
    VALUE_FIELD(m_BlendOpAlpha, "opa")
    VALUE_FIELD(m_ColorMask, "cmask")
    COLOR_FIELD(m_Color, "color")
    COLOR_FIELD(m_Diffuse, "diffuse")
    COLOR_FIELD(m_Ambient, "ambient")
    COLOR_FIELD(m_Specular, "specular")
    COLOR_FIELD(m_Emission, "emission")
    PLAIN_FIELD(m_SeparateSpecular, "sepspec")
    VALUE_FIELD(m_StencilPass, "spass")
    VALUE_FIELD(m_StencilFail, "sfail")
    VALUE_FIELD(m_StencilZFail, "szfail")
    VALUE_FIELD(m_StencilComp, "scomp")
    VALUE_FIELD(m_StencilPassFront, "spassf")
    VALUE_FIELD(m_StencilFailFront, "sfailf")
    VALUE_FIELD(m_StencilZFailFront, "szfailf")
    VALUE_FIELD(m_StencilCompFront, "scompf")
    VALUE_FIELD(m_StencilPassBack, "spassb")
    VALUE_FIELD(m_StencilFailBack, "sfailb")
    VALUE_FIELD(m_StencilZFailBack, "szfailb")
    VALUE_FIELD(m_StencilCompBack, "scompb")
    VALUE_FIELD(m_StencilReadMask, "srmask")
    VALUE_FIELD(m_StencilWriteMask, "swmask")
    VALUE_FIELD(m_StencilRef, "sref")
    VALUE_FIELD(m_FogStart, "fogstart")
    VALUE_FIELD(m_FogEnd, "fogend")
    VALUE_FIELD(m_FogDensity, "fogdensity")
    COLOR_FIELD(m_FogColor, "fogcolor")
    VALUE_FIELD(m_FogMode, "fogmode")
    PLAIN_FIELD(m_GpuProgramID, "gpuid")
    PLAIN_FIELD(m_ColorMaterial, "colormat")
#undef VALUE_FIELD
#undef COLOR_FIELD
#undef PLAIN_FIELD
    if (state.m_Channels.m_TargetMask || state.m_Channels.m_SourceMask)
        text += " channels=" + Channels(state.m_Channels);
    return text;
}

// The source goes in unescaped, so its line breaks appear in the dump as they are. Everything
// after it follows on the same line in a fixed order, and empty lists add nothing.
void DumpSubProgram(const ParserSubProgram& sub, std::string& out)
{
    out += "   Sub \"" + sub.m_Source + "\"";
    if (sub.m_Keywords.m_Bits[0] || sub.m_Keywords.m_Bits[1])
    {
        out += " keywords={";
        bool first = true;
        // Keywords appear as their indices, not names, in rising order: indices 3 and 40 give
        // {3,40}.
        for (int i = 0; i < 64; ++i)
            if (sub.m_Keywords.IsEnabled(i))
            {
                out += (first ? "" : ",") + std::to_string(i);
                first = false;
            }
        out += "}";
    }
    if (sub.m_Channels.m_TargetMask || sub.m_Channels.m_SourceMask)
        out += " channels=" + Channels(sub.m_Channels);
    // Shared by the subprogram's loose parameters and by those inside constant buffers, so both
    // read the same. It appends to the caller's string through the captured reference.
    auto values = [&](const std::vector<ParserValueParam>& params)
    {
        for (const ParserValueParam& p : params)
            out += " value(" + p.m_Name + "," + std::to_string(p.m_Type) + "," + std::to_string(p.m_Index) +
                   "," + std::to_string(p.m_Count) + ")";
    };
    auto matrices = [&](const std::vector<ParserMatrixParam>& params)
    {
        for (const ParserMatrixParam& p : params)
            out += " matrix(" + p.m_Name + "," + std::to_string(p.m_Index) + "," +
                   std::to_string(p.m_RowCount) + ")";
    };
    values(sub.m_ValueParams);
    matrices(sub.m_MatrixParams);
    for (const ParserTextureParam& p : sub.m_TextureParams)
        out += " texture(" + p.m_Name + "," + std::to_string(p.m_Index) + "," +
               std::to_string(p.m_SamplerIndex) + "," + std::to_string(p.m_Dimension) + ")";
    for (const ParserBufferParam& p : sub.m_BufferParams)
        out += " buffer(" + p.m_Name + "," + std::to_string(p.m_Index) + ")";
    for (const ParserConstantBuffer& cb : sub.m_ConstantBuffers)
    {
        // Left open after the colon so that the buffer's own parameters land inside the
        // parentheses, which tells them apart from loose ones.
        out += " cb(" + cb.m_Name + "," + std::to_string(cb.m_Size) + ":";
        values(cb.m_ValueParams);
        matrices(cb.m_MatrixParams);
        out += ")";
    }
    for (const ParserConstantBufferBinding& b : sub.m_ConstantBufferBindings)
        out += " cbbind(" + b.m_Name + "," + std::to_string(b.m_BindIndex) + ")";
    out += "\n";
}

// The type field alone decides which class the base reference is cast to. The casts are unchecked,
// so the field must agree with the object's real class.
void DumpPass(const ParserBasePass& base, std::string& out)
{
    // A use pass contributes just its name, which the base class already holds, so no cast is
    // needed.
    if (base.m_Type == kPassUse)
    {
        out += " UsePass \"" + base.m_Name + "\"\n";
        return;
    }
    if (base.m_Type == kPassGrab)
    {
        // Tags are written even when there are none, giving {}, unlike an ordinary pass, which
        // leaves them out.
        const auto& grab = static_cast<const ParserGrabPass&>(base);
        out += " GrabPass \"" + grab.m_Name + "\" tex=\"" + grab.m_TextureName +
               "\" tags=" + Tags(grab.m_Tags) + "\n";
        return;
    }
    // Every remaining type is treated as an ordinary pass. The pass is handed to StateFields as
    // its own state values.
    const auto& pass = static_cast<const ParserPass&>(base);
    out += " Pass \"" + pass.m_Name + "\"" + StateFields(pass);
    if (!pass.m_Tags.empty())
        out += " tags=" + Tags(pass.m_Tags);
    if (pass.m_LOD)
        out += " lod=" + std::to_string(pass.m_LOD);
    out += "\n";
    for (const ParserTextureStage& stage : pass.m_Stages)
    {
        out += "  Stage tex=" + Property(stage.m_Texture);
        if (stage.m_Matrix != -1)
            out += " matrix=" + Property(stage.m_Matrix);
        out += " color=" + Hex(stage.m_ColorCombiner) + " alpha=" + Hex(stage.m_AlphaCombiner);
        // The flag decides, not the color, so a constant that was set to zero can still be told
        // from one never set.
        if (stage.m_HasConstantColor)
            out += " const=" + DumpParserColor(stage.m_ConstantColor);
        out += "\n";
    }
    // Empty slots are skipped but the slot number is printed, so a gap between programs stays
    // visible.
    for (int slot = 0; slot < kParserProgramSlots; ++slot)
        if (pass.m_Programs[slot])
        {
            out += "  Program " + std::to_string(slot) + "\n";
            for (const auto& sub : pass.m_Programs[slot]->m_SubPrograms)
                DumpSubProgram(*sub, out);
        }
}

// Indexed by the property's type number, so the order must follow those numbers, and the range
// check in DumpParserShader must match the table's length.
const char* const kPropertyTypes[] = {"Color", "Vector", "Float", "Range", "Texture"};
} // namespace

// A literal prints as its number. A property prints as its bracketed name, followed by ! and the
// number if that is not zero: [_ZT] or [_ZT]!4.
std::string DumpParserValue(const ParserValue& value)
{
    return value.m_Property != -1
               ? Property(value.m_Property) + (value.m_Value ? "!" + Number(value.m_Value) : "")
               : Number(value.m_Value);
}

// A property for the whole color hides the four components. Otherwise each component is written on
// its own and may itself name a property, as in (1,0,[_A],1).
std::string DumpParserColor(const ParserColor& color)
{
    if (color.m_Property != -1)
        return Property(color.m_Property);
    std::string text = "(";
    for (int i = 0; i < 4; ++i)
        text += (i ? "," : "") + DumpParserValue(color.m_Components[i]);
    return text + ")";
}

std::string DumpParserShader(const ParserShader& shader)
{
    std::string out = "Shader \"" + shader.m_Name + "\"";
    if (!shader.m_Fallback.empty())
        out += " fallback=\"" + shader.m_Fallback + "\"";
    if (shader.m_FallbackOff)
        out += " fallbackoff";
    if (!shader.m_CustomEditor.empty())
        out += " editor=\"" + shader.m_CustomEditor + "\"";
    for (const auto& dependency : shader.m_Dependencies)
        out += " dep(\"" + dependency.first + "\"=\"" + dependency.second + "\")";
    out += "\n";
    for (const ParserProperty& p : shader.m_Properties)
    {
        out += "Property " + p.m_Name + " \"" + p.m_Description + "\" ";
        // A type outside the table prints as ? instead of reading past its end.
        out += (p.m_Type >= 0 && p.m_Type < 5) ? kPropertyTypes[p.m_Type] : "?";
        out += " (" + Number(p.m_DefaultValue[0]) + "," + Number(p.m_DefaultValue[1]) + "," +
               Number(p.m_DefaultValue[2]) + "," + Number(p.m_DefaultValue[3]) + ")";
        for (const std::string& attribute : p.m_Attributes)
            out += " [" + attribute + "]";
        if (p.m_Flags)
            out += " flags=" + std::to_string(p.m_Flags);
        // A dimension set on a property that is not a texture is shown too, so a stray one does
        // not go unnoticed.
        if (p.m_Type == kParserPropTexture || p.m_TextureDimension != kTexDimAny)
            out += " tex=\"" + p.m_DefaultTexture + "\" dim=" + std::to_string(p.m_TextureDimension);
        if (p.m_TexGen)
            out += " texgen=" + std::to_string(p.m_TexGen);
        if (!p.m_TextureMatrix.empty())
            out += " matrix=" + p.m_TextureMatrix;
        out += "\n";
    }
    for (const auto& sub : shader.m_SubShaders)
    {
        out += "SubShader";
        if (sub->m_LOD)
            out += " lod=" + std::to_string(sub->m_LOD);
        if (!sub->m_Tags.empty())
            out += " tags=" + Tags(sub->m_Tags);
        out += "\n";
        for (const auto& pass : sub->m_Passes)
            DumpPass(*pass, out);
    }
    return out;
}

// One line per entry, with W for a warning or E for an error joined to the line number, as in E12
// followed by the message. An empty list gives an empty string.
std::string DumpShaderErrors(const ShaderErrors& errors)
{
    std::string out;
    for (const auto& error : errors.GetErrors())
        out += (error.warning ? "W" : "E") + std::to_string(error.line) + " " + error.message + "\n";
    return out;
}
