#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Core/Utilities/StringHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"
#include "Runtime/Player/Startup/PlayerModuleHooks.h"
#include "Runtime/Shaders/Prismel/PrismelParser.h"
#include "Runtime/Shaders/Prismel/PrismelRuntimeShader.h"
#include "Runtime/Shaders/Prismel/PrismelShaderBuilder.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
Shader* g_ErrorShader = nullptr;
bool g_ErrorShaderLookedUp = false;
Prismel::RuntimeShader* g_DefaultRuntimeShader = nullptr;

// The instance IDs of the shaders whose programs failed at draw time; lives with the runtime
// statics.
std::vector<int32_t>* g_BrokenShaders = nullptr;
void* const g_BrokenShadersStatic = RegisterRuntimeStaticObject(
    &g_BrokenShaders,
    []
    {
        if (!g_BrokenShaders)
            g_BrokenShaders = new std::vector<int32_t>;
    },
    []
    {
        delete g_BrokenShaders;
        g_BrokenShaders = nullptr;
    },
    0);

// Stands in while there is no error shader (or it did not build): it has no subshaders, so
// nothing draws with it, but no caller ever holds a null runtime shader.
Prismel::RuntimeShader* GetEmptyRuntimeShader()
{
    static Prismel::RuntimeShader* empty = new Prismel::RuntimeShader;
    return empty;
}

// The API whose subprograms the parse keeps: the device's, the 2.0 device's without one.
int ShaderAPI()
{
    GfxDevice* device = GetGfxDevice();
    return device ? int(device->GetRenderer()) : int(kGfxRendererOpenGLES20);
}

void ShaderConsole(const char* prefix, const char* format, const char* name)
{
    char line[1024];
    snprintf(line, sizeof(line), format, name);
    PrintConsole("%s%s", prefix, line);
}

void DestroyRuntimeShader(Prismel::RuntimeShader* shader)
{
    if (!shader)
        return;
    shader->ReleaseDeviceObjects();
    delete shader;
}

// Defaults replaced after their error shader was destroyed and a new one was found.
std::vector<Prismel::RuntimeShader*>& RetiredDefaults()
{
    static std::vector<Prismel::RuntimeShader*> retired;
    return retired;
}

// The shader's own factory: its constructor needs the creation mode, which the common factory
// does not pass on.
Object* ProduceShader(MemoryLabel label, int32_t creationMode)
{
    void* memory = MemoryAllocateNoOptions(sizeof(Shader), label, 16, __FILE__, __LINE__);
    return memory ? new (memory) Shader(label, creationMode) : nullptr;
}

void RegisterShaderClass()
{
    // Registered first with its own factory (the first registration of a class wins).
    if (!Object::LookupClassInfo(ClassID_TextAsset))
        RegisterObjectClass<TextAsset>();
    Object::RegisterClass(ClassID_Shader, ClassID_TextAsset, Shader::GetClassStringStatic(), sizeof(Shader),
                          &ProduceShader, false);
    RegisterObjectClass<Shader>();
    RegisterObjectTransfers<Shader>();
    // The player makes the shared property globals with the graphics; when the engine goes it
    // clears the keyword names before the objects go, and releases the globals and the
    // parsed-shader state after.
    PlayerModuleHooks& hooks = GetPlayerModuleHooks();
    hooks.createShaderPropertyGlobals = &InitializeShaderSystem;
    hooks.clearShaderKeywordCache = &ShaderKeyword::Cleanup;
    hooks.releaseShaderState = &Shader::CleanupShaderSystem;
}

void RegisterCGProgramClass()
{
    RegisterObjectClass<CGProgram>();
    RegisterObjectTransfers<CGProgram>();
}
} // namespace

namespace
{
// Materials drop and rebuild what they built from shaders; until they exist, nothing to do.
MaterialShaderHooks g_MaterialShaderHooks;

void ClearAllMaterialProperties()
{
    if (g_MaterialShaderHooks.clearBuiltProperties)
        g_MaterialShaderHooks.clearBuiltProperties();
}
void UpdateAllMaterialHashes()
{
    if (g_MaterialShaderHooks.updateHashes)
        g_MaterialShaderHooks.updateHashes();
}
} // namespace

void SetMaterialShaderHooks(const MaterialShaderHooks& hooks)
{
    g_MaterialShaderHooks = hooks;
}

Shader::Shader(MemoryLabel label, int32_t creationMode) : TextAsset(label)
{
    if (!g_DefaultRuntimeShader && !Prismel::GetGlobalProperties())
        InitializeShaderSystem();
    // Null stands for the default runtime shader, which is reached through GetRuntimeShader.
    m_RuntimeShader = nullptr;
    // A shader the loader makes finds its shadow passes once its text is parsed.
    if (creationMode != kCreateObjectFromNonMainThread)
        FindShadowPasses();
}

