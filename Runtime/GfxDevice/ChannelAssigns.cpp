#include "Runtime/GfxDevice/ChannelAssigns.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{
// The channel that feeds an input without remapping, or -1 when none does.
int NaturalSource(int target)
{
    switch (target)
    {
    case kVertexCompVertex:
        return kShaderChannelVertex;
    case kVertexCompNormal:
        return kShaderChannelNormal;
    case kVertexCompColor:
        return kShaderChannelColor;
    case kVertexCompTexCoord0:
        return kShaderChannelTexCoord0;
    case kVertexCompTexCoord0 + 1:
        return kShaderChannelTexCoord1;
    case kVertexCompTexCoord0 + 2:
        return kShaderChannelTangent;
    default:
        return -1;
    }
}
} // namespace

int ShaderChannelFromName(const char* name)
{
    if (!name)
        return -1;
    std::string upper(name);
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    static const char* const kNames[kShaderChannelCount] = {"VERTEX",   "NORMAL",    "COLOR",
                                                            "TEXCOORD", "TEXCOORD1", "TANGENT"};
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (upper == kNames[i])
            return i;
    return -1;
}

ChannelAssigns::ChannelAssigns() : m_TargetMap(0), m_SourceMap(0), m_DirectlyWired(true)
{
    std::memset(m_Channels, -1, sizeof(m_Channels));
}

void ChannelAssigns::Bind(ShaderChannel source, VertexComponent target)
{
    if (target != kVertexCompNone)
    {
        m_Channels[target] = int8_t(source);
        m_TargetMap |= 1u << target;
    }
    m_SourceMap |= 1u << source;
    if (m_DirectlyWired)
        m_DirectlyWired = NaturalSource(target) == source;
}

void ChannelAssigns::Unbind(VertexComponent target)
{
    m_TargetMap &= ~(1u << target);
    m_Channels[target] = -1;
    RecalculateIsDirectlyWired();
}

void ChannelAssigns::RecalculateIsDirectlyWired()
{
    m_DirectlyWired = true;
    for (int target = 0; target < kVertexCompCount; ++target)
        if (m_Channels[target] != -1 && m_Channels[target] != NaturalSource(target))
            m_DirectlyWired = false;
}

bool ChannelAssigns::operator==(const ChannelAssigns& other) const
{
    return m_TargetMap == other.m_TargetMap && m_SourceMap == other.m_SourceMap &&
           std::memcmp(m_Channels, other.m_Channels, sizeof(m_Channels)) == 0;
}
