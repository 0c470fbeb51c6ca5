#pragma once
// Vertex attribute binding shared by the OpenGL ES 2.0 buffers: fixed locations (position 0,
// colour 1, normal 2, texture coordinate n at 3 + n) and one process-wide record of the arrays
// that are enabled, so unchanged arrays are not enabled again.
#include <cstdint>

#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/VBO.h"

class ChannelAssigns;
class GfxDevice;

// Per source channel: address (client memory) or byte offset (bound buffer), stride,
// component count and GL type (0: no valid type).
struct VertexChannelsGLES2
{
    const void* address[kVertexChannelCount] = {};
    int stride[kVertexChannelCount] = {};
    int components[kVertexChannelCount] = {};
    GLenum type[kVertexChannelCount] = {};
};

// Enables and points the arrays the assigns want, disables the others that were enabled, and
// feeds texture-coordinate generation from position or normal. `missing`: channels the shader
// reads that the geometry lacks.
void BindVertexAttribsGLES2(GfxDevice& device, const ChannelAssigns& assigns, const VertexChannelsGLES2& channels,
                            uint32_t missing);
// Disables every array the record holds (locations below the attribute limit) and clears it.
void ResetVertexAttribsGLES2();
// Clears the record without GL calls, after code that disabled the arrays itself.
void ForgetVertexAttribsGLES2();
// GL mode of a topology (Quads draw as triangles after expansion).
GLenum GetTopologyModeGLES(int topology);
