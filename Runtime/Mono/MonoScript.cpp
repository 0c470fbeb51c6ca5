/*
 * Resolves a script asset's three stored names to a managed class and keeps one counted reference
 * on that class's shared cache. Awake leads to Rebuild, which asks the MonoManager for the class,
 * and Renew then swaps the cache. Init only stores the names and registers the script, so a class
 * named that way takes effect at the next Rebuild.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
// Awake modes with this bit come from the integration of a threaded load, whose thread-side
// awake has resolved the class already.
constexpr int32_t kAwakeModeSkipRebuild = 2;
} // namespace

MonoScript::~MonoScript()
{
    ReleaseCache();
}

void MonoScript::ReleaseCache()
{
    if (m_ScriptCache)
        m_ScriptCache->Release();
    m_ScriptCache = nullptr;
}

void MonoScript::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (!(awakeMode & kAwakeModeSkipRebuild))
        Rebuild();
}

MonoClass* MonoScript::GetScriptingClass() const
{
    return m_ScriptCache ? m_ScriptCache->klass : nullptr;
}

int32_t MonoScript::GetScriptKind() const
{
    return m_ScriptCache ? m_ScriptCache->scriptKind : kScriptKindNotInitialized;
}

std::string MonoScript::GetScriptFullClassName() const
{
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

// Without a manager, or with an empty assembly name, the class stays null and Renew still runs, so
// the script ends up with a cache whose kind says the class is missing rather than with no cache.
void MonoScript::Rebuild()
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* klass = nullptr;
    if (manager && !m_AssemblyName.empty())
        klass =
            manager->FindClassInAssembly(m_ClassName.c_str(), m_Namespace.c_str(), m_AssemblyName.c_str());
    Renew(klass);
}

void MonoScript::Renew(MonoClass* klass)
{
    ReleaseCache();
    // The builder does not count this script as a user, so the reference is taken here and given
    // up in ReleaseCache.
    m_ScriptCache = BuildMonoScriptCache(klass, this);
    m_ScriptCache->AddRef();
}

void MonoScript::Init(const std::string& text, const std::string& className, const std::string& nameSpace,
                      const std::string& assemblyName, bool isEditorScript)
{
    SetScriptText(text);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = 0;
    if (MonoManager* manager = GetMonoManagerIfExists())
        manager->RegisterRuntimeScript(this);
}

void MonoScript::InitWithClass(MonoClass* klass)
{
    if (!klass)
    {
        Init("", "", "", "", false);
        return;
    }
    // The image name has no extension while the stored assembly name carries one: an image "Game"
    // is stored as "Game.dll".
    Init("", mono_class_get_name(klass), mono_class_get_namespace(klass),
         std::string(mono_image_get_name(mono_class_get_image(klass))) + ".dll", false);
}

MonoScript* CreateMonoScriptForClass(MonoClass* klass)
{
    Object* object = Object::Produce(ClassID_MonoScript, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object || !object->IsDerivedFrom(ClassID_MonoScript))
        return nullptr;
    MonoScript* script = static_cast<MonoScript*>(object);
    script->Reset();
    // The names go in before the awake, because Rebuild finds the class through them.
    script->InitWithClass(klass);
    script->AwakeAfterLoad(kAwakeAfterAddOrCopy);
    return script;
}

namespace
{
void RegisterMonoScriptClass()
{
    RegisterObjectClass<MonoScript>();
    RegisterObjectTransfers<MonoScript>();
}
} // namespace

void RegisterClass_MonoScript()
{
    RegisterClassCallbacks(ClassID_MonoScript, &RegisterMonoScriptClass, nullptr, nullptr, nullptr);
}
