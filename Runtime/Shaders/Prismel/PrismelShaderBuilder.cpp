#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GLES/GpuProgram.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Prismel/PrismelProgram.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/TexEnv.h"

namespace Prismel
{
namespace
{
ShaderReferenceLookup g_Lookup = nullptr;
// The renderer identifier of a device that takes the native-shadow variants whether or not it
// has the native-shadow capability. No device of this engine has it (they are 8 and 11), so
// the test never holds here; it stays as part of the rule that picks the variants to build.
constexpr int kRendererBuildingNativeShadowVariants = 4;

// Names of the shaders whose build is under way, innermost last.
std::vector<std::string>& BuildsUnderWay()
{
    static std::vector<std::string> names;
    return names;
}

struct BuildScope
{
    explicit BuildScope(const std::string& name) { BuildsUnderWay().push_back(name); }
    ~BuildScope() { BuildsUnderWay().pop_back(); }
};

// FindShaderForReference for the builder: refuses a shader whose build is under way (a UsePass or
// Fallback chain that leads back), reporting the loop, so that no build recurses or reads a
// shader that is being replaced. Keeps the current shader name.
const RuntimeShader* ResolveShaderReference(const std::string& name, std::vector<PPtr<Shader>>& dependencies,
                                            bool isBaked)
{
    const std::vector<std::string>& underWay = BuildsUnderWay();
    if (std::find(underWay.begin(), underWay.end(), name) != underWay.end())
    {
        PrintConsole("Shader '%s': reference to shader '%s' leads back to a shader being built; ignored\n",
                     GetCurrentShaderName().c_str(), name.c_str());
        return nullptr;
    }
    // The lookup may parse and build the shader it finds, which changes the current name.
    const std::string saved = GetCurrentShaderName();
    const RuntimeShader* found = nullptr;
    if (g_Lookup)
        found = g_Lookup(name, dependencies, isBaked);
    else if (Shader* shader = ::FindShaderForReference(name, dependencies, isBaked))
        found = shader->GetRuntimeShader();
    SetCurrentShaderName(saved);
    return found;
}

ChannelAssigns ToChannelAssigns(const ParserBindChannels& parsed)
{
    ChannelAssigns channels;
    for (int target = 0; target < kVertexCompCount; ++target)
        if (parsed.m_Source[target] >= 0 && parsed.m_Source[target] < kShaderChannelCount)
            channels.Bind(ShaderChannel(parsed.m_Source[target]), VertexComponent(target));
    return channels;
}

// Each ordinary property a pass state reads is counted once, with the bytes its value takes.
struct PropertyRegistrar
{
    Pass& pass;
    std::vector<int32_t>& subShaderList;

