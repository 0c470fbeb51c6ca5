/*
 * Turns the parsed render values of a pass into device state and binds them for drawing. SetValues
 * normalises the values, CollectProperties notes which properties the state descriptors read, and
 * SetProgram fills the program slots; Apply then does the work of a draw. It sends fog and
 * programs first, then the fixed-function colours, then the blend, depth, raster and stencil
 * objects, which GetDeviceStates builds through Evaluate and keeps in m_Cache by key. Values
 * outside those descriptors, such as the stencil and alpha test references, are handed over at
 * Apply instead. The stencil switch and the fog mode getter are globals shared by all passes.
 */
#include "Runtime/Shaders/Prismel/PrismelShaderState.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/GLES/GpuProgram.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsHelper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Prismel/PrismelProgram.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace Prismel
{
namespace
{
// While this is false, Apply leaves the device's stencil state as it found it.
bool g_StencilChangesAllowed = true;
// Null until a getter is installed; Apply then treats Global fog as disabled.
GlobalFogModeGetter g_GlobalFogMode = nullptr;

// Truncated toward zero, then clamped; NaN and values far out of range never reach a
// conversion that would overflow.
int32_t ClampedInt(float value, int32_t low, int32_t high)
{
    // Double holds both int32 limits exactly, whereas float would round INT32_MAX up to 2147483648
    // and let that value through to the cast.
    const double truncated = std::trunc(double(value));
    // Written as a negated test so that NaN, which fails every comparison, returns low. With a
    // range of 0 to 8, 3.9 gives 3, 12 gives 8, and NaN gives 0.
    if (!(truncated >= low))
        return low;
    if (truncated > high)
        return high;
    return int32_t(truncated);
}

int32_t TruncatedInt(float value)
{
    return ClampedInt(value, INT32_MIN, INT32_MAX);
}

uint32_t Clamped(const ParserValue& value, const PropertySheet* sheet, int32_t low, int32_t high)
{
    // The cast to unsigned relies on low being zero or more; a negative low would wrap to a huge
    // value.
    return uint32_t(ClampedInt(ResolveStateValue(value, sheet), low, high));
}

bool IsOrdinaryProperty(int32_t id)
{
    // An ID of -1 marks a literal. IDs with tag bits set are left out as well, so
    // CollectProperties does not list them.
    return id != -1 && (id & kPropertyTagMask) == 0;
}

// A stencil set is in use unless it is Always with three Keeps, none from a property.
bool StencilSetInUse(const ParserValue& comp, const ParserValue& pass, const ParserValue& fail,
                     const ParserValue& zfail)
{
    // A value that names a property counts as in use whatever it resolves to, because the test has
    // no sheet to read it from.
    const ParserValue* values[] = {&comp, &pass, &fail, &zfail};
    for (const ParserValue* value : values)
        if (value->m_Property != -1)
            return true;
    return comp.m_Value != float(kFuncAlways) || pass.m_Value != float(kStencilOpKeep) ||
           fail.m_Value != float(kStencilOpKeep) || zfail.m_Value != float(kStencilOpKeep);
}

// Four borrowed pointers into a ParserStateValues, which must outlive the set. Assigning one set
// to another redirects the pointers and copies no values.
struct StencilSet
{
    const ParserValue* comp;
    const ParserValue* pass;
    const ParserValue* fail;
    const ParserValue* zfail;
    bool InUse() const { return StencilSetInUse(*comp, *pass, *fail, *zfail); }
};

void EvaluateFace(const StencilSet& set, const PropertySheet* sheet, uint32_t& func, uint32_t& passOp,
                  uint32_t& failOp, uint32_t& zfailOp)
{
    // The comparison function has nine values, 0 to 8, and each operation eight, 0 to 7. A
    // property holding 12 therefore gives function 8 or operation 7.
    func = Clamped(*set.comp, sheet, 0, 8);
    passOp = Clamped(*set.pass, sheet, 0, 7);
    failOp = Clamped(*set.fail, sheet, 0, 7);
    zfailOp = Clamped(*set.zfail, sheet, 0, 7);
}

void AddUnique(std::vector<int32_t>& list, int32_t id)
{
    // Keeps the order of first appearance, so the ID list that Apply hashes stays stable when the
    // same properties are collected again.
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

void CopyValue(ParserValue& to, const ParserValue& from)
{
    // SetValues passes the same object as both arguments, so this has to work in place: the
    // property ID is unchanged by the first line, and the second clears the literal when a
    // property is named.
    to.m_Property = from.m_Property;
    to.m_Value = from.m_Property == -1 ? from.m_Value : 0.0f;
}

void CopyColor(ParserColor& to, const ParserColor& from)
{
    to.m_Property = from.m_Property;
    for (int i = 0; i < 4; ++i)
    {
        // With a whole-colour ID the channels become plain zeros, so no leftover channel property
        // can be mistaken for one in use.
        if (from.m_Property != -1)
            to.m_Components[i] = ParserValue(0.0f, -1);
        else
            CopyValue(to.m_Components[i], from.m_Components[i]);
    }
}
} // namespace

void SetStencilChangesAllowed(bool allowed)
{
    g_StencilChangesAllowed = allowed;
}

bool AreStencilChangesAllowed()
{
    return g_StencilChangesAllowed;
}

void SetGlobalFogModeGetter(GlobalFogModeGetter getter)
{
    g_GlobalFogMode = getter;
}

const uint8_t* PackProgramValues(const GpuProgramParameters& params, const PropertySheet* sheet,
                                 std::vector<uint8_t>& buffer)
{
    // Must come before the size is read. The const_cast is there because EnsureReady changes the
    // object, while callers hold it as const.
    const_cast<GpuProgramParameters&>(params).EnsureReady();
    const size_t size = size_t(std::max(params.GetValuesSize(), 0));
    if (size == 0)
        return nullptr;
    // Zeroing first gives a defined value to bytes that PrepareValues does not write. The returned
    // pointer goes into this buffer and holds until the buffer is next resized or reassigned.
    buffer.assign(size, 0);
    params.PrepareValues(sheet, buffer.data(), nullptr, nullptr);
    return buffer.data();
}

float ResolveStateValue(const ParserValue& value, const PropertySheet* sheet)
{
    if (value.m_Property == -1)
        return value.m_Value;
    // ResolveFloatProperty reports through this argument; the result is not needed.
    int source = 0;
    return ResolveFloatProperty(sheet, value.m_Property, source);
}

void ResolveStateColor(const ParserColor& color, const PropertySheet* sheet, float out[4])
{
    // A whole-colour property wins over the channels. If it resolves to nothing, all four outputs
    // are zero. No colour space conversion takes place in this function; AppliedColor handles that
    // separately.
    if (color.m_Property != -1)
    {
        int source = 0;
        const float* v = ResolveVectorProperty(sheet, color.m_Property, source);
        for (int i = 0; i < 4; ++i)
            out[i] = v ? v[i] : 0.0f;
        return;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = ResolveStateValue(color.m_Components[i], sheet);
}

// The colour as it goes to the device: colours written in the shader text are sRGB, and in the
// linear colour space their constant channels reach the device linearised. Property values are
// stored as the material converted them, so channels naming properties stay as they are (a
// recording device resolves them when it replays).
static ParserColor AppliedColor(const ParserColor& color)
{
    ParserColor applied = color;
    if (color.m_Property != -1 || GetActiveColorSpace() != 1)
        return applied;
    // Stops before index 3, so alpha is not converted. For a colour with a literal red and a green
    // read from a property, red is converted and green is left as it is.
    for (int i = 0; i < 3; ++i)
        if (applied.m_Components[i].m_Property == -1)
            applied.m_Components[i].m_Value = GammaToLinear(applied.m_Components[i].m_Value);
    return applied;
}

// Gives back the references taken by SetProgram. Device state objects are not destroyed, since the
// device owns them.
ShaderState::~ShaderState()
{
    for (Program*& program : m_Programs)
        if (program)
        {
            program->Release();
            program = nullptr;
        }
}

// Copies everything, then normalises the listed values in place. A new ParserValue or ParserColor
// member has to join these lists to follow the same rule. m_Cache is not touched, so device states
// made from earlier values stay until ReleaseDeviceStates.
void ShaderState::SetValues(const ParserStateValues& parsed)
{
    m_Values = parsed;
    ParserValue* values[] = {
        &m_Values.m_ZTest,          &m_Values.m_ZWrite,           &m_Values.m_AlphaTestFunc,
        &m_Values.m_AlphaTestRef,   &m_Values.m_Shininess,        &m_Values.m_Cull,
        &m_Values.m_OffsetFactor,   &m_Values.m_OffsetUnits,      &m_Values.m_AlphaToMask,
        &m_Values.m_BlendSrc,       &m_Values.m_BlendDst,         &m_Values.m_BlendSrcAlpha,
        &m_Values.m_BlendDstAlpha,  &m_Values.m_BlendOp,          &m_Values.m_BlendOpAlpha,
        &m_Values.m_ColorMask,      &m_Values.m_StencilPass,      &m_Values.m_StencilFail,
        &m_Values.m_StencilZFail,   &m_Values.m_StencilComp,      &m_Values.m_StencilPassFront,
        &m_Values.m_StencilFailFront, &m_Values.m_StencilZFailFront, &m_Values.m_StencilCompFront,
        &m_Values.m_StencilPassBack, &m_Values.m_StencilFailBack, &m_Values.m_StencilZFailBack,
        &m_Values.m_StencilCompBack, &m_Values.m_StencilReadMask, &m_Values.m_StencilWriteMask,
        &m_Values.m_StencilRef,     &m_Values.m_FogStart,         &m_Values.m_FogEnd,
        &m_Values.m_FogDensity,     &m_Values.m_FogMode,
    };
    for (ParserValue* value : values)
        CopyValue(*value, *value);
    ParserColor* colors[] = {&m_Values.m_Color,    &m_Values.m_Diffuse,  &m_Values.m_Ambient,
                             &m_Values.m_Specular, &m_Values.m_Emission, &m_Values.m_FogColor};
    for (ParserColor* color : colors)
        CopyColor(*color, *color);
}

// Resolves every property against the sheet and clamps each enumeration to its range, so the
// device gets no out-of-range number from a material. Each value read here also has to be listed
// in CollectProperties; otherwise a change of that property would not change the cache key.
EvaluatedStates ShaderState::Evaluate(const ParserStateValues& v, const PropertySheet* sheet)
{
    EvaluatedStates out;
    GfxBlendState& blend = out.blend;
    blend.srcBlend = Clamped(v.m_BlendSrc, sheet, 0, 10);
    blend.dstBlend = Clamped(v.m_BlendDst, sheet, 0, 10);
    blend.srcBlendAlpha = Clamped(v.m_BlendSrcAlpha, sheet, 0, 10);
    blend.dstBlendAlpha = Clamped(v.m_BlendDstAlpha, sheet, 0, 10);
    blend.blendOp = Clamped(v.m_BlendOp, sheet, 0, 20);
    blend.blendOpAlpha = Clamped(v.m_BlendOpAlpha, sheet, 0, 20);
    blend.renderTargetWriteMask = Clamped(v.m_ColorMask, sheet, 0, 15);
    blend.alphaTest = Clamped(v.m_AlphaTestFunc, sheet, 0, 8);
    blend.reserved = ResolveStateValue(v.m_AlphaToMask, sheet) != 0.0f ? 1 : 0;

    out.depth.depthWrite = ResolveStateValue(v.m_ZWrite, sheet) != 0.0f ? 1 : 0;
    out.depth.depthFunc = Clamped(v.m_ZTest, sheet, 0, 8);

    // Resolved before the stencil part, which picks faces by the cull mode.
    out.raster.cullMode = Clamped(v.m_Cull, sheet, 0, 2);
    // The constant bias is a whole number, so units of -1.7 become -1, while the slope factor
    // keeps its fraction.
    out.raster.depthBias = TruncatedInt(ResolveStateValue(v.m_OffsetUnits, sheet));
    out.raster.slopeScaledDepthBias = ResolveStateValue(v.m_OffsetFactor, sheet);

    GfxStencilState& stencil = out.stencil;
    // When the general set is in use it replaces the face's own set, even one that is in use too.
    // With Cull Back, the front takes the general set and the back keeps its own. When the general
    // set is idle, both faces keep their own.
    const StencilSet general{&v.m_StencilComp, &v.m_StencilPass, &v.m_StencilFail, &v.m_StencilZFail};
    StencilSet front{&v.m_StencilCompFront, &v.m_StencilPassFront, &v.m_StencilFailFront,
                     &v.m_StencilZFailFront};
    StencilSet back{&v.m_StencilCompBack, &v.m_StencilPassBack, &v.m_StencilFailBack, &v.m_StencilZFailBack};
    // The general set drives the faces that are drawn: the front with Cull Back, the back with
    // Cull Front, both with Cull Off.
    if (general.InUse())
    {
        if (out.raster.cullMode != kCullFront)
            front = general;
        if (out.raster.cullMode == kCullFront || out.raster.cullMode == kCullOff)
            back = general;
    }
    // Either face is enough to enable the stencil test. A face whose set is idle is not evaluated
    // and keeps the values it was constructed with.
    if (front.InUse())
    {
        EvaluateFace(front, sheet, stencil.stencilFuncFront, stencil.stencilPassOpFront,
                     stencil.stencilFailOpFront, stencil.stencilZFailOpFront);
        stencil.stencilEnable = 1;
    }
    if (back.InUse())
    {
        EvaluateFace(back, sheet, stencil.stencilFuncBack, stencil.stencilPassOpBack, stencil.stencilFailOpBack,
                     stencil.stencilZFailOpBack);
        stencil.stencilEnable = 1;
    }
    // Truncated to a signed integer, then cut to the low eight bits: 255 and -1 both give 0xFF,
    // while 256 gives 0.
    stencil.readMask = uint32_t(TruncatedInt(ResolveStateValue(v.m_StencilReadMask, sheet))) & 0xFFu;
    stencil.writeMask = uint32_t(TruncatedInt(ResolveStateValue(v.m_StencilWriteMask, sheet))) & 0xFFu;
    return out;
}

// The sheet is read on a miss alone, so the key has to stand for the property values the sheet
// gives. The returned reference goes into m_Cache and is valid until the next insertion or
// ReleaseDeviceStates.
ShaderState::DeviceStates& ShaderState::GetDeviceStates(int32_t key, const PropertySheet* sheet)
{
    for (DeviceStates& entry : m_Cache)
        if (entry.key == key)
            return entry;
    // Capacity grows 1, 2, 4, 8. Growth moves the entries, which is why pointers into the cache
    // are taken after insertions.
    if (m_Cache.size() == m_Cache.capacity())
        m_Cache.reserve(m_Cache.empty() ? 1 : m_Cache.size() * 2);
    DeviceStates& entry = m_Cache.emplace_back();
    entry.key = key;
    entry.evaluated = Evaluate(m_Values, sheet);
    // Without a device the entry is still stored, with null objects, and is found again under its
    // key; Apply stops when it meets one.
    if (GfxDevice* device = GetGfxDevice())
    {
        entry.blend = device->CreateBlendState(entry.evaluated.blend);
        entry.depth = device->CreateDepthState(entry.evaluated.depth);
        entry.raster = device->CreateRasterState(entry.evaluated.raster);
        entry.stencil = device->CreateStencilState(entry.evaluated.stencil);
    }
    return entry;
}

// Adds to two lists: the pass's own, which Apply hashes, and the caller's, which can gather the
// IDs of several passes. The values listed match those Evaluate reads. Stencil reference, alpha
// reference, fog and colours are absent because they are not part of the cached descriptors.
void ShaderState::CollectProperties(const PropertySheet* sheet, std::vector<int32_t>& ids)
{
    const ParserStateValues& v = m_Values;
    const ParserValue* values[] = {
        &v.m_BlendSrc,         &v.m_BlendDst,          &v.m_BlendSrcAlpha,    &v.m_BlendDstAlpha,
        &v.m_BlendOp,          &v.m_BlendOpAlpha,      &v.m_ColorMask,        &v.m_AlphaTestFunc,
        &v.m_AlphaToMask,      &v.m_ZWrite,            &v.m_ZTest,            &v.m_Cull,
        &v.m_OffsetUnits,      &v.m_OffsetFactor,      &v.m_StencilReadMask,  &v.m_StencilWriteMask,
        &v.m_StencilComp,      &v.m_StencilPass,       &v.m_StencilFail,      &v.m_StencilZFail,
        &v.m_StencilCompFront, &v.m_StencilPassFront,  &v.m_StencilFailFront, &v.m_StencilZFailFront,
        &v.m_StencilCompBack,  &v.m_StencilPassBack,   &v.m_StencilFailBack,  &v.m_StencilZFailBack,
    };
    for (const ParserValue* value : values)
    {
        const int32_t id = value->m_Property;
        if (!IsOrdinaryProperty(id))
            continue;
        AddUnique(m_PropertyIDs, id);
        AddUnique(ids, id);
        // The pass becomes property dependent when there is no sheet or the sheet has no float
        // under this ID. The flag is not cleared again, and it makes Apply replace the caller's
        // key with a hash.
        if (!sheet || !sheet->GetFloat(id))
            m_DependsOnProperties = true;
    }
}

void ShaderState::SetProgram(int slot, Program* program, Shader* shader)
{
    if (!program || slot < 0 || slot >= 6)
        return;
    // Recorded before the support check, so a shader whose program is refused is still known to
    // Apply.
    if (shader)
        m_ShaderID = shader->GetInstanceID();
    if (!program->IsSupported())
    {
        m_Unsupported = true;
        return;
    }
    // The new reference is taken before the old one is dropped. Setting the same program twice
    // would otherwise release its last reference and leave a dead pointer in the slot.
    program->AddRef();
    if (m_Programs[slot])
        m_Programs[slot]->Release();
    m_Programs[slot] = program;
}

bool ShaderState::IsSupported() const
{
    if (m_Unsupported)
        return false;
    // Judged by the first cached entry, or by the global properties when nothing is cached yet.
    const GfxBlendState blend =
        m_Cache.empty() ? Evaluate(m_Values, GetGlobalProperties()).blend : m_Cache[0].evaluated.blend;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    // The source factor reading the source colour, or the destination factor reading the
    // destination colour, needs its own capability.
    const bool colorFactors = blend.srcBlend == kBlendSrcColor || blend.srcBlend == kBlendOneMinusSrcColor ||
                              blend.dstBlend == kBlendDstColor || blend.dstBlend == kBlendOneMinusDstColor;
    if (colorFactors && !caps.hasColorBlendFactors)
        return false;
    const bool separate = blend.srcBlend != blend.srcBlendAlpha || blend.dstBlend != blend.dstBlendAlpha ||
                          blend.blendOp != blend.blendOpAlpha;
    if (separate && !caps.hasSeparateAlphaBlend)
        return false;
    // Looks at the colour and alpha operations, so a subtract used for alpha alone still needs the
    // capability.
    auto either = [&](uint32_t a, uint32_t b) { return blend.blendOp == a || blend.blendOp == b ||
                                                       blend.blendOpAlpha == a || blend.blendOpAlpha == b; };
    if (either(kBlendOpSub, kBlendOpRevSub) && !caps.hasBlendSub)
        return false;
    if (either(kBlendOpMin, kBlendOpMax) && !caps.hasBlendMinMax)
        return false;
    // No device of this system has logical blend operations.
    if (blend.blendOp >= uint32_t(kBlendOpLogicalClear))
        return false;
    return true;
}

// Returns null without a device, without usable state objects, or when no vertex variant was
// chosen. In the second case fog, programs and colours have already been sent.
const ChannelAssigns* ShaderState::Apply(int32_t key, const PropertySheet* sheet,
                                         const ShaderKeywordSet& keywords)
{
    GfxDevice* device = GetGfxDevice();
    if (!device)
        return nullptr;
    const ParserStateValues& v = m_Values;

    // Settled first, because the fog mode also selects the parameter set of each program further
    // down.
    int fogMode = int(ClampedInt(ResolveStateValue(v.m_FogMode, sheet), kFogGlobal, kFogExp2));
    if (fogMode == kFogGlobal)
        fogMode = g_GlobalFogMode ? g_GlobalFogMode() : kFogDisabled;
    if (fogMode != kFogDisabled)
        GraphicsHelper::EnableFog(fogMode, v.m_FogStart, v.m_FogEnd, v.m_FogDensity,
                                  AppliedColor(v.m_FogColor), sheet);
    else
        device->DisableFog();

    SubProgram* chosen[6] = {};
    bool failed = false;
    for (int slot = 0; slot < 6; ++slot)
    {
        if (!m_Programs[slot])
            continue;
        chosen[slot] = m_Programs[slot]->GetMatchingSubProgram(keywords);
        // A slot with no matching variant is not a failure; a variant that was found but is
        // unsupported is.
        if (chosen[slot] && !chosen[slot]->IsSupported())
            failed = true;
    }
    // A GLSL ES program holds both stages in the vertex slot: one in the fragment slot alone
    // cannot draw, and the fixed-function path would stand in for it unnoticed.
    if (!chosen[kShaderVertex] && chosen[kShaderFragment])
    {
        const GpuProgram* fragment = chosen[kShaderFragment]->GetGpuProgram();
        if (fragment && fragment->GetImplType() == kGpuProgramImplGLSLES)
            failed = true;
    }
    if (failed)
    {
        // The error shader's programs stand in, and the shader is rebuilt at the frame's end.
        for (SubProgram*& variant : chosen)
            variant = nullptr;
        const Shader* fallback = Shader::GetDefault();
        const RuntimeShader* runtime = fallback ? fallback->GetRuntimeShader() : nullptr;
        if (runtime && !runtime->m_SubShaders.empty())
        {
            // The clamp turns an active index of -1 into subshader 0. Pass 0 and the first variant
            // of each program are taken, without regard to keywords.
            const SubShader* sub = runtime->m_SubShaders[size_t(
                std::clamp<int32_t>(runtime->m_ActiveSubShader, 0, int32_t(runtime->m_SubShaders.size()) - 1))];
            if (sub->GetPassCount() > 0)
                for (int slot = 0; slot < 6; ++slot)
                {
                    const Program* program = sub->GetPass(0)->m_State.GetProgram(slot);
                    if (program && program->GetSubProgramCount() > 0)
                        chosen[slot] = program->GetSubProgram(0);
                }
        }
        if (m_ShaderID)
            Shader::QueueBrokenShader(PPtr<Shader>(m_ShaderID));
    }
    if (device->IsThreadableDevice())
    {
        // Each program's values are packed from the sheet into a buffer of its parameter size,
        // which the device copies before this returns.
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        // Static so that the buffers keep their capacity between draws, which ties this path to
        // one thread at a time. Each slot has its own, because all the pointers must stay valid
        // together until the device call.
        static std::vector<uint8_t> packed[kShaderTypeCount];
        for (int slot = 0; slot < 6; ++slot)
        {
            if (!chosen[slot])
                continue;
            programs[slot] = chosen[slot]->GetGpuProgram();
            params[slot] = chosen[slot]->GetParametersForFog(fogMode);
            if (params[slot])
                buffers[slot] = PackProgramValues(*params[slot], sheet, packed[slot]);
        }
        static_cast<GfxThreadableDevice*>(device)->SetShadersThreadable(programs, params, buffers);
    }
    else
    {
        ShaderLabSubProgram* programs[kShaderTypeCount] = {};
        for (int slot = 0; slot < 6; ++slot)
            programs[slot] = chosen[slot];
        device->SetShadersMainThread(programs, sheet);
    }

    device->SetFFLighting(v.m_Lighting, v.m_SeparateSpecular, v.m_ColorMaterial);
    // Tests the slot and not the chosen variant, so a pass with a vertex program gets its material
    // values even if no variant matched.
    if (v.m_Lighting || m_Programs[kShaderVertex])
        GraphicsHelper::SetMaterial(AppliedColor(v.m_Ambient), AppliedColor(v.m_Diffuse),
                                    AppliedColor(v.m_Specular), AppliedColor(v.m_Emission), v.m_Shininess,
                                    sheet);
    GraphicsHelper::SetColor(AppliedColor(v.m_Color), sheet);

    if (m_DependsOnProperties)
    {
        key = int32_t(Pass::ComputePropertyHash(m_PropertyIDs, sheet));
        GetDeviceStates(key, sheet);
    }
    // A pass without property dependence builds its states once, under the key of the first call.
    if (m_Cache.empty())
        GetDeviceStates(key, sheet);
    // The first entry is the default. If the cache holds key 7 alone and the caller passes 9, the
    // loop finds nothing and the states of 7 are used.
    const DeviceStates* entry = &m_Cache[0];
    for (const DeviceStates& candidate : m_Cache)
        if (candidate.key == key)
        {
            entry = &candidate;
            break;
        }
    if (!entry->blend)
        return nullptr; // made before the device existed
    GraphicsHelper::SetBlendState(entry->blend, v.m_AlphaTestRef, sheet);
    device->SetDepthState(entry->depth);
    device->SetRasterState(entry->raster);
    // The reference is resolved at each call and passed beside the object, so passes differing in
    // it alone need no second cached state.
    if (g_StencilChangesAllowed)
        device->SetStencilState(entry->stencil, TruncatedInt(ResolveStateValue(v.m_StencilRef, sheet)));
    return chosen[kShaderVertex] ? &chosen[kShaderVertex]->GetChannels() : nullptr;
}
} // namespace Prismel
