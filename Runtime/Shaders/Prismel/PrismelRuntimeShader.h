#pragma once
// The runtime shader model: a shader is an ordered list of subshaders, a subshader an ordered list
// of shared passes, plus the facts the renderer asks for (queue, which subshader serves which
// rendering path, default property values). Main thread; pass reference counts are atomic.
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include "Runtime/Shaders/Prismel/PrismelParseTree.h"
#include "Runtime/Shaders/Prismel/PrismelShaderState.h"
#include "Runtime/Shaders/TexEnvRecord.h"

class Shader;
struct ShaderKeywordSet;
struct TextureCombinersHandle;

namespace Prismel
{
class Program;
class PropertySheet;
class ShaderErrors;
class TexEnv;

// Tag-name ID to tag-value ID.
typedef std::map<int32_t, int32_t> TagMap;

enum PassLightMode
{
    kPassAlways = 0,
    kPassVertex,
    kPassVertexLM,
    kPassVertexLMRGBM,
    kPassForwardBase,
    kPassForwardAdd,
    kPassPrePassBase,
    kPassPrePassFinal,
    kPassShadowCaster,
    kPassShadowCollector,
    kPassLightModeCount
};

// "BACKGROUND" 1000 ... "OVERLAY" 4000, optionally followed by a signed offset; false (queue
// unchanged) for anything else.
bool ParseRenderQueue(const std::string& text, int32_t& queue);

class Pass
{
  public:
    static constexpr int kProgramSlots = 6;
    Pass() = default;
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Reads the LIGHTMODE and REQUIREOPTIONS tags into the flags; returns the light mode.
    PassLightMode ParseLightMode();
    PassLightMode GetLightMode() const { return PassLightMode(m_Flags >> 16); }
    bool RequiresSoftVegetation() const { return (m_Flags & 1) != 0; }
    // Without a fixed-function pipeline a normal pass needs both a vertex and a fragment
    // program that the device runs; a grab pass needs render textures and a render target.
    // Prints the console line that says why a pass cannot run.
    bool IsSupported(const PropertySheet* sheet) const;
    // The same with the device's answer to "has a fixed-function pipeline" given.
    bool IsSupported(const PropertySheet* sheet, bool fixedFunction) const;
    // Takes over the caller's reference; the state keeps a usable program in the slot and marks
    // itself unsupported for one it cannot use.
    void SetProgram(int slot, Program* program, Shader* shader = nullptr);
    Program* GetProgram(int slot) const { return m_State.GetProgram(slot); }
    // A normal pass: its state and programs on the device; the channel bindings to draw with
    // (the vertex variant's, else the pass's own). A grab pass needs a camera: nothing yet.
    // A failing program queues the shader the pass was built for (given with its programs),
    // whichever shader draws it.
    const ChannelAssigns* Apply(const ShaderKeywordSet& keywords, const PropertySheet* sheet, Shader* shader,
                                int32_t stateKey = 0);
    // The hash of the first word of each listed property's current value; 0 for none.
    static uint32_t ComputePropertyHash(const std::vector<int32_t>& ids, const PropertySheet* sheet);
    // The hash of what drawing with the pass reads: the pass itself, the caller's two words and
    // the parameter values each program slot's variant for the current keywords would pack
    // from the sheet. Equal for equal inputs, so a material can tell that nothing changed.
    uint32_t ComputeStateHash(const uint32_t extra[2], const PropertySheet* sheet, Shader* shader) const;
    // Forgets the state's device objects and deletes the texture combiners.
    void ReleaseDeviceObjects();
    // The environment of a stage's texture property: the sheet, the globals, then the built-in
    // environments, of any dimension; null for a stage out of range or a property set nowhere.
    const TexEnv* GetStageTexEnv(int stage, const PropertySheet* sheet) const;
    // The texture-coordinate generation mode of a stage's texture (0 when none is found), and
    // its matrix when `matrix` is given.
    int32_t GetStageTexGen(int stage, const PropertySheet* sheet, Matrix4x4f* matrix = nullptr) const;
    TextureCombinersHandle* GetTextureCombiners() const { return m_Combiners; }
    // The pass's vertex channel bindings for the sheet's texture environments: explicit
    // bindings have their generic texture coordinates moved to the stages that generate none;
    // default bindings take position, the normal for lighting and stages generating from it,
    // the colour for ColorMaterial and the first coordinates for the other stages. Answers
    // their source mask together with the programs' channel mask.
    int32_t BuildChannelAssigns(const PropertySheet* sheet);

