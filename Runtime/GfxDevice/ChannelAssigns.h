#pragma once
// Which source channel of a mesh feeds each input a shader declares.
#include <cstdint>

// The source streams of a mesh.
enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTangent = 5,
    kShaderChannelCount = 6,
};

// The inputs a shader declares.
enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4,
    kVertexCompTexCoord0 = 5, // .. 12 for coordinates 0-7
    kVertexCompAttrib0 = 13,  // .. 28 for generic attributes 0-15
    kVertexCompCount = 29,
};

// 0-5 for "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT" in any case; -1 else.
int ShaderChannelFromName(const char* name);

class ChannelAssigns
{
  public:
    ChannelAssigns();
    void Bind(ShaderChannel source, VertexComponent target);
    void Unbind(VertexComponent target);
    void RecalculateIsDirectlyWired();
    bool operator==(const ChannelAssigns& other) const;

    uint32_t GetTargetMap() const { return targetMask; }
    uint32_t GetSourceMap() const { return sourceMask; }
    ShaderChannel GetSourceForTarget(VertexComponent target) const { return ShaderChannel(channels[target]); }
    bool IsDirectlyWired() const { return directlyWired; }

  private:
    uint32_t targetMask;               // bit per VertexComponent in use
    uint32_t sourceMask;               // bit per ShaderChannel in use
    int8_t channels[kVertexCompCount]; // per input, the channel or -1
    bool directlyWired;
};
