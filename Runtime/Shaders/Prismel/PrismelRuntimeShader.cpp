/*
 * Turns parsed shaders into what is used at draw time: it weeds out passes the device cannot run,
 * works out the vertex channels and render paths of each sub-shader, and picks the active
 * sub-shader and its queue. A shader owns its sub-shaders, while passes are reference counted so
 * that several sub-shaders can share one. PostBuild first refreshes the flags of the sub-shaders
 * and then chooses among them by those flags, so it has to run after the pass lists and tags are
 * settled. When drawing, a pass applies its state for the given keywords and returns the channel
 * assignments to use.
 */
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/GpuProgram.h"
#include "Runtime/Core/Utilities/StringHelpers.h"
#include "Runtime/Core/Utilities/MurmurHash2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Prismel/PrismelGrabPass.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/Prismel/PrismelProgram.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace Prismel
{
namespace
{
// The index of a name is its PassLightMode value, because ParseLightMode casts the index it finds
// straight to the enum. Both orders must change together.
const char* const kLightModeNames[kPassLightModeCount] = {
    "ALWAYS",     "VERTEX",      "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD", "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR",
};

// Tag names and tag values are both stored as IDs. The result is the value's ID, or -1 when the
// tag is absent, so callers test for -1 before asking for the value's name.
int32_t FindTag(const TagMap& tags, const char* name)
{
    auto found = tags.find(GetShaderTagID(name));
    return found == tags.end() ? -1 : found->second;
}

void ReportUndefinedQueue(int32_t valueID)
{
    const std::string message = std::string("Undefined Queue: '") + GetShaderTagName(valueID) + "'";
    ErrorString(message.c_str());
}

// Neither OpenGL ES device has a fixed-function pipeline.
bool DeviceHasFixedFunction()
{
    return false;
}

// One console line: the prefix and the formatted text.
void ShaderWarning(const char* format, const char* a, const char* b = "")
{
    // Longer text is cut to 1023 characters by snprintf. The result is then passed as an argument,
    // not as a format, so a percent sign in a shader or pass name is printed as it stands.
    char text[1024];
    snprintf(text, sizeof(text), format, a, b);
    PrintConsole("WARNING: Shader %s", text);
}
} // namespace

// Reads a queue name in any letter case with an optional signed offset: "Geometry+100" becomes
// 2000 + 100 = 2100, and "Transparent-1" becomes 2999. On failure `queue` is left untouched, so
// callers can preset it with their fallback.
bool ParseRenderQueue(const std::string& text, int32_t& queue)
{
    static const struct
    {
        const char* name;
        int32_t queue;
    } kQueues[] = {{"BACKGROUND", 1000},
                   {"GEOMETRY", 2000},
                   {"ALPHATEST", 2450},
                   {"TRANSPARENT", 3000},
                   {"OVERLAY", 4000}};
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (const auto& named : kQueues)
    {
        const size_t length = strlen(named.name);
        // Only the start of the text is compared here, which leaves the rest for the offset. Text
        // shorter than the name never matches.
        if (upper.compare(0, length, named.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = named.queue;
            return true;
        }
        const char* start = upper.c_str() + length;
        char* end = nullptr;
        // strtol reports overflow only by setting errno and never clears it, so an old value would
        // be mistaken for a failure of this call.
        errno = 0;
        const long offset = strtol(start, &end, 10);
        // No digits follow the name, as in "GeometryX", so the text merely begins like this queue.
        // It ends up undefined unless another name matches.
        if (end == start)
            continue;
        // A sum that a 32-bit queue cannot hold is no queue: it would wrap into another one.
        if (errno == 0 && offset >= long(INT32_MIN) - named.queue && offset <= long(INT32_MAX) - named.queue)
        {
            queue = int32_t(named.queue + offset);
            return true;
        }
    }
    return false;
}

Pass::~Pass()
{
    if (m_Combiners)
        if (GfxDevice* device = GetGfxDevice())
            device->DeleteTextureCombiners(m_Combiners);
}

void Pass::ReleaseDeviceObjects()
{
    m_State.ReleaseDeviceStates();
    if (m_Combiners)
        if (GfxDevice* device = GetGfxDevice())
            device->DeleteTextureCombiners(m_Combiners);
}

// Rebuilds the vertex channels the pass reads and returns them as a mask, joined with the channels
// its programs need. SubShader::UpdateChannels merges these masks over its passes. The result
// depends on the texture generation modes found through `sheet`, so it holds for that sheet's
// textures.
int32_t Pass::BuildChannelAssigns(const PropertySheet* sheet)
{
    // The pass may have more stages than the eight texture coordinate targets, so the rest get no
    // binding.
    const int stages = std::min(int(m_Stages.size()), 8);
    if (m_HasChannels)
    {
        const ShaderChannel generic = m_Channels.GetSourceForTarget(kVertexCompTexCoord);
        // Without a vertex program, the source bound to the generic texture coordinate is spread
        // over the stages that do not generate their own coordinates. With three stages of which
        // stage 1 generates them, targets 0 and 2 get the source and target 1 is left alone.
        if (!GetProgram(kShaderVertex) && generic != kShaderChannelNone)
            for (int i = 0; i < stages; ++i)
                if (GetStageTexGen(i, sheet) == 0)
                    m_Channels.Bind(generic, VertexComponent(kVertexCompTexCoord0 + i));
        // The generic target has served its purpose once it is spread out. It must be read before
        // this line, since the loop above takes its source from it.
        m_Channels.Unbind(kVertexCompTexCoord);
        if (!GetProgram(kShaderVertex))
            m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    }
    else
    {
        // No channels were declared, so they are derived afresh on each call and nothing from an
        // earlier sheet remains.
        m_Channels = ChannelAssigns();
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        const ParserStateValues& values = m_State.GetValues();
        if (values.m_Lighting)
            m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        if (values.m_ColorMaterial != kColorMatNone)
            m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
        // Sphere map and the cube generations read the normal; object-linear reads the
        // position already bound; the others read the first coordinates.
        auto bindForTexGen = [this](int32_t texGen, int i)
        {
            // The stage loop stays below eight, but the fragment program's texture parameters can
            // run past it, hence the check on `i`. Mode 0, which is also used when no texture is
            // found, ends in the second branch and binds the first coordinates.
            if (texGen == 1 || texGen == 4 || texGen == 5)
                m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
            else if (texGen != 2 && i < 8)
                m_Channels.Bind(kShaderChannelTexCoord0, VertexComponent(kVertexCompTexCoord0 + i));
        };
        for (int i = 0; i < stages; ++i)
            bindForTexGen(GetStageTexGen(i, sheet), i);
        // A fragment program without a vertex program reads its textures through its own
        // texture parameters: parameter i takes the place of stage i.
        const Program* fragment = GetProgram(kShaderFragment);
        // The assignments are built without knowing the keywords, so the needs of all variants are
        // added together. A channel that only one variant reads is still bound for the others.
        if (fragment && !GetProgram(kShaderVertex))
            for (size_t v = 0; v < fragment->GetSubProgramCount(); ++v)
            {
                const SubProgram* variant = fragment->GetSubProgram(v);
                const GpuProgramParameters* params = variant ? variant->GetParameters() : nullptr;
                if (!params)
                    continue;
                const auto& textures = params->GetTextureParams();
                for (size_t i = 0; i < textures.size(); ++i)
                {
                    int source = 0;
                    const TexEnv* env = FindTexEnv(sheet, textures[i].name, kTexEnvDimAny, source);
                    bindForTexGen(env ? env->m_TexGen : 0, int(i));
                }
            }
    }
    // The bindings have changed in either branch, so the derived flag is refreshed last, after the
    // final Bind or Unbind.
    m_Channels.RecalculateIsDirectlyWired();
    return int32_t(m_Channels.GetSourceMap()) | m_ProgramChannelMask;
}

const TexEnv* Pass::GetStageTexEnv(int stage, const PropertySheet* sheet) const
{
    if (stage < 0 || size_t(stage) >= m_Stages.size())
        return nullptr;
    int source = 0;
    return FindTexEnv(sheet, m_Stages[size_t(stage)].textureProperty, kTexEnvDimAny, source);
}

// Gives 0, meaning no generated coordinates, when the stage does not exist or has no texture. In
// that case `matrix` is not written, so the caller must have set it beforehand.
int32_t Pass::GetStageTexGen(int stage, const PropertySheet* sheet, Matrix4x4f* matrix) const
{
    const TexEnv* env = GetStageTexEnv(stage, sheet);
    if (!env)
        return 0;
    if (matrix)
    {
        TexEnvBinding binding;
        env->PrepareBinding(stage, m_Stages[size_t(stage)].matrixProperty, sheet, binding);
        *matrix = binding.matrix;
    }
    return env->m_TexGen;
}

void Pass::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes writes by threads that released earlier visible to the one
    // that deletes.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// Takes over the caller's reference to `program`: it is released once the state has been given the
// program. The caller must not use the pointer afterwards unless it holds another reference. A
// null program leaves the slot as it was.
void Pass::SetProgram(int slot, Program* program, Shader* shader)
{
    if (!program)
        return;
    m_State.SetProgram(slot, program, shader);
    program->Release();
}

// Returns null for any pass that is not a normal one, since there are no channels to draw with; a
// grab pass does its copy first. For a normal pass, channels returned by the state take precedence
// over those of the pass.
const ChannelAssigns* Pass::Apply(const ShaderKeywordSet& keywords, const PropertySheet* sheet,
                                  Shader* /*shader*/, int32_t stateKey)
{
    if (m_Kind == kPassGrab)
        ApplyGrabPass(*this);
    if (m_Kind != kPassNormal)
        return nullptr;
    const ChannelAssigns* channels = m_State.Apply(stateKey, sheet, keywords);
    // Without a fragment program the device draws the stages through its combiners.
    GfxDevice* device = GetGfxDevice();
    // This has to follow the state's Apply, because it asks whether a fragment program is active
    // now that the state of this pass has been set.
    if (m_Combiners && device && !device->IsShaderActive(kShaderFragment))
        device->SetTextureCombiners(m_Combiners, sheet);
    return channels ? channels : &m_Channels;
}

// Hashes the resolved values of the listed properties, in list order, so the same IDs in another
// order generally give another hash. An empty list gives 0 without hashing. Up to 496 values, or
// 1984 bytes, fit on the stack.
uint32_t Pass::ComputePropertyHash(const std::vector<int32_t>& ids, const PropertySheet* sheet)
{
    if (ids.empty())
        return 0;
    uint32_t stackWords[496];
    std::vector<uint32_t> heapWords;
    uint32_t* words = stackWords;
    if (ids.size() > 496)
    {
        heapWords.resize(ids.size());
        words = heapWords.data();
    }
    for (size_t i = 0; i < ids.size(); ++i)
    {
        int source = 0;
        const float value = ResolveFloatProperty(sheet, ids[i], source);
        // The raw bits of the float are hashed, not its numeric value, so 0.0 and -0.0 count as
        // different.
        memcpy(&words[i], &value, 4);
    }
    return MurmurHash2(words, int32_t(ids.size() * 4), 0x9747b28c);
}

// Combines the pass address, the two extra words and the parameter values of the variants matching
// the current global keywords. Because the address takes part, the hash means something only
// within this run and while the pass lives.
uint32_t Pass::ComputeStateHash(const uint32_t extra[2], const PropertySheet* sheet, Shader* /*shader*/) const
{
    const ShaderKeywordSet& keywords = GetCurrentShaderKeywordSet();
    const GpuProgramParameters* params[kProgramSlots] = {};
    const uintptr_t identity = uintptr_t(this);
    size_t size = sizeof(identity) + 2 * sizeof(uint32_t);
    for (int slot = 0; slot < kProgramSlots; ++slot)
    {
        Program* program = m_State.GetProgram(slot);
        const SubProgram* variant = program ? program->GetMatchingSubProgram(keywords) : nullptr;
        params[slot] = variant ? variant->GetParameters() : nullptr;
        if (params[slot])
        {
            // The parameters are made ready before their size is asked for, as the buffer below is
            // sized from that answer and PrepareValues later fills it.
            const_cast<GpuProgramParameters*>(params[slot])->EnsureReady();
            size += size_t(std::max(params[slot]->GetValuesSize(), 0));
        }
    }
    // Up to 124 blocks of 16 bytes on the stack; more in a temporary block (the allocator's
    // blocks are 16-byte aligned).
    alignas(16) uint8_t stackBytes[1984];
    std::vector<uint8_t> heapBytes;
    uint8_t* bytes = stackBytes;
    if (size > sizeof(stackBytes))
    {
        heapBytes.resize(size);
        bytes = heapBytes.data();
    }
    // Zeroing matters for the hash: bytes that PrepareValues skips would otherwise hold leftovers
    // from the stack, and equal states could hash differently.
    std::memset(bytes, 0, size);
    uint8_t* write = bytes;
    std::memcpy(write, &identity, sizeof(identity));
    write += sizeof(identity);
    std::memcpy(write, extra, 2 * sizeof(uint32_t));
    write += 2 * sizeof(uint32_t);
    for (const GpuProgramParameters* slotParams : params)
        if (slotParams)
            write = slotParams->PrepareValues(sheet, write, nullptr, nullptr);
    // Only the bytes up to where the last PrepareValues stopped are hashed, not the whole reserved
    // size.
    return MurmurHash2(bytes, int32_t(write - bytes), 0x9747b28c);
}

// Without a LIGHTMODE tag, lighting decides between the vertex mode and the always mode. An
// unknown name is reported and treated as always, so the result is a valid mode in every case.
PassLightMode Pass::ParseLightMode()
{
    int mode = m_Lighting ? kPassVertex : kPassAlways;
    const int32_t value = FindTag(m_Tags, "LIGHTMODE");
    if (value != -1)
    {
        const char* text = GetShaderTagName(value);
        mode = -1;
        for (int i = 0; i < kPassLightModeCount && mode == -1; ++i)
            if (StrICmp(text, kLightModeNames[i]) == 0)
                mode = i;
        if (mode == -1)
        {
            const std::string message = std::string("Invalid lightMode: ") + text;
            ErrorString(message.c_str());
            mode = kPassAlways;
        }
    }
    int32_t softVegetation = 0;
    const int32_t options = FindTag(m_Tags, "REQUIREOPTIONS");
    if (options != -1)
    {
        std::string upper = GetShaderTagName(options);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        softVegetation = upper.find("SOFTVEGETATION") != std::string::npos ? 1 : 0;
    }
    // The mode sits in the upper 16 bits and the soft vegetation flag in bit 0. FORWARDBASE, index
    // 4, with the flag set gives 0x40001.
    m_Flags = mode << 16 | softVegetation;
    return PassLightMode(mode);
}

bool Pass::IsSupported(const PropertySheet* sheet) const
{
    return IsSupported(sheet, DeviceHasFixedFunction());
}

// Besides answering, this creates the texture combiners on the first successful check and keeps
// them for Apply, although the method is const. Later calls find them and return early. Without a
// device, a pass that needs combiners counts as unsupported.
bool Pass::IsSupported(const PropertySheet* /*sheet*/, bool fixedFunction) const
{
    if (m_Kind == kPassGrab)
    {
        // The device's capability record has no grab flag of its own: both devices copy from
        // the current render target into a render texture whenever they have render textures.
        return RenderTexture::IsEnabled() && GetGraphicsCaps().maxMRTs > 0;
    }
    const std::string& shaderName = GetCurrentShaderName();
    // A program the device cannot use was never stored in its slot (the state is marked
    // unsupported instead): the missing vertex or fragment program is what the line names.
    if (!fixedFunction && (!GetProgram(1) || !GetProgram(2)))
    {
        ShaderWarning("Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not supported)\n",
                      shaderName.c_str(), m_Name.c_str());
        return false;
    }
    if (!m_State.IsSupported())
    {
        ShaderWarning("Unsupported: '%s' - Pass '%s' shader state not supported\n", shaderName.c_str(),
                      m_Name.c_str());
        return false;
    }
    // A pass without texture stages needs no combiners.
    if (m_Combiners || m_Stages.empty())
        return true;
    GfxDevice* device = GetGfxDevice();
    m_Combiners = device ? device->CreateTextureCombiners(int(m_Stages.size()), m_Stages.data()) : nullptr;
    if (!m_Combiners)
    {
        ShaderWarning("Unsupported: '%s' - Invalid texture combiner\n", shaderName.c_str());
        return false;
    }
    return true;
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

// The copy shares the passes instead of duplicating them. Each gets one more reference, which the
// copy's destructor gives back, so either sub-shader may be destroyed first.
SubShader* SubShader::Clone() const
{
    SubShader* copy = new SubShader;
    for (Pass* pass : m_Passes)
    {
        pass->Retain();
        copy->m_Passes.push_back(pass);
    }
    copy->m_PassCountForRendering = int32_t(m_Passes.size());
    copy->m_Tags = m_Tags;
    copy->m_ChannelMask = m_ChannelMask;
    copy->m_LOD = m_LOD;
    copy->m_CanCastShadows = m_CanCastShadows;
    copy->m_ShadowCasterPass = m_ShadowCasterPass;
    copy->m_ShadowCollectorPass = m_ShadowCollectorPass;
    return copy;
}

void SubShader::AddPass(Pass* pass)
{
    pass->Retain();
    m_Passes.push_back(pass);
    ++m_PassCountForRendering;
}

// Inserting at the front moves every other pass up by one, so shadow pass indices found earlier no
// longer fit until UpdateFlags runs again.
void SubShader::AddPassFront(Pass* pass)
{
    pass->Retain();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_PassCountForRendering;
}

// Appends every pass with exactly this name, case included. Each one is retained for the caller,
// who must release it.
void SubShader::CollectNamedPasses(const std::string& name, std::vector<Pass*>& out) const
{
    for (Pass* pass : m_Passes)
        if (pass->m_Name == name)
        {
            pass->Retain();
            out.push_back(pass);
        }
}

void SubShader::ReleaseGpuResources()
{
    for (Pass* pass : m_Passes)
        pass->ReleaseDeviceObjects();
}

void SubShader::UpdateChannels(const PropertySheet* sheet)
{
    m_ChannelMask = 0;
    for (Pass* pass : m_Passes)
        m_ChannelMask |= pass->BuildChannelAssigns(sheet);
}

bool SubShader::RemoveUnsupportedPasses(const PropertySheet* sheet)
{
    return RemoveUnsupportedPasses(sheet, DeviceHasFixedFunction());
}

// Returns whether the sub-shader can be used. Losing an ordinary pass normally rejects it, even if
// other passes work. The exception is when only shadow passes remain: it is then kept and marked
// as needing a default pass.
bool SubShader::RemoveUnsupportedPasses(const PropertySheet* sheet, bool fixedFunction)
{
    const int32_t caster = GetShaderTagID("SHADOWCASTER");
    const int32_t collector = GetShaderTagID("SHADOWCOLLECTOR");
    const int32_t rgbm = GetShaderTagID("VertexLMRGBM");
    auto isShadowPass = [&](const Pass* pass)
    {
        const int32_t mode = FindTag(pass->m_Tags, "LIGHTMODE");
        return mode != -1 && (mode == caster || mode == collector);
    };
    const std::string& shaderName = GetCurrentShaderName();
    bool removedWithWarning = false;
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* pass = m_Passes[i];
        if (pass->IsSupported(sheet, fixedFunction))
        {
            ++i;
            continue;
        }
        if (isShadowPass(pass))
        {
            // An unsupported shadow pass stays in the list but no longer counts for rendering, and
            // it does not reject the sub-shader.
            --m_PassCountForRendering;
            ++i;
            continue;
        }
        if (fixedFunction)
        {
            // With a fixed-function device, only the RGBM lightmap pass may be dropped quietly.
            // Any other unsupported pass rejects the sub-shader at once, leaving the remaining
            // passes unchecked.
            if (FindTag(pass->m_Tags, "LIGHTMODE") != rgbm)
                return false;
            m_Passes.erase(m_Passes.begin() + ptrdiff_t(i));
            pass->Release();
            --m_PassCountForRendering;
            continue;
        }
        // The warning comes before the release, which may delete the pass and its name with it.
        // After the erase the next pass sits at index `i`, so the index is not advanced.
        ShaderWarning("Unsupported: '%s' - Pass '%s' removed.\n", shaderName.c_str(), pass->m_Name.c_str());
        m_Passes.erase(m_Passes.begin() + ptrdiff_t(i));
        pass->Release();
        --m_PassCountForRendering;
        removedWithWarning = true;
    }
    if (!removedWithWarning)
        return true;
    // The empty list needs its own test first, because all_of is true for an empty range and would
    // ask for a default pass.
    if (m_Passes.empty())
    {
        ShaderWarning("Unsupported: '%s' - All passes removed\n", shaderName.c_str());
        return false;
    }
    if (std::all_of(m_Passes.begin(), m_Passes.end(), isShadowPass))
    {
        m_NeedsDefaultPass = true;
        return true;
    }
    ShaderWarning("Unsupported: '%s' - Has unsupported passes\n", shaderName.c_str());
    return false;
}

// Derives the path bits, shadow passes and queue from the passes and tags. The shadow answer of a
// program is the one stored by its last ComputeChannelsAndShadowUse, so that must have run before.
void SubShader::UpdateFlags()
{
    m_PathFlags = 0;
    m_ForwardAddNeedsShadowSupport = false;
    bool hasAlways = false;
    const int32_t shadowSupport = GetShaderTagID("SHADOWSUPPORT");
    for (Pass* pass : m_Passes)
    {
        switch (pass->GetLightMode())
        {
        case kPassVertex:
            m_PathFlags |= 1;
            break;
        case kPassVertexLM:
        case kPassVertexLMRGBM:
            m_PathFlags |= 2;
            break;
        case kPassForwardBase:
            m_PathFlags |= 4;
            break;
        case kPassPrePassBase:
        case kPassPrePassFinal:
            m_PathFlags |= 8;
            break;
        case kPassForwardAdd:
        {
            m_HasForwardAddPass = true;
            bool shadows = pass->m_Tags.count(shadowSupport) != 0;
            for (int slot = 0; slot < Pass::kProgramSlots; ++slot)
                if (const Program* program = pass->GetProgram(slot))
                    shadows = shadows || program->UsesShadowKeywords();
            if (shadows)
                m_ForwardAddNeedsShadowSupport = true;
            break;
        }
        case kPassAlways:
            hasAlways = true;
            break;
        default:
            break;
        }
    }
    // A sub-shader with no pass for a particular path but with an always pass serves the vertex
    // and forward paths: 5 is bit 1 plus bit 4.
    if (m_PathFlags == 0 && hasAlways)
        m_PathFlags = 5;
    // The first pass of each kind wins, and -1 means there is none. These are positions in the
    // pass list, so they go stale when passes are added in front or removed.
    m_ShadowCasterPass = m_ShadowCollectorPass = -1;
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        const int32_t mode = FindTag(m_Passes[i]->m_Tags, "LIGHTMODE");
        if (mode == -1)
            continue;
        const char* name = GetShaderTagName(mode);
        if (m_ShadowCasterPass == -1 && StrICmp(name, "SHADOWCASTER") == 0)
            m_ShadowCasterPass = int32_t(i);
        if (m_ShadowCollectorPass == -1 && StrICmp(name, "SHADOWCOLLECTOR") == 0)
            m_ShadowCollectorPass = int32_t(i);
    }
    const int32_t noShadows = FindTag(m_Tags, "ForceNoShadowCasting");
    if (noShadows != -1 && noShadows == GetShaderTagID("true"))
        m_CanCastShadows = false;
    // A failed parse leaves -1 in place, and GetSubShaderQueue then falls back to the queue of the
    // whole shader.
    m_OwnQueue = -1;
    const int32_t queue = FindTag(m_Tags, "QUEUE");
    if (queue != -1 && !ParseRenderQueue(GetShaderTagName(queue), m_OwnQueue))
        ReportUndefinedQueue(queue);
}

RuntimeShader::~RuntimeShader()
{
    if (m_DefaultProperties)
        m_DefaultProperties->Release();
    // Deleting a sub-shader only drops its references; a pass also held elsewhere lives on.
    for (SubShader* sub : m_SubShaders)
        delete sub;
}

// Takes over the caller's reference without adding one, and releases the sheet held before. Null
// clears the defaults.
void RuntimeShader::SetDefaultProperties(PropertySheet* sheet)
{
    if (m_DefaultProperties)
        m_DefaultProperties->Release();
    m_DefaultProperties = sheet;
}

// Each call makes a separate sheet that the caller owns, so changes to it do not reach the
// defaults.
PropertySheet* RuntimeShader::CreatePropertySheet() const
{
    return m_DefaultProperties ? new PropertySheet(*m_DefaultProperties) : new PropertySheet;
}

void RuntimeShader::ReleaseDeviceObjects()
{
    for (SubShader* sub : m_SubShaders)
        sub->ReleaseGpuResources();
}

void RuntimeShader::UpdatePassStates(int32_t key, const PropertySheet* sheet)
{
    // The returned states are not used here; the call is made so that each normal pass has looked
    // up its states for this key and sheet.
    for (SubShader* sub : m_SubShaders)
        for (Pass* pass : sub->m_Passes)
            if (pass->m_Kind == kPassNormal)
                pass->m_State.GetDeviceStates(key, sheet);
}

void RuntimeShader::PostBuild()
{
    for (SubShader* sub : m_SubShaders)
        sub->UpdateFlags();
    // A limit of -1 on the shader means it has none of its own and follows the global one.
    const int32_t limit = m_MaximumLOD == -1 ? GetGlobalMaximumLOD() : m_MaximumLOD;
    m_ActiveSubShader = -1;
    for (int path = 0; path < kPathCount; ++path)
    {
        m_PathSubShader[path] = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
        {
            const SubShader& sub = *m_SubShaders[i];
            if (sub.m_LOD > limit)
                continue;
            // The active sub-shader is the first one within the LOD limit, whatever paths it
            // serves. Each path separately takes the first one within the limit that has its bit.
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = int32_t(i);
            if (m_PathSubShader[path] == -1 && (sub.m_PathFlags & (1 << path)))
                m_PathSubShader[path] = int32_t(i);
        }
    }
    // A later path is dropped when a lower path found an earlier sub-shader, so list order
    // outranks the path. If sub-shader 0 serves only path 0 and sub-shader 1 serves path 2, then 0
    // < 1 and path 2 becomes -1. If one sub-shader serves both, the indices are equal and both
    // stay.
    for (int path = 2; path < kPathCount; ++path)
        for (int lower = 0; lower < path; ++lower)
            if (m_PathSubShader[lower] != -1 && m_PathSubShader[lower] < m_PathSubShader[path])
                m_PathSubShader[path] = -1;
    // When every sub-shader is above the limit, the first is used anyway. A shader with no
    // sub-shaders also gets 0, which the size check below catches, leaving the default queue of
    // 2000.
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;
    m_RenderQueue = 2000;
    m_IgnoreProjector = false;
    if (size_t(m_ActiveSubShader) >= m_SubShaders.size())
        return;
    const SubShader& active = *m_SubShaders[size_t(m_ActiveSubShader)];
    const int32_t queue = FindTag(active.m_Tags, "QUEUE");
    if (queue != -1)
    {
        int32_t parsed = 2000;
        if (ParseRenderQueue(GetShaderTagName(queue), parsed))
            m_RenderQueue = parsed;
        else
            ReportUndefinedQueue(queue);
    }
    const int32_t ignore = FindTag(active.m_Tags, "IGNOREPROJECTOR");
    m_IgnoreProjector = ignore != -1 && ignore == GetShaderTagID("true");
}

int32_t RuntimeShader::GetTag(int32_t tagID, bool activeSubShaderOnly) const
{
    if (activeSubShaderOnly)
    {
        // An index of -1 turns into a huge value in the cast, so this one comparison covers both
        // an unset index and an empty list.
        if (size_t(m_ActiveSubShader) >= m_SubShaders.size())
            return -1;
        const TagMap& tags = m_SubShaders[size_t(m_ActiveSubShader)]->m_Tags;
        auto found = tags.find(tagID);
        return found == tags.end() ? -1 : found->second;
    }
    // Searching all sub-shaders ignores the LOD limit and returns the first value found in list
    // order.
    for (const SubShader* sub : m_SubShaders)
    {
        auto found = sub->m_Tags.find(tagID);
        if (found != sub->m_Tags.end())
            return found->second;
    }
    return -1;
}

int32_t RuntimeShader::GetSubShaderQueue(size_t index) const
{
    if (index >= m_SubShaders.size() || m_SubShaders[index]->m_OwnQueue == -1)
        return m_RenderQueue;
    return m_SubShaders[index]->m_OwnQueue;
}
} // namespace Prismel