Shader::~Shader()
{
    // The default runtime shader outlives the error shader: the shaders that fell back to it
    // keep its shadow passes, and only the global cleanup destroys it.
    if (OwnsRuntimeShader())
        DestroyRuntimeShader(m_RuntimeShader);
    if (g_ErrorShader == this)
    {
        g_ErrorShader = nullptr;
        g_ErrorShaderLookedUp = false;
    }
}

bool Shader::OwnsRuntimeShader() const
{
    return !HoldsDefault() && m_RuntimeShader != g_DefaultRuntimeShader;
}

bool Shader::HoldsDefault() const
{
    return m_RuntimeShader == nullptr || m_RuntimeShader == GetEmptyRuntimeShader();
}

bool Shader::ReleaseDeviceResources()
{
    // The default runtime shader (the error shader's own) is shared by every shader using it.
    if (!HoldsDefault() && m_RuntimeShader != g_DefaultRuntimeShader)
        m_RuntimeShader->ReleaseDeviceObjects();
    return true;
}

void Shader::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    Parse(m_Script);
    FindShadowPasses();
}

void Shader::AwakeAfterThreadedLoad()
{
    if (!HoldsDefault())
        return;
    m_RuntimeShader = nullptr;
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    m_NeedsParsing = true;
}

Shader* Shader::GetDefault()
{
    if (!g_ErrorShaderLookedUp)
    {
        g_ErrorShaderLookedUp = true;
        g_ErrorShader = GetBuiltinResource<Shader>("Internal-ErrorShader.shader");
        if (g_ErrorShader && !g_ErrorShader->HoldsDefault() &&
            g_ErrorShader->m_RuntimeShader != g_DefaultRuntimeShader)
        {
            // A default left by an error shader that was destroyed may still hold the shadow
            // passes of the shaders that used it: it is kept until the global cleanup.
            if (g_DefaultRuntimeShader)
                RetiredDefaults().push_back(g_DefaultRuntimeShader);
            g_DefaultRuntimeShader = g_ErrorShader->m_RuntimeShader;
        }
    }
    return g_ErrorShader;
}

bool Shader::SetScript(const std::string& text)
{
    m_Script = text;
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    Parse(m_Script);
    FindShadowPasses();
    return IsSupported();
}

bool Shader::SetScriptText(const std::string& text, bool)
{
    // Shader text is kept as it is and built at once.
    SetScript(text);
    return true;
}

bool Shader::IsSupported() const
{
    // The error shader holds the default runtime shader itself: it is no supported shader either.
    return OwnsRuntimeShader();
}

Prismel::RuntimeShader* Shader::GetRuntimeShader() const
{
    if (!HoldsDefault())
        return m_RuntimeShader;
    return g_DefaultRuntimeShader ? g_DefaultRuntimeShader : GetEmptyRuntimeShader();
}

void Shader::DropRuntimeShader()
{
    if (OwnsRuntimeShader())
        DestroyRuntimeShader(m_RuntimeShader);
    m_RuntimeShader = nullptr;
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
}