    void Add(int32_t id, int32_t size)
    {
        if (id == -1 || (id & kPropertyTagMask) != 0)
            return;
        if (pass.m_ReferencedProperties.insert(id).second)
            pass.m_ReferencedPropertiesSize += size;
        if (std::find(subShaderList.begin(), subShaderList.end(), id) == subShaderList.end())
            subShaderList.push_back(id);
    }
    void Add(const ParserValue& value) { Add(value.m_Property, 4); }
    void Add(const ParserColor& color)
    {
        if (color.m_Property != -1)
        {
            Add(color.m_Property, 16);
            return;
        }
        for (const ParserValue& component : color.m_Components)
            Add(component);
    }
};

// A constant buffer's size as the device takes it: a whole number of 16-byte registers.
int32_t RoundUpTo16(int32_t size)
{
    const int64_t rounded = (int64_t(size) + 15) & ~int64_t(15);
    return int32_t(std::min<int64_t>(rounded, INT32_MAX & ~15));
}

// Enters the text's own parameter declarations of a variant in one of its parameter lists: the
// value and texture parameters, each constant buffer (announced to the device when `announce`)
// with its own parameters, then the buffer parameters. The lists turn the names into property
// IDs. Recorded difference: bindings that name no constant buffer (other bound resources) are
// not entered, because the parameter lists of these devices have no operation for any other
// kind of resource.
void RegisterDeclaredParameters(const ParserSubProgram& parsed, GpuProgramParameters& list, bool announce)
{
    auto addValues = [&list](const std::vector<ParserValueParam>& values,
                             const std::vector<ParserMatrixParam>& matrices, int block)
    {
        for (const ParserValueParam& value : values)
            list.AddVectorParam(value.m_Index, ShaderParamType(value.m_Type), value.m_Count,
                                value.m_Name.c_str(), block, nullptr);
        for (const ParserMatrixParam& matrix : matrices)
            list.AddMatrixParam(matrix.m_Index, matrix.m_RowCount, 4, matrix.m_Name.c_str(), block, nullptr);
    };
    addValues(parsed.m_ValueParams, parsed.m_MatrixParams, -1);
    for (const ParserTextureParam& texture : parsed.m_TextureParams)
        list.AddTextureParam(texture.m_Index, texture.m_SamplerIndex, texture.m_Name.c_str(),
                             TextureDimension(texture.m_Dimension), nullptr);
    for (const ParserConstantBuffer& buffer : parsed.m_ConstantBuffers)
    {
        const int32_t size = RoundUpTo16(buffer.m_Size);
        int32_t bindIndex = -1;
        for (const ParserConstantBufferBinding& binding : parsed.m_ConstantBufferBindings)
            if (binding.m_Name == buffer.m_Name)
            {
                bindIndex = binding.m_BindIndex;
                break;
            }
        list.AddConstantBuffer(buffer.m_Name.c_str(), size, bindIndex);
        if (announce)
            if (GfxDevice* device = GetGfxDevice())
                device->SetConstantBufferInfo(list.GetConstantBuffers().back().name, size);
        addValues(buffer.m_ValueParams, buffer.m_MatrixParams, int(list.GetConstantBuffers().size()) - 1);
    }
    for (const ParserBufferParam& buffer : parsed.m_BufferParams)
        list.AddBufferParam(buffer.m_Index, buffer.m_Name.c_str(), nullptr);
}

GpuProgramFactory g_ProgramFactory = nullptr;
DeviceProgramFactory g_DeviceProgramFactory = nullptr;

} // namespace

void SetGpuProgramFactory(GpuProgramFactory factory)
{
    g_ProgramFactory = factory;
}

GpuProgramFactory GetGpuProgramFactory()
{
    return g_ProgramFactory;
}

void SetDeviceProgramFactory(DeviceProgramFactory factory)
{
    g_DeviceProgramFactory = factory;
}

DeviceProgramFactory GetDeviceProgramFactory()
{
    return g_DeviceProgramFactory;
}

Pass* BuildGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = new Pass;
    pass->m_Kind = kPassGrab;
    pass->m_Name = parsed.m_Name;
    pass->m_Tags = parsed.m_Tags;
    pass->m_GrabTextureName =
        parsed.m_TextureName.empty() ? -1 : FastPropertyName(parsed.m_TextureName.c_str()).index;
    pass->ParseLightMode();
    return pass;
}

