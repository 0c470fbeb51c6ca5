/*
 * Carries out the operations on parse tree records that need more than storing a field: recording
 * vertex channel bindings, sorting property attributes and turning a finished state block into a
 * pass. Bindings live in a table of sources by target, with two bit masks updated beside it. Fog
 * defaults are tied to global properties when a block of state values is constructed.
 */
#include "Runtime/Shaders/Prismel/PrismelParseTree.h"

#include <cstring>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/StringHelpers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderErrors.h"

namespace Prismel
{
namespace
{
int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Generic attributes take any source. Position, normal and color fit only their own target, while
// both texture coordinates and the tangent fit any texture coordinate target: tangent to TexCoord3
// passes, normal to Vertex does not.
bool IsValidBinding(int source, int target)
{
    if (target == kVertexCompNone)
        return true;
    if (target >= kVertexCompAttrib0 && target <= kVertexCompAttrib15)
        return true;
    if ((source == kSourceVertex && target == kVertexCompVertex) ||
        (source == kSourceNormal && target == kVertexCompNormal) ||
        (source == kSourceColor && target == kVertexCompColor))
        return true;
    return (source == kSourceTexCoord || source == kSourceTexCoord1 || source == kSourceTangent) &&
           target >= kVertexCompTexCoord && target <= kVertexCompTexCoord7;
}
} // namespace

void ParserBindChannels::Bind(int source, int target, bool validate, ShaderErrors* errors)
{
    // Checked even without validation, because the target indexes the table and sets the shift
    // below.
    if (target < 0 || target >= kVertexCompCount)
        return;
    if (validate && !IsValidBinding(source, target))
    {
        if (errors)
            errors->Add(FormatString("Invalid channel binding (%d to %d)", source, target).c_str(), 0, false,
                        false);
        return;
    }
    if (target != kVertexCompNone)
    {
        m_Source[target] = source;
        m_TargetMask |= 1u << target;
    }
    if (source >= 0 && source <= 31)
        m_SourceMask |= 1u << source;
}

// The other set wins where both bind a target; targets it leaves at -1 keep their present source.
void ParserBindChannels::Merge(const ParserBindChannels& other)
{
    for (int target = 0; target < kVertexCompCount; ++target)
    {
        const int source = other.m_Source[target];
        if (source == -1)
            continue;
        if (target != kVertexCompNone)
        {
            m_Source[target] = source;
            m_TargetMask |= 1u << target;
        }
        if (source <= 31)
            m_SourceMask |= 1u << source;
    }
}

int ParserSourceChannelFromName(const char* name)
{
    // The position in this table is the returned channel, so the order must follow
    // ParserSourceChannel: "TANGENT" gives 5. Case is ignored.
    static const char* const kNames[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
    for (int source = 0; source < int(sizeof(kNames) / sizeof(kNames[0])); ++source)
        if (StrICmp(name, kNames[source]) == 0)
            return source;
    return kSourceNone;
}

ParserStateValues::ParserStateValues()
{
    m_FogStart.m_Property = PropertyID("vantu_FogStart");
    m_FogEnd.m_Property = PropertyID("vantu_FogEnd");
    m_FogDensity.m_Property = PropertyID("vantu_FogDensity");
    m_FogColor.m_Property = PropertyID("vantu_FogColor");
}

void ParserProperty::AddAttribute(const std::string& attribute)
{
    if (StrICmp(attribute.c_str(), "HideInInspector") == 0)
        m_Flags |= kParserPropHideInInspector;
    else if (StrICmp(attribute.c_str(), "PerRendererData") == 0)
        m_Flags |= kParserPropPerRendererData;
    else
        m_Attributes.push_back(attribute);
}

// The state values are copied, so the block stays intact, while stages and programs are moved.
ParserPass::ParserPass(const ParserShaderState& state, std::vector<ParserTextureStage> stages,
                       std::unique_ptr<ParserProgram> (&programs)[kParserProgramSlots])
    : ParserBasePass(kPassNormal), ParserStateValues(state), m_Tags(state.m_Tags), m_LOD(state.m_LOD),
      m_Stages(std::move(stages))
{
    // The name belongs to the base class, so it cannot be set in the initialiser list.
    m_Name = state.m_Name;
    for (int slot = 0; slot < kParserProgramSlots; ++slot)
        m_Programs[slot] = std::move(programs[slot]);
}
} // namespace Prismel
