#pragma once
// A script asset (class 115): names a managed class by assembly, namespace and class name, and
// holds the shared script cache of that class once the name is resolved against the loaded
// assemblies. Also carries the execution order of the script's update lists. Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Player/Assets/TextAsset.h"

struct MonoScriptCache;

class MonoScript : public TextAsset
{
    VANTU_OBJECT_CLASS(MonoScript, TextAsset)
  public:
    explicit MonoScript(MemoryLabel label) : TextAsset(label) {}
    ~MonoScript() override;

    void AwakeAfterLoad(int32_t awakeMode) override;
    // The loading thread's awake resolves the class at once.
    void AwakeAfterThreadedLoad() override { Rebuild(); }
    bool QueryClassFlag() const override { return true; }
    std::string GetScriptClassName() const override { return m_ClassName; }

    MonoClass* GetScriptingClass() const;
    // -1 without a cache.
    int32_t GetScriptKind() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    void SetPropertiesHash(uint32_t hash) { m_PropertiesHash = hash; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    // "Namespace.Class", or the class name alone without a namespace.
    std::string GetScriptFullClassName() const;

    // Resolves the three names against the loaded assemblies, then Renew.
    void Rebuild();
    // Swaps the cache for the one of the class (null: a missing class).
    void Renew(MonoClass* klass);
    // Also enters the script in the MonoManager's known scripts.
    void Init(const std::string& text, const std::string& className, const std::string& nameSpace,
              const std::string& assemblyName, bool isEditorScript);
    void InitWithClass(MonoClass* klass);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    void ReleaseCache();

    int32_t m_ExecutionOrder = 0;
    uint32_t m_PropertiesHash = 0;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript = false;
    MonoScriptCache* m_ScriptCache = nullptr;
};

// The text asset's own strings are not part of a script's serialized form.
template <class TransferFunction> void MonoScript::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    NamedObject::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return; // nothing below holds a reference
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 16);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 16);
    transfer.Transfer(m_ClassName, "m_ClassName", 16);
    transfer.Transfer(m_Namespace, "m_Namespace", 16);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", 16);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", 1);
}

// A script asset made at run time for a class that has none (a component added by class).
MonoScript* CreateMonoScriptForClass(MonoClass* klass);

void RegisterClass_MonoScript();