Pass* BuildPass(const ParserPass& parsed, ShaderErrors& errors, std::vector<int32_t>& referenced, Shader* shader)
{
    Pass* pass = new Pass;
    pass->m_Name = parsed.m_Name;
    pass->m_Tags = parsed.m_Tags;
    pass->m_Lighting = parsed.m_Lighting;
    pass->m_State.SetValues(parsed);
    const ParserStateValues& v = pass->m_State.GetValues();
    PropertyRegistrar registrar{*pass, referenced};
    for (const ParserValue* value : {&v.m_AlphaTestRef, &v.m_Shininess, &v.m_StencilRef, &v.m_FogStart,
                                     &v.m_FogEnd, &v.m_FogDensity})
        registrar.Add(*value);
    for (const ParserColor* color :
         {&v.m_Color, &v.m_Diffuse, &v.m_Ambient, &v.m_Specular, &v.m_Emission, &v.m_FogColor})
        registrar.Add(*color);
    for (const ParserTextureStage& stage : parsed.m_Stages)
    {
        registrar.Add(stage.m_Texture, 80);
        registrar.Add(stage.m_Matrix, 64);
        if (stage.m_HasConstantColor)
            registrar.Add(stage.m_ConstantColor);
        TexEnvRecord record;
        record.textureProperty = stage.m_Texture;
        record.matrixProperty = stage.m_Matrix;
        record.colorCombiner = stage.m_ColorCombiner;
        record.alphaCombiner = stage.m_AlphaCombiner;
        record.hasConstantColor = stage.m_HasConstantColor;
        record.constantColorProperty = stage.m_ConstantColor.m_Property;
        for (int i = 0; i < 4; ++i)
        {
            record.constantValues[i] = stage.m_ConstantColor.m_Components[i].m_Value;
            record.constantProperties[i] = stage.m_ConstantColor.m_Components[i].m_Property;
        }
        pass->m_Stages.push_back(record);
    }
    pass->m_State.GetDeviceStates(0, GetGlobalProperties());
    pass->m_HasChannels = parsed.m_Channels.m_TargetMask != 0;
    pass->m_Channels = ToChannelAssigns(parsed.m_Channels);
    if (!pass->m_HasChannels)
    {
        // Without BindChannels: position, and the normal for lighting.
        pass->m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        if (parsed.m_Lighting)
            pass->m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    }
    for (int slot = 0; slot < kParserProgramSlots; ++slot)
    {
        if (!parsed.m_Programs[slot] || parsed.m_Programs[slot]->m_SubPrograms.empty())
            continue;
        Program* program = BuildProgram(*parsed.m_Programs[slot], slot, parsed.m_GpuProgramID, errors,
                                        pass->m_ReferencedProperties);
        pass->m_ProgramChannelMask |= program->ComputeChannelsAndShadowUse();
        pass->SetProgram(slot, program, shader);
    }
    pass->ParseLightMode();
    return pass;
}

SubProgram* BuildSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors,
                            std::set<int32_t>& /*referenced*/)
{
    const int slot = parsed.m_Slot;
    // The variant's parameters are read through its parameter lists (the state hash packs them),
    // so none is added to the pass's referenced properties.
    SubProgram* variant = nullptr;
    const ChannelAssigns* deviceChannels = nullptr;
    DeviceProgram made;
    if (g_ProgramFactory || !g_DeviceProgramFactory)
    {
        bool supported = false;
        GpuProgram* program = g_ProgramFactory ? g_ProgramFactory(parsed, slot, errors, supported) : nullptr;
        variant = new SubProgram(program, supported);
    }
    else
    {
        made = g_DeviceProgramFactory(parsed, slot, errors);
        variant = new SubProgram(made.program, made.params, made.separateLists, made.supported);
        if (made.hasChannels)
            deviceChannels = &made.channels;
    }
    // The attributes the device found in the program first; else the text's own bindings.
    if (deviceChannels && deviceChannels->GetTargetMap() != 0)
        variant->GetChannels() = *deviceChannels;
    else if (parsed.m_Channels.m_TargetMask != 0)
        variant->GetChannels() = ToChannelAssigns(parsed.m_Channels);
    else
        variant->GetChannels().Bind(kShaderChannelVertex, kVertexCompVertex);
    // Recorded difference: a GLSL program of the device has already filled its lists from the
    // linked program (uniform locations, the units it gave the samplers, its uniform blocks,
    // announced), and fills each fog mode's list when it links that mode. The text's declarations
    // carry register indices, not those locations: entering them as well would upload a value
    // to whatever uniform has that location, or bind a texture to another sampler's unit, so
    // they are entered only in lists that the program did not fill itself.
    if (!made.listsFromProgram)
        for (int i = 0; i < SubProgram::kParameterLists; ++i)
            if (i == 0 || variant->GetParameterList(i) != variant->GetParameterList(0))
                RegisterDeclaredParameters(parsed, *variant->GetParameterList(i), i == 0);
    if (variant->GetGpuProgram() && int(parsed.m_TextureParams.size()) > GetGraphicsCaps().maxTexImageUnits)
        variant->MarkUnsupported();
    return variant;
}

