#pragma once
// The render state of one pass: its values (each a literal or a property read at draw time),
// its six program slots, and the device state objects made for each distinct set of property
// values, kept under a key. Applying the state hands fog, programs, fixed-function values and
// the four state objects to the graphics device. Main thread; program references are atomic.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Prismel/PrismelParseTree.h"

class ChannelAssigns;
class GpuProgramParameters;
class Shader;
struct ShaderKeywordSet;

namespace Prismel
{
class Program;
class PropertySheet;

// The descriptors evaluated against one sheet, before the device makes objects of them.
struct EvaluatedStates
{
    GfxBlendState blend;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
};

class ShaderState
{
  public:
    struct DeviceStates
    {
        int32_t key = 0;
        EvaluatedStates evaluated;
        const DeviceBlendState* blend = nullptr;
        const DeviceDepthState* depth = nullptr;
        const DeviceRasterState* raster = nullptr;
        const DeviceStencilState* stencil = nullptr;
    };

    ShaderState() = default;
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;
    ~ShaderState();

    // The values of a parsed pass: literals kept, a value that names a property keeps only the
    // property (its literal becomes 0), a colour given whole keeps only the whole-colour ID.
    void SetValues(const ParserStateValues& parsed);
    const ParserStateValues& GetValues() const { return m_Values; }

    static EvaluatedStates Evaluate(const ParserStateValues& values, const PropertySheet* sheet);
    DeviceStates& GetDeviceStates(int32_t key, const PropertySheet* sheet);
    void CollectProperties(const PropertySheet* sheet, std::vector<int32_t>& ids);
    // An unusable program marks the state unsupported and is not kept; otherwise the slot takes
    // a reference of its own. The shader is the one queued as broken when a program fails.
    void SetProgram(int slot, Program* program, Shader* shader);
    Program* GetProgram(int slot) const { return slot >= 0 && slot < 6 ? m_Programs[slot] : nullptr; }
    bool IsSupported() const;
    bool IsMarkedUnsupported() const { return m_Unsupported; }
    bool DependsOnProperties() const { return m_DependsOnProperties; }
    const std::vector<int32_t>& GetPropertyIDs() const { return m_PropertyIDs; }
    size_t GetDeviceStateCount() const { return m_Cache.size(); }
    const DeviceStates& GetCachedStates(size_t i) const { return m_Cache[i]; }
    // Forgets the device objects (the device owns them); they are made again when needed.
    void ReleaseDeviceStates() { m_Cache.clear(); }

    // Returns the channel bindings of the vertex variant it set, or null.
    const ChannelAssigns* Apply(int32_t key, const PropertySheet* sheet, const ShaderKeywordSet& keywords);

  private:
    ParserStateValues m_Values;
    std::vector<DeviceStates> m_Cache;
    Program* m_Programs[6] = {};
    std::vector<int32_t> m_PropertyIDs;
    bool m_DependsOnProperties = false;
    bool m_Unsupported = false;
    // The shader given with the programs, held by instance ID: a pass taken over by another
    // shader (UsePass) can outlive the shader that built it, and a pointer would then dangle.
    int32_t m_ShaderID = 0;
};

// The prepass lighting loop turns stencil changes off while it draws its lights.
void SetStencilChangesAllowed(bool allowed);
bool AreStencilChangesAllowed();

// The scene's fog mode, for passes whose fog mode is Global; Off until the render settings
// install their answer.
typedef int (*GlobalFogModeGetter)();
void SetGlobalFogModeGetter(GlobalFogModeGetter getter);

// A property value as the state reads it: the literal, or the named property's value.
float ResolveStateValue(const ParserValue& value, const PropertySheet* sheet);
void ResolveStateColor(const ParserColor& color, const PropertySheet* sheet, float out[4]);
// A program's parameter values read from the sheet (then the globals and built-ins) into a
// buffer of the program's parameter size, laid out as the device reads it; null when the
// program reads no values.
const uint8_t* PackProgramValues(const GpuProgramParameters& params, const PropertySheet* sheet,
                                 std::vector<uint8_t>& buffer);
} // namespace Prismel