    std::string m_Name;
    int32_t m_Kind = kPassNormal;
    int32_t m_Flags = 0;
    TagMap m_Tags;
    int32_t m_GrabTextureName = -1;
    std::set<int32_t> m_ReferencedProperties;
    int32_t m_ReferencedPropertiesSize = 0;
    int32_t m_ProgramChannelMask = 0;
    // Fixed-function lighting of the pass state: decides the light mode of an untagged pass.
    bool m_Lighting = false;
    ShaderState m_State;
    ChannelAssigns m_Channels;
    bool m_HasChannels = false;
    // The texture stages of the pass; the device's combiners read them in place.
    std::vector<TexEnvRecord> m_Stages;

  private:
    ~Pass();
    // Made by the first successful support check of a pass with stages.
    mutable TextureCombinersHandle* m_Combiners = nullptr;
    std::atomic<int32_t> m_RefCount{1};
};

class SubShader
{
  public:
    SubShader() = default;
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;
    ~SubShader();

    SubShader* Clone() const;
    // Takes a reference of its own.
    void AddPass(Pass* pass);
    void AddPassFront(Pass* pass);
    void CollectNamedPasses(const std::string& name, std::vector<Pass*>& out) const;
    // Every pass forgets its device state objects and texture combiners.
    void ReleaseGpuResources();
    // The channel mask: the union of every pass's channel bindings for the sheet.
    void UpdateChannels(const PropertySheet* sheet);
    bool RemoveUnsupportedPasses(const PropertySheet* sheet);
    // The same with the device's answer to "has a fixed-function pipeline" given.
    bool RemoveUnsupportedPasses(const PropertySheet* sheet, bool fixedFunction);
    void UpdateFlags();

    size_t GetPassCount() const { return m_Passes.size(); }
    Pass* GetPass(size_t i) const { return m_Passes[i]; }

    std::vector<Pass*> m_Passes;
    int32_t m_PassCountForRendering = 0;
    TagMap m_Tags;
    int32_t m_ChannelMask = 0;
    std::vector<int32_t> m_ReferencedPropertyIDs;
    int32_t m_LOD = 0;
    int32_t m_PathFlags = 0;
    bool m_HasForwardAddPass = false;
    bool m_ForwardAddNeedsShadowSupport = false;
    bool m_NeedsDefaultPass = false;
    bool m_CanCastShadows = true;
    int32_t m_ShadowCasterPass = -1;
    int32_t m_ShadowCollectorPass = -1;
    int32_t m_OwnQueue = -1;
};

class RuntimeShader
{
  public:
    static constexpr int kPathCount = 4;
    RuntimeShader() = default;
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;
    ~RuntimeShader();

    void PostBuild();
    int32_t GetTag(int32_t tagID, bool activeSubShaderOnly) const;
    int32_t GetSubShaderQueue(size_t index) const;
    PropertySheet* CreatePropertySheet() const;
    // Every pass of every subshader forgets its device state objects and texture combiners.
    void ReleaseDeviceObjects();
    // Every normal pass makes, once per key, the device state objects for the sheet's values.
    void UpdatePassStates(int32_t key, const PropertySheet* sheet);
    // Build steps (the builder's): the fallback shader's subshaders copied after the own ones;
    // then the named dependencies, the unsupported subshaders dropped (last first) and the
    // channels and pass states of the rest prepared with the default properties.
    void AppendFallbackSubShaders(std::vector<PPtr<Shader>>& dependencies, bool isBaked);
    void ResolveDependenciesAndPrune(std::vector<PPtr<Shader>>& dependencies, bool isBaked, ShaderErrors& errors);
    // Takes over the caller's reference.
    void SetDefaultProperties(PropertySheet* sheet);
    const PropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }

    std::vector<SubShader*> m_SubShaders;
    int32_t m_PathSubShader[kPathCount] = {-1, -1, -1, -1};
    int32_t m_ActiveSubShader = 0;
    int32_t m_RenderQueue = 2000;
    int32_t m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    std::vector<int32_t> m_ReferencedPropertyIDs;
    std::string m_CustomEditorName;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string>> m_Dependencies;

  private:
    PropertySheet* m_DefaultProperties = nullptr;
};
} // namespace Prismel