Program* BuildProgram(const ParserProgram& parsed, int slot, int32_t gpuProgramID, ShaderErrors& errors,
                      std::set<int32_t>& referenced)
{
    static const int shadowsNative = ShaderKeyword::Create("SHADOWS_NATIVE");
    const GfxDevice* device = GetGfxDevice();
    // Variants are filed under the first occurrence of their keyword set.
    std::vector<ShaderKeywordSet> sets;
    std::vector<std::vector<SubProgram*>> supported, unsupported;
    for (const auto& variant : parsed.m_SubPrograms)
    {
        size_t key = 0;
        while (key < sets.size() && !(sets[key] == variant->m_Keywords))
            ++key;
        if (key == sets.size())
        {
            sets.push_back(variant->m_Keywords);
            supported.emplace_back();
            unsupported.emplace_back();
        }
        const bool shadowsAllowed =
            (device && int(device->GetRenderer()) == kRendererBuildingNativeShadowVariants) ||
            GetGraphicsCaps().hasNativeShadowMap || !variant->m_Keywords.IsEnabled(shadowsNative);
        // Without a device (shaders built headless) no program type is refused: the factory's
        // own answer decides.
        const bool typeSupported = !device || device->IsGpuProgramTypeSupported(variant->m_Slot);
        if (!shadowsAllowed || !typeSupported)
            continue;
        SubProgram* built = BuildSubProgram(*variant, errors, referenced);
        (built->IsSupported() ? supported : unsupported)[key].push_back(built);
    }
    std::vector<std::pair<SubProgram*, size_t>> listed;
    for (size_t key = 0; key < sets.size(); ++key)
    {
        std::vector<SubProgram*>& take = supported[key].empty() ? unsupported[key] : supported[key];
        std::vector<SubProgram*>& drop = supported[key].empty() ? supported[key] : unsupported[key];
        for (SubProgram* variant : take)
            listed.emplace_back(variant, key);
        for (SubProgram* variant : drop)
            delete variant;
    }
    Program* program = new Program(int(listed.size()), slot);
    program->SetProgramKind(gpuProgramID);
    for (const auto& [variant, key] : listed)
        program->AddSubProgram(variant, sets[key]);
    return program;
}

RuntimeShader* ParseShader(const char* text, size_t length, std::vector<PPtr<Shader>>& dependencies,
                           bool isBaked, ParserShader*& tree, ShaderErrors& errors, int renderer, Shader* shader)
{
    errors.ClearAllButProgramErrors();
    tree = PrismelParseShader(text, length, renderer, errors);
    if (!tree || errors.HasErrors())
        return nullptr;
    RuntimeShader* built = BuildRuntimeShader(*tree, dependencies, isBaked, errors, shader);
    if (!built->m_SubShaders.empty())
        return built;
    if (!tree->m_FallbackOff)
        errors.Add("No subshaders can run on this graphics card", -1, true, false);
    delete built;
    return nullptr;
}

void SetShaderReferenceLookup(ShaderReferenceLookup lookup)
{
    g_Lookup = lookup;
}

PropertySheet* BuildDefaultProperties(const ParserShader& parsed)
{
    PropertySheet* sheet = new PropertySheet;
    for (const ParserProperty& property : parsed.m_Properties)
    {
        const int32_t id = FastPropertyName(property.m_Name.c_str()).index;
        switch (property.m_Type)
        {
        case kParserPropColor:
            sheet->MarkColorProperty(id);
            sheet->SetVector(id, property.m_DefaultValue);
            break;
        case kParserPropVector:
            sheet->SetVector(id, property.m_DefaultValue);
            break;
        case kParserPropFloat:
        case kParserPropRange:
            sheet->SetFloat(id, property.m_DefaultValue[0]);
            break;
        case kParserPropTexture:
            sheet->AddTexEnv(id, new TexEnv(property));
            break;
        default:
            break;
        }
    }
    return sheet;
}