void Shader::Parse(const std::string& text)
{
    m_NeedsParsing = false;
    DropRuntimeShader();
    Prismel::ShaderErrors errors;
    Prismel::ParserShader* tree = nullptr;
    Prismel::RuntimeShader* built = Prismel::ParseShader(text.data(), text.size(), m_Dependencies, m_ShaderIsBaked,
                                                         tree, errors, ShaderAPI(), this);
    delete tree;
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    m_ShaderName = Prismel::GetCurrentShaderName();
    for (const auto& error : errors.GetErrors())
        if (!error.warning)
            ReportLogMessage(error.message.c_str(), 0, m_ShaderName.c_str(), error.line, LogModeError,
                             GetInstanceID(), 0);

    // The devices of this system have no fixed-function pipeline. The active subshader is the
    // one the build left; the finishing step runs once, when the shadow passes are found.
    if (built && g_DefaultRuntimeShader && !built->m_SubShaders.empty())
    {
        Prismel::SubShader* active = built->m_SubShaders[size_t(
            std::clamp<int32_t>(built->m_ActiveSubShader, 0, int32_t(built->m_SubShaders.size()) - 1))];
        const Prismel::RuntimeShader* fallback = g_DefaultRuntimeShader;
        if (active->m_NeedsDefaultPass && !fallback->m_SubShaders.empty())
        {
            const Prismel::SubShader* fallbackSub = fallback->m_SubShaders[size_t(std::clamp<int32_t>(
                fallback->m_ActiveSubShader, 0, int32_t(fallback->m_SubShaders.size()) - 1))];
            if (fallbackSub->GetPassCount() > 0)
            {
                ShaderConsole("WARNING: Shader ", "Unsupported: '%s' - Inserting default pass.\n",
                              m_ShaderName.c_str());
                active->AddPassFront(fallbackSub->GetPass(0));
            }
        }
    }
    if (built && built->m_SubShaders.empty())
    {
        ShaderConsole("ERROR: Shader ", "%s - Has No SubShaders - Setting to default shader.\n",
                      m_ShaderName.c_str());
        char message[256];
        snprintf(message, sizeof(message), "No valid subshaders in '%s'.shader", m_ShaderName.c_str());
        ReportLogMessage(message, 0, "", 0, LogModeError, GetInstanceID(), 0);
        DestroyRuntimeShader(built);
        built = nullptr;
    }
    else if (!built)
        ShaderConsole("WARNING: Shader ", "Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
    if (built)
        m_RuntimeShader = built;
}

void Shader::FindShadowPasses()
{
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    Prismel::RuntimeShader* runtime = GetRuntimeShader();
    if (!runtime)
        return;
    runtime->PostBuild();
    const int32_t lightMode = GetShaderTagID("LIGHTMODE");
    for (Prismel::SubShader* sub : runtime->m_SubShaders)
        for (Prismel::Pass* pass : sub->m_Passes)
        {
            auto tag = pass->m_Tags.find(lightMode);
            if (tag == pass->m_Tags.end())
                continue;
            const char* value = GetShaderTagName(tag->second);
            if (!m_ShadowCasterPass && StrICmp(value, "SHADOWCASTER") == 0)
                m_ShadowCasterPass = pass;
            if (!m_ShadowCollectorPass && StrICmp(value, "SHADOWCOLLECTOR") == 0)
                m_ShadowCollectorPass = pass;
        }
}

void Shader::EnsureParsed()
{
    if (!m_NeedsParsing)
        return;
    const std::string saved = Prismel::GetCurrentShaderName();
    Parse(m_Script);
    FindShadowPasses();
    Prismel::SetCurrentShaderName(saved);
}

Prismel::Pass* Shader::GetShadowCasterPassToUse(int subShaderIndex) const
{
    const Prismel::RuntimeShader* runtime = GetRuntimeShader();
    if (subShaderIndex < 0 || size_t(subShaderIndex) >= runtime->m_SubShaders.size())
        return nullptr;
    const Prismel::SubShader* sub = runtime->m_SubShaders[size_t(subShaderIndex)];
    if (!sub->m_CanCastShadows)
        return nullptr;
    if (sub->m_ShadowCasterPass >= 0 && size_t(sub->m_ShadowCasterPass) < sub->GetPassCount())
        return sub->GetPass(size_t(sub->m_ShadowCasterPass));
    return m_ShadowCasterPass;
}

Prismel::Pass* Shader::GetShadowCollectorPassToUse(int subShaderIndex) const
{
    const Prismel::RuntimeShader* runtime = GetRuntimeShader();
    if (subShaderIndex >= 0 && size_t(subShaderIndex) < runtime->m_SubShaders.size())
    {
        const Prismel::SubShader* sub = runtime->m_SubShaders[size_t(subShaderIndex)];
        if (sub->m_ShadowCollectorPass >= 0 && size_t(sub->m_ShadowCollectorPass) < sub->GetPassCount())
            return sub->GetPass(size_t(sub->m_ShadowCollectorPass));
    }
    return m_ShadowCollectorPass;
}

int Shader::GetActiveSubShaderIndex() const
{
    return GetRuntimeShader()->m_ActiveSubShader;
}

int Shader::GetSubShaderWithTagValue(int32_t tagID, int32_t valueID) const
{
    const Prismel::RuntimeShader* runtime = GetRuntimeShader();
    for (size_t i = 0; i < runtime->m_SubShaders.size(); ++i)
    {
        auto tag = runtime->m_SubShaders[i]->m_Tags.find(tagID);
        if (tag != runtime->m_SubShaders[i]->m_Tags.end() && tag->second == valueID)
            return int(i);
    }
    return -1;
}

Shader* Shader::GetDependency(const std::string& name)
{
    for (const auto& [dependency, shaderName] : GetRuntimeShader()->m_Dependencies)
        if (dependency == name && !shaderName.empty())
            return FindShaderForReference(shaderName, m_Dependencies, m_ShaderIsBaked);
    return nullptr;
}

Prismel::PropertySheet* Shader::MakeProperties() const
{
    return GetRuntimeShader()->CreatePropertySheet();
}

const ChannelAssigns* Shader::ApplyPass(int subShaderIndex, int passIndex, const ShaderKeywordSet& keywords,
                                        const Prismel::PropertySheet* sheet)
{
    Prismel::RuntimeShader* runtime = GetRuntimeShader();
    if (subShaderIndex < 0 || size_t(subShaderIndex) >= runtime->m_SubShaders.size())
        return nullptr;
    Prismel::SubShader* sub = runtime->m_SubShaders[size_t(subShaderIndex)];
    if (passIndex < 0 || size_t(passIndex) >= sub->GetPassCount())
        return nullptr;
    return sub->GetPass(size_t(passIndex))->Apply(keywords, sheet, this);
}

const ChannelAssigns* Shader::SetPass(int subShaderIndex, int passIndex, uint32_t stateHash,
                                      const Prismel::PropertySheet* sheet)
{
    Prismel::RuntimeShader* runtime = GetRuntimeShader();
    if (subShaderIndex < 0 || size_t(subShaderIndex) >= runtime->m_SubShaders.size())
        return nullptr;
    Prismel::SubShader* sub = runtime->m_SubShaders[size_t(subShaderIndex)];
    if (passIndex < 0 || size_t(passIndex) >= sub->GetPassCount())
        return nullptr;
    return sub->GetPass(size_t(passIndex))->Apply(GetCurrentShaderKeywordSet(), sheet, this, int32_t(stateHash));
}

void Shader::UpdatePassStates(uint32_t stateHash, const Prismel::PropertySheet* sheet)
{
    GetRuntimeShader()->UpdatePassStates(int32_t(stateHash), sheet);
}

void Shader::QueueBrokenShader(Shader* shader)
{
    if (!shader)
        return;
    // A program that never created the runtime statics (a tool) still keeps the list.
    if (!g_BrokenShaders)
        g_BrokenShaders = new std::vector<int32_t>;
    g_BrokenShaders->push_back(shader->GetInstanceID());
}

void Shader::ResetBrokenShaders()
{
    if (!g_BrokenShaders || g_BrokenShaders->empty())
        return;
    for (int32_t id : *g_BrokenShaders)
    {
        Shader* shader = PPtr<Shader>(id);
        if (shader && shader->OwnsRuntimeShader())
            shader->DropRuntimeShader();
    }
    g_BrokenShaders->clear();
    ClearAllMaterialProperties();
}

void Shader::DeleteAllRuntimeShaders(std::vector<int32_t>& shaders)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::CollectObjectsOfClass(ClassID_Shader, &objects, false);
    for (Object* object : objects)
    {
        Shader& shader = static_cast<Shader&>(*object);
        shaders.push_back(shader.GetInstanceID());
        if (shader.HoldsDefault() || &shader == g_ErrorShader)
            continue;
        shader.DropRuntimeShader();
        shader.m_NeedsParsing = true;
    }
    ClearAllMaterialProperties();
}

