#pragma once
// Meshes of the device tests: vertices of a position and a colour, interleaved in stream 0.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VBO.h"

struct MeshVertex
{
    float position[3];
    uint32_t color;
};

// Position and colour interleaved in stream 0.
inline VertexBufferData MeshData(const std::vector<MeshVertex>& vertices)
{
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 1};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    data.streams[0].stride = sizeof(MeshVertex);
    data.buffer = reinterpret_cast<const uint8_t*>(vertices.data());
    data.bufferSize = int(vertices.size() * sizeof(MeshVertex));
    data.vertexCount = int(vertices.size());
    return data;
}

// The left half of the target, x in [-1, 0], as four corners (bottom-left, bottom-right,
// top-right, top-left).
inline std::vector<MeshVertex> LeftHalf(uint32_t color)
{
    return {{{-1, -1, 0}, color}, {{0, -1, 0}, color}, {{0, 1, 0}, color}, {{-1, 1, 0}, color}};
}

inline ChannelAssigns PositionAndColor()
{
    ChannelAssigns assigns;
    assigns.Bind(kShaderChannelVertex, kVertexCompVertex);
    assigns.Bind(kShaderChannelColor, kVertexCompColor);
    return assigns;
}
