#pragma once
// Shaders find each other by the name written in their text. The script mapper (class 94,
// global manager slot 4) is the content-stored table from shader asset to shader name; a
// shader written with its dependencies resolved finds them in its own list instead. Both accept
// the old names of the alias table. Main thread.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Shaders/Shader.h"

struct ShaderPPtrLess
{
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const
    {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};

struct NameToObjectMap
{
    typedef std::map<PPtr<Shader>, std::string, ShaderPPtrLess> ObjectToName;
    ObjectToName m_ObjectToName;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TRANSFER(m_ObjectToName); }
};

class ScriptMapper : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(ScriptMapper, GlobalGameManager)
  public:
    explicit ScriptMapper(MemoryLabel label) : GlobalGameManager(label) {}
    bool QueryClassFlag() const override { return true; }

    // Among several shaders of one name, the last that is not hidden-and-unsaved.
    Shader* FindShaderByExactName(const std::string& name) const;
    // The exact name, else its current name from the alias table.
    Shader* FindShader(const std::string& name) const;
    void RebuildNameMap();
    // Tests and the content tool; the first name given for a shader stays.
    void AddShader(Shader* shader, const std::string& name);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

  private:
    NameToObjectMap m_Shaders;
    std::multimap<std::string, PPtr<Shader>> m_NameToObject;
};

template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Shaders);
    if (transfer.IsReading())
        RebuildNameMap();
}

// The manager of slot 4; null before the global managers exist.
ScriptMapper* GetScriptMapper();
// The current name of an old shader name; null when the name has none.
const char* LookupShaderNameAlias(const std::string& name);
// A reference from a shader's text: through the baked list, or through the script mapper (the
// found shader is then added to the unbaked list once). The found shader is parsed when it had
// given its runtime shader back. Keeps the current shader name.
Shader* FindShaderForReference(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool isBaked);

void RegisterClass_ScriptMapper();