void Shader::RecreateAllRuntimeShaders(const std::vector<int32_t>& shaders)
{
    for (int32_t id : shaders)
    {
        Shader* shader = PPtr<Shader>(id);
        if (!shader || shader == g_ErrorShader)
            continue;
        shader->Parse(shader->m_Script);
        shader->FindShadowPasses();
    }
    UpdateAllMaterialHashes();
}

void Shader::ReloadAllShaders()
{
    std::vector<int32_t> shaders;
    DeleteAllRuntimeShaders(shaders);
    RecreateAllRuntimeShaders(shaders);
}

void Shader::CleanupShaderSystem()
{
    if (g_ErrorShader && g_DefaultRuntimeShader == g_ErrorShader->m_RuntimeShader)
        g_ErrorShader->m_RuntimeShader = nullptr;
    DestroyRuntimeShader(g_DefaultRuntimeShader);
    for (Prismel::RuntimeShader* retired : RetiredDefaults())
        DestroyRuntimeShader(retired);
    RetiredDefaults().clear();
    g_DefaultRuntimeShader = nullptr;
    g_ErrorShader = nullptr;
    g_ErrorShaderLookedUp = false;
    if (g_BrokenShaders)
        g_BrokenShaders->clear();
    ShutdownShaderSystem();
}

void RegisterClass_Shader()
{
    RegisterClassCallbacks(ClassID_Shader, &RegisterShaderClass, nullptr, nullptr, nullptr);
}

void RegisterClass_CGProgram()
{
    RegisterClassCallbacks(ClassID_CGProgram, &RegisterCGProgramClass, nullptr, nullptr, nullptr);
}