SubShader* BuildSubShader(const ParserSubShader& parsed, std::vector<PPtr<Shader>>& dependencies, bool isBaked,
                          ShaderErrors& errors, Shader* shader)
{
    SubShader* sub = new SubShader;
    sub->m_Passes.reserve(parsed.m_Passes.size());
    for (const auto& base : parsed.m_Passes)
    {
        if (base->m_Type == kPassGrab)
        {
            Pass* pass = BuildGrabPass(static_cast<const ParserGrabPass&>(*base));
            sub->AddPass(pass);
            pass->Release();
            continue;
        }
        if (base->m_Type == kPassNormal)
        {
            Pass* pass =
                BuildPass(static_cast<const ParserPass&>(*base), errors, sub->m_ReferencedPropertyIDs, shader);
            sub->AddPass(pass);
            pass->Release();
            continue;
        }
        const std::string& text = base->m_Name;
        const size_t slash = text.rfind('/');
        size_t appended = 0;
        if (slash == std::string::npos || slash == 0)
            errors.Add(("UsePass: unable to separate shader/passname part in '" + text + "'").c_str(), -1,
                       false, false);
        else if (const RuntimeShader* named = ResolveShaderReference(text.substr(0, slash), dependencies, isBaked))
        {
            if (!named->m_SubShaders.empty())
            {
                std::vector<Pass*> found;
                named->m_SubShaders[0]->CollectNamedPasses(text.substr(slash + 1), found);
                for (Pass* pass : found)
                    sub->m_Passes.push_back(pass); // the collected reference is the subshader's
                sub->m_PassCountForRendering += int32_t(found.size());
                appended = found.size();
            }
        }
        if (appended == 0)
        {
            delete sub;
            return nullptr;
        }
    }
    sub->m_Tags = parsed.m_Tags;
    sub->m_LOD = parsed.m_LOD;
    return sub;
}

RuntimeShader* BuildRuntimeShader(const ParserShader& parsed, std::vector<PPtr<Shader>>& dependencies,
                                  bool isBaked, ShaderErrors& errors, Shader* shader)
{
    // An unbaked list is what this text's lookups find: the references of an earlier text go.
    if (!isBaked)
        dependencies.clear();
    BuildScope scope(parsed.m_Name);
    RuntimeShader* built = new RuntimeShader;
    if (!parsed.m_Fallback.empty() && parsed.m_Fallback == parsed.m_Name)
    {
        const std::string message = "can't fallback to the same shader name '" + parsed.m_Name + "'";
        errors.Add(message.c_str(), 0, true, false);
    }
    else
        built->m_FallbackName = parsed.m_Fallback;
    built->m_CustomEditorName = parsed.m_CustomEditor;
    built->m_Dependencies = parsed.m_Dependencies;
    built->SetDefaultProperties(BuildDefaultProperties(parsed));
    for (const auto& parsedSub : parsed.m_SubShaders)
        if (SubShader* sub = BuildSubShader(*parsedSub, dependencies, isBaked, errors, shader))
            built->m_SubShaders.push_back(sub);
    built->AppendFallbackSubShaders(dependencies, isBaked);
    built->ResolveDependenciesAndPrune(dependencies, isBaked, errors);
    return built;
}

void RuntimeShader::AppendFallbackSubShaders(std::vector<PPtr<Shader>>& dependencies, bool isBaked)
{
    if (m_FallbackName.empty())
        return;
    if (const RuntimeShader* fallback = ResolveShaderReference(m_FallbackName, dependencies, isBaked))
    {
        for (const SubShader* sub : fallback->m_SubShaders)
            m_SubShaders.push_back(sub->Clone());
    }
    else
        PrintConsole("Shader '%s': fallback shader '%s' not found\n", GetCurrentShaderName().c_str(),
                     m_FallbackName.c_str());
}

void RuntimeShader::ResolveDependenciesAndPrune(std::vector<PPtr<Shader>>& dependencies, bool isBaked,
                                                ShaderErrors& /*errors*/)
{
    // Looking a dependency up is what lists it in an unbaked shader's dependencies, which are
    // stored with the shader and are all a baked copy resolves it by.
    for (const auto& [dependency, shaderName] : m_Dependencies)
        if (!ResolveShaderReference(shaderName, dependencies, isBaked))
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n", GetCurrentShaderName().c_str(),
                         dependency.c_str(), shaderName.c_str());
    for (size_t i = m_SubShaders.size(); i-- > 0;)
        if (!m_SubShaders[i]->RemoveUnsupportedPasses(GetDefaultProperties()))
        {
            delete m_SubShaders[i];
            m_SubShaders.erase(m_SubShaders.begin() + ptrdiff_t(i));
        }
    for (SubShader* sub : m_SubShaders)
    {
        sub->UpdateChannels(GetDefaultProperties());
        for (Pass* pass : sub->m_Passes)
            pass->m_State.CollectProperties(GetDefaultProperties(), m_ReferencedPropertyIDs);
    }
}
} // namespace Prismel
