#pragma once
// The global manager of the managed assemblies (class ID 116, slot 5): the assembly names read
// from the main data file, their loading from the data folder's "Managed" folder, the class
// lookups over the loaded images and the rebuild of the class tables. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/TransferContainers.h"
#include "Runtime/Mono/ScriptingManager.h"

class MonoManager : public ScriptingManager, public IScriptingTypeProvider
{
    VANTU_OBJECT_CLASS(MonoManager, ScriptingManager)
  public:
    enum ReloadResult
    {
        kReloadSucceeded = 0,
        kReloadScriptAssemblyFailed = 1,
        kReloadEngineAssemblyFailed = 2,
    };
    struct ReloadState
    {
        std::vector<int32_t> behaviourIDs;
        uint64_t startTicks = 0;
    };
    // One bit per entry of the assembly names.
    typedef std::vector<bool> AssemblyMask;

    explicit MonoManager(MemoryLabel label);
    ~MonoManager() override;

    void AwakeAfterLoad(int32_t awakeMode) override;

    int ReloadAssembly();
    // What the last ReloadAssembly answered (kReloadSucceeded before the first).
    int GetLastReloadResult() const { return m_LastReloadResult; }
    int BeginReloadAssembly(ReloadState& state);
    int EndReloadAssembly(const ReloadState& state, const AssemblyMask& available);
    // 1 when any wanted assembly failed, else 0.
    int LoadAssemblies(const AssemblyMask& wanted);
    AssemblyMask GetAvailableAssemblies() const;
    // Relative to the current directory (the data folder).
    std::string GetAssemblyPath(int index) const;

    MonoClass* FindClass(const char* name, const char* nameSpace);
    MonoClass* FindClassInAssembly(const char* name, const char* nameSpace, const char* assemblyName);
    int GetAssemblyIndexFromAssemblyName(const std::string& name) const;
    // All ones when absent.
    uint32_t GetAssemblyIndexFromImage(MonoImage* image) const;
    MonoClass* GetEngineClass(const char* name, bool optional = false);
    MonoImage* GetEngineImage() const { return m_AssemblyImages.empty() ? nullptr : m_AssemblyImages[0]; }
    MonoImage* GetAssemblyImage(int index) const;

    void RebuildClassIDToScriptingClass() override;
    virtual void RebuildCommonMonoClasses();
    // Null where the class-ID table has no class.
    MonoVTable* GetClassVTable(int32_t classID) const;
    int32_t GetClassVTableCount() const { return int32_t(m_ClassVTables.size()); }

    MonoClass* FindClassForTypeRegistry(const char* assembly, const char* nameSpace,
                                        const char* name) override;

    const std::vector<std::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    void SetAssemblyNames(const std::vector<std::string>& names) { m_AssemblyNames = names; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    std::vector<MonoImage*> m_AssemblyImages;
    std::vector<std::string> m_AssemblyNames;
    std::vector<MonoVTable*> m_ClassVTables;
    // Not serialized: lets the player refuse to run content whose scripts failed to load.
    int m_LastReloadResult = kReloadSucceeded;
};

// Null before the manager exists; the second form is for callers that expect that.
MonoManager* GetMonoManager();
MonoManager* GetMonoManagerIfExists();

// Lets managed code rewrite a stack-trace text; output is unchanged when it cannot.
void PostprocessStacktrace(const char* trace, std::string& output);
// A method of that name, with any parameter count, of the first engine class of that name.
MonoMethod* FindEngineMethod(const char* className, const char* methodName);

void RegisterClass_MonoManager();

template <class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Read into a fresh set: duplicates collapse.
    if (transfer.IsReading())
        m_Scripts.clear();
    TRANSFER(m_Scripts);
    TRANSFER(m_AssemblyNames);
}
