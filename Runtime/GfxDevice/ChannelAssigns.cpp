/*
 * Keeps the table of which shader channel feeds each vertex input, with bit masks of the targets
 * and sources and a flag for bindings that all follow the natural pairing. Bind updates these
 * incrementally, while Unbind clears one target and recomputes the flag from the table.
 */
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
        // The third texture coordinate input is naturally fed by tangents, so that pairing does
        // not count as a remap.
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
    // Makes matching ignore case. The cast is needed because toupper is undefined for negative
    // char values.
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    static const char* const kNames[kShaderChannelCount] = {"VERTEX",   "NORMAL",    "COLOR",
                                                            "TEXCOORD", "TEXCOORD1", "TANGENT"};
    for (int i = 0; i < kShaderChannelCount; ++i)
        if (upper == kNames[i])
            return i;
    return -1;
}

ChannelAssigns::ChannelAssigns() : targetMask(0), sourceMask(0), directlyWired(true)
{
    std::memset(channels, -1, sizeof(channels));
}

void ChannelAssigns::Bind(ShaderChannel source, VertexComponent target)
{
    if (target != kVertexCompNone)
    {
        channels[target] = int8_t(source);
        targetMask |= 1u << target;
    }
    sourceMask |= 1u << source;
    // One remapped input turns the flag false, and later natural bindings leave it so; only
    // RecalculateIsDirectlyWired can restore it.
    if (directlyWired)
        directlyWired = NaturalSource(target) == source;
}

void ChannelAssigns::Unbind(VertexComponent target)
{
    targetMask &= ~(1u << target);
    channels[target] = -1;
    RecalculateIsDirectlyWired();
}

void ChannelAssigns::RecalculateIsDirectlyWired()
{
    directlyWired = true;
    // Unbound targets are skipped, so an empty table counts as directly wired, as after
    // construction.
    for (int target = 0; target < kVertexCompCount; ++target)
        if (channels[target] != -1 && channels[target] != NaturalSource(target))
            directlyWired = false;
}

bool ChannelAssigns::operator==(const ChannelAssigns& other) const
{
    return targetMask == other.targetMask && sourceMask == other.sourceMask &&
           std::memcmp(channels, other.channels, sizeof(channels)) == 0;
}
