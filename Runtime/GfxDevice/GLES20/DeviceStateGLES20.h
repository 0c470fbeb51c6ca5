#pragma once
// The state block of the OpenGL ES devices: a shadow copy of every GL value the device touches
// (so that no GL call is made when a value would not change), the inputs of the fixed-function
// key, the render-state objects made once per description, and the immediate-mode data. The
// 2.0 device holds one; the 3.0 device holds the larger block of its own, which begins with it.
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GLES/GLESIncludes.h"
#include "Runtime/GfxDevice/GLES/GLSLUtilitiesGLES.h"

class GpuProgram;
class GpuProgramParameters;
class DynamicVBO;

// Orders descriptions by their bytes: every field takes part, in field order.
template <class T> struct DescriptionLess
{
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

struct DeviceDepthStateGLES : DeviceDepthState
{
    GLenum depthFunc = GL_ALWAYS;
};

struct DeviceStencilStateGLES : DeviceStencilState
{
    GLenum stencilFuncFront, stencilFailOpFront, stencilZFailOpFront, stencilPassOpFront;
    GLenum stencilFuncBack, stencilFailOpBack, stencilZFailOpBack, stencilPassOpBack;
};

struct TextureUnitStateGLES
{
    Matrix4x4f matrix;
    float envColor[4];
    float unusedBias = 1000000.0f; // the 3.0 device keeps the unit's mip bias here
    int textureName;
    int colorCombiner;
    int alphaCombiner;
    TextureDimension dimension;
    int texGen;
    bool identityMatrix;
    bool projectedMatrix;
    bool texGenUsesPosition;
    bool texGenUsesNormal;

    void Reset();
};
// Stores the mode and the two flags derived from it.
void SetTexGen(TextureUnitStateGLES& unit, int mode);

struct ImmediateVertexGLES
{
    float position[3];
    float normal[3];
    uint32_t color; // red in the lowest byte
    float texCoords[16][3];
};
static_assert(sizeof(ImmediateVertexGLES) == 220, "the immediate vertex stride is 220 bytes");

struct DeviceStateGLES20
{
    DeviceStateGLES20() = default;
    // The block holds GL names and the device's buffers: it is never copied.
    DeviceStateGLES20(const DeviceStateGLES20&) = delete;
    DeviceStateGLES20& operator=(const DeviceStateGLES20&) = delete;

    // Transform; the view matrix lives in the built-in vantu_MatrixV. transformDirty: bit 0 world,
    // bit 1 view, bit 2 projection changed.
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    uint32_t transformDirty = 7;
    // The uniform blocks of programs that declare built-in matrices in one (none under 2.0).
    ConstantBuffersGLES constantBuffers;
    TextureUnitStateGLES textureUnits[16];
    int activeTextureUnits = 0; // units in use by the current draw
    // Stages of the texture combiners last set: the fixed-function program samples only these.
    // Units the device binds for its own work (surface creation, uploads, mip making) raise
    // activeTextureUnits but have no combiner, and must not become stages of the next draw.
    int combinerStageCount = 0;
    GpuProgram* activeProgram = nullptr;
    const GpuProgramParameters* activeParams = nullptr;
    std::vector<uint8_t> paramBuffer;             // a copy of the values handed in with the program
    int lightTypes[8] = {1, 1, 1, 1, 1, 1, 1, 1}; // only the first four are used; 1 = directional
    int lightCount = 0;
    float alphaRef = -1.0f;
    uint8_t colorMaterialMode = 255;
    bool lightingEnabled = false;
    bool separateSpecular = false;
    bool hasVertexColors = true;
    uint8_t alphaFunc = 255;
    // The topology of the next draw, which the fixed-function key reads (5 = points).
    int primitiveType = kPrimitiveTriangles;
    GLuint helperFramebuffers[2] = {0, 0}; // read-backs, resolves and grabs; made on first use

    int blendEnabled = -1;
    GLenum blendFactors[4] = {};
    GLenum blendEquations[2] = {};
    int cullMode = -1;
    bool windingFlip = false;
    bool frontFaceFlip = false;
    int normalization = -1;
    int scissorEnabled = -1;
    float diffuse[4], ambient[4], specular[4], emissive[4], sceneAmbient[4];
    float shininess = -1.0f;
    float polygonOffset[2] = {-1000.0f, -1000.0f}; // slope factor, units
    int colorMask = -1;
    float currentColor[4] = {1, 1, 1, 1};
    int activeTextureUnit = -1;
    uint32_t texGenPositionMask = 0;
    uint32_t texGenNormalMask = 0;
    DynamicVBO* dynamicVBO = nullptr;
    int viewport[4] = {0, 0, 0, 0};
    int scissorRect[4] = {0, 0, 0, 0};

    std::map<GfxBlendState, DeviceBlendState, DescriptionLess<GfxBlendState>> blendStates;
    std::map<GfxDepthState, DeviceDepthStateGLES, DescriptionLess<GfxDepthState>> depthStates;
    std::map<GfxStencilState, DeviceStencilStateGLES, DescriptionLess<GfxStencilState>> stencilStates;
    std::map<GfxRasterState, DeviceRasterState, DescriptionLess<GfxRasterState>> rasterStates;
    const DeviceBlendState* currentBlendState = nullptr;
    const DeviceDepthStateGLES* currentDepthState = nullptr;
    const DeviceStencilState* currentStencilState = nullptr;
    int stencilRef = -1;
    const DeviceRasterState* currentRasterState = nullptr;

    std::vector<ImmediateVertexGLES> immediateVertices;
    ImmediateVertexGLES immediateCurrent;
    GfxPrimitiveType immediateMode = kPrimitiveTriangles;
    uint16_t* quadIndices = nullptr; // 2,048 quads as triangles
    GLuint quadIndexBuffer = 0;

    // Per-draw uniforms of programs the caller bound itself, found by name once per program.
    std::unordered_map<GLuint, BuiltinShaderParamIndices> externalProgramIndices;
};

// The live block: the one of the device made last, until that device is destroyed. The vertex
// buffers tell it the topology and vertex colours of each draw.
DeviceStateGLES20* GetCurrentDeviceStateGLES();
void SetCurrentDeviceStateGLES(DeviceStateGLES20* state);

// Resets the block as the device's state invalidation does: every cached GL value unknown, the
// texture units, lights, material and alpha-test inputs of the fixed-function key at their start,
// immediate mode emptied and the vertex attribute arrays disabled.
void InvalidateFixedFunctionState(DeviceStateGLES20& state);
// Sends the front face: counter-clockwise when exactly one of the two winding flips is set.
void ApplyFrontFace(const DeviceStateGLES20& state);
// Deletes the quad element buffer and empties the vertex array.
void ResetImmediateMode(DeviceStateGLES20& state);

// Whether the geometry about to be drawn feeds a per-vertex colour (kept in the live block).
void SetHasVertexColors(bool hasColors);
bool GetHasVertexColors();
